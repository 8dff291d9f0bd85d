#!/usr/bin/env bash
# packages_test.sh BUILD_DIR VERSION
#
# Builds the two Debian packages of a build tree, checks them with lintian, unpacks them into
# a scratch root and runs the programs installed there. Exit status 77
# (skipped) when the tree was not configured with the prefix /usr, which packages need.
set -euo pipefail
build=$1
version=$2
locator_address=127.0.0.38

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
if [[ $prefix != /usr ]]; then
  echo "packages are built with the prefix /usr; this tree has $prefix"
  exit 77
fi

scratch=$(mktemp -d)
locator_pid=
cleanup() {
  [[ -n $locator_pid ]] && kill "$locator_pid" 2>/dev/null
  chmod -R u+w "$scratch"
  rm -rf "$scratch"
}
trap cleanup EXIT

# cpack OUT [-D VAR=VALUE...]: the packages of the tree into OUT; cpack's output in OUT.log.
package() {
  local out=$1
  shift
  cpack --config "$build/CPackConfig.cmake" -B "$out" "$@" >"$out.log" 2>&1
}
architecture=$(dpkg --print-architecture)
updater_in() { echo "$1/tovoliteguardupdater_${version}-1_$architecture.deb"; }
release_keys=$(sed -n 's/^TLG_RELEASE_KEYS:STRING=//p' "$build/CMakeCache.txt")

echo "== packages: the updater's package needs a release key or the unsigned option"
package "$scratch/keyless" -D CPACK_TLG_RELEASE_KEYS= -D CPACK_TLG_UNSIGNED_PACKAGE=OFF &&
  fail "a package without a release key was built"
refusal=$(tr -s ' \n' '  ' <"$scratch/keyless.log")
[[ $refusal == *"pins no release key"*"-DTLG_RELEASE_KEYS="*"--unsigned"* ]] ||
  fail "the refusal does not say how to give a key: $refusal"
[[ ! -e $(updater_in "$scratch/keyless") ]] || fail "the refused package exists"
# A tree that records a key is packaged as it is; the gate alone is shown with a stand-in
# key when this tree has none.
package "$scratch/keyed" -D CPACK_TLG_RELEASE_KEYS="${release_keys:-$(printf '%064d' 7)}" \
  -D CPACK_TLG_UNSIGNED_PACKAGE=OFF || fail "a package with a release key: $(cat "$scratch/keyed.log")"
description=$(dpkg-deb -f "$(updater_in "$scratch/keyed")" Description)
grep -q "vendor signed" <<<"$description" && ! grep -qi "unsigned" <<<"$description" ||
  fail "the signed package's description: $description"

# The packages the rest of this test checks: this tree's, unsigned when it pins no key.
unsigned=()
[[ -n $release_keys ]] || unsigned=(-D CPACK_TLG_UNSIGNED_PACKAGE=ON)
package "$scratch/out" "${unsigned[@]}" || { cat "$scratch/out.log"; fail "cpack"; }
updater=$(updater_in "$scratch/out")
vendor=$scratch/out/tovoliteguard-vendor-tools_${version}-1_$architecture.deb
[[ -f $updater && -f $vendor ]] || fail "the packages are not $updater and $vendor"
manual=$(dpkg-deb --fsys-tarfile "$updater" | tar -xO ./usr/share/man/man1/tovoliteguardupdater.1.gz | zcat)
description=$(dpkg-deb -f "$updater" Description)
if [[ -z $release_keys ]]; then
  grep -q "UNSIGNED TEST PACKAGE: this updater pins no release key and verifies nothing" \
    <<<"$description" || fail "the unsigned package's description: $description"
  grep -q "^.SS This build verifies nothing" <<<"$manual" || fail "the unsigned manual page"
else
  ! grep -q "verifies nothing" <<<"$description$manual" || fail "a signed package says unsigned"
fi

echo "== lintian"
# A package's first upload closes no bug report: there is none for a vendor's own package.
lintian --fail-on error --suppress-tags initial-upload-closes-no-bugs "$updater" "$vendor" ||
  fail "lintian found errors"

echo "== contents"
expect_files() {
  local package=$1
  shift
  local listing
  listing=$(dpkg-deb -c "$package" | awk '{print $6}')
  for path in "$@"; do
    grep -qx "\./${path#/}" <<<"$listing" || fail "$(basename "$package") lacks $path"
  done
}
expect_files "$updater" \
  /usr/bin/tovoliteguardupdater \
  /usr/lib/tovoliteguard/TovoLiteGuard.cfg \
  /usr/share/applications/tovoliteguardupdater.desktop \
  /usr/share/icons/hicolor/16x16/apps/tovoliteguardupdater.png \
  /usr/share/icons/hicolor/32x32/apps/tovoliteguardupdater.png \
  /etc/xdg/autostart/tovoliteguardupdater.desktop \
  /etc/xdg/tovoliteguard/registry/machine.reg \
  /usr/lib/systemd/user/tovoliteguardupdater.service \
  /usr/lib/systemd/user/tovoliteguardupdater.timer \
  /usr/share/man/man1/tovoliteguardupdater.1.gz \
  /usr/lib/tovoliteguard/tovoliteguardupdater.exe
expect_files "$vendor" \
  /usr/bin/tlg-manifest /usr/bin/tlg-locator \
  /usr/lib/systemd/system/tlg-locator@.service /usr/lib/systemd/system/tlg-locator@.socket \
  /etc/default/tlg-locator \
  /usr/share/man/man1/tlg-manifest.1.gz /usr/share/man/man8/tlg-locator.8.gz
