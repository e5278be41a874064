#include "store/notebook.h"

#include "base/codepage.h"
#include "base/file_system.h"
#include "store/history.h"
#include "store/index_file.h"
#include "store/notebook_index.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>

using codepage::Ansi;

namespace store {

using namespace detail;

Notebook::Notebook(std::string folder) : m_folder(std::move(folder)) {}

std::string Notebook::PathOf(std::string_view relative) const {
    if (m_folder.empty())
        return std::string(relative);
    std::string path = m_folder;
    if (path.back() != '/')
        path += '/';
    return path + std::string(relative);
}

std::string Notebook::BodyPath(std::string_view name) const {
    const std::string relative = RecordPath(name);
    return relative.empty() ? std::string() : PathOf(relative);
}

Status Notebook::OpenForReading(IndexDocument& doc) const {
    doc.OpenIndex(IndexPath(), m_lockWait);
    if (doc.State() != DocumentState::OpenOnName || !doc.LockedByOther())
        return Succeeded();
    doc.CloseWithoutWriting();
    return Status::Failed(Fault::IndexBusy).Told(Why::IndexBusy);
}

Result<std::vector<Group>> Notebook::Groups() const {
    IndexDocument doc;
    if (Status opened = OpenForReading(doc); !opened)
        return Result<std::vector<Group>>::FailedAs(opened);
    std::vector<Group> groups;
    if (doc.ExamineGroups())
        for (std::size_t n = 1; doc.NextGroup(); ++n)
            groups.push_back({n, doc.GroupName()});
    doc.CloseIndex();
    return groups;
}

Result<std::vector<Record>> Notebook::Records(std::string_view group) const {
    IndexDocument doc;
    if (Status opened = OpenForReading(doc); !opened)
        return Result<std::vector<Record>>::FailedAs(opened);
    const std::size_t ordinal = SectionOrdinal(doc, group);
    if (ordinal == kNoSection)
        return Abandon<std::vector<Record>>(doc, Fault::GroupGone, Why::GroupGone,
                                            {std::string(group)});
    std::vector<Record> records = ReadSection(doc, ordinal);
    doc.CloseIndex();
    std::reverse(records.begin(), records.end());
    return records;
}

std::vector<RecordFile> Notebook::FilesOf(const IndexDocument& doc) const {
    std::vector<RecordFile> files;
    for (Record& r : ReadAll(doc)) {
        std::string path = BodyPath(r.name);
        files.push_back({std::move(r), std::move(path)});
    }
    return files;
}

Result<std::vector<RecordFile>> Notebook::AllRecords() const {
    IndexDocument doc;
    if (Status opened = OpenForReading(doc); !opened)
        return Result<std::vector<RecordFile>>::FailedAs(opened);
    std::vector<RecordFile> files = FilesOf(doc);
    doc.CloseIndex();
    return files;
}

Result<std::vector<RecordFile>> Notebook::AllRecordsUnlocked() const {
    IndexDocument doc;
    if (!doc.ReadSnapshot(IndexPath()))
        return std::vector<RecordFile>();
    std::vector<RecordFile> files = FilesOf(doc);
    doc.CloseWithoutWriting();
    return files;
}

IndexHealth Notebook::CheckIndex(std::chrono::milliseconds lockWait) const {
    IndexDocument doc;
    doc.OpenIndex(IndexPath(), lockWait);
    IndexHealth health;
    health.lockedByOther = doc.LockedByOther();
    if (const std::optional<IndexDamage>& damage = doc.Damage()) {
        health.damaged = true;
        health.damageOffset = damage->Offset;
        health.damageLine = damage->Line;
        health.keptBytes = damage->Length;
    }
    doc.CloseIndex(); // nothing was changed, so nothing is written
    return health;
}

int Notebook::RemoveStaleTemporaries() const {
    std::vector<std::string> folders = {m_folder.empty() ? std::string(".") : m_folder,
                                        PathOf(kRecordDirectory)};
    for (std::string& folder : history::WriteFolders(m_folder))
        folders.push_back(std::move(folder));
    int removed = 0;
    for (const std::string& folder : folders)
        removed += base::fs::RemoveStaleTemporaries(folder);
    return removed;
}

Result<std::string> Notebook::ReadBody(std::string_view name, FileStamp* stamp) const {
    const std::string path = BodyPath(name);
    if (path.empty())
        return LeavesFiles<std::string>();
    namespace fs = base::fs;
    const std::string root = PathOf(kRecordDirectory);
    // A record's body file comes into being the first time the record is opened; a link is
    // followed to a file inside files/ only, so nothing outside is created or read.
    base::Status created = base::Succeeded();
    if (const fs::Result<std::string> resolved = fs::ResolveInside(root, path); !resolved) {
        created = base::Status::FailedAs(resolved);
    } else {
        // The resolved path names no link; one put there since is not followed.
        const fs::Result<fs::File> made =
            fs::Open(resolved.value(), {.access = fs::Access::ReadWrite,
                                        .create = fs::Create::IfMissing,
                                        .links = fs::Links::NoFollow,
                                        .permissions = 0644});
        if (!made)
            created = base::Status::FailedAs(made);
    }
    // Not const: the body is moved out of it below, not copied.
    fs::Result<std::string> read = LeadsOutside(created)
                                       ? fs::Result<std::string>::FailedAs(created)
                                       : fs::ReadAllInside(root, path);
    if (!read && LeadsOutside(read))
        return Result<std::string>::Failed(Fault::BodyOutside).Told(Why::BodyOutside).Because(read);
    // The reason as it is: a file that is not there could not be created (files/ read-only, a
    // file in its place, the disk full ...), one that is there could not be read.
    if (!read && read.error() == ENOENT && !created)
        return Result<std::string>::Failed(Fault::BodyUnavailable)
            .Told(Why::BodyNotCreated)
            .Because(created);
    if (!read)
        return Result<std::string>::Failed(Fault::BodyUnavailable)
            .Told(Why::BodyNotOpened)
            .Because(read);
    std::string body = std::move(read).value();
    // From the bytes read, not from a second read: a change that lands in between reads as a
    // change at the next check, never as the text the caller holds.
    if (stamp)
        *stamp = StampWritten(path, body);
    return body;
}

FileStamp Notebook::StampBody(std::string_view name) const {
    const std::string path = BodyPath(name);
    return path.empty() ? FileStamp{} : StampFile(path);
}

Result<FileStamp> Notebook::SaveBody(std::string_view name, std::string_view bytes,
                                     const FileStamp& seen) const {
    using R = Result<FileStamp>;
    if (const base::Status refused = LinkRefusal(PathOf(kRecordDirectory), BodyPath(name));
        !refused)
        return R::Failed(Fault::BodyOutside).Told(Why::BodyOutside).Because(refused);
    const std::string path = BodyPath(name);
    if (path.empty())
        return LeavesFiles<FileStamp>();
    // Another program may write between this check and the rename below; the window is that of
    // one write, where without the check it would be everything since the record was opened.
    FileStamp now;
    switch (CheckFile(path, seen, &now)) {
    case FileChange::Unchanged:
    case FileChange::TouchedOnly:
        break;
    case FileChange::Gone:
        return R::Failed(Fault::BodyChangedOutside).Told(Why::BodyGoneOutside);
    case FileChange::Changed:
        // Something that is not a readable file stands in the way: the write would not get past
        // it, and what it holds cannot be compared.
        if (now.kind == FileStamp::Kind::Unreadable)
            return R::Failed(Fault::BodyNotWritten, now.error).Told(Why::BodyInTheWayUnread);
        return R::Failed(Fault::BodyChangedOutside).Told(Why::BodyChangedOutside);
    }
    // Only a plain file has a body to keep; anything else in its place (a directory) is refused
    // by the replace itself, with the reason that names it.
    if (const base::fs::Result<base::fs::Info> info =
            base::fs::Stat(path, base::fs::Links::NoFollow);
        info && info.value().kind != base::fs::Kind::Missing &&
        info.value().kind != base::fs::Kind::Regular) {
        const base::Status written = base::fs::Replace(path, bytes);
        if (written)
            return StampWritten(path, bytes);
        return R::Failed(Fault::BodyNotWritten).Told(Why::BodyNotReplaced).Because(written);
    }
    const history::Status saved = history::SaveWithVersion(m_folder, path, bytes);
    // Our own write, stamped as such: the watch's report of it then reads as no change.
    if (saved)
        return StampWritten(path, bytes);
    return R::Failed(Fault::BodyNotWritten).Told(Why::BodyNotSaved).Because(saved);
}

Result<std::vector<history::TrashEntry>> Notebook::Trash() const {
    auto listed = history::ListTrash(m_folder);
    if (!listed)
        return HistoryFailure<std::vector<history::TrashEntry>>(listed);
    return std::move(listed).value();
}

Status Notebook::EmptyTrash() const {
    if (const auto emptied = history::EmptyTrash(m_folder); !emptied)
        return HistoryFailure<Done>(emptied);
    return Succeeded();
}

Result<std::vector<history::Version>> Notebook::Versions(std::string_view name) const {
    return OnBodyHistory<std::vector<history::Version>>(
        BodyPath(name),
        [&](const std::string& path) { return history::ListVersions(m_folder, path); });
}

Result<std::string> Notebook::ReadVersion(std::string_view name, std::string_view versionId) const {
    return OnBodyHistory<std::string>(BodyPath(name), [&](const std::string& path) {
        return history::ReadVersion(m_folder, path, versionId);
    });
}

Result<std::string> Notebook::RestoreVersion(std::string_view name,
                                             std::string_view versionId) const {
    return OnBodyHistory<std::string>(BodyPath(name), [&](const std::string& path) {
        return history::RestoreVersion(m_folder, path, versionId);
    });
}

void Notebook::AfterRemoval(std::vector<RecordId>& ids, const RecordId& removed) {
    std::erase(ids, removed);
    for (RecordId& id : ids) {
        if (id.entry > removed.entry)
            --id.entry;
    }
}

void Notebook::AfterInsertion(std::vector<RecordId>& ids, const RecordId& added) {
    for (RecordId& id : ids) {
        if (id.entry >= added.entry)
            ++id.entry;
    }
}

std::string NewNotebookIndex(std::string_view firstGroup) {
    return "[" + (firstGroup.empty() ? Ansi(u8"Мои записи") : std::string(firstGroup)) + "]\r\n";
}

base::StatusOf<NewNotebookFault> MakeNewNotebook(const std::string& folder,
                                                 std::string_view firstGroup) {
    using Made = base::StatusOf<NewNotebookFault>;
    namespace fs = base::fs;
    std::vector<std::string> made; // top first
    const auto fail = [&](NewNotebookFault fault, int error) {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            (void)fs::RemoveDirectory(*it); // only an empty one goes
        return Made::Failed(fault, error, {folder});
    };

    // The folder and whatever is missing above it.
    std::vector<std::string> missing;
    for (std::string path = folder;;) {
        const fs::Result<fs::Info> info = fs::Stat(path);
        if (!info)
            return fail(NewNotebookFault::FolderNotMade, info.error());
        if (info.value().kind == fs::Kind::Directory)
            break;
        if (info.value().kind != fs::Kind::Missing)
            return fail(NewNotebookFault::FolderNotMade, ENOTDIR);
        missing.push_back(path);
        const std::string parent = fs::DirectoryOf(path);
        if (parent == path)
            return fail(NewNotebookFault::FolderNotMade, ENOENT);
        path = parent;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        const fs::Status dir = fs::MakeDirectory(*it);
        if (!dir && dir.error() != EEXIST)
            return fail(NewNotebookFault::FolderNotMade, dir.error());
        if (dir)
            made.push_back(*it);
    }

    const std::string records = fs::Join(folder, kRecordDirectory);
    const fs::Result<fs::Info> info = fs::Stat(records);
    if (info && info.value().kind == fs::Kind::Missing) {
        if (const fs::Status dir = fs::MakeDirectory(records); !dir)
            return fail(NewNotebookFault::FilesNotMade, dir.error());
        made.push_back(records);
    } else if (!info) {
        return fail(NewNotebookFault::FilesNotMade, info.error());
    } else if (info.value().kind != fs::Kind::Directory) {
        return fail(NewNotebookFault::FilesNotAFolder, 0);
    }

    const fs::Status written =
        fs::Replace(fs::Join(folder, kIndexFileName), NewNotebookIndex(firstGroup),
                    fs::ReplaceMode::CreateOnly);
    if (!written)
        return fail(written.error() == EEXIST ? NewNotebookFault::IndexThere
                                              : NewNotebookFault::IndexNotWritten,
                    written.error());
    return base::Succeeded<NewNotebookFault>();
}

} // namespace store
