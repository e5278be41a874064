#include "store/recovery.h"

#include "base/codepage.h"
#include "base/safe_file.h"

#include <QString>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace store::history {
namespace {

using namespace detail;

constexpr char kRecoveryDirectory[] = ".codalune/recovery";
constexpr std::string_view kHeader = "codalune recovery 1\n";

// A file of ours: a name that ends in ".txt" and leaves no directory. A hidden one too, as
// earlier versions named the files of records ".x"; the temporary files end in ".tmp".
bool IsRecoveryId(std::string_view id) {
    return id.size() > 4 && id.find('/') == std::string_view::npos &&
           id.find('\0') == std::string_view::npos && id.substr(id.size() - 4) == ".txt";
}

constexpr std::string_view kTemporaryEnd = ".tmp";

int MakeDirectory(const std::string& path) noexcept {
    if (::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST)
        return 0;
    return errno;
}

// Takes the group and name lines after the header; false when the file is not one of ours.
bool ParseRecovery(std::string_view text, RecoveredText& out) {
    if (text.substr(0, kHeader.size()) != kHeader)
        return false;
    text.remove_prefix(kHeader.size());
    const std::size_t groupEnd = text.find('\n');
    if (groupEnd == std::string_view::npos)
        return false;
    const std::size_t nameEnd = text.find('\n', groupEnd + 1);
    if (nameEnd == std::string_view::npos)
        return false;
    if (!Unescape(text.substr(0, groupEnd), out.group) ||
        !Unescape(text.substr(groupEnd + 1, nameEnd - groupEnd - 1), out.name))
        return false;
    out.body = std::string(text.substr(nameEnd + 1));
    return true;
}

void GuessFromFileName(std::string_view id, RecoveredText& out) {
    std::string_view stem = id.substr(0, id.size() - 4);
    const std::size_t dot = stem.rfind('.');
    if (dot != std::string_view::npos)
        stem = stem.substr(0, dot);
    out.group.clear();
    out.name = codepage::FromQString(QString::fromUtf8(stem.data(), qsizetype(stem.size())));
}

// The temporary file of a writer that was killed half-way: ".<name>.<pid>-<time>.txt.tmp" whose
// process is gone. One of a live process (another Codalune writing now) stays.
bool IsStaleTemporary(std::string_view file) {
    constexpr std::string_view kEnd = ".txt.tmp";
    constexpr std::size_t kStampLength = 25; // see TimeStampName
    if (file.size() < 1 + kEnd.size() + kStampLength + 3 || file.front() != '.' ||
        file.substr(file.size() - kEnd.size()) != kEnd)
        return false;
    std::string_view rest = file.substr(0, file.size() - kEnd.size() - kStampLength);
    if (rest.back() != '-')
        return false;
    rest.remove_suffix(1);
    const std::size_t dot = rest.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == rest.size())
        return false;
    long pid = 0;
    for (const char c : rest.substr(dot + 1)) {
        if (c < '0' || c > '9' || pid > 1'000'000'000)
            return false;
        pid = pid * 10 + (c - '0');
    }
    return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

void RemoveStaleTemporaries(const std::string& directory) {
    DIR* dir = ::opendir(directory.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        if (IsStaleTemporary(entry->d_name))
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

int g_sessionEndPipe[2] = {-1, -1};

void OnSessionEnd(int signal) {
    const int saved = errno;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_sessionEndPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

void RecoverySlot::Prepare(std::string_view folder, std::string_view group, std::string_view name,
                           const std::string& bodyPath) {
    m_historyDirectory = Join(folder, kHistoryDirectory);
    m_recoveryDirectory = Join(folder, kRecoveryDirectory);
    std::string stem = BaseName(bodyPath);
    if (stem.size() >= 4 && stem.compare(stem.size() - 4, 4, ".txt") == 0)
        stem.resize(stem.size() - 4);
    // The name is only a hint (the record's own is inside); it is cut so that the temporary
    // file's name, a dot and ".tmp" longer, still fits, whatever the record's name.
    const std::string file = FitName(
        VisibleStem(stem), '.' + std::to_string(::getpid()) + '-' + TimeStampName() + ".txt",
        kNameMax - 1 - kTemporaryEnd.size());
    m_path = Join(m_recoveryDirectory, file);
    m_temporary = Join(m_recoveryDirectory, '.' + file + std::string(kTemporaryEnd));
    // A recovery folder that leads out of the notebook takes no text.
    m_outside = CheckInside(folder, kRecoveryDirectory);
    m_header = std::string(kHeader) + Escape(group) + '\n' + Escape(name) + '\n';
}

int RecoverySlot::Write(const char* bytes, std::size_t size) const noexcept {
    if (m_path.empty())
        return EINVAL;
    if (m_outside != 0)
        return m_outside;
    const int saved = errno;
    int error = MakeDirectory(m_historyDirectory);
    if (error == 0)
        error = MakeDirectory(m_recoveryDirectory);
    if (error == 0) {
        const int fd =
            ::open(m_temporary.c_str(),
                   O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600);
        if (fd < 0) {
            error = errno;
        } else {
            error = base::WriteFully(fd, m_header.data(), m_header.size());
            if (error == 0)
                error = base::WriteFully(fd, bytes, size);
            if (error == 0 && ::fsync(fd) != 0)
                error = errno;
            if (::close(fd) != 0 && error == 0 && errno != EINTR)
                error = errno;
            if (error == 0 && ::rename(m_temporary.c_str(), m_path.c_str()) != 0)
                error = errno;
            if (error != 0)
                ::unlink(m_temporary.c_str());
        }
    }
    if (error == 0) {
        const int dirFd = ::open(m_recoveryDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            ::fsync(dirFd);
            ::close(dirFd);
        }
    }
    errno = saved;
    return error;
}

void RecoverySlot::Clear() const noexcept {
    if (!m_path.empty())
        ::unlink(m_path.c_str());
}

Status WriteRecovery(std::string_view folder, std::string_view group, std::string_view name,
                     const std::string& bodyPath, std::string_view bytes) {
    RecoverySlot slot;
    slot.Prepare(folder, group, name, bodyPath);
    if (const int error = slot.Write(bytes.data(), bytes.size()))
        return Status::Failed(
            error,
            Reason(QT_TRANSLATE_NOOP("History", "не удалось сохранить текст для восстановления"),
                   error));
    return Succeeded();
}

Result<std::vector<Recovery>> ListRecoveries(std::string_view folder) {
    const std::string directory = Join(folder, kRecoveryDirectory);
    std::vector<std::string> names;
    int error = CheckInside(folder, kRecoveryDirectory);
    if (error == 0)
        error = ListNames(directory, names, true);
    if (error != 0)
        return Result<std::vector<Recovery>>::Failed(
            error,
            Reason(QT_TRANSLATE_NOOP("History", "не удалось прочитать тексты для восстановления"),
                   error));
    RemoveStaleTemporaries(directory);
    std::vector<Recovery> list;
    for (const std::string& name : names) {
        if (!IsRecoveryId(name))
            continue;
        Result<RecoveredText> text = ReadRecovery(folder, name);
        struct stat info {};
        if (!text || ::lstat(Join(directory, name).c_str(), &info) != 0)
            continue;
        list.push_back({name, text.value().group, text.value().name,
                        std::int64_t(info.st_mtim.tv_sec), std::int64_t(text.value().body.size())});
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const Recovery& a, const Recovery& b) { return a.written < b.written; });
    return list;
}

Result<RecoveredText> ReadRecovery(std::string_view folder, std::string_view id) {
    if (!IsRecoveryId(id))
        return Result<RecoveredText>::Failed(
            ENOENT, Reason(QT_TRANSLATE_NOOP("History", "текст для восстановления не найден"), 0));
    std::string bytes;
    const std::string path = Join(Join(folder, kRecoveryDirectory), id);
    // No link is followed: a recovery file is one of ours, never a file elsewhere.
    int error = CheckInside(folder, kRecoveryDirectory);
    if (error == 0)
        error = ReadWholeFile(path, bytes, O_NOFOLLOW);
    if (error == ELOOP)
        return Result<RecoveredText>::Failed(
            error, Reason(QT_TRANSLATE_NOOP("History", "текст для восстановления — символическая "
                                                       "ссылка, Codalune по ней не читает"),
                          0));
    if (error != 0)
        return Result<RecoveredText>::Failed(
            error,
            error == ENOENT
                ? Reason(QT_TRANSLATE_NOOP("History", "текст для восстановления не найден"), 0)
                : Reason(
                      QT_TRANSLATE_NOOP("History", "не удалось прочитать текст для восстановления"),
                      error));
    RecoveredText text;
    if (!ParseRecovery(bytes, text)) {
        GuessFromFileName(id, text);
        text.body = std::move(bytes);
    }
    return text;
}

Result<RecoveredText> TakeRecovery(std::string_view folder, std::string_view id) {
    Result<RecoveredText> text = ReadRecovery(folder, id);
    if (!text)
        return text;
    if (const Status gone = DiscardRecovery(folder, id); !gone)
        return Result<RecoveredText>::Failed(gone.error(), gone.reason());
    return text;
}

Status DiscardRecovery(std::string_view folder, std::string_view id) {
    if (!IsRecoveryId(id))
        return Status::Failed(
            ENOENT, Reason(QT_TRANSLATE_NOOP("History", "текст для восстановления не найден"), 0));
    const std::string path = Join(Join(folder, kRecoveryDirectory), id);
    if (::unlink(path.c_str()) != 0) {
        const int error = errno;
        return Status::Failed(
            error,
            error == ENOENT
                ? Reason(QT_TRANSLATE_NOOP("History", "текст для восстановления не найден"), 0)
                : Reason(
                      QT_TRANSLATE_NOOP("History", "не удалось удалить текст для восстановления"),
                      error));
    }
    SyncDirectoryOf(path);
    return Succeeded();
}

int WatchSessionEnd() {
    if (g_sessionEndPipe[0] >= 0)
        return g_sessionEndPipe[0];
    if (::pipe2(g_sessionEndPipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        g_sessionEndPipe[0] = g_sessionEndPipe[1] = -1;
        return -1;
    }
    struct sigaction action {};
    action.sa_handler = OnSessionEnd;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
    return g_sessionEndPipe[0];
}

int TakeSessionEndSignal(int fd) {
    int last = 0;
    char buffer[64];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            last = static_cast<unsigned char>(buffer[n - 1]);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return last;
    }
}

} // namespace store::history
