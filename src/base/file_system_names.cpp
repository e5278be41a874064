/*
 * Changes and reads directory entries through POSIX calls, turning a failed call into a Status or
 * Result that carries errno and the path. The functions that change a single name end in Stepped,
 * which passes a step once the change has succeeded. MakeDirectories records what it makes in a
 * list that RemoveCreated can later undo. A name is durable only after its directory is synced:
 * MakeDirectories does this itself at each level, while after the other changes it is left to the
 * caller.
 */
#include "base/file_system.h"

#include "base/file_system_private.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The names of the file system: renames, links, removals, directories made, times set,
// listings and syncs.

namespace base::fs {

using namespace detail;

// ---- names

Status Rename(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0)
        return Failure(errno, from);
    return Stepped(Succeeded());
}

Status RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return Stepped(Succeeded());
    // Only these errors, which say that the kernel or file system lacks the flag, lead to the
    // fallback; an existing target gives EEXIST and returns here.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return Failure(errno, from);
    // link() refuses an existing target atomically, so nothing is replaced even if the name
    // appears at this moment. It does not take directories, so this way works for files only.
    if (::link(from.c_str(), to.c_str()) != 0)
        return Failure(errno, from);
    // Both names now lead to the same file. A stop here leaves an extra name but loses no data,
    // which is why it counts as a step of its own.
    PassStep();
    ::unlink(from.c_str());
    return Stepped(Succeeded());
}

Status Link(const std::string& from, const std::string& to) {
    if (::link(from.c_str(), to.c_str()) != 0)
        return Failure(errno, from);
    return Stepped(Succeeded());
}

Status LinkOrCopy(const std::string& from, const std::string& to) {
    const Status linked = Link(from, to);
    if (linked || linked.fault() != FileFault::System)
        return linked;
    const int error = linked.error();
    // These errors mean that a link is impossible here (another file system, no link support, too
    // many links) though a copy may work. Others, such as EEXIST or ENOENT, would stop a copy too
    // and go back unchanged.
    if (error != EPERM && error != EOPNOTSUPP && error != EXDEV && error != EMLINK)
        return linked;
    const Result<std::string> bytes = ReadAll(from);
    if (!bytes)
        return Status::FailedAs(bytes);
    // A linked name shares later writes with the source, a copy does not; the Status does not tell
    // which was made.
    return Replace(to, bytes.value(), ReplaceMode::CreateOnly);
}

Status Remove(const std::string& path) {
    if (::unlink(path.c_str()) != 0)
        return Failure(errno, path);
    return Stepped(Succeeded());
}

Status RemoveDirectory(const std::string& path) {
    if (::rmdir(path.c_str()) != 0)
        return Failure(errno, path);
    return Stepped(Succeeded());
}

// The process's umask still takes bits away from permissions.
Status MakeDirectory(const std::string& path, std::uint32_t permissions) {
    if (::mkdir(path.c_str(), mode_t(permissions)) != 0)
        return Failure(errno, path);
    return Stepped(Succeeded());
}

// Makes each level of relative beneath folder, which must exist already. With "/a" and "b/c" it
// tries "/a/b", then "/a/b/c". On failure created still holds the levels made so far, ready for
// RemoveCreated; an empty relative succeeds and makes nothing.
Status MakeDirectories(std::string_view folder, std::string_view relative,
                       std::vector<std::string>& created, Links links) {
    std::size_t start = 0;
    while (start < relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string_view::npos)
            end = relative.size();
        const std::string path = Join(folder, relative.substr(0, end));
        // Trying first and looking only on EEXIST leaves no gap in which another process could
        // make the directory between a check and the call.
        if (::mkdir(path.c_str(), 0777) == 0) {
            created.push_back(path);
            // The parent is synced before the next level is made, so a deeper directory does not
            // rest on a name not yet written out.
            SyncDirectoryOf(path);
            PassStep();
        } else if (errno == EEXIST) {
            const Result<Info> info = Stat(path, links);
            if (!info)
                return Status::FailedAs(info);
            // A link is reported apart from other non-directories, with ELOOP; whether one shows
            // up here depends on the links mode given to Stat.
            if (info.value().kind == Kind::Link)
                return Failure(ELOOP, path);
            if (info.value().kind != Kind::Directory)
                return Failure(ENOTDIR, path);
        } else {
            return Failure(errno, path);
        }
        start = end + 1;
    }
    return Succeeded();
}

// Goes backwards so that children go before their parents, since rmdir takes only empty
// directories. One that has gained other content stays, and the failure is ignored.
void RemoveCreated(const std::vector<std::string>& created) {
    for (auto it = created.rbegin(); it != created.rend(); ++it)
        if (::rmdir(it->c_str()) == 0)
            PassStep();
}

Result<std::string> ReadLink(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return FailureOf<std::string>(errno, path);
    // One byte more than the expected length tells a whole target from a cut one: for size 5 the
    // buffer is 6, so reading 5 is complete and reading 6 is refused. Some links, as in /proc,
    // report size 0 and get 256 bytes.
    std::string target(std::size_t(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0)
        return FailureOf<std::string>(errno, path);
    if (std::size_t(n) >= target.size())
        return FailureOf<std::string>(ENAMETOOLONG, path); // the link grew while it was read
    target.resize(std::size_t(n));
    return target;
}

Status MakeSymbolicLink(const std::string& target, const std::string& path) {
    if (::symlink(target.c_str(), path.c_str()) != 0)
        return Failure(errno, path);
    return Stepped(Succeeded());
}

// Sets the access time as well as the modification time, and follows a link to its target.
Status SetModified(const std::string& path, std::int64_t seconds, std::int64_t nanoseconds) {
    const timespec times[2] = {{time_t(seconds), long(nanoseconds)},
                               {time_t(seconds), long(nanoseconds)}};
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
        return Failure(errno, path);
    return Stepped(Succeeded());
}

Result<std::vector<Entry>> List(const std::string& directory) {
    DIR* dir = ::opendir(directory.c_str());
    if (!dir)
        return FailureOf<std::vector<Entry>>(errno, directory);
    std::vector<Entry> entries;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // Stays Missing when the kind is unknown and the entry vanishes before fstatat; the name
        // is still listed.
        Kind kind = Kind::Missing;
        switch (entry->d_type) {
        case DT_REG:
            kind = Kind::Regular;
            break;
        case DT_DIR:
            kind = Kind::Directory;
            break;
        case DT_LNK:
            kind = Kind::Link;
            break;
        case DT_UNKNOWN: {
            // Some file systems do not tell the kind in the listing.
            struct stat st {};
            // Not following links keeps a link a Link, as d_type would report it.
            if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                kind = KindOf(st.st_mode);
            break;
        }
        default:
            kind = Kind::Other;
        }
        entries.push_back({std::string(name), kind});
    }
    ::closedir(dir);
    // readdir gives no particular order; sorting by bytes makes the result repeatable.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

// Best effort: a failure to open or sync is not reported. SyncFolder is the one that answers an
// errno.
void SyncDirectory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

int SyncFolder(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // syncfs writes out the whole file system holding the directory, not just its own entries. The
    // first error is kept, and read before close() can change errno.
    int error = ::syncfs(fd) == 0 ? 0 : errno;
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    ::close(fd);
    return error;
}

void SyncDirectoryOf(const std::string& path) {
    SyncDirectory(DirectoryOf(path));
}

} // namespace base::fs
