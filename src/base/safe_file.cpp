#include "base/safe_file.h"

#include "base/codepage.h"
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

namespace base {
namespace {

// close() can report a failed write-out (NFS, some quotas); that must count as a failed write.
// Linux closes the descriptor even when it reports EINTR, so it is never retried.
int CloseChecked(int fd) {
    return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

int WriteAll(int fd, std::string_view bytes) {
    return WriteFully(fd, bytes.data(), bytes.size());
}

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

constexpr std::string_view kTemporaryPrefix = ".codalune-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::size_t kTemporaryDigits = 16;

std::string JoinPath(const std::string& directory, std::string_view name) {
    std::string joined = directory;
    if (joined.empty() || joined.back() != '/')
        joined += '/';
    joined.append(name);
    return joined;
}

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
    return JoinPath(directory,
                    std::string(kTemporaryPrefix) + digits + std::string(kTemporarySuffix));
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

FileResult Failure(int error) {
    return FileResult{false, error, ErrorText(error)};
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

int RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    ::unlink(from.c_str());
    return 0;
}

int OpenRegularFile(const std::string& path, int flags, int& error, struct stat* info) {
    // O_NONBLOCK only so that a FIFO under that name cannot hang the open.
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK);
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
    case ENOTDIR:
        text = QT_TRANSLATE_NOOP("SafeFile", "каталог не найден");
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
    case kOutsideRoot:
        text = QT_TRANSLATE_NOOP("SafeFile", "символическая ссылка ведёт за пределы папки записей");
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
        return i18n::Tr("SafeFile", "системная ошибка ") + std::to_string(error);
    }
    return i18n::Tr("SafeFile", text);
}

FileResult ReplaceFileContents(const std::string& path, std::string_view bytes, ReplaceMode mode) {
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
            return Failure(EISDIR);
        if (!S_ISREG(old.st_mode))
            return Failure(ENODEV);
        if (mode != ReplaceMode::ReplaceOrCreate)
            return Failure(EEXIST);
        if (::access(target.c_str(), W_OK) != 0)
            return Failure(errno);
    } else if (errno != ENOENT) {
        return Failure(errno);
    }

    const std::string directory = DirectoryOf(target);
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = TemporaryName(directory);
        // 0666 lets the umask decide for a new file, as for any file the user creates.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0 && errno != EEXIST)
            return Failure(errno);
        if (fd >= 0 && !LockTemporary(fd, temporary)) {
            ::close(fd); // removed under us as stale; the name is not ours any more
            fd = -1;
        }
    }
    if (fd < 0)
        return Failure(EEXIST);

    auto abandon = [&](int error) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.c_str());
        return Failure(error);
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
    if (const int error = WriteAll(fd, bytes))
        return abandon(error);
    const bool sync = mode != ReplaceMode::CreateOnlyUnsynced;
    if (sync && ::fsync(fd) != 0)
        return abandon(errno);

    // The lock is held through the rename (closing would release it, and a cleanup could take
    // the finished file for a stale one). The data is on the disk by the fsync above, so the
    // close afterwards has nothing left to report.
    if (mode != ReplaceMode::ReplaceOrCreate) {
        if (const int error = RenameNoReplace(temporary, target))
            return abandon(error);
    } else if (::rename(temporary.c_str(), target.c_str()) != 0) {
        return abandon(errno);
    }
    CloseChecked(fd);
    if (!sync)
        return FileResult{true, 0, {}};

    // Make the rename itself durable. A file system that cannot sync a directory still has the
    // new file complete under its name, so a failure here is not reported as a lost write.
    const int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return FileResult{true, 0, {}};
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

LockedFile::~LockedFile() {
    Close();
}

