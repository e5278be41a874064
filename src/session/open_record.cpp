/*
 * Keeps the state of the one open record and passes on every change of records to the listeners.
 * Callers change records through this class; it asks the notebook to do the work, brings the open
 * record's group, name and file stamp into line, and then tells the listeners. The stamp stands
 * for the body file as last read or written, and saving and outside-change checks compare against
 * it. Unsaved text can be kept in a recovery slot, or in an adopted recovery file from before, and
 * these must follow the record when it is renamed and go when it is saved or closed.
 */
#include "session/open_record.h"

#include <utility>

namespace session {
namespace {

using Kind = RecordChange::Kind;

// "a/b.txt" gives "b.txt", and a name without a slash comes back whole. Follow needs it because
// the slot gives a path, while an adopted recovery file is known by its bare name.
std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Device and inode together identify a file whatever its name, so they survive a rename. Both
// stamps must be of regular files, as the numbers in other stamps prove nothing here.
bool SameFile(const store::FileStamp& a, const store::FileStamp& b) {
    return a.kind == store::FileStamp::Kind::Regular && b.kind == store::FileStamp::Kind::Regular &&
           a.device == b.device && a.inode == b.inode;
}

} // namespace

void RecordSession::Listen(Listener listener) {
    m_listeners.push_back(std::move(listener));
}

void RecordSession::ClearListeners() {
    m_listeners.clear();
}

// Listeners run at once, in the order they were added. A listener must not call Listen or
// ClearListeners from here, because changing the vector would break the loop over it.
void RecordSession::Tell(RecordChange change) {
    for (const Listener& listener : m_listeners)
        listener(change);
}

void RecordSession::UseNotebook(const std::string& folder) {
    // Comes before m_notebook is replaced, since dropping an adopted recovery file needs the old
    // notebook's folder. Listeners get NotebookChanged alone, with no Closed for the record that
    // was open.
    ForgetOpen();
    m_notebook = store::Notebook(folder);
    Tell({Kind::NotebookChanged});
}

std::string RecordSession::FileName() const {
    return IsOpen() ? m_name + store::kRecordFileSuffix : std::string();
}

// Returns to the state with nothing open and tells no one. The slot file is cleared only if this
// session wrote it, so text left by KeepAtSessionEnd stays on disk.
void RecordSession::ForgetOpen() {
    DropRestored();
    if (m_slotWritten)
        m_slot.Clear();
    m_slot = {};
    m_slotWritten = false;
    m_open = false;
    m_group.clear();
    m_name.clear();
    m_stamp = {};
    m_unsaved = false;
}

void RecordSession::DropRestored() {
    if (!m_restoredFrom.empty())
        (void)store::history::DiscardRecovery(m_notebook.Folder(), m_restoredFrom);
    m_restoredFrom.clear();
}

void RecordSession::PrepareSlot() {
    m_slot.Prepare(m_notebook.Folder(), m_group, m_name, m_notebook.BodyPath(m_name));
}

store::Result<std::string> RecordSession::Open(std::string_view group, std::string_view name) {
    // The earlier record is closed before the new body is read. If the read then fails, nothing is
    // open.
    if (IsOpen())
        Close();
    store::FileStamp stamp;
    auto body = m_notebook.ReadBody(name, &stamp);
    if (!body)
        return body;
    m_open = true;
    m_group = std::string(group);
    m_name = std::string(name);
    m_stamp = stamp;
    m_unsaved = false;
    PrepareSlot();
    Tell({Kind::Opened, m_group, m_name, {}, {}, true});
    return body;
}

void RecordSession::Close() {
    if (!IsOpen()) {
        // Even with no record open, an adopted recovery file may still be held and is dropped
        // here, without a message.
        ForgetOpen();
        return;
    }
    // Built first, because ForgetOpen clears the names it carries. Listeners are told afterwards
    // and so find the session already closed.
    RecordChange change{Kind::Closed, m_group, m_name, {}, {}, true};
    ForgetOpen();
    Tell(std::move(change));
}

void RecordSession::SetUnsaved(bool unsaved) {
    // Nothing open means nothing unsaved. The test below keeps listeners from hearing of a value
    // that did not change.
    if (!IsOpen())
        unsaved = false;
    if (unsaved == m_unsaved)
        return;
    m_unsaved = unsaved;
    Tell({Kind::UnsavedChanged, m_group, m_name, {}, {}, true});
}

// The stamp in outside, when given, replaces the session's own as the state the file is expected
// to be in; a caller uses it to save over a change it already knows about. On failure the stamp
// and the recovery files stay as they were, so the kept text is not lost.
store::Result<store::FileStamp> RecordSession::Save(std::string_view bytes,
                                                    const store::FileStamp* outside) {
    auto saved = m_notebook.SaveBody(m_name, bytes, outside ? *outside : m_stamp);
    if (!saved)
        return saved;
    m_stamp = saved.value();
    DropRestored();
    if (m_slotWritten)
        m_slot.Clear();
    m_slotWritten = false;
    Tell({Kind::Saved, m_group, m_name, {}, {}, true});
    return saved;
}

// Looks for the open record in the index, trying the strongest match first: same name and group,
// same name in another group, then the same file under another name. Only the second case updates
// the session, through Follow; a rename is reported and left to the caller.
Whereabouts RecordSession::Locate() {
    Whereabouts where;
    const auto all = m_notebook.AllRecords();
    if (!all) // an index that cannot be read now says nothing against the record
        return {Whereabouts::Kind::Listed, {0, 0, m_group, m_name}};
    const store::RecordId* elsewhere = nullptr;
    for (const store::RecordFile& file : all.value()) {
        if (file.record.name != m_name)
            continue;
        if (file.record.id.group == m_group)
            return {Whereabouts::Kind::Listed, file.record.id};
        if (!elsewhere)
            elsewhere = &file.record.id;
    }
    if (elsewhere) {
        // Moved by another program: the body file is the same.
        const store::RecordId id = *elsewhere;
        Follow(id);
        return {Whereabouts::Kind::Listed, id};
    }
    // Renamed by another program: a listed record's body file is the very file that was open.
    if (m_notebook.StampBody(m_name).kind == store::FileStamp::Kind::Missing)
        for (const store::RecordFile& file : all.value())
            if (!file.bodyPath.empty() && SameFile(store::StampFile(file.bodyPath), m_stamp))
                return {Whereabouts::Kind::Renamed, file.record.id};
    return {Whereabouts::Kind::Gone, {}};
}

void RecordSession::Follow(const store::RecordId& id) {
    if (!IsOpen() || (id.group == m_group && id.name == m_name))
        return;
    // Taken before the members change, as it needs the old names too. Going from group x to y with
    // the name kept gives Moved; a new name gives Renamed, even if the group changed as well.
    RecordChange change{
        id.name == m_name ? Kind::Moved : Kind::Renamed, id.group, id.name, m_group, m_name, true};
    // The text kept for recovery goes with the record: a new slot under the new name, written
    // before the old one goes, so that a crash between finds the text at one of them.
    const store::history::RecoverySlot old = m_slot;
    std::string carried;
    bool carry = false;
    if (m_slotWritten || !m_restoredFrom.empty()) {
        // The slot this session wrote comes before the adopted file, since it holds the later
        // edits.
        const std::string file = m_slotWritten ? FileNameOf(m_slot.Path()) : m_restoredFrom;
        if (auto text = store::history::ReadRecovery(m_notebook.Folder(), file)) {
            carried = std::move(text).value().body;
            carry = true;
        }
    }
    m_group = id.group;
    m_name = id.name;
    PrepareSlot();
    // Write answers 0 for success. If there is nothing to carry or the write fails, an adopted
    // file that was the only copy stays untouched, still known by m_restoredFrom.
    if (carry && m_slot.Write(carried.data(), carried.size()) == 0) {
        if (m_slotWritten)
            old.Clear();
        DropRestored();
        m_slotWritten = true;
    } else if (m_slotWritten) {
        old.Clear(); // a stale name is worse than none: the next keep writes the new one
        m_slotWritten = false;
    }
    Tell(std::move(change));
}

store::FileChange RecordSession::CheckBody(store::FileStamp* now) {
    store::FileStamp stamp;
    const store::FileChange change = store::CheckFile(m_notebook.BodyPath(m_name), m_stamp, &stamp);
    // Same content with a newer stamp: taking it over spares later checks the same finding. After
    // a real change the old stamp stays, so each check reports it again until ShownFromDisk or a
    // save sets a new one.
    if (change == store::FileChange::TouchedOnly)
        m_stamp = stamp;
    if (change == store::FileChange::Changed && stamp.kind != store::FileStamp::Kind::Unreadable)
        Tell({Kind::ChangedOutside, m_group, m_name, {}, {}, true});
    if (now)
        *now = stamp;
    return change;
}

void RecordSession::ShownFromDisk(const store::FileStamp& stamp) {
    m_stamp = stamp;
}

store::Result<store::RecordId> RecordSession::Create(std::string_view group,
                                                     std::string_view name) {
    auto created = m_notebook.Create(group, name);
    if (created)
        Tell({Kind::Created, created.value().group, created.value().name});
    return created;
}

store::Result<bool> RecordSession::Delete(const store::RecordId& id) {
    auto deleted = m_notebook.Delete(id);
    if (!deleted)
        return deleted;
    Tell({Kind::Deleted, id.group, id.name});
    // Saving the open record after this would bring its body file back as an orphan.
    if (IsOpen() && id.name == m_name)
        Close();
    return deleted;
}

store::Result<store::RecordId> RecordSession::Rename(const store::RecordId& id,
                                                     std::string_view newName) {
    auto renamed = m_notebook.Rename(id, newName);
    if (!renamed)
        return renamed;
    if (IsOpen() && id.name == m_name) {
        // Follow sends the Renamed message itself, so each branch tells the listeners once.
        Follow(renamed.value());
    } else {
        Tell({Kind::Renamed, renamed.value().group, renamed.value().name, id.group, id.name});
    }
    return renamed;
}

store::Result<store::RecordId> RecordSession::MoveToGroup(const store::RecordId& id,
                                                          std::string_view group) {
    auto moved = m_notebook.MoveToGroup(id, group);
    if (!moved)
        return moved;
    if (IsOpen() && id.name == m_name && id.group == m_group)
        Follow(moved.value());
    else
        Tell({Kind::Moved, moved.value().group, moved.value().name, id.group, id.name});
    return moved;
}

store::Status RecordSession::NewGroup(std::string_view name) {
    return m_notebook.NewGroup(name); // an empty section: no record changes
}

store::Status RecordSession::RenameGroup(std::string_view oldName, std::string_view newName) {
    store::Status renamed = m_notebook.RenameGroup(oldName, newName);
    if (!renamed)
        return renamed;
    if (IsOpen() && m_group == oldName) {
        // The slot's text names the group: written anew under the new one.
        store::RecordId id{0, 0, std::string(newName), m_name};
        Follow(id);
    }
    Tell({Kind::GroupsChanged, std::string(newName), {}, std::string(oldName), {}});
    return renamed;
}

void RecordSession::RecordsAdded() {
    Tell({Kind::GroupsChanged});
}

store::Result<std::size_t> RecordSession::DeleteGroup(std::string_view name,
                                                      const std::vector<store::Record>& records) {
    auto deleted = m_notebook.DeleteGroup(name);
    if (!deleted)
        return deleted;
    Tell({Kind::GroupsChanged, {}, {}, std::string(name), {}});
    // The caller passes the group's records as they were before the deletion; they serve only to
    // see whether the open one was among them.
    for (const store::Record& record : records)
        if (IsOpen() && record.name == m_name)
            Close();
    return deleted;
}

store::Result<store::RecordId> RecordSession::RestoreFromTrash(const std::string& trashId,
                                                               std::string_view fallbackGroup) {
    auto restored = m_notebook.RestoreFromTrash(trashId, fallbackGroup);
    if (restored)
        Tell({Kind::Created, restored.value().group, restored.value().name});
    return restored;
}

store::Result<std::string> RecordSession::RestoreVersion(const std::string& versionId) {
    auto restored = m_notebook.RestoreVersion(m_name, versionId);
    if (!restored)
        return restored;
    // Written here: the next save compares with these bytes.
    m_stamp = store::StampWritten(m_notebook.BodyPath(m_name), restored.value());
    Tell({Kind::Saved, m_group, m_name, {}, {}, true});
    return restored;
}

int RecordSession::KeepForRecovery(std::string_view text) {
    // With no record open there is no slot to write to, and 0 reports this as no error.
    if (!IsOpen())
        return 0;
    const int error = m_slot.Write(text.data(), text.size());
    if (error == 0) {
        m_slotWritten = true;
        DropRestored(); // the new file holds these edits too
    }
    return error;
}

int RecordSession::KeepAtSessionEnd(std::string_view text) {
    const int error = KeepForRecovery(text);
    // With the flag cleared, a following Close or ForgetOpen leaves the file in place for a later
    // session to find.
    if (error == 0)
        m_slotWritten = false; // no longer this session's to take away
    return error;
}

void RecordSession::DropRecovery() {
    DropRestored();
    if (m_slotWritten)
        m_slot.Clear();
    m_slotWritten = false;
}

// The named file is now this session's to discard: it goes at the next save, at closing, or once
// newer text is in the slot.
void RecordSession::AdoptRecovery(std::string recoveryId) {
    m_restoredFrom = std::move(recoveryId);
}

std::string RecordSession::RecoveryPath() const {
    return m_slotWritten ? m_slot.Path() : std::string();
}

} // namespace session
