#include "store/history.h"

#include "base/codepage.h"
#include "base/file_system.h"
#include "store/history_shared.h"

#include <QString>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <ctime>

// The trash manifest, .codalune/trash/manifest: a first line "codalune trash 1", then one line
// per deleted record, five tab-separated fields, each escaped (history_files.h) so that no name
// can break a line:
//
//   <file in the trash> TAB <group> TAB <name> TAB <deleted, seconds since 1970> TAB <original>
//
// The versions of a trashed body go with it, into the folder "<file in the trash>.versions"
// beside it, and come back with it; emptying the trash removes them.
//
// Group and name are the index's Windows-1251 bytes, the file names UTF-8 as on the disk. A line
// that does not read so is kept as it stands when the manifest is written again.

namespace store::history {
namespace {

using namespace detail;
namespace fs = base::fs;
using fs::Kind;

constexpr char kManifestName[] = "manifest";
constexpr char kManifestHeader[] = "codalune trash 1";

// ---- trash manifest

struct Manifest {
    std::vector<TrashEntry> entries;
    std::vector<std::string> unknown; // lines that did not read, kept as they stand
};

bool ParseEntry(std::string_view line, TrashEntry& entry) {
    const std::vector<std::string_view> fields = SplitFields(line);
    if (fields.size() != 5)
        return false;
    std::string deleted;
    if (!Unescape(fields[0], entry.id) || !Unescape(fields[1], entry.group) ||
        !Unescape(fields[2], entry.name) || !Unescape(fields[3], deleted) ||
        !Unescape(fields[4], entry.originalFile) || !IsPlainId(entry.id))
        return false;
    const auto [end, ec] =
        std::from_chars(deleted.data(), deleted.data() + deleted.size(), entry.deleted);
    return ec == std::errc() && end == deleted.data() + deleted.size();
}

int ReadManifest(const std::string& path, Manifest& manifest) {
    manifest = {};
    std::string text;
    if (const int error = ReadWholeFile(path, text))
        return error == ENOENT ? 0 : error;
    std::size_t start = 0;
    bool first = true;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        if (std::exchange(first, false) && line == kManifestHeader)
            continue;
        if (line.empty())
            continue;
        TrashEntry entry;
        if (ParseEntry(line, entry))
            manifest.entries.push_back(std::move(entry));
        else
            manifest.unknown.emplace_back(line);
    }
    return 0;
}

std::string FormatManifest(const Manifest& manifest) {
    std::string text = kManifestHeader;
    text += '\n';
    for (const TrashEntry& e : manifest.entries) {
        text += Escape(e.id) + '\t' + Escape(e.group) + '\t' + Escape(e.name) + '\t' +
                std::to_string(e.deleted) + '\t' + Escape(e.originalFile) + '\n';
    }
    for (const std::string& line : manifest.unknown)
        text += line + '\n';
    return text;
}

// Writes the manifest whole, or removes it when it would hold nothing (and did not exist).
int WriteManifest(const std::string& path, const Manifest& manifest) {
    return fs::Replace(path, FormatManifest(manifest)).error();
}

// Puts the manifest back as it was before an operation that failed half-way.
void RestoreManifest(const std::string& path, bool existed, const std::string& oldBytes) {
    if (existed)
        (void)fs::Replace(path, oldBytes);
    else
        (void)fs::Remove(path);
}

std::string ManifestPath(std::string_view folder) {
    return Join(TrashDirectory(folder), kManifestName);
}

// What an orphan's own file name tells: "<stem>.<time>.txt" or any other "<stem>.txt".
void GuessFromFileName(TrashEntry& entry) {
    std::string stem = entry.id.substr(0, entry.id.size() - kTxt.size());
    const std::size_t dot = stem.rfind('.');
    if (dot != std::string::npos && stem.size() - dot == 26 && stem[dot + 9] == '-')
        stem.erase(dot);
    entry.originalFile = stem + ".txt";
    entry.name = codepage::FromQString(QString::fromUtf8(stem.data(), qsizetype(stem.size())));
    entry.orphan = true;
}

// Removes a versions folder in the trash: the plain files in it, then the folder, which stays
// when anything else is in it.
void RemoveTrashedVersions(const std::string& directory) {
    std::vector<std::string> names;
    if (ListNames(directory, names, true) != 0)
        return;
    for (const std::string& name : names) {
        const std::string path = Join(directory, name);
        if (NameInfo(path).kind == Kind::Regular &&
            (EndsWith(name, kTxt) || fs::IsTemporaryName(name)))
            (void)fs::Remove(path);
    }
    (void)fs::RemoveDirectory(directory);
}

} // namespace

