/*
 * Supplies the file-system and text steps the history is built on: making and listing directories,
 * moves that never overwrite, building file names, escaping and splitting tab-separated fields,
 * and locking the history folder. File operations answer 0 or an errno, with kLeadsOutOfNotebook
 * for a link that leads outside, so a caller can stop at the first nonzero value. CheckInside
 * guards paths under the notebook folder before MakeDirectories or FolderLock::Acquire goes on.
 * The rename hook is the only state shared between calls.
 */
#include "store/history_files.h"

#include "store/history_files_testing.h"

#include "base/i18n.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace store::history {
namespace {
// Null in normal use. When set, MoveNoReplace calls it in place of the real rename, so a test can
// return EXDEV and reach the copying path without a second file system. Nothing synchronises
// access to it.
detail::RenameFunction g_rename = nullptr;
} // namespace

namespace detail {

// 0 or the errno of a failed file-system call; Outside (a link leading out) as
// kLeadsOutOfNotebook.
template <typename T> int ErrorOf(const base::fs::Result<T>& result) {
    if (result)
        return 0;
    return result.fault() == base::FileFault::Outside ? kLeadsOutOfNotebook : result.error();
}

int MakeDirectories(std::string_view folder, std::string_view relative,
                    std::vector<std::string>& created) {
    if (const int error = CheckInside(folder, relative))
        return error;
    return ErrorOf(base::fs::MakeDirectories(folder, relative, created));
}

int ReadWholeFile(const std::string& path, std::string& bytes, base::fs::Links links) {
    base::fs::Result<std::string> read = base::fs::ReadAll(path, links);
    // A failed read empties bytes, so nothing from an earlier use of the string is left in it.
    bytes = read ? std::move(read).value() : std::string();
    return read.error();
}

int ListNames(const std::string& directory, std::vector<std::string>& names, bool hidden) {
    names.clear();
    const base::fs::Result<std::vector<base::fs::Entry>> entries = base::fs::List(directory);
    // A directory that does not exist yet lists as empty, not as a failure.
    if (!entries)
        return entries.error() == ENOENT ? 0 : ErrorOf(entries);
    for (const base::fs::Entry& entry : entries.value()) {
        if (hidden || !entry.name.starts_with('.'))
            names.push_back(entry.name);
    }
    return 0;
}

std::string TimeStampName() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm parts{};
    gmtime_r(&now.tv_sec, &parts);
    char text[64];
    // UTC and zero-padded fields of fixed width make the names sort by time as plain text; 5
    // milliseconds, for example, are written as 005000000.
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d-%09ld", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  long(now.tv_nsec));
    return text;
}

// Lengths are in bytes, and only the stem is cut. Four two-byte characters with ".txt" and a limit
// of 9 leave room for 5 bytes; byte 5 is the second half of the third character, so 4 are kept and
// the name has 8. A suffix that alone reaches the limit is still kept whole, without any stem.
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

// ListNames skips names with a leading dot unless hidden ones are asked for. An empty stem gets
// the underscore too, because a suffix such as ".txt" would otherwise make it a dot name.
std::string VisibleStem(std::string_view stem) {
    if (stem.empty() || stem.front() == '.')
        return '_' + std::string(stem);
    return std::string(stem);
}

int CheckInside(std::string_view folder, std::string_view relative) {
    const std::string root = folder.empty() ? std::string(".") : std::string(folder);
    std::size_t end = 0;
    while (end < relative.size()) {
        // Checks every leading part of the path in turn, since a link may stand at any level: for
        // "versions/a.txt" end is 8, then 14. Searching from end + 1 steps over the slash found
        // before.
        end = relative.find('/', end + 1);
        if (end == std::string_view::npos)
            end = relative.size();
        const std::string path = Join(root, relative.substr(0, end));
        const base::fs::Result<base::fs::Info> info =
            base::fs::Stat(path, base::fs::Links::NoFollow);
        if (!info || info.value().kind == base::fs::Kind::Missing)
            return 0; // made afresh from here on: mkdir follows no link
        if (info.value().kind != base::fs::Kind::Link)
            continue;
        const base::fs::Result<std::string> resolved = base::fs::ResolveInside(root, path);
        // A link that stays inside the folder is accepted. A loop of links is reported like one
        // that leads out, which gives callers a single value to test.
        if (resolved.fault() == base::FileFault::Outside || resolved.error() == ELOOP)
            return kLeadsOutOfNotebook;
    }
    return 0;
}

