// tlg-manifest: writes the manifest tlgrep.ini of a release folder, and signs the release.
//   tlg-manifest [-o FILE [--sign KEY --serial N EXPIRY [--product P] [--channel C]]
//                [--delta-from DIR]... [--delta-level N]] RELEASE_DIR
//   tlg-manifest --resign SIG_FILE --sign KEY [--serial N] EXPIRY
//   tlg-manifest --stop-token FILE --sign KEY EXPIRY [--product P]
//   (EXPIRY: --expires YYYY-MM-DDTHH:MM:SSZ or --valid-for DAYS, or HOURS with "h")
//   tlg-manifest --new-key KEY [--no-passphrase]
//   tlg-manifest --public-key KEY
// The manual page tlg-manifest(1) describes the command line and is the source of --help.
#include "help_text.h"
#include "tools/manifest/delta_maker.h"
#include "tools/manifest/file_output.h"
#include "tools/manifest/release_manifest.h"
#include "tools/manifest/release_signer.h"
#include "tools/manifest/signing_key.h"
#include "tools/manifest/zstd_encoder.h"
#include "update/delta_index.h"
#include "update/hex_text.h"
#include "update/release_scope.h"
#include "update/release_signature.h"
#include "update/stop_token.h"
#include "update/utc_time.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Exit status 2 stands for a wrong command line, and Fail's 1 for work that went wrong.
int Usage(const char* problem) {
    std::fprintf(stderr, "tlg-manifest: %s\n%s", problem, kUsageText);
    return 2;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "tlg-manifest: %s\n", message.c_str());
    return 1;
}

// What the command line asked for. An empty string means the option was not given, except that
// product and channel start with the built-in names.
struct Options {
    std::string output, folder, signKey, newKey, publicKeyOf, resign, stopToken;
    std::string product{ReleaseProduct()}, channel{ReleaseChannel()};
    // Optional rather than zero by default, so that main can tell a missing value from any given
    // one.
    std::optional<std::uint64_t> serial;
    std::optional<std::int64_t> expires;
    bool noPassphrase = false;
    DeltaOptions deltas{{}, kDefaultDeltaLevel};
    // Kept apart from the level, since a given level may equal the default and must still be
    // refused without --delta-from.
    bool deltaLevelGiven = false;
};

// The levels zstd takes without its "ultra" mode.
constexpr int kLeastDeltaLevel = 1;
constexpr int kMostDeltaLevel = 19;

bool ReadDeltaLevel(const std::string& text, int& level) {
    // The whole text must be the number: 5 passes, while 5x stops early and +5 does not parse. The
    // level may already be overwritten when this returns false, and main then ends the run.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), level);
    return error == std::errc() && end == text.data() + text.size() && level >= kLeastDeltaLevel &&
           level <= kMostDeltaLevel;
}

// The delta index and its objects go beside the manifest file.
std::string BesideManifest(const std::string& manifestPath, const char* name) {
    // For out/tlgrep.ini this gives the name inside out; a bare file name has an empty parent, so
    // the result lies in the current folder.
    return (std::filesystem::path(manifestPath).parent_path() / name).string();
}

// Writes the objects and then the index, so a server never offers an index naming an object
// that is not there yet; digest receives the index's SHA-256, for the signature.
bool WriteDeltas(const Options& options, const ReleaseManifest& manifest,
                 std::optional<Sha256Digest>& digest, std::string& error) {
    DeltaIndex index;
    if (!MakeDeltas(manifest.files, options.deltas,
                    BesideManifest(options.output, kDeltaObjectFolder), index, error))
        return false;
    const std::string text = FormatDeltaIndex(index);
    // The digest is taken from the same string that is written below, so it matches the index file
    // byte for byte.
    digest = Sha256(text.data(), text.size());
    return ReplaceFile(BesideManifest(options.output, kDeltaIndexName), text, error);
}