namespace detail {

int SetAsideLocked(std::string_view folder, const std::string& directory,
                   std::vector<std::string>& created) {
    if (const int error = MakeDirectories(folder, kTrashDirectory, created))
        return error;
    std::string stem = BaseNameOf(directory);
    if (EndsWith(stem, kTxt))
        stem.resize(stem.size() - kTxt.size());
    const std::string stamp = TimeStampName();
    int error = EEXIST;
    for (int n = 0; error == EEXIST && n < 100; ++n) {
        const std::string suffix =
            '.' + stamp + (n > 0 ? '-' + std::to_string(n) : std::string()) + ".txt";
        const std::string name =
            FitName(VisibleStem(stem), suffix, kNameMax - kVersionsSuffix.size());
        error = fs::RenameNoReplace(directory, TrashedVersions(folder, name)).error();
        if (error == ENOTEMPTY)
            error = EEXIST;
    }
    if (error == 0)
        SyncDirectoryOf(directory);
    return error;
}

} // namespace detail

// ---- trash

Result<TrashEntry> MoveToTrash(std::string_view folder, std::string_view group,
                               std::string_view name, const std::string& bodyPath) {
    constexpr Fault kWhat = Fault::NotTrashed;
    const fs::Result<fs::Info> bodyStat = fs::Stat(bodyPath, fs::Links::NoFollow);
    if (!bodyStat)
        return Fail<TrashEntry>(kWhat, bodyStat.error());
    const fs::Info& info = bodyStat.value();
    const bool bodyExists = info.kind != Kind::Missing;
    // No body is no failure; no folder for it to be in (a file in its place) is.
    if (const fs::Result<fs::Info> bodyFolder = fs::Stat(fs::DirectoryOf(bodyPath));
        !bodyExists && bodyFolder && bodyFolder.value().kind != Kind::Missing &&
        bodyFolder.value().kind != Kind::Directory)
        return Fail<TrashEntry>(kWhat, ENOTDIR);
    if (info.kind == Kind::Directory)
        return Fail<TrashEntry>(kWhat, EISDIR);
    if (bodyExists && info.kind != Kind::Regular && info.kind != Kind::Link)
        return Fail<TrashEntry>(kWhat, ENODEV);

    std::vector<std::string> created;
    FolderLock lock;
    if (const int error = lock.Acquire(folder, true, created))
        return Fail<TrashEntry>(kWhat, error);
    auto fail = [&](int error) {
        RemoveCreated(created);
        return Fail<TrashEntry>(kWhat, error);
    };
    if (const int error = MakeDirectories(folder, kTrashDirectory, created))
        return fail(error);

    const std::string directory = TrashDirectory(folder);
    const std::string manifestPath = ManifestPath(folder);
    std::string oldManifest;
    const int readError = ReadWholeFile(manifestPath, oldManifest);
    if (readError != 0 && readError != ENOENT)
        return fail(readError);
    Manifest manifest;
    if (const int error = ReadManifest(manifestPath, manifest))
        return fail(error);

    TrashEntry entry;
    entry.group = std::string(group);
    entry.name = std::string(name);
    entry.originalFile = BaseNameOf(bodyPath);
    entry.deleted = std::int64_t(::time(nullptr));
    std::string stem = entry.originalFile;
    if (EndsWith(stem, kTxt))
        stem.resize(stem.size() - kTxt.size());
    stem = VisibleStem(stem);
    const std::string stamp = TimeStampName();
    // Room for the versions folder's name beside it.
    const std::size_t limit = kNameMax - kVersionsSuffix.size();
    entry.id = FitName(stem, '.' + stamp + ".txt", limit);
    for (int n = 1;
         fs::Exists(Join(directory, entry.id)) || fs::Exists(TrashedVersions(folder, entry.id)) ||
         std::any_of(manifest.entries.begin(), manifest.entries.end(),
                     [&](const TrashEntry& e) { return e.id == entry.id; });
         ++n)
        entry.id = FitName(stem, '.' + stamp + '-' + std::to_string(n) + ".txt", limit);

    // The manifest line first: a crash before the body has moved leaves a line whose file is
    // missing (not listed), never a body in the trash that nothing names.
    manifest.entries.push_back(entry);
    if (const int error = WriteManifest(manifestPath, manifest))
        return fail(error);
    PassStep();

    const std::string trashPath = Join(directory, entry.id);
    int moveError = 0;
    if (bodyExists) {
        moveError = MoveNoReplace(bodyPath, trashPath);
    } else {
        moveError = fs::Replace(trashPath, {}, fs::ReplaceMode::CreateOnly).error();
    }
    if (moveError != 0) {
        RestoreManifest(manifestPath, readError == 0, oldManifest);
        return fail(moveError);
    }
    SyncDirectoryOf(trashPath);
    if (bodyExists)
        SyncDirectoryOf(bodyPath);
    PassStep();
    // The versions last: should they stay behind (a crash, a failure), the next record of the
    // name sets them aside rather than taking them for its own.
    const std::string versions = Join(folder, VersionsRelative(bodyPath));
    if (IsDirectory(versions) && CheckInside(folder, VersionsRelative(bodyPath)) == 0 &&
        fs::RenameNoReplace(versions, TrashedVersions(folder, entry.id)).error() == 0) {
        SyncDirectoryOf(versions);
        PassStep();
    }
    entry.size = bodyExists ? info.size : 0;
    return entry;
}

