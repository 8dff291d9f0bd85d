#!/usr/bin/env bash
# run_installed_updater.sh ROOT HOSTS LOCATOR_ADDRESS SCRATCH PLANTED_LIBRARY
#
# Runs the updater installed in the scratch root ROOT as a user would, inside the private
# user, network, mount and process namespaces that packages_test.sh starts it in: HOSTS
# replaces /etc/hosts and sends the vendor's web host to LOCATOR_ADDRESS, where the installed
# tlg-locator answers "no update". The updater runs without capabilities, so the package's
# folder is as read-only to it as a root-owned one is to a user. Homes go below SCRATCH.
# PLANTED_LIBRARY is a shared library that leaves "planted-library-ran" in the current folder
# when it is loaded.
set -euo pipefail
root=$1
hosts=$2
locator_address=$3
scratch=$4
planted=$5

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

ip link set lo up
mount --bind "$hosts" /etc/hosts
mount -t proc proc /proc

# Starts the installed locator on port 2000 of the web host, answering URL.
locator_pid=
start_locator() {
  : >"$scratch/locator.out"
  "$root/usr/bin/tlg-locator" --listen "$locator_address:2000" --url "$1" \
    >"$scratch/locator.out" 2>&1 &
  locator_pid=$!
  for _ in $(seq 200); do
    grep -q "^listening on" "$scratch/locator.out" && return
    sleep 0.1
  done
  fail "the installed tlg-locator did not start"
}
start_locator http://127.0.0.1

program=$root/usr/lib/tovoliteguard/tovoliteguardupdater.exe
chmod -R a-w "$root/usr/lib/tovoliteguard"
unprivileged=(setpriv --bounding-set=-all --inh-caps=-all --ambient-caps=-all
  --securebits=+noroot,+noroot_locked,+no_setuid_fixup,+no_setuid_fixup_locked --)

# A user's environment, with no display and no terminal: the updater runs unattended.
as_user() {
  local home=$1
  shift
  local search=()
  [[ -z ${LD_LIBRARY_PATH+set} ]] || search=(LD_LIBRARY_PATH="$LD_LIBRARY_PATH")
  env -i PATH=/usr/bin:/bin HOME="$home" LANG=C.UTF-8 TLG_DISPLAY=headless TLG_NETWORK_WAIT_MS=0 \
    "${search[@]}" \
    XDG_CONFIG_DIRS="$root/etc/xdg" XDG_RUNTIME_DIR="$home/runtime" "${unprivileged[@]}" "$@" \
    </dev/null >>"$home/output" 2>&1
}
user_folder() { echo "$1/.local/share/tovoliteguard/drive_c/Program Files/TovoLiteGuard"; }
new_home() {
  local home=$scratch/$1
  mkdir -p "$home/runtime"
  chmod 0700 "$home/runtime"
  echo "$home"
}
# Waits until every updater process of this namespace has ended.
wait_for_updaters() {
  for _ in $(seq 200); do
    grep -qsxE 'tlgupd\.exe|tovoliteguardup' /proc/[0-9]*/comm || return 0
    sleep 0.1
  done
  fail "an updater still runs"
}

echo "-- the command at login, for a new user"
# Unattended, the first run's question takes its default (Yes) and the proxy dialog ends as
# Enter ends it, with no proxy.
home=$(new_home login)
folder=$(user_folder "$home")
as_user "$home" "$root/usr/bin/tovoliteguardupdater" /startup || fail "the command: $(cat "$home/output")"
wait_for_updaters
cmp -s "$program" "$folder/tlgupd.exe" || fail "no working copy in the user's folder"
# The working copy's run rewrote the configuration file with every key.
grep -q "iLang=" "$folder/TovoLiteGuard.cfg" || fail "the working copy did not run: $(cat "$home/output")"

# The folders the command made are the user's alone.
for made in "$home/.local/share/tovoliteguard" "$folder"; do
  [[ $(stat -c %a "$made") == 700 ]] || fail "$made is $(stat -c %a "$made"), not 700"
done

echo "-- the command refuses a HOME that is unset or not absolute"
cd "$scratch"
for setting in unset "" relative/home; do
  environment=(PATH=/usr/bin:/bin LANG=C.UTF-8 TLG_DISPLAY=headless TLG_NETWORK_WAIT_MS=0)
  [[ $setting == unset ]] || environment+=(HOME="$setting")
  status=0
  env -i "${environment[@]}" "${unprivileged[@]}" "$root/usr/bin/tovoliteguardupdater" /startup \
    </dev/null >"$scratch/home.out" 2>&1 || status=$?
  [[ $status == 1 ]] || fail "HOME $setting: status $status"
  grep -q "HOME must name your home folder by its absolute path" "$scratch/home.out" ||
    fail "HOME $setting: $(cat "$scratch/home.out")"
