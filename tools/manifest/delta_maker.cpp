/*
 * Compresses the files of a release on their own and against their earlier contents, and stores
 * each result worth fetching under its SHA-256. The earlier releases are listed first, into a map
 * that gives each file its possible bases by manifest name. Each file is then mapped and encoded,
 * first alone, which sets the size a patch must beat, and then once per base. The first failure
 * ends the run with a reason in error, and objects stored by then stay in the folder.
 */
#include "tools/manifest/delta_maker.h"

#include "tools/manifest/file_output.h"
#include "tools/manifest/zstd_encoder.h"
#include "update/hex_text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file's bytes, mapped read-only for as long as the object lives.
class MappedFile {
public:
    // A copy would unmap the same memory a second time in its destructor.
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    explicit MappedFile(const std::string& path) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || fstat(fd, &st) != 0) {
            m_error = path + ": " + std::strerror(errno);
        } else if (st.st_size > 0) {
            // An empty file skips this branch, since mmap refuses a length of zero; it stays Ok
            // with a null pointer and no bytes.
            m_size = static_cast<std::size_t>(st.st_size);
            m_data = mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (m_data == MAP_FAILED) {
                // The destructor unmaps whatever is not null, so MAP_FAILED must not stay here.
                m_data = nullptr;
                m_error = path + ": " + std::strerror(errno);
            }
        }
        // The mapping outlives its descriptor, so the file can be closed at once.
        if (fd >= 0) close(fd);
    }
    ~MappedFile() {
        if (m_data != nullptr) munmap(m_data, m_size);
    }
    bool Ok() const { return m_error.empty(); }
    const std::string& Error() const { return m_error; }
    std::string_view Bytes() const {
        return {static_cast<const char*>(m_data), m_data ? m_size : 0};
    }

private:
    void* m_data = nullptr;
    std::size_t m_size = 0;
    std::string m_error;
};

// Where each earlier content of a file is: by manifest name, then by SHA-256, one path each.
using EarlierContents = std::map<std::string, std::map<Sha256Digest, std::string>>;

bool ListEarlier(const DeltaOptions& options, EarlierContents& earlier, std::string& error) {
    for (const std::string& folder : options.earlierReleases) {
        // The true asks for SHA-256 digests, which the loop below dereferences without a check.
        const ReleaseManifest release = ListRelease(folder, true);
        if (!release.Ok()) {
            error = "earlier release " + release.strError;
            return false;
        }
        // When several releases hold the same content under one name, emplace keeps the first
        // path, so each content is encoded against once.
        for (const ReleaseFile& file : release.files)
            earlier[file.strName].emplace(*file.sha256, file.strPath);
    }
    return true;
}

// Stores frame as objectFolder/<its SHA-256> and says what it is.
bool StoreObject(const std::string& frame, const std::string& objectFolder, DeltaObject& object,
                 std::string& error) {
    object.digest = *Sha256(frame.data(), frame.size());
    object.uSize = static_cast<std::uint32_t>(frame.size());
    const std::string path = objectFolder + "/" + HexText(object.digest);
    struct stat st {};
    // A regular file of the right size under this digest is taken as the object without reading
    // it; any other size is written again.
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<std::size_t>(st.st_size) == frame.size())
        return true;
    return ReplaceFile(path, frame, error);
}

// The objects of one file: its copy when smaller than the file, and each patch when smaller
// than what a client without that base fetches (the copy, else the file).
bool MakeFileDeltas(const ReleaseFile& file, const std::map<Sha256Digest, std::string>* bases,
                    const DeltaOptions& options, const std::string& objectFolder, DeltaFile& delta,
                    std::string& error) {
    const MappedFile content(file.strPath);
    if (!content.Ok()) {
        error = content.Error();
        return false;
    }
    delta.digest = *file.sha256;
    delta.uSize = static_cast<std::uint32_t>(file.iSize);
    // The size to beat. For a 1000-byte file with a 400-byte copy it drops from 1000 to 400, so a
    // 399-byte patch is kept and a 400-byte one is not.
    std::size_t without_patch = content.Bytes().size();
    std::string frame;
    if (!EncodeFrame(content.Bytes(), nullptr, options.iLevel, frame, error)) {
        error = file.strPath + ": " + error;
        return false;
    }
    if (frame.size() < without_patch) {
        DeltaObject copy;
        if (!StoreObject(frame, objectFolder, copy, error)) return false;
        delta.copy = copy;
        without_patch = frame.size();
    }
    // No earlier release has a file of this name, so the copy, if there is one, is all it gets.
    if (bases == nullptr) return true;
    for (const auto& [digest, path] : *bases) {
        // A client whose base has this digest already holds the new content.
        if (digest == delta.digest) continue;
        const MappedFile base(path);
        if (!base.Ok()) {
            error = base.Error();
            return false;
        }
        const std::string_view baseBytes = base.Bytes();
        if (!EncodeFrame(content.Bytes(), &baseBytes, options.iLevel, frame, error)) {
            error = file.strPath + ": " + error;
            return false;
        }
        // The limit stays the same for all bases: one patch does not compete with another, as each
        // serves a different starting content.
        if (frame.size() >= without_patch) continue;
        DeltaObject patch;
        if (!StoreObject(frame, objectFolder, patch, error)) return false;
        delta.patches.emplace(digest, patch);
    }
    return true;
}

} // namespace

bool MakeDeltas(const std::vector<ReleaseFile>& files, const DeltaOptions& options,
                const std::string& objectFolder, DeltaIndex& index, std::string& error) {
    EarlierContents earlier;
    // Listing comes before mkdir, so an earlier release that cannot be listed leaves no new folder
    // behind.
    if (!ListEarlier(options, earlier, error)) return false;
    if (mkdir(objectFolder.c_str(), 0777) != 0 && errno != EEXIST) {
        error = objectFolder + ": " + std::strerror(errno);
        return false;
    }
    for (const ReleaseFile& file : files) {
        // Bases are matched by manifest name, so a renamed file finds none.
        const auto bases = earlier.find(file.strName);
        DeltaFile delta;
        if (!MakeFileDeltas(file, bases == earlier.end() ? nullptr : &bases->second, options,
                            objectFolder, delta, error))
            return false;
        // A file with neither a copy nor a patch gets no entry in the index.
        if (delta.copy || !delta.patches.empty()) index.files.emplace(file.strName, delta);
    }
    return true;
}