LockedFile::LockedFile(LockedFile&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

LockedFile& LockedFile::operator=(LockedFile&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

int LockedFile::Open(const std::string& path, Access access, std::chrono::milliseconds lockWait) {
    Close();
    const auto deadline = std::chrono::steady_clock::now() + lockWait;
    const int flags = (access == Access::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY;
    // The index is replaced by rename, so the file we lock may stop being the one the name
    // stands for between our open() and our flock(): whoever held the lock has just put a new
    // file in its place. Then the new file is the one to open.
    for (int attempt = 0; attempt < 16;) {
        int error = 0;
        struct stat opened {};
        const int fd = OpenRegularFile(path, flags, error, &opened);
        if (fd < 0)
            return error;

        const int lock = access == Access::ReadWrite ? LOCK_EX : LOCK_SH;
        int rc;
        do {
            rc = ::flock(fd, lock | LOCK_NB);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0 && errno == EWOULDBLOCK) {
            ::close(fd);
            // Polled rather than waited for in flock: a blocking flock cannot time out, and
            // the holder may put a new file in place, which must then be opened afresh.
            if (std::chrono::steady_clock::now() >= deadline)
                return EWOULDBLOCK;
            timespec pause{0, 10 * 1000 * 1000};
            ::nanosleep(&pause, nullptr);
            continue;
        }
        // Any other failure means the file system keeps no locks (some network file systems):
        // the file is used unlocked rather than not at all.

        struct stat named {};
        if (::stat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino) {
            m_fd = fd;
            return 0;
        }
        ::close(fd);
        ++attempt;
    }
    return EWOULDBLOCK;
}

void LockedFile::Close() {
    if (m_fd >= 0) {
        ::close(m_fd); // releases the lock
        m_fd = -1;
    }
}

std::int64_t LockedFile::Size() const {
    struct stat info {};
    if (m_fd < 0) {
        errno = EBADF;
        return -1;
    }
    if (::fstat(m_fd, &info) != 0)
        return -1;
    return std::int64_t(info.st_size);
}

std::int64_t LockedFile::ReadFully(char* buffer, std::int64_t count) const {
    std::int64_t done = 0;
    while (done < count) {
        const std::size_t chunk = std::size_t(std::min<std::int64_t>(count - done, INT_MAX));
        const ssize_t n = ::read(m_fd, buffer + done, chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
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

ResolvedPath ResolveInside(const std::string& root, const std::string& path) {
    char* realRoot = ::realpath(root.c_str(), nullptr);
    if (!realRoot)
        return ResolvedPath{errno, {}};
    std::string base = realRoot;
    std::free(realRoot);
    if (base.back() != '/')
        base += '/';

    auto inside = [&](std::string resolved) {
        if (resolved.size() > base.size() && resolved.starts_with(base))
            return ResolvedPath{0, std::move(resolved)};
        return ResolvedPath{kOutsideRoot, {}};
    };

    std::string current = path;
    // As many links as the kernel follows in one path.
    for (int hop = 0; hop <= 40; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0) {
            if (errno != ENOENT)
                return ResolvedPath{errno, {}};
            // Not there (yet): where it would be created.
            char* folder = ::realpath(DirectoryOf(current).c_str(), nullptr);
            if (!folder)
                return ResolvedPath{errno, {}};
            std::string resolved = JoinPath(folder, BaseNameOf(current));
            std::free(folder);
            const std::string last = BaseNameOf(current);
            if (last.empty() || last == "." || last == "..")
                return ResolvedPath{kOutsideRoot, {}};
            return inside(std::move(resolved));
        }
        if (!S_ISLNK(info.st_mode)) {
            char* real = ::realpath(current.c_str(), nullptr);
            if (!real)
                return ResolvedPath{errno, {}};
            std::string resolved = real;
            std::free(real);
            return inside(std::move(resolved));
        }
        std::string target(std::size_t(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n < 0)
            return ResolvedPath{errno, {}};
        if (std::size_t(n) >= target.size())
            return ResolvedPath{ENAMETOOLONG, {}}; // the link grew while it was read
        target.resize(std::size_t(n));
        current = target.starts_with('/') ? target : JoinPath(DirectoryOf(current), target);
    }
    return ResolvedPath{ELOOP, {}};
}

FileResult ReplaceFileContentsInside(const std::string& root, const std::string& path,
                                     std::string_view bytes) {
    const ResolvedPath resolved = ResolveInside(root, path);
    if (resolved.error != 0)
        return Failure(resolved.error);
    return ReplaceFileContents(resolved.path, bytes);
}

} // namespace base
