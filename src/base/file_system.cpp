#include "base/file_system.h"

#include "base/file_system_private.h"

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

using namespace detail;

namespace {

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

} // namespace

namespace detail {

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

} // namespace detail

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
    while (done < bytes.size()) {
        const Result<std::size_t> got = Read(bytes.data() + done, bytes.size() - done);
        if (!got)
            return Result<std::string>::FailedAs(got);
        if (got.value() == 0) {
            bytes.resize(done); // the file shrank meanwhile
            return bytes;
        }
        done += got.value();
    }
    // Whatever the file grew by meanwhile, read through a buffer of its own: growing the string
    // in place would copy all of it, and leave it twice as large as the file.
    char more[4096];
    for (;;) {
        const Result<std::size_t> got = Read(more, sizeof more);
        if (!got)
            return Result<std::string>::FailedAs(got);
        if (got.value() == 0)
            return bytes;
        bytes.append(more, got.value());
    }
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

// ---- where nothing may allocate

int MakeDirectoryNow(const char* path) noexcept {
    if (::mkdir(path, 0777) == 0 || errno == EEXIST)
        return 0;
    return errno;
}

int ReplaceNow(const char* temporary, const char* path, const char* directory,
               const std::string_view* parts, std::size_t count) noexcept {
    const int fd =
        ::open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600);
    if (fd < 0)
        return errno;
    int error = 0;
    for (std::size_t i = 0; i < count && error == 0; ++i)
        error = WriteFully(fd, parts[i].data(), parts[i].size());
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (const int closed = CloseChecked(fd); error == 0)
        error = closed;
    if (error == 0 && ::rename(temporary, path) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary);
        return error;
    }
    PassStep();
    if (const int dirFd = ::open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return 0;
}

int RemoveNow(const char* path) noexcept {
    if (::unlink(path) != 0)
        return errno;
    PassStep();
    return 0;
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
