#include "store/history.h"

#include "base/file_system.h"
#include "store/history_shared.h"

#include <QtGlobal>
#include <algorithm>
#include <cerrno>

// The versions of a record's body: .codalune/versions/<body file>/<time>.txt, one file per
// replaced body, the newest kVersionsKept kept.

namespace store::history {
namespace {

using namespace detail;
namespace fs = base::fs;
using fs::Kind;

// The folder of the body files (files/), which a body that is a link must not lead out of.
std::string BodyFolder(const std::string& bodyPath) {
    const std::size_t slash = bodyPath.rfind('/');
    return slash == std::string::npos ? std::string(".") : bodyPath.substr(0, slash + 1);
}

// A file-system failure as one of ours: a link that leads out as BodyOutside, else the errno.
Status FromFileSystem(const base::Status& done) {
    if (done)
        return Succeeded();
    return Status::Failed(
        done.fault() == base::FileFault::Outside ? Fault::BodyOutside : Fault::System, done);
}

// BodyOutside, or ELOOP, when the body file is a link that leads out of its folder, else
// success (a missing body, or one whose folder is missing, is for the write to tell).
Status LinkLeadsOut(const std::string& bodyPath) {
    const fs::Result<std::string> resolved = fs::ResolveInside(BodyFolder(bodyPath), bodyPath);
    if (resolved.fault() == base::FileFault::Outside || resolved.error() == ELOOP)
        return FromFileSystem(base::Status::FailedAs(resolved));
    return Succeeded();
}

// The body's new bytes, through a link only to a file inside the body's folder.
Status ReplaceBody(const std::string& bodyPath, std::string_view bytes) {
    return FromFileSystem(fs::ReplaceInside(BodyFolder(bodyPath), bodyPath, bytes));
}

// A .codalune/ (or a folder in it) that cannot hold versions as it stands: a file, or a link
// that leads out of the notebook. A save then keeps no version, but still saves.
bool Unusable(int error) {
    return error == ENOTDIR || error == kLeadsOutOfNotebook;
}

// ---- versions

// A fresh name for a version in that directory.
std::string NewVersionPath(const std::string& directory) {
    const std::string stamp = TimeStampName();
    std::string path = Join(directory, stamp + ".txt");
    for (int n = 1; fs::Exists(path); ++n)
        path = Join(directory, stamp + '-' + std::to_string(n) + ".txt");
    return path;
}

// KeepVersion under the lock. versionPath is "" when there was no body.
int KeepLocked(std::string_view folder, const std::string& bodyPath,
               std::vector<std::string>& created, std::string& versionPath) {
    versionPath.clear();
    const fs::Result<fs::Info> stat = fs::Stat(bodyPath, fs::Links::NoFollow);
    if (!stat)
        return stat.error();
    const fs::Info& info = stat.value();
    if (info.kind == Kind::Missing)
        return 0;
    if (info.kind == Kind::Directory)
        return EISDIR;
    if (info.kind != Kind::Regular && info.kind != Kind::Link)
        return ENODEV;
    const std::string relative = VersionsRelative(bodyPath);
    if (const int error = MakeDirectories(folder, relative, created))
        return error;
    const std::string directory = Join(folder, relative);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string path = NewVersionPath(directory);
        // A hard link keeps the replaced body without copying a byte: the save that follows
        // puts a new file under the body's name, and the old one lives on as the version. Only
        // for a plain file of one name; a link or a file linked elsewhere too is copied.
        int error = EPERM;
        if (info.kind == Kind::Regular && info.hardLinks == 1)
            error = fs::Link(bodyPath, path).error();
        if (error == EEXIST)
            continue;
        if (error != 0)
            error = CopyNoReplace(bodyPath, path); // with the body's time
        if (error == EEXIST)
            continue;
        if (error != 0)
            return error;
        SyncDirectoryOf(path);
        versionPath = path;
        return 0;
    }
    return EEXIST;
}

// Removes the oldest versions beyond kVersionsKept from the versions folder of that body file;
// never in a folder that leads out of the notebook, and never anything but a plain file.
void PruneLocked(std::string_view folder, const std::string& bodyPath) {
    const std::string relative = VersionsRelative(bodyPath);
    if (CheckInside(folder, relative) != 0)
        return;
    const std::string directory = Join(folder, relative);
    std::vector<std::string> names;
    if (ListNames(directory, names) != 0)
        return;
    std::erase_if(names, [&](const std::string& n) {
        return !EndsWith(n, kTxt) || NameInfo(Join(directory, n)).kind != Kind::Regular;
    });
    for (std::size_t i = 0; i + kVersionsKept < names.size(); ++i)
        (void)fs::Remove(Join(directory, names[i]));
}

bool BodyHolds(const std::string& bodyPath, std::string_view bytes) {
    const fs::Result<fs::Info> info = fs::Stat(bodyPath);
    if (!info || info.value().kind != Kind::Regular ||
        std::uint64_t(info.value().size) != bytes.size())
        return false;
    std::string old;
    return ReadWholeFile(bodyPath, old) == 0 && old == bytes;
}

Status SaveLocked(std::string_view folder, const std::string& bodyPath, std::string_view bytes,
                  std::vector<std::string>& created) {
    // Before anything reads through the link: neither the version nor the write may reach out.
    if (Status outside = LinkLeadsOut(bodyPath); !outside) {
        RemoveCreated(created);
        return outside;
    }
    if (BodyHolds(bodyPath, bytes))
        return Succeeded();
    std::string versionPath;
    if (const int error = KeepLocked(folder, bodyPath, created, versionPath);
        error != 0 && !Unusable(error)) {
        RemoveCreated(created);
        return Fail<Done>(Fault::VersionNotKept, error);
    }
    PassStep();
    if (Status written = ReplaceBody(bodyPath, bytes); !written) {
        if (!versionPath.empty())
            (void)fs::Remove(versionPath);
        RemoveCreated(created);
        return written;
    }
    PassStep();
    if (!versionPath.empty())
        PruneLocked(folder, bodyPath);
    return Succeeded();
}

// The versions folder toRelative becomes the one of fromRelative ("": none, it only goes):
// whatever was there before belongs to no record that has the name now (a deleted one's, left
// behind by an earlier version or a crash), and goes aside, never among the record's own.
Status TakeOverVersions(std::string_view folder, std::string_view fromRelative,
                        const std::string& toRelative) {
    constexpr Fault kWhat = Fault::VersionsNotCarried;
    const std::string from = fromRelative.empty() ? std::string() : Join(folder, fromRelative);
    const std::string to = Join(folder, toRelative);
    const bool carried = !from.empty() && IsDirectory(from);
    const bool inTheWay = fs::Exists(to);
    if (!carried && !inTheWay)
        return Succeeded(); // no versions to carry, none to set aside
    if (const int outside = carried ? CheckInside(folder, fromRelative) : 0)
        return Fail<Done>(kWhat, outside);
    if (const int outside = CheckInside(folder, toRelative))
        return Fail<Done>(kWhat, outside);
    std::vector<std::string> created;
    FolderLock lock;
    if (const int error = lock.Acquire(folder, false, created))
        return Fail<Done>(kWhat, error);
    if (inTheWay) {
        if (const int error = SetAsideLocked(folder, to, created))
            return Fail<Done>(kWhat, error);
        PassStep();
    }
    if (!carried)
        return Succeeded();
    if (const int error = fs::RenameNoReplace(from, to).error())
        return Fail<Done>(kWhat, error);
    SyncDirectoryOf(to);
    return Succeeded();
}

} // namespace

