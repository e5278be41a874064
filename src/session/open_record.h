#pragma once

// The session on one notebook as the program holds it: the notebook (by its absolute folder),
// the record open in the editor (its group, name, the body file's stamp as last read or
// written, its recovery slot, whether the editor holds unsaved edits of it), and the listeners
// that must hear of every change: the search, the file watch, the window title.
//
// Every change of the notebook the program makes goes through here, so each listener hears of
// it once and no path can forget one: saves, creates, deletes, renames, moves, restores, group
// changes and bodies changed by another program. No window, gadget or message box is behind
// it; asking the user is the caller's.

#include "store/notebook.h"
#include "store/recovery.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace session {

// One change, as the listeners hear it.
struct RecordChange {
    enum class Kind : std::uint8_t {
        NotebookChanged, // another notebook (or its lists changed as a whole)
        Opened,          // (group, name) is now the open record
        Closed,          // (group, name) was the open record and is no longer
        Saved,           // the body file of name was written: every record of that name
        Created,         // (group, name) was added, made anew or put back from the trash
        Deleted,         // (group, name) was removed
        Renamed,         // (oldGroup, oldName) is now (group, name), its body file renamed
        Moved,           // (oldGroup, oldName) is now in group; the body stays
        GroupsChanged,   // groups renamed or deleted: many records at once
        ChangedOutside,  // another program wrote the body file of name
        UnsavedChanged,  // the unsaved-edits mark of the open record flipped
    };
    Kind kind = Kind::NotebookChanged;
    std::string group{};
    std::string name{};
    std::string oldGroup{};
    std::string oldName{};
    bool openRecord = false; // the change was to the open record (or its body)
};

using Listener = std::function<void(const RecordChange&)>;

// Where the open record is now, by the notebook's index (see RecordSession::Locate).
struct Whereabouts {
    enum class Kind : std::uint8_t {
        Listed,  // a record of its name is listed (in `record`): its body file is a listed one
        Renamed, // no record of its name; `record` holds the body file the open one had
        Gone,    // no record names its body file any more
    };
    Kind kind = Kind::Listed;
    store::RecordId record;
};

class RecordSession {
public:
    RecordSession() = default;
    RecordSession(const RecordSession&) = delete;
    RecordSession& operator=(const RecordSession&) = delete;

    // --- the listeners ------------------------------------------------------------------------
    // Each hears every change from now on, in the order they were added.
    void Listen(Listener listener);
    void ClearListeners();

    // --- the notebook -------------------------------------------------------------------------
    // The notebook in folder, an absolute path: nothing depends on the working directory. The
    // open record is closed first (its unsaved edits must have been settled).
    void UseNotebook(const std::string& folder);
    const store::Notebook& Notebook() const { return m_notebook; }

    // --- the open record ----------------------------------------------------------------------
    bool IsOpen() const { return m_open; }
    const std::string& Group() const { return m_group; }
    const std::string& Name() const { return m_name; }
    // "<name>.txt"; empty while none is open.
    std::string FileName() const;
    // The body file as this program last read or wrote it.
    const store::FileStamp& Stamp() const { return m_stamp; }

    // Reads the record's body and makes it the open one (the one open before is closed). On a
    // failure no record is open.
    store::Result<std::string> Open(std::string_view group, std::string_view name);
    // No record open any more; what the recovery slot wrote goes (the edits were settled).
    void Close();

    // The editor's unsaved-edits mark of the open record; a flip is told.
    void SetUnsaved(bool unsaved);
    bool Unsaved() const { return IsOpen() && m_unsaved; }

    // Writes bytes as the open record's body (see store::Notebook::SaveBody; outside: the
    // stamp of a change made outside that the user has chosen to replace). The recovery file
    // of these edits goes.
    store::Result<store::FileStamp> Save(std::string_view bytes,
                                         const store::FileStamp* outside = nullptr);

    // Whether the index still lists the open record's body file. Listed also when its record
    // went to another group (the body belongs to the name; the open record follows it there).
    // Renamed when no record has its name but one has its body file (the same file on the
    // disk, by the stamp's identity): another program renamed it. Gone otherwise.
    Whereabouts Locate();
    // The open record is now that one (found by Locate, or made anew by the caller): its name
    // and group follow, and its recovery slot with them.
    void Follow(const store::RecordId& id);

    // Compares the body file with the stamp. Written again with the same bytes: the stamp is
    // taken. Changed (and readable): told as ChangedOutside; the stamp stays what the user saw.
    store::FileChange CheckBody(store::FileStamp* now);
    // The body as read from the disk with that stamp is now what the editor shows, unedited.
    void ShownFromDisk(const store::FileStamp& stamp);

    // --- changes of the notebook --------------------------------------------------------------
    store::Result<store::RecordId> Create(std::string_view group, std::string_view name);
    // A record removed; the open one, when it was this record's body, is closed.
    store::Result<bool> Delete(const store::RecordId& id);
    // The open record follows a rename or move of its own, its recovery slot too.
    store::Result<store::RecordId> Rename(const store::RecordId& id, std::string_view newName);
    store::Result<store::RecordId> MoveToGroup(const store::RecordId& id, std::string_view group);
    store::Status NewGroup(std::string_view name);
    store::Status RenameGroup(std::string_view oldName, std::string_view newName);
    // The group's records removed (as `records`, listed before); the open one among them closed.
    store::Result<std::size_t> DeleteGroup(std::string_view name,
                                           const std::vector<store::Record>& records);
    // Records, and groups for them, were added in one batch that wrote the notebook itself (an
    // import): the listeners hear of it as of groups changed, many records at once.
    void RecordsAdded();
    store::Result<store::RecordId> RestoreFromTrash(const std::string& trashId,
                                                    std::string_view fallbackGroup);
    // A kept version put back as the open record's body; its bytes.
    store::Result<std::string> RestoreVersion(const std::string& versionId);

    // --- what keeps unsaved edits -------------------------------------------------------------
    // Writes text as the open record's recovery file (the safe way; the body file is never
    // touched). 0 or the errno. Async-signal-safe but for the first call after an open.
    int KeepForRecovery(std::string_view text);
    // The same as the session ends under the program: the file is left for the next start,
    // whatever happens to the open record from now on.
    int KeepAtSessionEnd(std::string_view text);
    // The edits were given up: their recovery file goes.
    void DropRecovery();
    // The text the editor holds came from that recovery file of an ended session: it goes
    // once these edits are saved, given up or kept anew.
    void AdoptRecovery(std::string recoveryId);
    // The recovery file of the open record, when one was written (tests).
    std::string RecoveryPath() const;

private:
    void Tell(RecordChange change);
    void ForgetOpen();
    void DropRestored();
    void PrepareSlot();

    store::Notebook m_notebook{"/"};
    std::vector<Listener> m_listeners;
    std::string m_group;
    std::string m_name;
    bool m_open = false;
    store::FileStamp m_stamp;
    bool m_unsaved = false;
    store::history::RecoverySlot m_slot;
    bool m_slotWritten = false;
    std::string m_restoredFrom; // a recovery file of an ended session, under .codalune/recovery
};

} // namespace session
