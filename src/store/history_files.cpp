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

int ReadWholeFile(const std::string& path, std::string& bytes) {
    base::fs::Result<std::string> read = base::fs::ReadAll(path);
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

int ListNames(const std::string& directory, std::vector<std::string>& names) {
    names.clear();
    DIR* dir = ::opendir(directory.c_str());
    if (!dir)
        return errno == ENOENT ? 0 : errno;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.')
            names.emplace_back(entry->d_name);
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

std::string FitName(std::string_view stem, std::string_view suffix) {
    constexpr std::size_t kNameMax = 255;
    std::size_t keep = stem.size();
    if (keep + suffix.size() > kNameMax) {
        keep = suffix.size() < kNameMax ? kNameMax - suffix.size() : 0;
        // Back to the start of a UTF-8 character: continuation bytes are 10xxxxxx.
        while (keep > 0 && (static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80)
            --keep;
    }
    std::string name(stem.substr(0, keep));
    name += suffix;
    return name;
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
    if (error != 0) {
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