Result<std::vector<TrashEntry>> ListTrash(std::string_view folder) {
    const std::string directory = TrashDirectory(folder);
    std::vector<std::string> names;
    int error = CheckInside(folder, kTrashDirectory);
    if (error == 0)
        error = ListNames(directory, names, true);
    if (error != 0)
        return Fail<std::vector<TrashEntry>>(Fault::TrashNotRead, error);
    std::erase_if(names, [](const std::string& n) { return !IsPlainId(n); });
    Manifest manifest;
    // A manifest that cannot be read still leaves every body listed, as an orphan.
    (void)ReadManifest(ManifestPath(folder), manifest);

    std::vector<TrashEntry> list;
    for (const std::string& name : names) {
        const fs::Result<fs::Info> stat = fs::Stat(Join(directory, name), fs::Links::NoFollow);
        if (!stat || stat.value().kind == Kind::Missing)
            continue;
        const fs::Info& info = stat.value();
        const auto known = std::find_if(manifest.entries.begin(), manifest.entries.end(),
                                        [&](const TrashEntry& e) { return e.id == name; });
        TrashEntry entry;
        if (known != manifest.entries.end()) {
            entry = *known;
        } else {
            entry.id = name;
            entry.deleted = info.changedSeconds;
            GuessFromFileName(entry);
        }
        entry.size = info.size;
        list.push_back(std::move(entry));
    }
    std::stable_sort(list.begin(), list.end(), [](const TrashEntry& a, const TrashEntry& b) {
        return a.deleted != b.deleted ? a.deleted > b.deleted : a.id > b.id;
    });
    return list;
}

