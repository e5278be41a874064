#include "platform/safe_file.h"

#include "platform/codepage.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

// close() can report a failed write-out (NFS, some quotas); that must count as a failed write.
// Linux closes the descriptor even when it reports EINTR, so it is never retried.
int CloseChecked(int fd) {
    return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

// Writes all of bytes, going on after short writes (a write that hits a size limit or a full
// disk half-way comes back short first and fails only on the next call).
int WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        p += n;
        left -= std::size_t(n);
    }
    return 0;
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

// A name for the temporary file beside the target. O_EXCL settles collisions; the suffix only
// has to make them rare.
std::string TemporaryName(const std::string& directory, const std::string& base) {
    static unsigned counter = 0;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%x%x%x.tmp", unsigned(getpid()), ++counter,
                  unsigned(now.tv_nsec));
    std::string name = directory;
    if (name != "/")
        name += '/';
    return name + '.' + base + suffix;
}

// Renames without replacing. renameat2's RENAME_NOREPLACE is not known to every file system;
// link() + unlink() gives the same guarantee where it is not.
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

FileResult Failure(int error) {
    return FileResult{false, error, ErrorText(error)};
}

} // namespace

std::string ErrorText(int error) {
    const char8_t* text = nullptr;
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        text = u8"нет места на диске";
        break;
    case EFBIG:
        text = u8"файл слишком велик";
        break;
    case EACCES:
    case EPERM:
        text = u8"нет доступа";
        break;
    case EROFS:
        text = u8"диск доступен только для чтения";
        break;
    case ENOENT:
    case ENOTDIR:
        text = u8"каталог не найден";
        break;
    case EISDIR:
        text = u8"на месте файла находится каталог";
        break;
    case ENODEV:
        text = u8"это не обычный файл";
        break;
    case EEXIST:
        text = u8"файл уже существует";
        break;
    case EWOULDBLOCK:
        text = u8"файл занят другой программой Codalune";
        break;
    case ENAMETOOLONG:
        text = u8"слишком длинное имя файла";
        break;
    case EMFILE:
    case ENFILE:
        text = u8"открыто слишком много файлов";
        break;
    case ENOMEM:
        text = u8"недостаточно памяти";
        break;
    case EIO:
        text = u8"ошибка ввода-вывода";
        break;
    default:
        return codepage::Ansi(u8"системная ошибка ") + std::to_string(error);
    }
    return codepage::Ansi(text);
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
        if (mode == ReplaceMode::CreateOnly)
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
        temporary = TemporaryName(directory, BaseNameOf(target));
        // 0666 lets the umask decide for a new file, as for any file the user creates.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0 && errno != EEXIST)
            return Failure(errno);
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
    if (::fsync(fd) != 0)
        return abandon(errno);
    const int closeError = CloseChecked(fd);
    fd = -1;
    if (closeError != 0)
        return abandon(closeError);

    if (mode == ReplaceMode::CreateOnly) {
        if (const int error = RenameNoReplace(temporary, target))
            return abandon(error);
    } else if (::rename(temporary.c_str(), target.c_str()) != 0) {
        return abandon(errno);
    }

    // Make the rename itself durable. A file system that cannot sync a directory still has the
    // new file complete under its name, so a failure here is not reported as a lost write.
    const int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return FileResult{true, 0, {}};
}

LockedFile::~LockedFile() {
    Close();
}

LockedFile::LockedFile(LockedFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_access(other.m_access) {}

LockedFile& LockedFile::operator=(LockedFile&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_access = other.m_access;
    }
    return *this;
}

int LockedFile::Open(const std::string& path, Access access) {
    Close();
    const int flags = (access == Access::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY;
    // The index is replaced by rename, so the file we lock may stop being the one the name
    // stands for between our open() and our flock(): whoever held the lock has just put a new
    // file in its place. Then the new file is the one to open.
    for (int attempt = 0; attempt < 16; ++attempt) {
        // O_NONBLOCK only so that a FIFO under that name cannot hang the open.
        const int fd = ::open(path.c_str(), flags | O_NONBLOCK);
        if (fd < 0)
            return errno;
        struct stat opened {};
        if (::fstat(fd, &opened) != 0) {
            const int error = errno;
            ::close(fd);
            return error;
        }
        if (!S_ISREG(opened.st_mode)) {
            ::close(fd);
            return S_ISDIR(opened.st_mode) ? EISDIR : ENODEV;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

        const int lock = access == Access::ReadWrite ? LOCK_EX : LOCK_SH;
        int rc;
        do {
            rc = ::flock(fd, lock | LOCK_NB);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0 && errno == EWOULDBLOCK) {
            ::close(fd);
            return EWOULDBLOCK;
        }
        // Any other failure means the file system keeps no locks (some network file systems):
        // the file is used unlocked rather than not at all.

        struct stat named {};
        if (::stat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino) {
            m_fd = fd;
            m_access = access;
            return 0;
        }
        ::close(fd);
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

} // namespace platform