// An expiry given as a time or as a span from now: DAYS, or HOURS followed by "h".
std::optional<std::int64_t> ReadExpiry(const std::string& option, const std::string& value) {
    if (option == "--expires") return ReadUtcTime(value);
    // Used as a number below: true cuts one character, the h, off the value.
    const bool hours = value.ends_with('h');
    std::uint64_t count = 0;
    // The limit keeps the product far inside 64 bits: 1000000 days are 86400000000 seconds. Zero
    // is refused, as it would expire at once.
    if (!ReadReleaseSerial(std::string_view(value).substr(0, value.size() - hours), count) ||
        count == 0 || count > 1000000)
        return std::nullopt;
    // The value 12h gives 12 * 3600 = 43200 seconds from now, and 12 gives 12 * 86400 = 1036800.
    return CurrentUtcTime() + static_cast<std::int64_t>(count) * (hours ? 3600 : 86400);
}

// The whole text of a file; false with the reason in error.
bool ReadWholeText(const std::string& path, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // An empty file sets the failure flag on bytes, not on in, so it is read as an empty text and
    // judged by the caller.
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    text = bytes.str();
    return true;
}

// Signs the release of an existing signature file again, with a new expiry and serial.
int Resign(const Options& options) {
    std::string error, old, signature;
    if (!ReadWholeText(options.resign, old, error)) return Fail(error);
    // Read even when --serial is given, so a file that is no signature is refused before the key
    // is loaded or anything is replaced.
    const std::optional<std::uint64_t> oldSerial = SignedSerial(old);
    if (!oldSerial) return Fail(options.resign + ": not a release signature file");
    const std::optional<SigningKey> key = SigningKey::Load(options.signKey, error);
    if (!key) return Fail(error);
    // Without --serial the next number is taken: a file signed with serial 41 is signed again with
    // 42.
    const std::uint64_t serial = options.serial.value_or(*oldSerial + 1);
    // The old file is replaced only after the new signature was made; if signing fails, it stays
    // as it was.
    if (!ResignRelease(old, *options.expires, serial, *key, signature, error) ||
        !ReplaceFile(options.resign, signature, error))
        return Fail(options.resign + ": " + error);
    return 0;
}

// Writes a signed stop for the product's updaters, valid until the expiry.
int MakeStopToken(const Options& options) {
    // The product comes straight from the command line, so a bad name is a usage error and is
    // found before the key is loaded.
    if (!IsReleaseName(options.product)) return Usage("--product needs a release name");
    std::string error;
    const std::optional<SigningKey> key = SigningKey::Load(options.signKey, error);
    if (!key) return Fail(error);
    // The signature covers exactly this string, so the same body must go into the token below. The
    // line feed added there is outside the signed bytes.
    const std::string body = FormatStopTokenBody({options.product, *options.expires});
    const auto signature = key->Sign(body);
    if (!signature) return Fail("cannot sign the stop token");
    if (!ReplaceFile(options.stopToken, FormatStopToken(body, *signature) + "\n", error))
        return Fail(error);
    return 0;
}

// The signature file that goes with the manifest file path: its name with ".sig" for its
// extension.
std::string SignaturePath(const std::string& manifestPath) {
    // The extension is replaced, not added to: out/tlgrep.ini gives out/tlgrep.sig.
    return std::filesystem::path(manifestPath).replace_extension(".sig").string();
}

int PrintPublicKey(const SigningKey& key) {
    const std::string text = HexText(key.PublicKey()) + "\n";
    // Written straight to the descriptor, so a full disk or closed pipe is reported here and not
    // lost in a stdio buffer.
    if (!WriteAll(STDOUT_FILENO, text)) return Fail(std::string("stdout: ") + std::strerror(errno));
    return 0;
}

int NewKey(const Options& options) {
    std::string error, pem;
    const std::optional<SigningKey> key = SigningKey::Generate(error);
    // The steps run from left to right and stop at the first failure. CreatePrivateFile refuses a
    // path that exists, so an older key is not overwritten.
    if (!key || !key->Encode(!options.noPassphrase, pem, error) ||
        !CreatePrivateFile(options.newKey, pem, error))
        return Fail(options.newKey + ": " + error);
    // Printed after the key file is complete. If printing fails the key file stays, and
    // --public-key can show the key again.
    return PrintPublicKey(*key);
}

