#include "store/file_stamp.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace store {
namespace {

constexpr std::uint64_t kOffset = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kPrime = 0x100000001b3ULL;

std::uint64_t Mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

// The running hash, fed in pieces as the file is read.
class Hasher {
public:
    void Add(const char* data, std::size_t size) {
        m_length += size;
        if (m_pending > 0) {
            while (m_pending < 8 && size > 0) {
                m_tail[m_pending++] = *data++;
                --size;
            }
            if (m_pending < 8)
                return;
            Step(m_tail);
            m_pending = 0;
        }
        for (; size >= 8; data += 8, size -= 8)
            Step(data);
        std::memcpy(m_tail, data, size);
        m_pending = size;
    }
    std::uint64_t Finish() const {
        std::uint64_t h = m_hash;
        for (std::size_t i = 0; i < m_pending; ++i)
            h = (h ^ static_cast<unsigned char>(m_tail[i])) * kPrime;
        return Mix(h ^ m_length);
    }

private:
    void Step(const char* word) {
        std::uint64_t w;
        std::memcpy(&w, word, 8);
        m_hash = (m_hash ^ w) * kPrime;
    }
    std::uint64_t m_hash = kOffset;
    std::uint64_t m_length = 0;
    char m_tail[8] = {};
    std::size_t m_pending = 0;
};

void TakeInfo(FileStamp& stamp, const struct stat& info) {
    stamp.size = std::int64_t(info.st_size);
    stamp.modifiedSeconds = std::int64_t(info.st_mtim.tv_sec);
    stamp.modifiedNanoseconds = std::int64_t(info.st_mtim.tv_nsec);
    stamp.device = std::uint64_t(info.st_dev);
    stamp.inode = std::uint64_t(info.st_ino);
}

FileStamp Unreadable(int error) {
    FileStamp stamp;
    stamp.kind = FileStamp::Kind::Unreadable;
    stamp.error = error;
    return stamp;
}

bool SameInfo(const struct stat& a, const struct stat& b) {
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

} // namespace

std::uint64_t ContentHash(std::string_view bytes) {
    Hasher hasher;
    hasher.Add(bytes.data(), bytes.size());
    return hasher.Finish();
}

FileStamp StampFile(const std::string& path) {
    for (int attempt = 0;; ++attempt) {
        // O_NONBLOCK only so that a FIFO under that name cannot hang the open.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) {
            if (errno == ENOENT || errno == ENOTDIR)
                return FileStamp{};
            return Unreadable(errno);
        }
        struct stat before {};
        if (::fstat(fd, &before) != 0) {
            const int error = errno;
            ::close(fd);
            return Unreadable(error);
        }
        if (!S_ISREG(before.st_mode)) {
            ::close(fd);
            return Unreadable(S_ISDIR(before.st_mode) ? EISDIR : ENODEV);
        }
        Hasher hasher;
        char buffer[64 * 1024];
        int readError = 0;
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                readError = errno;
                break;
            }
            if (n == 0)
                break;
            hasher.Add(buffer, std::size_t(n));
        }
        struct stat after {};
        const bool settled = ::fstat(fd, &after) == 0 && SameInfo(before, after);
        ::close(fd);
        if (readError != 0)
            return Unreadable(readError);
        struct stat named {};
        // Written meanwhile, or replaced under its name: read what stands there now.
        if ((!settled || ::stat(path.c_str(), &named) != 0 || !SameInfo(named, after)) &&
            attempt < 8)
            continue;
        FileStamp stamp;
        stamp.kind = FileStamp::Kind::Regular;
        TakeInfo(stamp, after);
        stamp.hash = hasher.Finish();
        return stamp;
    }
}

FileStamp StampWritten(const std::string& path, std::string_view bytes) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT ? FileStamp{} : Unreadable(errno);
    if (!S_ISREG(info.st_mode))
        return Unreadable(S_ISDIR(info.st_mode) ? EISDIR : ENODEV);
    FileStamp stamp;
    stamp.kind = FileStamp::Kind::Regular;
    TakeInfo(stamp, info);
    stamp.hash = ContentHash(bytes);
    // A size on the disk that is not ours means another writer came in between.
    if (stamp.size != std::int64_t(bytes.size()))
        stamp.hash = ~stamp.hash;
    return stamp;
}

FileChange CompareStamps(const FileStamp& before, const FileStamp& now) {
    using Kind = FileStamp::Kind;
    if (now.kind == Kind::Missing)
        return before.kind == Kind::Missing ? FileChange::Unchanged : FileChange::Gone;
    if (before.kind != Kind::Regular || now.kind != Kind::Regular)
        return FileChange::Changed;
    if (now.size != before.size || now.hash != before.hash)
        return FileChange::Changed;
    if (now.modifiedSeconds != before.modifiedSeconds ||
        now.modifiedNanoseconds != before.modifiedNanoseconds || now.inode != before.inode ||
        now.device != before.device)
        return FileChange::TouchedOnly;
    return FileChange::Unchanged;
}

FileChange CheckFile(const std::string& path, const FileStamp& before, FileStamp* now) {
    FileStamp stamp = StampFile(path);
    const FileChange change = CompareStamps(before, stamp);
    if (now)
        *now = stamp;
    return change;
}

} // namespace store