// ---- versions

std::vector<std::string> WriteFolders(std::string_view folder) {
    std::vector<std::string> folders = {TrashDirectory(folder)};
    const std::string versions = Join(folder, kVersionsDirectory);
    std::vector<std::string> names;
    if (CheckInside(folder, kVersionsDirectory) == 0 && ListNames(versions, names, true) == 0) {
        for (const std::string& name : names) {
            const std::string path = Join(versions, name);
            if (IsDirectory(path))
                folders.push_back(path); // a link is nobody's versions folder
        }
    }
    return folders;
}

Result<std::string> KeepVersion(std::string_view folder, const std::string& bodyPath) {
    if (!fs::Exists(bodyPath))
        return std::string();
    if (const Status outside = LinkLeadsOut(bodyPath); !outside)
        return Result<std::string>::FailedAs(outside);
    std::vector<std::string> created;
    FolderLock lock;
    if (const int error = lock.Acquire(folder, true, created))
        return Fail<std::string>(Fault::VersionNotKept, error);
    std::string versionPath;
    if (const int error = KeepLocked(folder, bodyPath, created, versionPath)) {
        RemoveCreated(created);
        return Fail<std::string>(Fault::VersionNotKept, error);
    }
    PassStep();
    if (versionPath.empty()) {
        RemoveCreated(created);
        return std::string();
    }
    PruneLocked(folder, bodyPath);
    return BaseNameOf(versionPath);
}

