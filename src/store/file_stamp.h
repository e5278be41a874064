#pragma once

// File stamps: what a file was when the program last read or wrote it (size, modification time
// to the nanosecond, identity, and a hash of the contents), so that a change by another program
// is seen before a save would overwrite it, even where a file-system watcher misses it. The
// hash decides: a time stamp alone cannot tell two writes within one tick of a coarse clock
// apart, nor a file rewritten with the same bytes from a changed one.

#include <cstdint>
#include <string>
#include <string_view>

namespace store {

struct FileStamp {
    enum class Kind : std::uint8_t {
        Missing,    // no file of that name
        Regular,    // a file, read whole for the hash
        Unreadable, // something else (a directory, a FIFO) or a file that could not be read
    };
    Kind kind = Kind::Missing;
    int error = 0; // the errno behind Unreadable
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t hash = 0;
};

enum class FileChange : std::uint8_t {
    Unchanged,   // the same bytes, the same time
    Changed,     // other contents (or the file appeared, or cannot be read any more)
    TouchedOnly, // written again, or replaced, with the same contents
    Gone,        // the file is no longer there
};

// Reads the file whole for its stamp. A file that changes while it is read is read again.
FileStamp StampFile(const std::string& path);

// The stamp of a file this program has just written with bytes: its time and identity from the
// disk, its hash from bytes (no second read). Should another program have written in between,
// the hash does not match its contents, and the next check reports the file changed, which is
// the safe mistake.
FileStamp StampWritten(const std::string& path, std::string_view bytes);

FileChange CompareStamps(const FileStamp& before, const FileStamp& now);

// StampFile of path compared with before; the new stamp lands in now when given.
FileChange CheckFile(const std::string& path, const FileStamp& before, FileStamp* now = nullptr);

// The 64-bit hash of the contents: eight bytes at a time through an FNV-like step (xor, then a
// multiply by an odd constant, a bijection, so that a change of any one eight-byte word always
// changes it), the length, and a final mix.
std::uint64_t ContentHash(std::string_view bytes);

} // namespace store
