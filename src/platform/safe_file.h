#pragma once

// Whole-file writes that never destroy the old file, and the advisory lock that keeps two
// Codalune processes from writing the same index at once.
//
// Paths are file-system paths (UTF-8 on this system). Error texts are short Russian reasons in
// Windows-1251, ready to follow "Не удалось сохранить ...: " in a message box.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct FileResult {
    bool ok = false;
    int error = 0;         // the errno behind a failure
    std::string errorText; // Windows-1251, empty on success
};

// A short Russian reason for an errno value: "нет места на диске", "нет доступа",
// "каталог не найден" (ENOENT here means a directory of the path is missing: a file that is
// created cannot be missing itself) ...
std::string ErrorText(int error);

enum class ReplaceMode {
    ReplaceOrCreate, // an existing file is replaced, a missing one created
    CreateOnly,      // fails with EEXIST when a file of that name exists by the time of the rename
};

// Writes bytes to a new file in the target's directory, flushes it to the disk and renames it
// over the target. Until the rename the old file is untouched; after a failure it stays as it was
// and the temporary file is gone. An existing target keeps its permission bits (and, where the
// process may, its owner); a target that is a symbolic link is followed, so the link stays. A
// target that the process may not write (read-only permissions) is refused with EACCES rather
// than replaced: replacing needs only the directory's write permission, and the user's
// read-only mark would silently stop meaning anything.
FileResult ReplaceFileContents(const std::string& path, std::string_view bytes,
                               ReplaceMode mode = ReplaceMode::ReplaceOrCreate);

// An open regular file holding a flock(2) lock: exclusive when opened for writing, shared when
// opened for reading only. Every Codalune process takes it, so a file that one of them holds for
// writing cannot be opened by another, and one held for reading only cannot be opened for
// writing. flock rather than fcntl locks: fcntl locks belong to the process and vanish when any
// descriptor of the file is closed, and they do not conflict within one process.
class LockedFile {
public:
    enum class Access { ReadWrite, ReadOnly };

    LockedFile() = default;
    ~LockedFile();
    LockedFile(LockedFile&& other) noexcept;
    LockedFile& operator=(LockedFile&& other) noexcept;
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    // Opens an existing regular file (never creates one). Answers 0 or the errno of the
    // failure: EWOULDBLOCK when another process holds a conflicting lock, EISDIR for a
    // directory, ENODEV for anything else that is not a regular file.
    int Open(const std::string& path, Access access);
    void Close();

    bool IsOpen() const { return m_fd >= 0; }
    bool IsWritable() const { return m_fd >= 0 && m_access == Access::ReadWrite; }
    // The file's size now; -1 on failure (errno set).
    std::int64_t Size() const;
    // Reads up to count bytes from the current position, retrying short reads until end of
    // file. Answers how many bytes came, or -1 on a read error (errno set).
    std::int64_t ReadFully(char* buffer, std::int64_t count) const;

private:
    int m_fd = -1;
    Access m_access = Access::ReadOnly;
};

} // namespace platform
