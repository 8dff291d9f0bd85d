#include "tools/manifest/file_checksum.h"

#include "update/checksum.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <unistd.h>

namespace {

// A multiple of the checksum's 1,024-byte weight cycle, so every full piece takes the vector
// path; large enough that the system call per piece costs nothing.
constexpr std::size_t kPieceSize = 1 << 20;

// Fills buffer up to size bytes unless the file ends first; -1 on a read error.
ssize_t ReadPiece(int fd, unsigned char* buffer, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, buffer + got, size - got);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

// SHA-256 over pieces, when a digest is asked for; otherwise it does nothing.
class PieceDigest {
public:
    explicit PieceDigest(bool wanted)
        : m_context(wanted ? EVP_MD_CTX_new() : nullptr, EVP_MD_CTX_free),
          m_ok(!wanted ||
               (m_context && EVP_DigestInit_ex(m_context.get(), EVP_sha256(), nullptr) == 1)) {}

    void Add(const unsigned char* data, std::size_t size) {
        if (m_context && m_ok) m_ok = EVP_DigestUpdate(m_context.get(), data, size) == 1;
    }

    // False when a wanted digest could not be computed.
    bool Finish(std::optional<Sha256Digest>& digest) {
        if (!m_context) return m_ok;
        Sha256Digest value{};
        unsigned int size = 0;
        if (!m_ok || EVP_DigestFinal_ex(m_context.get(), value.data(), &size) != 1 ||
            size != value.size())
            return false;
        digest = value;
        return true;
    }

private:
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> m_context;
    bool m_ok;
};

} // namespace

bool ComputeFileChecksum(const std::string& path, bool withSha256, FileChecksum& result,
                         std::string& error) {
    static const std::unique_ptr<unsigned char[]> buffer(new unsigned char[kPieceSize]);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    ChecksumBuilder builder;
    PieceDigest digest(withSha256);
    std::uint64_t length = 0;
    for (;;) {
        const ssize_t n = ReadPiece(fd, buffer.get(), kPieceSize);
        if (n < 0) {
            error = std::strerror(errno);
            close(fd);
            return false;
        }
        builder.Add(buffer.get(), static_cast<std::size_t>(n));
        digest.Add(buffer.get(), static_cast<std::size_t>(n));
        length += static_cast<std::uint64_t>(n);
        if (static_cast<std::size_t>(n) < kPieceSize) break;
    }
    close(fd);
    result.uLength = length;
    result.iChecksum = builder.Result();
    if (!digest.Finish(result.sha256)) {
        error = "cannot compute its SHA-256 digest";
        return false;
    }
    return true;
}
