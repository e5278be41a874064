#pragma once

// The file system: every open, read, write, rename, link, removal, listing, status and sync
// the program makes goes through here, and nowhere else calls the system for a file. Paths are
// file-system paths (UTF-8 on this system). A failure is a FileFault::System with the errno and
// the path (names()[0]); FileFault::Outside for a path that leaves the folder it must stay in.
//
// Confinement. A notebook's record bodies live in one folder (files/) and may be symbolic
// links, which must not take a read or a write out of that folder; its own files (.codalune/)
// are never followed through a link at all. The *Inside operations take the folder (root) and
// resolve the path through its links first (ResolveInside); Links::NoFollow opens, stats,
// lists and removes a name itself, a link as a link (O_NOFOLLOW, lstat, unlinkat).
//
// Steps. Every change of the file system made here (a replace, a rename, a link, a removal, a
// new directory, a time set) is one atomic step as another process sees it; a crash test (see
// file_system_testing.h, in test builds only) can stop the program after any of them.

#include "base/result.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace base::fs {

using Status = base::Status;
template <typename T> using Result = base::Result<T>;

enum class Links { Follow, NoFollow };

enum class Kind : std::uint8_t { Missing, Regular, Directory, Link, Other };

struct Info {
    Kind kind = Kind::Missing;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0; // since 1970 (UTC)
    std::int64_t modifiedNanoseconds = 0;
    // The status's own change time (ctime): moved by every write, rename and change of the
    // status, and by no program set back.
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint32_t permissions = 0; // the mode's 07777 bits
    std::uint32_t owner = 0;
    std::uint32_t ownerGroup = 0;
    std::uint64_t hardLinks = 0;

    bool SameFile(const Info& other) const {
        return device == other.device && inode == other.inode;
    }
    // The same file, unchanged as far as its status tells (size, time, identity).
    bool SameState(const Info& other) const {
        return SameFile(other) && size == other.size && modifiedSeconds == other.modifiedSeconds &&
               modifiedNanoseconds == other.modifiedNanoseconds;
    }
};

// The status of what path names: with Links::Follow the file a link leads to. A missing name
// (or a missing folder on the way) is no failure: Kind::Missing.
Result<Info> Stat(const std::string& path, Links links = Links::Follow);
// True when something bears that name (a dangling link too).
bool Exists(const std::string& path);

// ---- open files

enum class Access : std::uint8_t { Read, Write, ReadWrite };
enum class Create : std::uint8_t {
    Never,     // the file must exist
    IfMissing, // an existing one is opened as it is
    New,       // EEXIST when the name is taken (O_EXCL: a link there is not followed)
};

struct OpenMode {
    Access access = Access::Read;
    Create create = Create::Never;
    bool truncate = false;
    Links links = Links::Follow;
    std::uint32_t permissions = 0666; // for a created file, before the umask
};

enum class LockKind : std::uint8_t { Shared, Exclusive };

// An open regular file (or a directory from OpenDirectory), closed with the object. Reads and
// writes go on after short counts and EINTR. No member allocates on its way to the system, so a
// prepared write can run where memory is scarce.
class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // Up to count bytes from the current position, fewer only at the end of the file.
    Result<std::size_t> Read(char* buffer, std::size_t count) const;
    // Everything from the current position to the end (a file that grows meanwhile included).
    Result<std::string> ReadRest() const;
    Status Write(std::string_view bytes) const;
    Status Seek(std::int64_t offset) const;
    Result<Info> Stat() const;
    // The data (and for a directory its entries) on the disk.
    Status Sync() const;
    // Takes a flock(2) lock on the open file: it conflicts with locks that other opens of the
    // file hold, in this process too, and goes with the last descriptor of this open. Tries
    // again for wait; EWOULDBLOCK when another holder keeps it that long.
    Status Lock(LockKind kind, std::chrono::milliseconds wait = std::chrono::milliseconds(0)) const;
    // A close that fails to write out (NFS, some quotas) is a failed write.
    Status Close();

private:
    friend Result<File> Open(const std::string& path, OpenMode mode);
    friend Result<File> OpenDirectory(const std::string& path);
    friend Result<File> OpenLocked(const std::string& path, Access access,
                                   std::chrono::milliseconds lockWait);
    explicit File(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}
    int m_fd = -1;
    std::string m_path; // for the faults' names
};