int ShowPublicKey(const Options& options) {
    std::string error;
    // The public key is taken from the loaded signing key, so this needs the key file itself.
    const std::optional<SigningKey> key = SigningKey::Load(options.publicKeyOf, error);
    if (!key) return Fail(error);
    return PrintPublicKey(*key);
}

// Lists the folder and writes its manifest, with the signature and deltas if asked for. With -o
// the order is objects, index, signature, manifest, so a new manifest appears only once everything
// that goes with it is in place. A failure on the way leaves the old manifest, though files
// written before it stay replaced.
int MakeManifest(const Options& options) {
    struct stat st {};
    if (stat(options.folder.c_str(), &st) != 0)
        return Fail(options.folder + ": " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) return Fail(options.folder + ": not a folder");

    // The key first: a key that cannot be read stops the tool before any work.
    std::string error;
    std::optional<SigningKey> key;
    if (!options.signKey.empty()) {
        key = SigningKey::Load(options.signKey, error);
        if (!key) return Fail(error);
    }
    const bool withDeltas = !options.deltas.earlierReleases.empty();
    // Both signing and patch making need the SHA-256 digests; a plain manifest does without that
    // work.
    const ReleaseManifest manifest = ListRelease(options.folder, key.has_value() || withDeltas);
    if (!manifest.Ok()) return Fail(manifest.strError);
    // Formatted once: this string is both signed and written, so the signature fits the file
    // exactly.
    const std::string text = FormatManifest(manifest.files);

    // No key or earlier release can be set here, since main refuses --sign and --delta-from
    // without -o.
    if (options.output.empty()) {
        if (!WriteAll(STDOUT_FILENO, text))
            return Fail(std::string("stdout: ") + std::strerror(errno));
        return 0;
    }
    // Stays empty without --delta-from, and the signed terms then carry no index digest.
    std::optional<Sha256Digest> indexDigest;
    if (withDeltas && !WriteDeltas(options, manifest, indexDigest, error)) return Fail(error);
    if (key) {
        std::string signature;
        // Both dereferences hold because main lets a key through only together with a serial and
        // an expiry.
        const ReleaseTerms terms{options.product, options.channel, *options.expires,
                                 *options.serial, indexDigest};
        if (!SignRelease(manifest.files, text, terms, *key, signature, error) ||
            !ReplaceFile(SignaturePath(options.output), signature, error))
            return Fail(error);
    }
    if (!ReplaceFile(options.output, text, error)) return Fail(error);
    return 0;
}

} // namespace

