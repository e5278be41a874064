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


// The changes of a notebook: records and groups made, renamed, moved, deleted and brought
// back from the trash, each a change of the index (and of the body file) that is whole or not
// made at all.

namespace store {

using namespace detail;

Result<RecordId> Notebook::CreateOnce(std::string_view group, std::string_view name) const {
    using R = Result<RecordId>;
    if (Status refused = CheckNewRecordName(name); !refused)
        return R::FailedAs(refused);
    IndexDocument doc;
    if (Status opened = OpenForChange(doc, IndexPath()); !opened)
        return R::FailedAs(opened);
    const std::size_t ordinal = SectionOrdinal(doc, group);
    if (ordinal == kNoSection)
        return Abandon<RecordId>(doc, Fault::GroupGone, Why::GroupGone, {std::string(group)});
    // With no group selected, WriteKey puts a key into the first group when the file begins
    // with one. The caller shows no group only for a file without groups; one that has gained
    // groups since cannot take the record where the list shows it.
    if (group.empty()) {
        const std::vector<EntryView> entries = doc.EntryList();
        if (!entries.empty() && entries.front().Kind == EntryKind::Group)
            return Abandon<RecordId>(doc, Fault::GroupsAppeared, Why::GroupsAppeared);
    }
    // A key of that name would be overwritten by WriteKey; a value of that name is a second
    // row with the same body file (on Windows regardless of letter case).
    const std::string folded = codepage::Lower(name);
    for (const Record& r : ReadSection(doc, ordinal)) {
        if (codepage::Lower(r.key) == folded || codepage::Lower(r.name) == folded)
            return Abandon<RecordId>(doc, Fault::NameTaken, Why::NameTaken,
                                     {std::string(group), r.name});
    }
    doc.SelectGroup(group);
    doc.WriteKey(name, name);
    // Where WriteKey put it: the section's last pair of that name.
    RecordId id;
    for (const Record& r : ReadSection(doc, ordinal))
        if (r.name == name)
            id = r.id;
    if (Status written = WriteBack(doc); !written)
        return R::FailedAs(written);
    return id;
}

Result<std::vector<RecordId>>
Notebook::CreateWithBodiesOnce(std::string_view group, const std::vector<NewRecord>& records,
                               const std::function<bool()>& goOn) const {
    using R = Result<std::vector<RecordId>>;
    for (const NewRecord& r : records)
        if (Status refused = CheckNewRecordName(r.name); !refused)
            return R::Failed(Fault::NameRefused, 0, {r.name})
                .Told(Why::NameRefusedNamed)
                .Because(refused);
    IndexDocument doc;
    if (Status opened = OpenForChange(doc, IndexPath()); !opened)
        return R::FailedAs(opened);
    const std::size_t ordinal = SectionOrdinal(doc, group);
    if (ordinal == kNoSection)
        return Abandon<std::vector<RecordId>>(doc, Fault::GroupGone, Why::GroupGone,
                                              {std::string(group)});
    if (group.empty()) {
        const std::vector<EntryView> entries = doc.EntryList();
        if (!entries.empty() && entries.front().Kind == EntryKind::Group)
            return Abandon<std::vector<RecordId>>(doc, Fault::GroupsAppeared, Why::GroupsAppeared);
    }
    std::vector<Record> section = ReadSection(doc, ordinal);
    const std::string root = PathOf(kRecordDirectory);
    for (const NewRecord& r : records) {
        if (const auto clash = Clash(section, r.name))
            return Abandon<std::vector<RecordId>>(doc, Fault::NameTaken, Why::NameTaken,
                                                  {std::string(group), *clash});
        if (base::fs::Exists(BodyPath(r.name)))
            return Abandon<std::vector<RecordId>>(doc, Fault::BodyInTheWay, Why::BodyFileInFiles,
                                                  {r.name});
        section.push_back({{ordinal, 0, std::string(group), r.name}, r.name, r.name});
    }
    // The bodies first: until the index lists them they are nobody's, and a failure or a stop
    // takes back exactly the files written here (each was created new, never over another).
    std::vector<std::string> written;
    const auto takeBack = [&written] {
        for (const std::string& path : written)
            (void)base::fs::Remove(path);
    };
    for (const NewRecord& r : records) {
        if (goOn && !goOn()) {
            takeBack();
            return Abandon<std::vector<RecordId>>(doc, Fault::None, Why::None);
        }
        const std::string path = BodyPath(r.name);
        const base::Status saved =
            base::fs::Replace(path, r.body, base::fs::ReplaceMode::CreateOnlyUnsynced);
        if (!saved) {
            takeBack();
            return Abandon(doc, R::Failed(saved.error() == EEXIST ? Fault::BodyInTheWay
                                                                  : Fault::BodyNotWritten,
                                          0, {r.name})
                                    .Told(Why::BodyNotWrittenNamed)
                                    .Because(saved));
        }
        written.push_back(path);
        history::PassStep();
    }
    // One flush for all the bodies, before the index that lists them is written.
    if (!written.empty()) {
        if (const int error = base::fs::SyncFolder(root)) {
            takeBack();
            return Abandon<std::vector<RecordId>>(doc, Fault::BodyNotWritten, Why::BodiesNotSynced,
                                                  {}, error);
        }
        history::PassStep();
    }
    std::vector<RecordId> ids;
    std::size_t at = SectionEnd(doc, ordinal);
    for (const NewRecord& r : records) {
        if (!doc.InsertPairAt(at, r.name, r.name)) {
            takeBack();
            return Abandon<std::vector<RecordId>>(doc, Fault::IndexNotWritten, Why::OutOfMemory);
        }
        ids.push_back(RecordId{ordinal, at++, std::string(group), r.name});
    }
    if (Status done = WriteBack(doc); !done) {
        takeBack();
        return R::FailedAs(done);
    }
    return ids;
}

Result<bool> Notebook::DeleteOnce(const RecordId& id) const {
    using R = Result<bool>;
    const std::string path = BodyPath(id.name);
    if (path.empty())
        return R::Failed(Fault::NameLeavesFiles).Told(Why::BadCharacterRemove);
    IndexDocument doc;
    if (Status opened = OpenForChange(doc, IndexPath()); !opened)
        return R::FailedAs(opened);
    const std::size_t ordinal = SectionOrdinal(doc, id.group);
    if (ordinal == kNoSection)
        return Abandon<bool>(doc, Fault::GroupGone, Why::GroupGone, {std::string(id.group)});
    const std::vector<Record> section = ReadSection(doc, ordinal);
    const auto at = std::find_if(section.begin(), section.end(),
                                 [&](const Record& r) { return r.id.entry == id.entry; });
    if (ordinal != id.groupOrdinal || at == section.end() || at->name != id.name)
        return Abandon<bool>(doc, Fault::StaleList, Why::StaleList);
    // Records of other groups may bear the same name, and so share the body file.
    const bool bodyShared = SharesBody(doc, *at);
    // The very entry the row shows, by its place: RemoveKey would take the first key of that
    // name in the section, which is another entry where an earlier record has the same key or
    // the key does not decode.
    const EntryView shown = doc.EntryList()[id.entry];
    if (!doc.RemoveEntryAt(id.entry, shown))
        return Abandon<bool>(doc, Fault::KeyNotFound, Why::KeyNotFound);
    // The body goes first: until the index is written the record is still listed, and its
    // body waits in the trash.
    std::string trashed;
    if (!bodyShared) {
        const auto moved = history::MoveToTrash(m_folder, id.group, id.name, path);
        if (!moved)
            return Abandon(doc, HistoryFailure<bool>(moved));
        trashed = moved.value().id;
    }
    history::PassStep();
    if (Status written = WriteBack(doc); !written) {
        if (!bodyShared)
            (void)history::RestoreFromTrash(m_folder, trashed, path);
        return R::FailedAs(written);
    }
    return !bodyShared;
}

Result<RecordId> Notebook::RenameOnce(const RecordId& id, std::string_view newName) const {
    using R = Result<RecordId>;
    if (Status refused = CheckNewRecordName(newName); !refused)
        return R::FailedAs(refused);
    if (newName == id.name)
        return R::Failed(Fault::SamePlace).Told(Why::SameRecordName);
    const std::string oldPath = BodyPath(id.name);
    const std::string newPath = BodyPath(newName);
    if (oldPath.empty())
        return LeavesFiles<RecordId>();
    IndexDocument doc;
    if (Status opened = OpenForChange(doc, IndexPath()); !opened)
        return R::FailedAs(opened);
    const auto located = Locate(doc, id);
    if (!located)
        return Abandon(doc, Result<RecordId>::FailedAs(located));
    const Record& record = located.value();
    if (const auto taken = Clash(ReadSection(doc, id.groupOrdinal), newName, id.entry))
        return Abandon<RecordId>(doc, Fault::NameTaken, Why::NameTaken,
                                 {std::string(id.group), *taken});
    // A record of another group with that name owns its body file, made or not: the two
    // records would show one text.
    if (const auto user = BodyUser(doc, newName, id.entry))
        return Abandon<RecordId>(doc, Fault::NameTaken, Why::NameTakenBodyShared,
                                 {user->id.group, user->name});
    if (base::fs::Exists(newPath))
        return Abandon<RecordId>(
            doc, Fault::BodyInTheWay, Why::BodyFileThere,
            {std::string(kRecordDirectory) + "/" + std::string(newName) + kRecordFileSuffix});
    const bool shared = SharesBody(doc, record);
    const bool hasBody = base::fs::Exists(oldPath);

    // The body first gets its second name, then the index the new name, and only then does the
    // body lose the old one: at every point the index names a body file that is there.
    if (hasBody) {
        if (const int error = base::fs::LinkOrCopy(oldPath, newPath).error(); error != 0)
            return Abandon<RecordId>(doc,
                                     error == EEXIST ? Fault::BodyInTheWay : Fault::BodyNotMoved,
                                     Why::BodyNotRenamed, {}, error);
    }
    const std::vector<EntryView> entries = doc.EntryList();
    if (!doc.ReplacePairAt(id.entry, entries[id.entry], newName, newName)) {
        if (hasBody)
            (void)base::fs::Remove(newPath);
        return Abandon<RecordId>(doc, Fault::KeyNotFound, Why::LineNotChanged);
    }
    history::PassStep();
    if (Status written = WriteBack(doc); !written) {
        if (hasBody)
            (void)base::fs::Remove(newPath);
        return R::FailedAs(written);
    }
    history::PassStep();
    // Records of other groups that bear the old name keep its body file and its versions. The
    // versions follow the record where they can; where they cannot, they stay under the old
    // name, the rename itself done.
    if (!shared) {
        (void)history::CarryVersions(m_folder, oldPath, newPath);
        history::PassStep();
        if (hasBody)
            (void)base::fs::Remove(oldPath);
    } else {
        // The body file is new to the record: versions found under its name are nobody's.
        (void)history::SetAsideVersions(m_folder, newPath);
    }
    RecordId renamed = id;
    renamed.name = std::string(newName);
    return renamed;
}

Result<RecordId> Notebook::MoveToGroupOnce(const RecordId& id, std::string_view group) const {
    using R = Result<RecordId>;
    IndexDocument doc;
    if (Status opened = OpenForChange(doc, IndexPath()); !opened)
        return R::FailedAs(opened);
    const auto located = Locate(doc, id);
    if (!located)
        return Abandon(doc, Result<RecordId>::FailedAs(located));
    const Record& record = located.value();
    const std::size_t target = group.empty() ? kNoSection : SectionOrdinal(doc, group);
    if (target == kNoSection)
        return Abandon<RecordId>(doc, Fault::GroupGone, Why::GroupGone, {std::string(group)});
    if (target == id.groupOrdinal)
        return Abandon<RecordId>(doc, Fault::SamePlace, Why::AlreadyInGroup, {std::string(group)});
    if (const auto taken = Clash(ReadSection(doc, target), record.name))
        return Abandon<RecordId>(doc, Fault::NameTaken, Why::NameTaken,
                                 {std::string(group), *taken});

    const std::vector<EntryView> entries = doc.EntryList();
    const std::size_t at = SectionEnd(doc, target);
    const std::size_t removedAt = id.entry;
    const std::size_t insertAt = at > removedAt ? at - 1 : at;
    if (!doc.RemoveEntryAt(removedAt, entries[removedAt]) ||
        !doc.InsertPairAt(insertAt, record.key, record.name))
        return Abandon<RecordId>(doc, Fault::KeyNotFound, Why::LineNotMoved);
    if (Status written = WriteBack(doc); !written)
        return R::FailedAs(written);
    return RecordId{target, insertAt, std::string(group), record.name};
}

Status Notebook::NewGroupOnce(std::string_view name) const {
    if (Status refused = CheckGroupName(name); !refused)
        return refused;
    IndexDocument doc;
    if (Status opened = OpenForChange(doc, IndexPath()); !opened)
        return opened;
    const std::string folded = codepage::Lower(name);
    if (doc.ExamineGroups())
        while (doc.NextGroup())
            if (codepage::Lower(doc.GroupName()) == folded)
                return Abandon<Done>(doc, Fault::NameTaken, Why::GroupTaken, {doc.GroupName()});
    if (!doc.AppendGroup(name))
        return Abandon<Done>(doc, Fault::IndexNotWritten, Why::OutOfMemory);
    return WriteBack(doc);
}

Status Notebook::RenameGroupOnce(std::string_view oldName, std::string_view newName) const {
    if (Status refused = CheckGroupName(newName); !refused)
        return refused;
    if (oldName == newName)
        return Status::Failed(Fault::SamePlace).Told(Why::SameGroupName);
    IndexDocument doc;
    if (Status opened = OpenForChange(doc, IndexPath()); !opened)
        return opened;
    const std::size_t ordinal = oldName.empty() ? kNoSection : SectionOrdinal(doc, oldName);
    if (ordinal == kNoSection)
        return Abandon<Done>(doc, Fault::GroupGone, Why::GroupGone, {std::string(oldName)});
    const std::string folded = codepage::Lower(newName);
    const std::vector<EntryView> entries = doc.EntryList();
    std::size_t position = 0;
    for (std::size_t i = 0, n = 0; i < entries.size(); ++i) {
        if (entries[i].Kind != EntryKind::Group)
            continue;
        const std::string name = doc.FileEncoding() == kEncodingUtf8 ? FromUtf8(entries[i].Text)
                                                                     : std::string(entries[i].Text);
        if (++n == ordinal)
            position = i;
        else if (codepage::Lower(name) == folded)
            return Abandon<Done>(doc, Fault::NameTaken, Why::GroupTaken, {name});
    }
    if (!doc.RenameGroupAt(position, entries[position], newName))
        return Abandon<Done>(doc, Fault::IndexNotWritten, Why::OutOfMemory);
    return WriteBack(doc);
}

Result<std::size_t> Notebook::DeleteGroupOnce(std::string_view name) const {
    using R = Result<std::size_t>;
    IndexDocument doc;
    if (Status opened = OpenForChange(doc, IndexPath()); !opened)
        return R::FailedAs(opened);
    const std::size_t ordinal = name.empty() ? kNoSection : SectionOrdinal(doc, name);
    if (ordinal == kNoSection)
        return Abandon<std::size_t>(doc, Fault::GroupGone, Why::GroupGone, {std::string(name)});
    const std::vector<Record> all = ReadAll(doc);
    std::vector<std::pair<std::string, std::string>> trashed; // trash id, body path
    auto putBack = [&] {
        for (auto it = trashed.rbegin(); it != trashed.rend(); ++it)
            (void)history::RestoreFromTrash(m_folder, it->first, it->second);
    };
    std::size_t count = 0;
    for (const Record& r : all) {
        if (r.id.groupOrdinal != ordinal)
            continue;
        ++count;
        const bool shared = std::any_of(all.begin(), all.end(), [&](const Record& other) {
            return other.id.groupOrdinal != ordinal && other.name == r.name;
        });
        const std::string path = BodyPath(r.name);
        if (shared || path.empty())
            continue;
        const auto moved = history::MoveToTrash(m_folder, name, r.name, path);
        if (!moved) {
            putBack();
            return Abandon(doc, R::Failed(Fault::HistoryFailed, 0, {r.name})
                                    .Told(Why::RecordNotTrashed)
                                    .Because(moved));
        }
        trashed.emplace_back(moved.value().id, path);
        history::PassStep();
    }
    // The section from its group line to the next one, comments included.
    // Removed from the back, so the positions before each removal stay as listed (and a removal
    // leaves the texts the views point into where they are).
    const std::vector<EntryView> entries = doc.EntryList();
    const std::size_t end = SectionEnd(doc, ordinal);
    std::size_t begin = end;
    while (begin > 0 && entries[begin - 1].Kind != EntryKind::Group)
        --begin;
    --begin; // the group line
    for (std::size_t at = end; at-- > begin;)
        doc.RemoveEntryAt(at, entries[at]);
    if (Status written = WriteBack(doc); !written) {
        putBack();
        return R::FailedAs(written);
    }
    return count;
}

Result<RecordId> Notebook::Create(std::string_view group, std::string_view name) const {
    return Retrying([&] { return CreateOnce(group, name); });
}

Result<std::vector<RecordId>> Notebook::CreateWithBodies(std::string_view group,
                                                         const std::vector<NewRecord>& records,
                                                         const std::function<bool()>& goOn) const {
    return Retrying([&] { return CreateWithBodiesOnce(group, records, goOn); });
}

Result<bool> Notebook::Delete(const RecordId& id) const {
    return Retrying([&] { return DeleteOnce(id); });
}

Result<RecordId> Notebook::Rename(const RecordId& id, std::string_view newName) const {
    return Retrying([&] { return RenameOnce(id, newName); });
}

Result<RecordId> Notebook::MoveToGroup(const RecordId& id, std::string_view group) const {
    return Retrying([&] { return MoveToGroupOnce(id, group); });
}

Status Notebook::NewGroup(std::string_view name) const {
    return Retrying([&] { return NewGroupOnce(name); });
}

Status Notebook::RenameGroup(std::string_view oldName, std::string_view newName) const {
    return Retrying([&] { return RenameGroupOnce(oldName, newName); });
}

Result<std::size_t> Notebook::DeleteGroup(std::string_view name) const {
    return Retrying([&] { return DeleteGroupOnce(name); });
}

Result<RecordId> Notebook::RestoreFromTrash(const std::string& trashId,
                                            std::string_view fallbackGroup) const {
    return Retrying([&] { return RestoreFromTrashOnce(trashId, fallbackGroup); });
}

Result<RecordId> Notebook::RestoreFromTrashOnce(const std::string& trashId,
                                                std::string_view fallbackGroup) const {
    using R = Result<RecordId>;
    const auto listed = history::ListTrash(m_folder);
    if (!listed)
        return HistoryFailure<RecordId>(listed);
    const auto& entries = listed.value();
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [&](const history::TrashEntry& e) { return e.id == trashId; });
    if (entry == entries.end())
        return R::Failed(Fault::KeyNotFound).Told(Why::NotInTrash);