void SetRenameForTest(RenameFunction rename) {
    g_rename = rename;
}

int CopyNoReplace(const std::string& from, const std::string& to) {
    base::fs::Info info;
    const base::fs::Result<std::string> bytes =
        base::fs::ReadAll(from, base::fs::Links::Follow, &info);
    if (!bytes)
        return ErrorOf(bytes);
    // CreateOnly turns a file already at the new name into an error. Setting the time afterwards
    // is best effort: its result is dropped, because the contents are already in place.
    if (const int error =
            ErrorOf(base::fs::Replace(to, bytes.value(), base::fs::ReplaceMode::CreateOnly)))
        return error;
    (void)base::fs::SetModified(to, info.modifiedSeconds, info.modifiedNanoseconds);
    return 0;
}

int MoveNoReplace(const std::string& from, const std::string& to) {
    const int error = g_rename ? g_rename(from, to) : ErrorOf(base::fs::RenameNoReplace(from, to));
    // Only EXDEV goes on to the copy; any other result, success included, is final.
    if (error != EXDEV)
        return error;
    // Another file system: a copy, on the disk with the original's times, under the new name
    // (never over a file there), and only then the original goes.
    const base::fs::Result<base::fs::Info> info = base::fs::Stat(from, base::fs::Links::NoFollow);
    if (!info)
        return ErrorOf(info);
    // The kind is that of the name itself, not of a link's target, so a link is not turned into a
    // copy of what it points to. Directories and special files are refused with the original
    // untouched.
    switch (info.value().kind) {
    case base::fs::Kind::Missing:
        return ENOENT;
    case base::fs::Kind::Link: {
        // A link moves as a link: the same target under the new name.
        const base::fs::Result<std::string> target = base::fs::ReadLink(from);
        if (!target)
            return ErrorOf(target);
        if (const int linkError = ErrorOf(base::fs::MakeSymbolicLink(target.value(), to)))
            return linkError;
        break;
    }
    case base::fs::Kind::Regular:
        if (const int copyError = CopyNoReplace(from, to))
            return copyError;
        break;
    case base::fs::Kind::Directory:
        return EISDIR;
    case base::fs::Kind::Other:
        return ENODEV;
    }
    if (const int removeError = ErrorOf(base::fs::Remove(from))) {
        (void)base::fs::Remove(to); // the original stays where it was, alone
        // The caller gets the errno of the failed removal; the result of withdrawing the copy is
        // dropped.
        return removeError;
    }
    SyncDirectoryOf(from);
    return 0;
}

// Tabs and line breaks are control bytes, so an escaped field cannot break the line format: a tab
// becomes "%09". The percent sign is escaped as well, "50%" to "50%25", which keeps Unescape
// unambiguous. Bytes from 0x80 up pass unchanged.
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

// Takes only the upper-case digits Escape writes. On false, out holds whatever was decoded before
// the bad sequence and must not be used.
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
        // Both digits must exist: "%41" gives "A", while "%4" has size 2 and fails here.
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

// The views point into line, which must outlive them. Empty fields are kept, so there is always
// one more field than tabs, and an empty line gives one empty field. Split before unescaping,
// since an unescaped field may contain a tab.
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

} // namespace detail

namespace detail {

int FolderLock::Acquire(std::string_view folder, bool create, std::vector<std::string>& created) {
    if (create) {
        if (const int error = MakeDirectories(folder, kHistoryDirectory, created))
            return error;
    } else if (const int error = CheckInside(folder, kHistoryDirectory)) {
        // Without create nothing is made: a missing history folder passes CheckInside and shows up
        // as the failure of OpenDirectory.
        return error;
    }
    base::fs::Result<base::fs::File> directory =
        base::fs::OpenDirectory(Join(folder, kHistoryDirectory));
    if (!directory)
        return ErrorOf(directory);
    // A few seconds at most: another Codalune holds it only for one short operation.
    const base::fs::Status locked =
        directory.value().Lock(base::fs::LockKind::Exclusive, std::chrono::seconds(3));
    // Still held by another after the wait: the folder must not be changed, and m_directory stays
    // as it was.
    if (!locked && locked.error() == EWOULDBLOCK)
        return EWOULDBLOCK;
    // Any other failure: a file system without locks, used unlocked rather than not at all.
    m_directory = std::move(directory).value();
    return 0;
}

} // namespace detail
} // namespace store::history