// Opens a regular file (a FIFO under the name cannot hang the open): EISDIR for a directory,
// ENODEV for anything else that is not a regular file, ELOOP for a link with Links::NoFollow.
Result<File> Open(const std::string& path, OpenMode mode = {});
// Opens a directory for reading, to lock it or sync it.
Result<File> OpenDirectory(const std::string& path);

// Opens an existing regular file and takes its lock: exclusive with Access::ReadWrite, shared
// with Access::Read, waiting up to lockWait for another holder (EWOULDBLOCK then). A file
// replaced by rename while the lock was awaited is opened afresh, so the locked file is the
// one the name stands for. On a file system that keeps no locks the file is opened unlocked.
Result<File> OpenLocked(const std::string& path, Access access,
                        std::chrono::milliseconds lockWait = std::chrono::milliseconds(0));

// ---- whole files

// The one reader of a whole file: a regular file's bytes (see Open for what else is refused).
// opened, when given, receives the file's status as it was opened, before the read.
Result<std::string> ReadAll(const std::string& path, Links links = Links::Follow,
                            Info* opened = nullptr);
// ReadAll of a file beneath root, refused (Outside) when it, or a link on the way, leads out.
Result<std::string> ReadAllInside(const std::string& root, const std::string& path);

enum class ReplaceMode : std::uint8_t {
    ReplaceOrCreate, // an existing file is replaced, a missing one created
    CreateOnly,      // EEXIST when a file of that name exists by the time of the rename
    // CreateOnly without the flushes: the file has its name once written whole, but it is on the
    // disk only after a SyncFolder. For a batch of new files that nothing refers to until then
    // (a crash before the sync may leave any of them empty or cut short): one flush for all.
    CreateOnlyUnsynced,
};

// Writes bytes to a new file in the target's directory, flushes it to the disk and renames it
// over the target. The new file is named ".codalune-<16 hex digits>.tmp", whatever the target's
// name (a target name of 255 bytes still works), and is held locked (flock, exclusive) from its
// creation until it has been renamed, so that RemoveStaleTemporaries can tell it from one that a
// crash left behind. Until the rename the old file is untouched; after a failure it stays as it
// was and the temporary file is gone. An existing target keeps its permission bits (and, where
// the process may, its owner); a target that is a symbolic link is followed, so the link stays.
// A target that the process may not write (read-only permissions) is refused with EACCES rather
// than replaced: replacing needs only the directory's write permission, and the user's
// read-only mark would silently stop meaning anything.
Status Replace(const std::string& path, std::string_view bytes,
               ReplaceMode mode = ReplaceMode::ReplaceOrCreate);
// Replace of the file that path resolves to beneath root; Outside when that lies outside root.
// A link inside root stays a link.
Status ReplaceInside(const std::string& root, const std::string& path, std::string_view bytes,
                     ReplaceMode mode = ReplaceMode::ReplaceOrCreate);

// True for a name that Replace gives its temporary files.
bool IsTemporaryName(std::string_view name);

// Removes the temporary files that a Codalune process killed in the middle of a write left in
// directory (not in its subdirectories): regular files named as IsTemporaryName says that no
// process holds locked. Also the unlocked ones of earlier versions, ".<name>.<hex>.tmp" where
// <name> is "codalune.cdl" or ends in ".txt", once they are older than ten minutes (those were
// never locked, so only their age tells that nobody is writing them). Anything else, links
// included, is left alone. Answers how many files were removed.
int RemoveStaleTemporaries(const std::string& directory);

// ---- names

// Renames from to to, replacing a file there.
Status Rename(const std::string& from, const std::string& to);
// Renames from to to unless to exists (EEXIST then). renameat2's RENAME_NOREPLACE is not known
// to every file system; link() + unlink() gives the same guarantee where it is not.
Status RenameNoReplace(const std::string& from, const std::string& to);
// A second name for a file, never replacing one (EEXIST).
Status Link(const std::string& from, const std::string& to);
// Link, or on a file system without hard links (or across file systems) a copy, written whole
// before it bears the name.
Status LinkOrCopy(const std::string& from, const std::string& to);
// Removes a name (a link as a link, never what it leads to); not a directory.
Status Remove(const std::string& path);
// Removes an empty directory.
Status RemoveDirectory(const std::string& path);
// Makes a directory; EEXIST when the name is taken (by anything).
Status MakeDirectory(const std::string& path, std::uint32_t permissions = 0777);
// Makes the directories of relative ("a/b/c") under folder that do not exist yet, each synced
// into its parent, and adds them to created, deepest last, so that a failed operation can take
// them away again (RemoveCreated). ENOTDIR when a component is something else; a component that
// is a link is refused (ELOOP) with Links::NoFollow.
Status MakeDirectories(std::string_view folder, std::string_view relative,
                       std::vector<std::string>& created, Links links = Links::Follow);