    IndexDocument doc;
    if (Status opened = OpenForChange(doc, IndexPath()); !opened)
        return R::FailedAs(opened);
    // The top section is a place only in a notebook without groups, where it is the one shown.
    auto placeOf = [&](std::string_view group) {
        if (group.empty()) {
            const std::vector<EntryView> all = doc.EntryList();
            const bool hasGroups = std::any_of(all.begin(), all.end(), [](const EntryView& e) {
                return e.Kind == EntryKind::Group;
            });
            return hasGroups ? kNoSection : std::size_t(0);
        }
        return SectionOrdinal(doc, group);
    };
    const bool groupExists = placeOf(entry->group) != kNoSection;
    // The name as Create would take it: one that the index would not read back as this record
    // (";x", "x = y"), or that makes no body file here or on Windows ("CON"), is made one that
    // does, and a taken one gets the first free " (2)", " (3)" ...
    history::TrashEntry restored = *entry;
    restored.name = RestorableName(entry->name);
    const history::RestorePlace place = history::PlaceForRestore(
        restored, groupExists, fallbackGroup, [&](std::string_view group, std::string_view name) {
            const std::size_t ordinal = placeOf(group);
            const std::string path = BodyPath(name);
            return !CheckNewRecordName(name) || path.empty() || base::fs::Exists(path) ||
                   BodyUser(doc, name).has_value() ||
                   (ordinal != kNoSection && Clash(ReadSection(doc, ordinal), name).has_value());
        });
    const std::size_t ordinal = placeOf(place.group);
    if (ordinal == kNoSection)
        return Abandon<RecordId>(doc, Fault::GroupGone, Why::GroupGone, {std::string(place.group)});
    const std::string path = BodyPath(place.name);
    if (path.empty())
        return Abandon(doc, LeavesFiles<RecordId>());
    const std::size_t at = SectionEnd(doc, ordinal);
    if (!doc.InsertPairAt(at, place.name, place.name))
        return Abandon<RecordId>(doc, Fault::IndexNotWritten, Why::OutOfMemory);
    // The key first: a crash before the body is back leaves the record listed and its body
    // still in the trash.
    if (Status written = WriteBack(doc); !written)
        return R::FailedAs(written);
    history::PassStep();
    RecordId id{ordinal, at, place.group, place.name};
    if (const auto restored = history::RestoreFromTrash(m_folder, trashId, path); !restored) {
        IndexDocument undo;
        if (OpenForChange(undo, IndexPath())) {
            const std::vector<EntryView> now = undo.EntryList();
            if (at < now.size())
                undo.RemoveEntryAt(at, now[at]);
            (void)WriteBack(undo);
        }
        return HistoryFailure<RecordId>(restored);
    }
    return id;
}

} // namespace store
