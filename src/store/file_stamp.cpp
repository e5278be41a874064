/*
 * Condenses a file into a stamp of metadata and content hash, and compares two stamps to tell a
 * real change from a mere touch. StampFile streams the file through Hasher, and ContentHash runs
 * the same class over bytes in memory, so a stamp read from the disk can be compared with one made
 * by StampWritten. CompareStamps weighs size and hash before time and identity. CheckFile joins
 * the two steps: a fresh stamp, then the comparison with the caller's earlier one.
 */
#include "store/file_stamp.h"

#include "base/file_system.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace store {
namespace {

constexpr std::uint64_t kOffset = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kPrime = 0x100000001b3ULL;

// Each step can be undone (an xor with the value's own upper bits, a multiply by an odd constant),
// so two different inputs never mix to the same result.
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
            // Complete the word an earlier call left short, so that the hash does not depend on
            // how the input was cut: with 5 bytes pending and 10 arriving, 3 fill the word and 7
            // become the new tail.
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
        // Copied because data may be unaligned. The word has the machine's byte order, so hashes
        // compare only between machines of the same order.
        std::memcpy(&w, word, 8);
        m_hash = (m_hash ^ w) * kPrime;
    }
    std::uint64_t m_hash = kOffset;
    std::uint64_t m_length = 0;
    char m_tail[8] = {};
    // Bytes waiting in m_tail, 0 to 7 between calls.
    std::size_t m_pending = 0;
};

void TakeInfo(FileStamp& stamp, const base::fs::Info& info) {
    stamp.size = info.size;
    stamp.modifiedSeconds = info.modifiedSeconds;
    stamp.modifiedNanoseconds = info.modifiedNanoseconds;
    stamp.device = info.device;
    stamp.inode = info.inode;
}

FileStamp Unreadable(int error) {
    FileStamp stamp;
    stamp.kind = FileStamp::Kind::Unreadable;
    stamp.error = error;
    return stamp;
}

} // namespace

std::uint64_t ContentHash(std::string_view bytes) {
    Hasher hasher;
    hasher.Add(bytes.data(), bytes.size());
    return hasher.Finish();
}

FileStamp StampFile(const std::string& path) {
    namespace fs = base::fs;
    for (int attempt = 0;; ++attempt) {
        const fs::Result<fs::File> file = fs::Open(path);
        if (!file) {
            // ENOTDIR means that a parent in the path is no directory, so no file can stand there:
            // Missing, like ENOENT.
            if (file.error() == ENOENT || file.error() == ENOTDIR)
                return FileStamp{};
            return Unreadable(file.error());
        }
        const fs::Result<fs::Info> before = file.value().Stat();
        if (!before)
            return Unreadable(before.error());
        Hasher hasher;
        char buffer[64 * 1024];
        for (;;) {
            const fs::Result<std::size_t> got = file.value().Read(buffer, sizeof buffer);
            if (!got)
                return Unreadable(got.error());
            hasher.Add(buffer, got.value());
            // A short read counts as the end of the file. A file of exactly 64 KiB takes a second
            // read, which adds nothing.
            if (got.value() < sizeof buffer)
                break;
        }
        const fs::Result<fs::Info> after = file.value().Stat();
        const bool settled = after && after.value().SameState(before.value());
        // Written meanwhile, or replaced under its name: read what stands there now.
        if (attempt < 8) {
            // The open file still shows the old contents after a replacement, hence the look by
            // name. Retries end with attempt 7; the ninth reading is taken as it is, so constant
            // writing cannot hold the caller forever.
            const fs::Result<fs::Info> named = fs::Stat(path);
            if (!settled || !named || !named.value().SameState(after.value()))
                continue;
        }
        FileStamp stamp;
        stamp.kind = FileStamp::Kind::Regular;
        TakeInfo(stamp, after ? after.value() : before.value());
        stamp.hash = hasher.Finish();
        return stamp;
    }
}

FileStamp StampWritten(const std::string& path, std::string_view bytes) {
    const base::fs::Result<base::fs::Info> info = base::fs::Stat(path);
    if (!info)
        return Unreadable(info.error());
    if (info.value().kind == base::fs::Kind::Missing)
        return FileStamp{};
    if (info.value().kind != base::fs::Kind::Regular)
        return Unreadable(info.value().kind == base::fs::Kind::Directory ? EISDIR : ENODEV);
    FileStamp stamp;
    stamp.kind = FileStamp::Kind::Regular;
    TakeInfo(stamp, info.value());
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
    // A file that appeared is Changed, and so are two Unreadable stamps, since nothing shows that
    // the contents are equal.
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
    // Assigned after the comparison, so now may point at the very stamp passed as before.
    if (now)
        *now = stamp;
    return change;
}

} // namespace store
