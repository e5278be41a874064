#include "store/history_files.h"

#include "base/codepage.h"
#include "base/i18n.h"
#include "base/safe_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace store::history {
namespace {
detail::RenameFunction g_rename = nullptr;
} // namespace

namespace detail {

std::string Join(std::string_view folder, std::string_view relative) {
    if (folder.empty())
        return std::string(relative);
    std::string path(folder);
    if (path.back() != '/')
        path += '/';
    path += relative;
    return path;
}

std::string BaseName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

int MakeDirectories(std::string_view folder, std::string_view relative,
                    std::vector<std::string>& created) {
    if (const int error = CheckInside(folder, relative))
        return error;
    std::size_t start = 0;
    while (start < relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string_view::npos)
            end = relative.size();
        const std::string path = Join(folder, relative.substr(0, end));
        if (::mkdir(path.c_str(), 0777) == 0) {
            created.push_back(path);
            SyncDirectoryOf(path);
        } else if (errno == EEXIST) {
            struct stat info {};
            if (::stat(path.c_str(), &info) != 0)
                return errno;
            if (!S_ISDIR(info.st_mode))
                return ENOTDIR;
        } else {
            return errno;
        }
        start = end + 1;
    }
    return 0;
}

void RemoveCreated(const std::vector<std::string>& created) {
    for (auto it = created.rbegin(); it != created.rend(); ++it)
        ::rmdir(it->c_str());
}

int ReadWholeFile(const std::string& path, std::string& bytes, int flags) {
    base::fs::Result<std::string> read = base::fs::ReadAll(
        path, (flags & O_NOFOLLOW) != 0 ? base::fs::Links::NoFollow : base::fs::Links::Follow);
    bytes = read ? std::move(read).value() : std::string();
    return read.error();
}

void SyncDirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string directory =
        slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

int ListNames(const std::string& directory, std::vector<std::string>& names, bool hidden) {
    names.clear();
    DIR* dir = ::opendir(directory.c_str());
    if (!dir)
        return errno == ENOENT ? 0 : errno;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != ".." && (hidden || !name.starts_with('.')))
            names.emplace_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return 0;
}

std::string TimeStampName() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm parts{};
    gmtime_r(&now.tv_sec, &parts);
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d-%09ld", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  long(now.tv_nsec));
    return text;
}

std::string FitName(std::string_view stem, std::string_view suffix, std::size_t limit) {
    std::size_t keep = stem.size();
    if (keep + suffix.size() > limit) {
        keep = suffix.size() < limit ? limit - suffix.size() : 0;
        // Back to the start of a UTF-8 character: continuation bytes are 10xxxxxx.
        while (keep > 0 && (static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80)
            --keep;
    }
    std::string name(stem.substr(0, keep));
    name += suffix;
    return name;
}

std::string VisibleStem(std::string_view stem) {
    if (stem.empty() || stem.front() == '.')
        return '_' + std::string(stem);
    return std::string(stem);
}

int CheckInside(std::string_view folder, std::string_view relative) {
    const std::string root = folder.empty() ? std::string(".") : std::string(folder);
    std::size_t end = 0;
    while (end < relative.size()) {
        end = relative.find('/', end + 1);
        if (end == std::string_view::npos)
            end = relative.size();
        const std::string path = Join(root, relative.substr(0, end));
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0)
            return 0; // made afresh from here on: mkdir follows no link
        if (!S_ISLNK(info.st_mode))
            continue;
        const int error = base::ResolveInside(root, path).error;
        if (error == base::kOutsideRoot || error == ELOOP)
            return kLeadsOutOfNotebook;
    }
    return 0;
}

void SetRenameForTest(RenameFunction rename) {
    g_rename = rename;
}

int CopyNoReplace(const std::string& from, const std::string& to) {
    std::string bytes;
    if (const int error = ReadWholeFile(from, bytes))
        return error;
    struct stat info {};
    if (::stat(from.c_str(), &info) != 0)
        return errno;
    const base::FileResult written =
        base::ReplaceFileContents(to, bytes, base::ReplaceMode::CreateOnly);
    if (!written.ok)
        return written.error;
    const timespec times[2] = {info.st_atim, info.st_mtim};
    ::utimensat(AT_FDCWD, to.c_str(), times, 0);
    return 0;
}

int MoveNoReplace(const std::string& from, const std::string& to) {
    const int error = g_rename ? g_rename(from, to) : base::RenameNoReplace(from, to);
    if (error != EXDEV)
        return error;
    // Another file system: a copy, on the disk with the original's times, under the new name
    // (never over a file there), and only then the original goes.
    struct stat info {};
    if (::lstat(from.c_str(), &info) != 0)
        return errno;
    if (S_ISLNK(info.st_mode)) {
        // A link moves as a link: the same target under the new name.
        std::string target(std::size_t(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(from.c_str(), target.data(), target.size());
        if (n < 0)
            return errno;
        target.resize(std::size_t(n));
        if (::symlink(target.c_str(), to.c_str()) != 0)
            return errno;
    } else if (!S_ISREG(info.st_mode)) {
        return S_ISDIR(info.st_mode) ? EISDIR : ENODEV;
    }
    if (S_ISREG(info.st_mode)) {
        if (const int copyError = CopyNoReplace(from, to))
            return copyError;
    }
    if (::unlink(from.c_str()) != 0) {
        const int unlinkError = errno;
        ::unlink(to.c_str()); // the original stays where it was, alone
        return unlinkError;
    }
    SyncDirectoryOf(from);
    return 0;
}

std::string Escape(std::string_view field) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(field.size());
    for (const char c : field) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || byte == '%') {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

bool Unescape(std::string_view field, std::string& out) {
    auto digit = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    out.clear();
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '%') {
            out += field[i];
            continue;
        }
        if (i + 2 >= field.size())
            return false;
        const int high = digit(field[i + 1]);
        const int low = digit(field[i + 2]);
        if (high < 0 || low < 0)
            return false;
        out += char(high * 16 + low);
        i += 2;
    }
    return true;
}

std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

std::string Reason(const char* what, int error) {
    std::string reason = i18n::Tr("History", what);
    if (error == kLeadsOutOfNotebook) {
        reason += i18n::Tr("History", ": папка в .codalune — символическая ссылка за пределы "
                                      "записной книжки, Codalune не работает с файлами в ней");
    } else if (error != 0) {
        reason += ": ";
        reason += base::ErrorText(error);
    }
    return reason;
}

FolderLock::~FolderLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}

int FolderLock::Acquire(std::string_view folder, bool create, std::vector<std::string>& created) {
    if (create) {
        if (const int error = MakeDirectories(folder, kHistoryDirectory, created))
            return error;
    } else if (const int error = CheckInside(folder, kHistoryDirectory)) {
        return error;
    }
    const std::string path = Join(folder, kHistoryDirectory);
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // A few seconds at most: another Codalune holds it only for one short operation.
    for (int attempt = 0;; ++attempt) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            break;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            break; // a file system without locks: go on unlocked rather than not at all
        if (attempt == 300) {
            ::close(fd);
            return EWOULDBLOCK;
        }
        ::usleep(10000);
    }
    m_fd = fd;
    return 0;
}

} // namespace detail
} // namespace store::history