Status RestoreFromTrash(std::string_view folder, std::string_view id,
                        const std::string& targetBodyPath) {
    constexpr Fault kWhat = Fault::NotRestored;
    if (!IsPlainId(id))
        return Fail<Done>(Fault::NotInTrash, ENOENT);
    std::vector<std::string> created;
    FolderLock lock;
    if (const int error = lock.Acquire(folder, false, created))
        return error == ENOENT ? Fail<Done>(Fault::NotInTrash, error) : Fail<Done>(kWhat, error);
    if (const int outside = CheckInside(folder, kTrashDirectory))
        return Fail<Done>(kWhat, outside);
    const std::string trashPath = Join(TrashDirectory(folder), id);
    if (!fs::Exists(trashPath))
        return Fail<Done>(Fault::NotInTrash, ENOENT);
    const std::string manifestPath = ManifestPath(folder);
    Manifest manifest;
    if (const int error = ReadManifest(manifestPath, manifest))
        return Fail<Done>(kWhat, error);

    if (const int error = MoveNoReplace(trashPath, targetBodyPath))
        return error == EEXIST ? Fail<Done>(Fault::BodyFileThere, error) : Fail<Done>(kWhat, error);
    SyncDirectoryOf(targetBodyPath);
    PassStep();
    const std::size_t before = manifest.entries.size();
    std::erase_if(manifest.entries, [&](const TrashEntry& e) { return e.id == id; });
    if (manifest.entries.size() != before) {
        // The body is back; a crash now leaves a manifest line whose file is gone (not listed).
        if (const int error = WriteManifest(manifestPath, manifest)) {
            if (MoveNoReplace(targetBodyPath, trashPath) == 0)
                return Fail<Done>(kWhat, error);
        }
    }
    PassStep();
    // Its versions come back with it; any found under the name it takes are nobody's, and go
    // aside. Should that fail, the versions stay in the trash.
    const std::string versions = TrashedVersions(folder, id);
    const std::string relative = VersionsRelative(targetBodyPath);
    const std::string target = Join(folder, relative);
    if (IsDirectory(versions) && CheckInside(folder, relative) == 0 &&
        MakeDirectories(folder, kVersionsDirectory, created) == 0 &&
        (!IsDirectory(target) || SetAsideLocked(folder, target, created) == 0) &&
        fs::RenameNoReplace(versions, target).error() == 0) {
        SyncDirectoryOf(target);
        PassStep();
    }
    return Succeeded();
}

Status EmptyTrash(std::string_view folder) {
    const std::string directory = TrashDirectory(folder);
    if (const fs::Result<fs::Info> trash = fs::Stat(directory);
        !trash || trash.value().kind == Kind::Missing)
        return Succeeded(); // no trash
    if (const int outside = CheckInside(folder, kTrashDirectory))
        return Fail<Done>(Fault::TrashNotEmptied, outside);
    std::vector<std::string> created;
    FolderLock lock;
    if (const int error = lock.Acquire(folder, false, created))
        return Fail<Done>(Fault::TrashNotEmptied, error);
    std::vector<std::string> names;
    if (const int error = ListNames(directory, names, true))
        return Fail<Done>(Fault::TrashNotEmptied, error);
    // Bodies first: a crash half-way leaves manifest lines whose files are gone, not listed.
    for (const std::string& name : names) {
        const std::string path = Join(directory, name);
        if (EndsWith(name, kVersionsSuffix) && IsDirectory(path)) {
            RemoveTrashedVersions(path);
            PassStep();
            continue;
        }
        if (!IsPlainId(name) || IsDirectory(path))
            continue;
        if (const int error = RemoveError(fs::Remove(path)))
            return Fail<Done>(Fault::TrashNotEmptied, error);
    }
    if (const int error = RemoveError(fs::Remove(ManifestPath(folder))))
        return Fail<Done>(Fault::TrashNotEmptied, error);
    SyncDirectoryOf(ManifestPath(folder));
    PassStep();
    return Succeeded();
}

std::string FreeName(std::string_view name, const std::function<bool(std::string_view)>& taken) {
    if (!taken(name))
        return std::string(name);
    std::string candidate;
    for (int n = 2; n < 100000; ++n) {
        candidate = std::string(name) + " (" + std::to_string(n) + ')';
        if (!taken(candidate))
            break;
    }
    return candidate;
}

RestorePlace PlaceForRestore(const TrashEntry& entry, bool groupExists,
                             std::string_view fallbackGroup, const NameTaken& taken) {
    RestorePlace place;
    place.group = !entry.orphan && groupExists ? entry.group : std::string(fallbackGroup);
    place.name = FreeName(entry.name, [&](std::string_view n) { return taken(place.group, n); });
    return place;
}

} // namespace store::history