Status DropVersion(std::string_view folder, const std::string& bodyPath, std::string_view id) {
    if (!IsPlainId(id))
        return Fail<Done>(Fault::VersionNotFound, ENOENT);
    if (const int outside = CheckInside(folder, VersionsRelative(bodyPath)))
        return Fail<Done>(Fault::VersionNotRemoved, outside);
    const std::string directory = Join(folder, VersionsRelative(bodyPath));
    if (const fs::Status removed = fs::Remove(Join(directory, id)); !removed)
        return removed.error() == ENOENT ? Fail<Done>(Fault::VersionNotFound, ENOENT)
                                         : Fail<Done>(Fault::VersionNotRemoved, removed.error());
    // Empty folders go; a folder that still holds something stays.
    (void)fs::RemoveDirectory(directory);
    (void)fs::RemoveDirectory(Join(folder, kVersionsDirectory));
    (void)fs::RemoveDirectory(Join(folder, kHistoryDirectory));
    return Succeeded();
}

Status SaveWithVersion(std::string_view folder, const std::string& bodyPath,
                       std::string_view bytes) {
    if (!fs::Exists(bodyPath)) {
        // Nothing to keep: a plain save, and no .codalune/ made for it.
        return ReplaceBody(bodyPath, bytes);
    }
    std::vector<std::string> created;
    FolderLock lock;
    if (const int error = lock.Acquire(folder, true, created)) {
        if (!Unusable(error))
            return Fail<Done>(Fault::VersionNotKept, error);
        // No versions in this notebook until its .codalune/ is a folder again: the save itself
        // goes on, through the body's own checks.
        if (Status outside = LinkLeadsOut(bodyPath); !outside)
            return outside;
        return ReplaceBody(bodyPath, bytes);
    }
    return SaveLocked(folder, bodyPath, bytes, created);
}

Result<std::vector<Version>> ListVersions(std::string_view folder, const std::string& bodyPath) {
    if (const int outside = CheckInside(folder, VersionsRelative(bodyPath)))
        return Fail<std::vector<Version>>(Fault::VersionsNotListed, outside);
    const std::string directory = Join(folder, VersionsRelative(bodyPath));
    std::vector<std::string> names;
    if (const int error = ListNames(directory, names))
        return Fail<std::vector<Version>>(Fault::VersionsNotListed, error);
    std::vector<Version> versions;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!EndsWith(*it, kTxt))
            continue;
        const fs::Info info = NameInfo(Join(directory, *it));
        if (info.kind == Kind::Regular)
            versions.push_back({*it, info.modifiedSeconds, info.size});
    }
    return versions;
}

Result<std::string> ReadVersion(std::string_view folder, const std::string& bodyPath,
                                std::string_view id) {
    if (!IsPlainId(id))
        return Fail<std::string>(Fault::VersionNotFound, ENOENT);
    if (const int outside = CheckInside(folder, VersionsRelative(bodyPath)))
        return Fail<std::string>(Fault::VersionNotRead, outside);
    std::string bytes;
    if (const int error = ReadWholeFile(Join(Join(folder, VersionsRelative(bodyPath)), id), bytes,
                                        base::fs::Links::NoFollow))
        return error == ENOENT ? Fail<std::string>(Fault::VersionNotFound, error)
                               : Fail<std::string>(Fault::VersionNotRead, error);
    return bytes;
}

Result<std::string> RestoreVersion(std::string_view folder, const std::string& bodyPath,
                                   std::string_view id) {
    std::vector<std::string> created;
    FolderLock lock;
    if (const int error = lock.Acquire(folder, false, created))
        return error == ENOENT ? Fail<std::string>(Fault::VersionNotFound, error)
                               : Fail<std::string>(Fault::VersionsUnreachable, error);
    Result<std::string> bytes = ReadVersion(folder, bodyPath, id);
    if (!bytes)
        return bytes;
    const Status saved = SaveLocked(folder, bodyPath, bytes.value(), created);
    if (!saved)
        return Result<std::string>::FailedAs(saved);
    return bytes;
}

Status CarryVersions(std::string_view folder, const std::string& oldBodyPath,
                     const std::string& newBodyPath) {
    const std::string fromRelative = VersionsRelative(oldBodyPath);
    const std::string toRelative = VersionsRelative(newBodyPath);
    if (fromRelative == toRelative)
        return Succeeded();
    return TakeOverVersions(folder, fromRelative, toRelative);
}

Status SetAsideVersions(std::string_view folder, const std::string& bodyPath) {
    return TakeOverVersions(folder, {}, VersionsRelative(bodyPath));
}

} // namespace store::history