// Reads all arguments first, then checks which of them go together, and then runs one mode. The
// mode functions rely on these checks and dereference the expiry and serial without testing them.
// Most options given twice keep the last value.
int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Each option below that reads argv[++i] must be listed here, because this test is what
        // keeps that read inside the arguments.
        const bool takesValue = arg == "-o" || arg == "--sign" || arg == "--serial" ||
                                arg == "--new-key" || arg == "--public-key" || arg == "--expires" ||
                                arg == "--valid-for" || arg == "--product" || arg == "--channel" ||
                                arg == "--resign" || arg == "--stop-token" ||
                                arg == "--delta-from" || arg == "--delta-level";
        if (takesValue && i + 1 >= argc) return Usage((arg + " needs a value").c_str());
        if (arg == "-h" || arg == "--help") {
            // Help and version act as soon as they are reached, so a mistake earlier on the line
            // is reported instead.
            std::fputs(kHelpText, stdout);
            return 0;
        } else if (arg == "--version") {
            std::printf("tlg-manifest %s\n", TLG_VERSION);
            return 0;
        } else if (arg == "-o") {
            options.output = argv[++i];
        } else if (arg == "--sign") {
            options.signKey = argv[++i];
        } else if (arg == "--serial") {
            std::uint64_t serial = 0;
            if (!ReadReleaseSerial(argv[++i], serial))
                return Usage("--serial needs a decimal number without a leading zero");
            options.serial = serial;
        } else if (arg == "--expires" || arg == "--valid-for") {
            // Both spellings fill the same field, so --expires together with --valid-for is
            // refused as well.
            if (options.expires) return Usage("one expiry only");
            options.expires = ReadExpiry(arg, argv[++i]);
            if (!options.expires)
                return Usage("--expires needs YYYY-MM-DDTHH:MM:SSZ, --valid-for DAYS or HOURSh");
        } else if (arg == "--product") {
            options.product = argv[++i];
        } else if (arg == "--channel") {
            options.channel = argv[++i];
        } else if (arg == "--resign") {
            options.resign = argv[++i];
        } else if (arg == "--stop-token") {
            options.stopToken = argv[++i];
        } else if (arg == "--new-key") {
            options.newKey = argv[++i];
        } else if (arg == "--public-key") {
            options.publicKeyOf = argv[++i];
        } else if (arg == "--delta-from") {
            // May be repeated; the order matters when two releases hold the same content, as the
            // first path is used.
            options.deltas.earlierReleases.push_back(argv[++i]);
        } else if (arg == "--delta-level") {
            if (!ReadDeltaLevel(argv[++i], options.deltas.iLevel))
                return Usage("--delta-level needs a level from 1 to 19");
            options.deltaLevelGiven = true;
        } else if (arg == "--no-passphrase") {
            options.noPassphrase = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone - is not an option and is taken as the folder name. An option's value may
            // start with -, since it was already consumed above.
            return Usage(("unknown option " + arg).c_str());
        } else if (options.folder.empty()) {
            options.folder = arg;
        } else {
            return Usage("one release folder only");
        }
    }

    // These two modes come first because they also use --sign and an expiry, which the checks
    // further down would tie to a release folder.
    if (!options.resign.empty() || !options.stopToken.empty()) {
        if (!options.resign.empty() && !options.stopToken.empty())
            return Usage("--resign and --stop-token go apart");
        if (options.signKey.empty() || !options.expires)
            return Usage("--resign and --stop-token need --sign KEY and an expiry");
        if (!options.folder.empty() || !options.output.empty() || !options.newKey.empty() ||
            !options.publicKeyOf.empty() || options.noPassphrase ||
            !options.deltas.earlierReleases.empty() || options.deltaLevelGiven)
            return Usage("--resign and --stop-token take no release folder, -o or key option");
        if (options.stopToken.empty()) return Resign(options);
        // A stop token carries a product and an expiry but no serial, so a given one is refused
        // rather than ignored.
        return options.serial ? Usage("--stop-token takes no --serial") : MakeStopToken(options);
    }
    const bool withDeltas = !options.deltas.earlierReleases.empty();
    // True when any option of the manifest mode was given, even one that is incomplete alone, so
    // the two key modes below can refuse the mixture.
    const bool makesManifest = !options.folder.empty() || !options.output.empty() ||
                               !options.signKey.empty() || options.serial || options.expires ||
                               withDeltas || options.deltaLevelGiven;
    if (!options.newKey.empty()) {
        if (makesManifest || !options.publicKeyOf.empty())
            return Usage("--new-key goes with --no-passphrase only");
        return NewKey(options);
    }
    // NewKey has returned by now, so the flag has nothing left to apply to.
    if (options.noPassphrase) return Usage("--no-passphrase goes with --new-key only");
    if (!options.publicKeyOf.empty()) {
        if (makesManifest) return Usage("--public-key goes alone");
        return ShowPublicKey(options);
    }
    if (options.folder.empty()) return Usage("no release folder given");
    if (!options.signKey.empty() && options.output.empty())
        return Usage("--sign needs -o FILE: the signature file goes beside it");
    // Each comparison is true when one of the pair is given without the other. With --sign and
    // --serial but no expiry, the first is false and the second true, so the usage error appears;
    // with none of the three both are false.
    if (options.signKey.empty() != !options.serial || options.signKey.empty() != !options.expires)
        return Usage("--sign, --serial and an expiry go together");
    if (withDeltas && options.output.empty())
        return Usage("--delta-from needs -o FILE: the delta index goes beside it");
    // An explicit level without an earlier release would have no effect, so it is an error.
    if (options.deltaLevelGiven && !withDeltas)
        return Usage("--delta-level goes with --delta-from");
    return MakeManifest(options);
}