done
[[ ! -e $scratch/relative && ! -e $scratch/.local && ! -e /.local ]] ||
  fail "a folder was made for a HOME that is not one"

echo "-- the working copy's exit status"
as_user "$home" "$folder/tlgupd.exe" /nocopy /startup || fail "tlgupd.exe: $(cat "$home/output")"

echo "-- the program started in its read-only folder"
home=$(new_home direct)
folder=$(user_folder "$home")
# The folder exists, as the command makes it: the program installs itself and starts there.
mkdir -p "$folder"
(cd "$root/usr/lib/tovoliteguard" && as_user "$home" ./tovoliteguardupdater.exe) ||
  fail "the program: $(cat "$home/output")"
wait_for_updaters
# RootPath, from the package's registry, names the folder the command uses.
cmp -s "$program" "$folder/tovoliteguardupdater.exe" || fail "not installed into the user's folder"
[[ ! -e $root/usr/lib/tovoliteguard/tlgupd.exe ]] || fail "wrote into the package's folder"
cmp -s "$program" "$folder/tlgupd.exe" || fail "the installed copy made no working copy"

echo "-- libraries planted in the user's folder, with empty LD_LIBRARY_PATH elements"
# libz.so.1 is one the program links, libcurl.so.4 one it opens when it needs HTTP.
home=$(new_home planted)
folder=$(user_folder "$home")
mkdir -p "$folder"
cp "$planted" "$folder/libz.so.1"
cp "$planted" "$folder/libcurl.so.4"
LD_LIBRARY_PATH=":/nonexistent::" as_user "$home" "$root/usr/bin/tovoliteguardupdater" /startup ||
  fail "the command with planted libraries: $(cat "$home/output")"
wait_for_updaters
cmp -s "$program" "$folder/tlgupd.exe" || fail "no working copy beside the planted libraries"
[[ ! -e $folder/planted-library-ran ]] || fail "a library planted in the user's folder was loaded"

echo "-- the user service's command under the service's sandbox"
# The seccomp filter, socket families, memory rule and umask of the unit, applied as systemd
# applies them; a forbidden system call would kill the run (status 159).
sandboxed=("$(dirname "$0")/under_user_sandbox.py" "$root/usr/lib/systemd/user/tovoliteguardupdater.service")
home=$(new_home service)
folder=$(user_folder "$home")
as_user "$home" "${sandboxed[@]}" "$root/usr/bin/tovoliteguardupdater" /startup ||
  fail "the service's command in its sandbox: $(cat "$home/output")"
wait_for_updaters
cmp -s "$program" "$folder/tlgupd.exe" || fail "no working copy in the sandbox"
grep -q "iLang=" "$folder/TovoLiteGuard.cfg" || fail "the sandboxed run: $(cat "$home/output")"
[[ $(stat -c %a "$folder/TovoLiteGuard.cfg") == 600 ]] || fail "the service's umask was not used"
# A run that speaks HTTP (libcurl, name service, sockets): the download server takes the
# connection and closes it without an answer, so the run ends with its error message
# (status 1), not killed by the sandbox.
kill "$locator_pid"
wait "$locator_pid" || true
/usr/bin/python3 -c '
import socket, sys
server = socket.create_server((sys.argv[1], 8080))
print("listening", flush=True)
while True:
    connection, _ = server.accept()
    open(sys.argv[2], "a").write("connected\n")
    connection.close()
' "$locator_address" "$scratch/connections" >"$scratch/server.out" &
server_pid=$!
for _ in $(seq 200); do
  grep -q "^listening" "$scratch/server.out" && break
  sleep 0.1
done
grep -q "^listening" "$scratch/server.out" || fail "the stand-in download server did not start"
start_locator "http://$locator_address:8080/none"
status=0
(cd "$folder" && as_user "$home" "${sandboxed[@]}" ./tlgupd.exe /nocopy /startup) || status=$?
kill "$server_pid"
[[ $status == 1 ]] || fail "the sandboxed run over HTTP ended with $status: $(cat "$home/output")"
grep -q "^connected" "$scratch/connections" || fail "the sandboxed run made no HTTP connection"
grep -q "Error updating TovoLiteGuard" "$home/output" || fail "the sandboxed run: $(cat "$home/output")"
