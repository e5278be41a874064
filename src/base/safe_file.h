#pragma once

// The store's older calls for whole-file writes that never destroy the old file and for the
// index's lock, answered by base/file_system.h, which new code calls itself.
//
// Paths are file-system paths (UTF-8 on this system). Error texts are short Russian reasons in
// Windows-1251, ready to follow "Не удалось сохранить ...: " in a message box.

#include "base/file_system.h"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace base {

struct FileResult {
    bool ok = false;
    int error = 0;         // the errno behind a failure
    std::string errorText; // Windows-1251, empty on success
};

// A short Russian reason for an errno value: "нет места на диске", "нет доступа",
// "каталог не найден" (ENOENT here means a directory of the path is missing: a file that is
// created cannot be missing itself) ...
std::string ErrorText(int error);

// Renames from to to unless to exists (EEXIST then). renameat2's RENAME_NOREPLACE is not known
// to every file system; link() + unlink() gives the same guarantee where it is not.
int RenameNoReplace(const std::string& from, const std::string& to);

enum class ReplaceMode {
    ReplaceOrCreate, // an existing file is replaced, a missing one created
    CreateOnly,      // fails with EEXIST when a file of that name exists by the time of the rename
    // CreateOnly without the flushes: the file is renamed to its name once written, but it is on
    // the disk only after a SyncFolder of its folder. For a batch of new files that nothing
    // refers to until then (a crash before the sync may leave any of them empty or cut short),
    // which then costs one flush instead of two per file.
    CreateOnlyUnsynced,
};

// Puts everything written to the file system of directory on the disk (syncfs), the directory's
// own entries included. Answers 0 or the errno.
int SyncFolder(const std::string& directory);

// Writes bytes to a new file in the target's directory, flushes it to the disk and renames it
// over the target. The new file is named ".codalune-<16 hex digits>.tmp", whatever the target's
// name (a target name of 255 bytes still works), and is held locked (flock, exclusive) from its
// creation until it has been renamed, so that RemoveStaleTemporaries can tell it from one that a
// crash left behind. Until the rename the old file is untouched; after a failure it stays as it was
// and the temporary file is gone. An existing target keeps its permission bits (and, where the
// process may, its owner); a target that is a symbolic link is followed, so the link stays. A
// target that the process may not write (read-only permissions) is refused with EACCES rather
// than replaced: replacing needs only the directory's write permission, and the user's
// read-only mark would silently stop meaning anything.
FileResult ReplaceFileContents(const std::string& path, std::string_view bytes,
                               ReplaceMode mode = ReplaceMode::ReplaceOrCreate);

// True for a name that ReplaceFileContents gives its temporary files.
bool IsTemporaryName(std::string_view name);

// Removes the temporary files that a Codalune process killed in the middle of a write left in
// directory (not in its subdirectories): regular files named as IsTemporaryName says that no
// process holds locked. Also the unlocked ones of earlier versions, ".<name>.<hex>.tmp" where
// <name> is "codalune.cdl" or ends in ".txt", once they are older than ten minutes (those were
// never locked, so only their age tells that nobody is writing them). Anything else, links
// included, is left alone. Answers how many files were removed. Call it at start for the
// notebook folder and for its files/ folder.
int RemoveStaleTemporaries(const std::string& directory);

// Record bodies live in one folder (files/), and a body may be a symbolic link, which must not
// take a read or a write outside that folder. ResolveInside follows path (a file path beneath
// root) through every link to the file it finally names, which need not exist yet, and answers
// that file's real path when it lies inside root's real location (so a root that is itself a
// link, or lies below one, works as usual), else the error:
//   kOutsideRoot  the file, or a link on the way, leads out of root;
//   ELOOP         too many links;
//   ENOENT        the folder that would hold the file does not exist.
// The check is for the user's own links; a file system changed under the program between the
// check and the open is not guarded against.
// Not an errno: EXDEV, which a rename between two file systems answers, is a reason of its own.
constexpr int kOutsideRoot = 0x4F52;
struct ResolvedPath {
    int error = 0;
    std::string path; // the resolved path; empty on failure
};
ResolvedPath ResolveInside(const std::string& root, const std::string& path);

// ReplaceFileContents on the file that path resolves to, refused (FileResult with kOutsideRoot
// and its text) when it lies outside root. A link inside root stays a link.
FileResult ReplaceFileContentsInside(const std::string& root, const std::string& path,
                                     std::string_view bytes);

// An open regular file holding a flock(2) lock: exclusive when opened for writing, shared when
// opened for reading only. Every Codalune process takes it, so a file that one of them holds for
// writing cannot be opened by another, and one held for reading only cannot be opened for
// writing. flock rather than fcntl locks: fcntl locks belong to the process and vanish when any
// descriptor of the file is closed, and they do not conflict within one process.
class LockedFile {
public:
    enum class Access { ReadWrite, ReadOnly };

    LockedFile() = default;

    // Opens an existing regular file (never creates one). Answers 0 or the errno of the
    // failure: EWOULDBLOCK when another process holds a conflicting lock (after trying again
    // for lockWait), EISDIR for a directory, ENODEV for anything else that is not a regular
    // file.
    int Open(const std::string& path, Access access,
             std::chrono::milliseconds lockWait = std::chrono::milliseconds(0));
    void Close();

    bool IsOpen() const { return m_file.IsOpen(); }
    // The file's size now; -1 on failure (errno set).
    std::int64_t Size() const;
    // Reads up to count bytes from the current position, retrying short reads until end of
    // file. Answers how many bytes came, or -1 on a read error (errno set).
    std::int64_t ReadFully(char* buffer, std::int64_t count) const;

private:
    fs::File m_file;
};

} // namespace base
