#include "base/file_system.h"

#include "base/file_system_testing.h"
#include "base/i18n.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace base::fs {
namespace {

Status Failure(int error, const std::string& path) {
    return Status::Failed(FileFault::System, error == 0 ? EIO : error, {path});
}

template <typename T> Result<T> FailureOf(int error, const std::string& path) {
    return Result<T>::Failed(FileFault::System, error == 0 ? EIO : error, {path});
}

Kind KindOf(mode_t mode) {
    if (S_ISREG(mode))
        return Kind::Regular;
    if (S_ISDIR(mode))
        return Kind::Directory;
    if (S_ISLNK(mode))
        return Kind::Link;
    return Kind::Other;
}

Info InfoOf(const struct stat& st) {
    Info info;
    info.kind = KindOf(st.st_mode);
    info.size = std::int64_t(st.st_size);
    info.modifiedSeconds = std::int64_t(st.st_mtim.tv_sec);
    info.modifiedNanoseconds = std::int64_t(st.st_mtim.tv_nsec);
    info.changedSeconds = std::int64_t(st.st_ctim.tv_sec);
    info.changedNanoseconds = std::int64_t(st.st_ctim.tv_nsec);
    info.device = std::uint64_t(st.st_dev);
    info.inode = std::uint64_t(st.st_ino);
    info.permissions = std::uint32_t(st.st_mode & 07777);
    info.owner = std::uint32_t(st.st_uid);
    info.ownerGroup = std::uint32_t(st.st_gid);
    info.hardLinks = std::uint64_t(st.st_nlink);
    return info;
}

// close() can report a failed write-out (NFS, some quotas); that must count as a failed write.
// Linux closes the descriptor even when it reports EINTR, so it is never retried.
int CloseChecked(int fd) {
    return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

int FlagsOf(const OpenMode& mode) {
    int flags = mode.access == Access::Read    ? O_RDONLY
                : mode.access == Access::Write ? O_WRONLY
                                               : O_RDWR;
    if (mode.create == Create::IfMissing)
        flags |= O_CREAT;
    else if (mode.create == Create::New)
        flags |= O_CREAT | O_EXCL;
    if (mode.truncate)
        flags |= O_TRUNC;
    if (mode.links == Links::NoFollow)
        flags |= O_NOFOLLOW;
    return flags;
}

#if defined(CODALUNE_STEP_HOOKS) && CODALUNE_STEP_HOOKS
StepHook g_stepHook = nullptr;
#endif

constexpr std::string_view kTemporaryPrefix = ".codalune-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::size_t kTemporaryDigits = 16;

// A name for the temporary file beside the target, of one fixed length whatever the target's
// name: a name near the file system's 255-byte limit must still be savable. O_EXCL settles
// collisions; the random part only has to make them rare.
std::string TemporaryName(const std::string& directory) {
    std::uint64_t random = 0;
    if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != ssize_t(sizeof random)) {
        static unsigned counter = 0;
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        random = (std::uint64_t(getpid()) << 40) ^ (std::uint64_t(++counter) << 32) ^
                 std::uint64_t(now.tv_nsec) ^ (std::uint64_t(now.tv_sec) << 20);
    }
    char digits[kTemporaryDigits + 1];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(random));
    return Join(directory, std::string(kTemporaryPrefix) + digits + std::string(kTemporarySuffix));
}

bool IsHexDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

// The temporary names of earlier versions: "." + the target's name + "." + 3 to 24 hex digits
// (process id, counter and nanoseconds) + ".tmp", beside the index or a record's body.
bool IsEarlierTemporaryName(std::string_view name) {
    if (name.size() < 2 || name.front() != '.' || !name.ends_with(kTemporarySuffix))
        return false;
    name.remove_prefix(1);
    name.remove_suffix(kTemporarySuffix.size());
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    const std::string_view hex = name.substr(dot + 1);
    const std::string_view target = name.substr(0, dot);
    return hex.size() >= 3 && hex.size() <= 24 && IsHexDigits(hex) &&
           (target == "codalune.cdl" || target.ends_with(".txt"));
}