[[ $(dpkg-deb --ctrl-tarfile "$vendor" | tar -xO ./conffiles) == /etc/default/tlg-locator ]] ||
  fail "/etc/default/tlg-locator is no conffile"

root=$scratch/root
dpkg -x "$updater" "$root"
dpkg -x "$vendor" "$root"

echo "== icons"
for size in 16 32; do
  file "$root/usr/share/icons/hicolor/${size}x$size/apps/tovoliteguardupdater.png" |
    grep -q "PNG image data, $size x $size, 8-bit/color RGBA" || fail "icon of $size pixels"
done

echo "== desktop entries"
desktop-file-validate "$root/usr/share/applications/tovoliteguardupdater.desktop" \
  "$root/etc/xdg/autostart/tovoliteguardupdater.desktop" || fail "desktop entries"
grep -qx 'Exec=/usr/bin/tovoliteguardupdater /startup' \
  "$root/etc/xdg/autostart/tovoliteguardupdater.desktop" || fail "the login entry's command"

echo "== systemd units"
# systemd-analyze checks the programs the units name, so these copies name the scratch root's.
units=$scratch/units
mkdir -p "$units/system" "$units/user" "$scratch/runtime"
for unit in system/tlg-locator@.service system/tlg-locator@.socket user/tovoliteguardupdater.service \
  user/tovoliteguardupdater.timer; do
  sed "s|=/usr/|=$root/usr/|; s| /usr/bin/| $root/usr/bin/|; s|=/etc/|=$root/etc/|" \
    "$root/usr/lib/systemd/$unit" >"$units/$unit"
done
verify_units() {
  local findings
  findings=$(XDG_RUNTIME_DIR=$scratch/runtime systemd-analyze "$@" 2>&1) || fail "$findings"
  [[ -z $findings ]] || fail "$findings"
}
verify_units verify --man=no "$units/system/tlg-locator@.service" "$units/system/tlg-locator@.socket"
verify_units --user verify --man=no "$units"/user/*
# The user service's sandbox as systemd-analyze judges the unit file: every setting a user
# unit can have is in force (the rest need privileges a user manager lacks). Whether the
# updater still runs under them, run_installed_updater.sh shows.
security=$(LC_ALL=C.UTF-8 XDG_RUNTIME_DIR=$scratch/runtime systemd-analyze --user security --offline=true \
  --threshold=70 "$units/user/tovoliteguardupdater.service" 2>&1) ||
  fail "the user service's exposure: $(grep "Overall exposure" <<<"$security")"
for setting in NoNewPrivileges= 'RestrictAddressFamilies=~AF_PACKET' 'RestrictAddressFamilies=~…' \
  SystemCallArchitectures= 'SystemCallFilter=~@privileged' 'SystemCallFilter=~@resources' \
  'SystemCallFilter=~@mount' LockPersonality= RestrictRealtime= RestrictSUIDSGID= \
  'RestrictNamespaces=~user' MemoryDenyWriteExecute= UMask=; do
  grep -qF "✓ $setting " <<<"$security" || fail "the user service lacks $setting"
done
grep -qx 'TimeoutStartSec=.*' "$units/user/tovoliteguardupdater.service" &&
  grep -qx 'RuntimeMaxSec=.*' "$units/user/tovoliteguardupdater.service" ||
  fail "the user service has no time limit"

echo "== manual pages"
for page in man1/tovoliteguardupdater.1.gz man1/tlg-manifest.1.gz man8/tlg-locator.8.gz; do
  warnings=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "$page: $warnings"
done

echo "== vendor tools from the scratch root"
[[ $("$root/usr/bin/tlg-manifest" --version) == "tlg-manifest $version" ]] || fail "tlg-manifest --version"
[[ $("$root/usr/bin/tlg-locator" --version) == "tlg-locator $version" ]] || fail "tlg-locator --version"
mkdir -p "$scratch/release/sub"
printf abc >"$scratch/release/sub/x"
"$root/usr/bin/tlg-manifest" -o "$scratch/release/tlgrep.ini" "$scratch/release"
[[ $(cat "$scratch/release/tlgrep.ini") == 'sub\x;3;310705' ]] || fail "the manifest"

coproc locator { exec "$root/usr/bin/tlg-locator" --reuse-port --listen "$locator_address:0" --url http://127.0.0.1/; }
locator_pid=$locator_PID
read -r -t 5 line <&"${locator[0]}" || fail "tlg-locator did not start"
[[ $line == "listening on $locator_address:"* ]] || fail "tlg-locator: $line"
kill -TERM "$locator_pid"
wait "$locator_pid" || fail "tlg-locator did not stop cleanly"
locator_pid=

echo "== the updater from the scratch root"
# The shipped program, unchanged, in private namespaces whose hosts file sends the vendor's
# web host to the installed locator.
web_host=$(sed -n 's/^TLG_VENDOR_WEB_HOST:STRING=//p' "$build/CMakeCache.txt")
printf '127.0.0.1 localhost\n%s %s\n' "$locator_address" "$web_host" >"$scratch/hosts"
unshare --user --map-root-user --net --mount --pid --fork --kill-child \
  "$(dirname "$0")/run_installed_updater.sh" "$root" "$scratch/hosts" "$locator_address" \
  "$scratch" "$build/tests/platform/libplanted_library.so" || fail "the installed updater"

echo "ok"