// Removes the directories MakeDirectories created, deepest first, where they are still empty.
void RemoveCreated(const std::vector<std::string>& created);
// The target that the symbolic link path holds, as it stands (relative or absolute).
Result<std::string> ReadLink(const std::string& path);
// A symbolic link at path to target; EEXIST when the name is taken.
Status MakeSymbolicLink(const std::string& target, const std::string& path);
// Sets a file's modification time (and its access time to the same).
Status SetModified(const std::string& path, std::int64_t seconds, std::int64_t nanoseconds);

struct Entry {
    std::string name;
    Kind kind = Kind::Missing; // the name itself, a link as Kind::Link
};
// The entries of a directory but "." and "..", sorted by name. A missing directory is
// FileFault::System with ENOENT.
Result<std::vector<Entry>> List(const std::string& directory);

// The directory's entries on the disk (a rename or a new file in it made durable). A file
// system that cannot sync a directory is not a failure: the files are whole under their names.
void SyncDirectory(const std::string& directory);
// SyncDirectory of the directory that holds path.
void SyncDirectoryOf(const std::string& path);
// Everything written to the file system of directory put on the disk (syncfs), the directory's
// own entries included. Answers 0 or the errno.
int SyncFolder(const std::string& directory);

// ---- paths

// The folder of a path ("." for a bare name, "/" for the root) and its last component.
std::string DirectoryOf(const std::string& path);
std::string BaseNameOf(const std::string& path);
// folder joined with a relative path; "" leaves the path as it is.
std::string Join(std::string_view folder, std::string_view relative);

// The real path (every link followed, "." and ".." gone) of an existing file.
Result<std::string> RealPath(const std::string& path);
// Follows path (a file path beneath root) through every link to the file it finally names,
// which need not exist yet, and answers that file's real path when it lies inside root's real
// location (so a root that is itself a link, or lies below one, works as usual). Outside when
// the file, or a link on the way, leads out of root; System with ELOOP for too many links, with
// ENOENT when the folder that would hold the file does not exist. The check is for the user's
// own links; a file system changed under the program between the check and the open is not
// guarded against (an open of the answer with Links::NoFollow refuses a link put there since).
Result<std::string> ResolveInside(const std::string& root, const std::string& path);

Result<std::string> CurrentDirectory();
Status ChangeDirectory(const std::string& path);

// ---- where nothing may allocate

// For the one write that must work from a signal handler or with no memory left: C strings in,
// 0 or the errno out, nothing allocated and only async-signal-safe calls made.

// Makes a directory; one that is there already is no failure.
int MakeDirectoryNow(const char* path) noexcept;
// Writes the count parts in turn to a new file temporary (no link there is followed; the file
// is the user's alone), flushes it, renames it to path and syncs directory (the one that holds
// both): path holds all the parts, or stays as it was and the temporary file is gone.
int ReplaceNow(const char* temporary, const char* path, const char* directory,
               const std::string_view* parts, std::size_t count) noexcept;
// Removes a name (a link as a link).
int RemoveNow(const char* path) noexcept;

// ---- the steps of an operation

// Marks the point between two atomic steps of an operation made of several: the crash tests
// stop the program here. The operations above mark their own ends; a caller marks the points
// that lie between other steps of its own (a lock taken, a decision made). Nothing in a
// program built without the test hooks.
#if defined(CODALUNE_STEP_HOOKS) && CODALUNE_STEP_HOOKS
void PassStep();
#else
inline void PassStep() {}
#endif

// ---- texts

// A short Russian reason for an errno value, in Windows-1251, to follow "...: " in a message:
// "нет места на диске", "нет доступа", "каталог не найден" (ENOENT here means a directory of
// the path is missing: a file that is created cannot be missing itself) ...
std::string ErrorText(int error);
// The reason of a file fault: ErrorText of its errno, or that a link leads out of the folder.
std::string Reason(FileFault fault, int error);
template <typename T> std::string Reason(const Result<T>& failed) {
    return Reason(failed.fault(), failed.error());
}

} // namespace base::fs