// Takes the temporary file's lock, and makes sure the name still stands for the file: a
// RemoveStaleTemporaries running in another process may have found the new file unlocked in
// the moment between its creation and the lock, and removed it.
bool LockTemporary(int fd, const std::string& name) {
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    // A file system that keeps no locks: the file is written unlocked rather than not at all.
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(name.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// One step done: the crash tests' hook, where there is one.
template <typename R> R Stepped(R result) {
    if (result.ok())
        PassStep();
    return result;
}

} // namespace

int WriteFully(int fd, const char* data, std::size_t size) noexcept {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        data += n;
        size -= std::size_t(n);
    }
    return 0;
}

// Opens a regular file with the open(2) flags given: O_NONBLOCK only so that a FIFO under that
// name cannot hang the open. Answers the descriptor, or -1 with the errno in error.
int OpenRegular(const std::string& path, int flags, mode_t permissions, int& error,
                struct stat* info) {
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, permissions);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat own {};
    struct stat& opened = info ? *info : own;
    if (::fstat(fd, &opened) != 0) {
        error = errno;
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(opened.st_mode)) {
        ::close(fd);
        error = S_ISDIR(opened.st_mode) ? EISDIR : ENODEV;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    error = 0;
    return fd;
}

// ---- status

Result<Info> Stat(const std::string& path, Links links) {
    struct stat st {};
    const int rc = links == Links::Follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    if (rc != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return Info{};
        return FailureOf<Info>(errno, path);
    }
    return InfoOf(st);
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// ---- open files

File::~File() {
    if (m_fd >= 0)
        ::close(m_fd);
}

File::File(File&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
    }
    return *this;
}

Result<std::size_t> File::Read(char* buffer, std::size_t count) const {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(m_fd, buffer + done, std::min<std::size_t>(count - done, INT_MAX));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return FailureOf<std::size_t>(errno, m_path);
        }
        if (n == 0)
            break;
        done += std::size_t(n);
    }
    return done;
}

Result<std::string> File::ReadRest() const {
    struct stat info {};
    if (::fstat(m_fd, &info) != 0)
        return FailureOf<std::string>(errno, m_path);
    const off_t position = ::lseek(m_fd, 0, SEEK_CUR);
    std::string bytes;
    bytes.resize(std::size_t(std::max<off_t>(info.st_size - std::max<off_t>(position, 0), 0)));
    std::size_t done = 0;
    for (;;) {
        if (done == bytes.size())
            bytes.resize(bytes.size() + 4096); // the file grew meanwhile
        const Result<std::size_t> got = Read(bytes.data() + done, bytes.size() - done);
        if (!got)
            return Result<std::string>::FailedAs(got);
        done += got.value();
        if (done < bytes.size())
            break;
    }
    bytes.resize(done);
    return bytes;
}

Status File::Write(std::string_view bytes) const {
    if (const int error = WriteFully(m_fd, bytes.data(), bytes.size()))
        return Failure(error, m_path);
    return Succeeded();
}

Status File::Seek(std::int64_t offset) const {
    if (::lseek(m_fd, off_t(offset), SEEK_SET) < 0)
        return Failure(errno, m_path);
    return Succeeded();
}

Result<Info> File::Stat() const {
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        return FailureOf<Info>(errno, m_path);
    return InfoOf(st);
}

Status File::Sync() const {
    if (::fsync(m_fd) != 0)
        return Failure(errno, m_path);
    return Succeeded();
}

