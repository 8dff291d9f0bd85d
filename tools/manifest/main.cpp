// tlg-manifest: writes the manifest tlgrep.ini of a release folder.
//   tlg-manifest [-o FILE] RELEASE_DIR
// The manual page tlg-manifest(1) describes the command line and is the source of --help.
#include "help_text.h"
#include "tools/manifest/release_manifest.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int Usage(const char* problem) {
    std::fprintf(stderr, "tlg-manifest: %s\n%s", problem, kUsageText);
    return 2;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "tlg-manifest: %s\n", message.c_str());
    return 1;
}

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes text to a new file beside path, makes it durable and gives it path's name: readers
// (the download server) see the old manifest or the new one, never a part.
bool ReplaceFile(const std::string& path, const std::string& text, std::string& error) {
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    const mode_t mask = umask(0);
    umask(mask);
    bool ok = fchmod(fd, 0666 & ~mask) == 0 && WriteAll(fd, text) && fsync(fd) == 0;
    if (!ok) error = path + ": " + std::strerror(errno);
    if (close(fd) != 0 && ok) {
        ok = false;
        error = path + ": " + std::strerror(errno);
    }
    if (ok && rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = path + ": " + std::strerror(errno);
    }
    if (!ok) unlink(temp.c_str());
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    std::string output, folder;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(kHelpText, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("tlg-manifest %s\n", TLG_VERSION);
            return 0;
        }
        if (arg == "-o") {
            if (i + 1 >= argc) return Usage("-o needs a file name");
            output = argv[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            return Usage(("unknown option " + arg).c_str());
        } else if (folder.empty()) {
            folder = arg;
        } else {
            return Usage("one release folder only");
        }
    }
    if (folder.empty()) return Usage("no release folder given");

    struct stat st {};
    if (stat(folder.c_str(), &st) != 0) return Fail(folder + ": " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) return Fail(folder + ": not a folder");

    const ReleaseManifest manifest = ListRelease(folder);
    if (!manifest.Ok()) return Fail(manifest.strError);
    const std::string text = FormatManifest(manifest.files);

    if (output.empty()) {
        if (!WriteAll(STDOUT_FILENO, text))
            return Fail(std::string("stdout: ") + std::strerror(errno));
        return 0;
    }
    std::string error;
    if (!ReplaceFile(output, text, error)) return Fail(error);
    return 0;
}