Status File::Lock(LockKind kind, std::chrono::milliseconds wait) const {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    const int operation = (kind == LockKind::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    for (;;) {
        if (::flock(m_fd, operation) == 0)
            return Succeeded();
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return Failure(errno, m_path);
        // Polled rather than waited for in flock: a blocking flock cannot time out.
        if (std::chrono::steady_clock::now() >= deadline)
            return Failure(EWOULDBLOCK, m_path);
        timespec pause{0, 10 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
}

Status File::Close() {
    if (m_fd < 0)
        return Succeeded();
    const int error = CloseChecked(std::exchange(m_fd, -1));
    if (error != 0)
        return Failure(error, m_path);
    return Succeeded();
}

Result<File> Open(const std::string& path, OpenMode mode) {
    int error = 0;
    const int fd = OpenRegular(path, FlagsOf(mode), mode_t(mode.permissions), error, nullptr);
    if (fd < 0)
        return FailureOf<File>(error, path);
    if (mode.create != Create::Never)
        PassStep();
    return File(fd, path);
}

Result<File> OpenDirectory(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return FailureOf<File>(errno, path);
    return File(fd, path);
}

Result<File> OpenLocked(const std::string& path, Access access,
                        std::chrono::milliseconds lockWait) {
    const auto deadline = std::chrono::steady_clock::now() + lockWait;
    const int flags = access == Access::Read ? O_RDONLY : O_RDWR;
    // A file replaced by rename may stop being the one the name stands for between our open()
    // and our flock(): whoever held the lock has just put a new file in its place. Then the new
    // file is the one to open.
    for (int attempt = 0; attempt < 16;) {
        int error = 0;
        struct stat opened {};
        const int fd = OpenRegular(path, flags, 0, error, &opened);
        if (fd < 0)
            return FailureOf<File>(error, path);
        File file(fd, path);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const Status locked =
            file.Lock(access == Access::Read ? LockKind::Shared : LockKind::Exclusive,
                      std::max(left, std::chrono::milliseconds(0)));
        if (!locked && locked.error() == EWOULDBLOCK)
            return Result<File>::FailedAs(locked);
        // Any other failure means the file system keeps no locks (some network file systems):
        // the file is used unlocked rather than not at all.
        struct stat named {};
        if (::stat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino)
            return file;
        ++attempt;
    }
    return FailureOf<File>(EWOULDBLOCK, path);
}

// ---- whole files

Result<std::string> ReadAll(const std::string& path, Links links, Info* opened) {
    Result<File> file = Open(path, {.access = Access::Read, .links = links});
    if (!file)
        return Result<std::string>::FailedAs(file);
    if (opened) {
        const Result<Info> info = file.value().Stat();
        if (!info)
            return Result<std::string>::FailedAs(info);
        *opened = info.value();
    }
    return file.value().ReadRest();
}

Result<std::string> ReadAllInside(const std::string& root, const std::string& path) {
    const Result<std::string> resolved = ResolveInside(root, path);
    if (!resolved)
        return resolved;
    // The resolved path names no link; one put there since is not followed.
    return ReadAll(resolved.value(), Links::NoFollow);
}

Status Replace(const std::string& path, std::string_view bytes, ReplaceMode mode) {
    std::string target = path;
    struct stat linkInfo {};
    if (::lstat(path.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode)) {
        // A dangling link cannot be resolved; it is then replaced itself.
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }

    struct stat old {};
    bool exists = false;
    if (::stat(target.c_str(), &old) == 0) {
        exists = true;
        if (S_ISDIR(old.st_mode))
            return Failure(EISDIR, path);
        if (!S_ISREG(old.st_mode))
            return Failure(ENODEV, path);
        if (mode != ReplaceMode::ReplaceOrCreate)
            return Failure(EEXIST, path);
        if (::access(target.c_str(), W_OK) != 0)
            return Failure(errno, path);
    } else if (errno != ENOENT) {
        return Failure(errno, path);
    }

    const std::string directory = DirectoryOf(target);
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = TemporaryName(directory);
        // 0666 lets the umask decide for a new file, as for any file the user creates.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0 && errno != EEXIST)
            return Failure(errno, path);
        if (fd >= 0 && !LockTemporary(fd, temporary)) {
            ::close(fd); // removed under us as stale; the name is not ours any more
            fd = -1;
        }
    }
    if (fd < 0)
        return Failure(EEXIST, path);

    auto abandon = [&](int error) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.c_str());
        return Failure(error, path);
    };

    if (exists) {
        // Owner first: a change of owner clears the set-id bits that fchmod then puts back.
        // Only root may give a file away; for anyone else the new file stays theirs.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // not fatal: the contents matter more than who owns them
        }
        if (::fchmod(fd, old.st_mode & 07777) != 0)
            return abandon(errno);
    }
    if (const int error = WriteFully(fd, bytes.data(), bytes.size()))
        return abandon(error);
    const bool sync = mode != ReplaceMode::CreateOnlyUnsynced;
    if (sync && ::fsync(fd) != 0)
        return abandon(errno);

    // The lock is held through the rename (closing would release it, and a cleanup could take
    // the finished file for a stale one). The data is on the disk by the fsync above, so the
    // close afterwards has nothing left to report.
    if (mode != ReplaceMode::ReplaceOrCreate) {
        if (const Status renamed = RenameNoReplace(temporary, target); !renamed)
            return abandon(renamed.error());
    } else if (::rename(temporary.c_str(), target.c_str()) != 0) {
        return abandon(errno);
    } else {
        PassStep();
    }
    CloseChecked(fd);
    if (sync)
        SyncDirectory(directory);
    return Succeeded();
}

Status ReplaceInside(const std::string& root, const std::string& path, std::string_view bytes,
                     ReplaceMode mode) {
    const Result<std::string> resolved = ResolveInside(root, path);
    if (!resolved)
        return Status::FailedAs(resolved);
    return Replace(resolved.value(), bytes, mode);
}

bool IsTemporaryName(std::string_view name) {
    return name.size() == kTemporaryPrefix.size() + kTemporaryDigits + kTemporarySuffix.size() &&
           name.starts_with(kTemporaryPrefix) && name.ends_with(kTemporarySuffix) &&
           IsHexDigits(name.substr(kTemporaryPrefix.size(), kTemporaryDigits));
}

int RemoveStaleTemporaries(const std::string& directory) {
    DIR* dir = ::opendir(directory.c_str());
    if (!dir)
        return 0;
    const int dirFd = ::dirfd(dir);
    constexpr std::time_t kEarlierVersionAge = 10 * 60;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        const bool ours = IsTemporaryName(name);
        if (!ours && !IsEarlierTemporaryName(name))
            continue;
        // No links followed, no FIFO waited for.
        const int fd = ::openat(dirFd, entry->d_name,
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            continue;
        struct stat opened {};
        bool stale = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
        if (stale && !ours)
            stale = std::time(nullptr) - opened.st_mtime >= kEarlierVersionAge;
        // A writer holds the lock from creation to rename; holding it here in turn keeps a
        // writer that has just created the file from going on with it (it finds the name gone
        // once it has the lock, and takes another).
        stale = stale && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        struct stat named {};
        if (stale && ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino &&
            ::unlinkat(dirFd, entry->d_name, 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

// ---- names

Status Rename(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0)
        return Failure(errno, from);
    return Stepped(Succeeded());
}

Status RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return Stepped(Succeeded());
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return Failure(errno, from);
    if (::link(from.c_str(), to.c_str()) != 0)
        return Failure(errno, from);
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
    if (error != EPERM && error != EOPNOTSUPP && error != EXDEV && error != EMLINK)
        return linked;
    const Result<std::string> bytes = ReadAll(from);
    if (!bytes)
        return Status::FailedAs(bytes);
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

Status MakeDirectory(const std::string& path, std::uint32_t permissions) {
    if (::mkdir(path.c_str(), mode_t(permissions)) != 0)
        return Failure(errno, path);
    return Stepped(Succeeded());
}

Status MakeDirectories(std::string_view folder, std::string_view relative,
                       std::vector<std::string>& created, Links links) {
    std::size_t start = 0;
    while (start < relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string_view::npos)
            end = relative.size();
        const std::string path = Join(folder, relative.substr(0, end));
        if (::mkdir(path.c_str(), 0777) == 0) {
            created.push_back(path);
            SyncDirectoryOf(path);
            PassStep();
        } else if (errno == EEXIST) {
            const Result<Info> info = Stat(path, links);
            if (!info)
                return Status::FailedAs(info);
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

void RemoveCreated(const std::vector<std::string>& created) {
    for (auto it = created.rbegin(); it != created.rend(); ++it)
        if (::rmdir(it->c_str()) == 0)
            PassStep();
}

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
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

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
    int error = ::syncfs(fd) == 0 ? 0 : errno;
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    ::close(fd);
    return error;
}

void SyncDirectoryOf(const std::string& path) {
    SyncDirectory(DirectoryOf(path));
}

// ---- paths

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Join(std::string_view folder, std::string_view relative) {
    if (folder.empty())
        return std::string(relative);
    std::string path(folder);
    if (path.back() != '/')
        path += '/';
    path += relative;
    return path;
}

Result<std::string> RealPath(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return FailureOf<std::string>(errno, path);
    std::string resolved = real;
    std::free(real);
    return resolved;
}

Result<std::string> ResolveInside(const std::string& root, const std::string& path) {
    using R = Result<std::string>;
    const R realRoot = RealPath(root);
    if (!realRoot)
        return realRoot;
    std::string base = realRoot.value();
    if (base.back() != '/')
        base += '/';

    const R outside = R::Failed(FileFault::Outside, 0, {path});
    auto inside = [&](std::string resolved) {
        if (resolved.size() > base.size() && resolved.starts_with(base))
            return R(std::move(resolved));
        return outside;
    };

    std::string current = path;
    // As many links as the kernel follows in one path.
    for (int hop = 0; hop <= 40; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0) {
            if (errno != ENOENT)
                return FailureOf<std::string>(errno, path);
            // Not there (yet): where it would be created.
            const std::string last = BaseNameOf(current);
            if (last.empty() || last == "." || last == "..")
                return outside;
            const R folder = RealPath(DirectoryOf(current));
            if (!folder)
                return FailureOf<std::string>(folder.error(), path);
            return inside(Join(folder.value(), last));
        }
        if (!S_ISLNK(info.st_mode)) {
            const R real = RealPath(current);
            if (!real)
                return FailureOf<std::string>(real.error(), path);
            return inside(real.value());
        }
        std::string target(std::size_t(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n < 0)
            return FailureOf<std::string>(errno, path);
        if (std::size_t(n) >= target.size())
            return FailureOf<std::string>(ENAMETOOLONG, path); // the link grew while it was read
        target.resize(std::size_t(n));
        current = target.starts_with('/') ? target : Join(DirectoryOf(current), target);
    }
    return FailureOf<std::string>(ELOOP, path);
}

Result<std::string> CurrentDirectory() {
    char* here = ::getcwd(nullptr, 0);
    if (!here)
        return FailureOf<std::string>(errno, ".");
    std::string path = here;
    std::free(here);
    return path;
}

Status ChangeDirectory(const std::string& path) {
    if (::chdir(path.c_str()) != 0)
        return Failure(errno, path);
    return Succeeded();
}

// ---- the steps of an operation

#if defined(CODALUNE_STEP_HOOKS) && CODALUNE_STEP_HOOKS
void PassStep() {
    if (g_stepHook)
        g_stepHook();
}

void SetStepHook(StepHook hook) {
    g_stepHook = hook;
}
#endif

// ---- texts

std::string ErrorText(int error) {
    const char* text = nullptr;
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        text = QT_TRANSLATE_NOOP("SafeFile", "нет места на диске");
        break;
    case EFBIG:
        text = QT_TRANSLATE_NOOP("SafeFile", "файл слишком велик");
        break;
    case EACCES:
    case EPERM:
        text = QT_TRANSLATE_NOOP("SafeFile", "нет доступа");
        break;
    case EROFS:
        text = QT_TRANSLATE_NOOP("SafeFile", "диск доступен только для чтения");
        break;
    case ENOENT:
        text = QT_TRANSLATE_NOOP("SafeFile", "каталог не найден");
        break;
    case ENOTDIR:
        text = QT_TRANSLATE_NOOP("SafeFile", "на месте каталога находится файл");
        break;
    case EISDIR:
        text = QT_TRANSLATE_NOOP("SafeFile", "на месте файла находится каталог");
        break;
    case ENODEV:
        text = QT_TRANSLATE_NOOP("SafeFile", "это не обычный файл");
        break;
    case EEXIST:
        text = QT_TRANSLATE_NOOP("SafeFile", "файл уже существует");
        break;
    case EWOULDBLOCK:
        text = QT_TRANSLATE_NOOP("SafeFile", "файл занят другой программой Codalune");
        break;
    case EXDEV:
        text = QT_TRANSLATE_NOOP("SafeFile", "файл нельзя перенести на другой диск");
        break;
    case ELOOP:
        text = QT_TRANSLATE_NOOP("SafeFile", "слишком много символических ссылок");
        break;
    case ENAMETOOLONG:
        text = QT_TRANSLATE_NOOP("SafeFile", "слишком длинное имя файла");
        break;
    case EMFILE:
    case ENFILE:
        text = QT_TRANSLATE_NOOP("SafeFile", "открыто слишком много файлов");
        break;
    case ENOMEM:
        text = QT_TRANSLATE_NOOP("SafeFile", "недостаточно памяти");
        break;
    case EIO:
        text = QT_TRANSLATE_NOOP("SafeFile", "ошибка ввода-вывода");
        break;
    default:
        return i18n::Format(i18n::Tr("SafeFile", "системная ошибка %1"), {std::to_string(error)});
    }
    return i18n::Tr("SafeFile", text);
}

std::string Reason(FileFault fault, int error) {
    if (fault == FileFault::Outside)
        return i18n::Tr("SafeFile", "символическая ссылка ведёт за пределы папки записей");
    return ErrorText(error);
}

} // namespace base::fs
