#pragma once

// The record actions: what the program does when the user picks a group or a record, saves,
// creates or deletes. Each reads the gadgets it needs, asks the Notebook, and shows the
// Notebook's reason in a message box when something fails.
//
// The open record and the notebook are the session's (app/program_state.h): every change
// goes through it, and its listeners hear of each.

#include "store/notebook.h"

#include <optional>
#include <string>
#include <string_view>

namespace app {

// The notebook the actions work on.
const store::Notebook& CurrentNotebook();

// Fills GroupCombo with the index file's groups in file order, selects the first (raising no
// event) and fills RecordList. A missing or unreadable index leaves both empty, silently.
void LoadGroups();

// Shows in RecordList the records of the group GroupCombo shows (the top section when it shows
// none), last key first.
void RefreshRecordList();

enum class AfterOpen { Continue, EndProgram };

// Opens the record of RecordList's selected row: its name into NameField, its body into
// NoteEditor; with no row selected nothing happens. NoteEditor takes typing only while a record
// is open. Unsaved edits of the open record are offered for saving first. A body file that
// is a link leading out of files/ is neither read nor created: that is told, and no record is
// open. Any other body file that cannot be opened is told in an error box, after which the
// program is to end: EndProgram.
[[nodiscard]] AfterOpen OpenRecord();

// Writes NoteEditor's text into the open record's body file, replacing the old body only once
// the new one is on the disk. True when it was saved; every failure is shown in a message box.
// A body file that another program has changed since it was opened or saved here is never
// overwritten unseen: the user chooses first (SettleOutsideChange). A record that another
// program renamed or deleted is never saved where no record names it: the user chooses the
// renamed record, the record made anew, or a new record "name (2)" (or puts it off).
bool SaveRecord();

// SaveRecord over a change made outside that the user has seen and chosen to replace (outside:
// the body file's stamp as it was shown), which becomes a version like any replaced body.
// Refused like SaveRecord when the file has changed again since.
bool SaveRecordOver(const store::FileStamp& outside);

// Puts bytes, just read from the open record's body file with that stamp, into NoteEditor as
// the record's unedited text, the caret kept at its line and column (clamped to the new text).
void ShowBodyFromDisk(std::string_view bytes, const store::FileStamp& stamp);

// Reads GroupCombo's groups and RecordList's rows again from codalune.cdl, keeping the group
// shown and the selected row where they still exist (else the first group, no selection). The
// open record stays open while a record of its name exists or it holds unsaved edits; otherwise
// it is closed.
void ReloadGroupsAndRows();

// Removes the selected row's record: exactly that entry of the group GroupCombo shows, its body
// file and its row. With no row selected it does nothing. Deleting the open record closes it;
// its unsaved edits are settled first (SettleUnsavedEdits), and going back deletes nothing.
void DeleteRecord();

// Adds a record of that name to the group GroupCombo shows and its row to the top of
// RecordList. Refuses, with a message, a name the notebook cannot hold (see
// store::CheckNewRecordName) or one that already names a record of that group. True when the
// record was stored in codalune.cdl.
bool CreateRecord(std::string_view name);

// The name of the selected row's record; empty when no row is selected.
std::string SelectedRecordName();

// Gives the selected row's record that name: its key and its body file (see
// store::Notebook::Rename). The open record stays open under its new name. True when renamed;
// every failure is shown with its reason.
bool RenameRecord(std::string_view newName);

// Moves the selected row's record into that group; its row leaves RecordList. The open record
// stays open (its body belongs to its name). True when moved.
bool MoveRecord(std::string_view group);

// A new group at the end of codalune.cdl, then shown in GroupCombo. True when made.
bool CreateGroup(std::string_view name);
// Gives the group GroupCombo shows that name. True when renamed.
bool RenameShownGroup(std::string_view newName);

// Deletes the group GroupCombo shows, asking first when it holds records; its records go to
// the trash. The open record, when it was one of them, is closed, its unsaved edits settled
// first.
void DeleteGroupAsked();

// Puts a trashed record back (see store::Notebook::RestoreFromTrash), into the group
// GroupCombo shows when its own is gone, and shows it selected in its group. The restored
// record's id, or nothing when it failed (told in a message box).
std::optional<store::RecordId> RestoreTrashed(const std::string& trashId);

// The open record's name; empty while none is open.
std::string OpenRecordName();
// Puts a kept version back as the open record's body and into NoteEditor; the body it replaces
// becomes a version first. Unsaved edits are offered for saving first. True when restored.
bool RestoreOpenRecordVersion(const std::string& versionId);

// Fills GroupCombo anew with the index file's groups and shows the one of that name (the first
// when there is none of it), then RecordList.
void ReloadGroups(std::string_view shown);

// The name of the open record's body file, "<name>.txt"; empty while no record is open.
std::string CurrentRecordFile();

// True when NoteEditor holds edits of the open record that were not saved.
bool HasUnsavedEdits();

// Before the open record's edits would be thrown away (another record opened, the program
// closed, the record deleted): asks whether to save them, with "Отмена" (also Esc and the close
// box) as the way back. True when the caller may go on: there were none, the user declined, or
// they were saved. False when the user went back or saving them failed; the edits are then
// still there and the caller does nothing.
bool SettleUnsavedEdits();

// The session ends under the program (SIGTERM, SIGHUP): the open record's unsaved text goes to
// its recovery file (.codalune/recovery/, named when the record was opened), and the edits
// count as settled, so that closing asks nothing. Answers 0 or the errno of the write; with no
// unsaved edits nothing is written.
int KeepEditsForRecovery();

// How long after the last change of NoteEditor's text its unsaved edits go to the recovery file.
inline constexpr int kKeepEditsAfterMs = 2000;

// After every event of the loop: the session hears the editor's unsaved-edits mark, and while
// the open record has unsaved edits their text goes to its recovery file kKeepEditsAfterMs after
// the last change (written the safe way; the body file is never touched), so that a crash or a
// power cut loses no more than that pause. The next start offers it as it offers the text kept
// at SIGTERM. Edits undone to the saved text take their recovery file away.
void FollowUnsavedEdits();

// Opens the record of that group and name as a click on its row does and puts text into
// NoteEditor as its unsaved edits; the body file stays as it is until the user saves.
// recoveryId names the recovery file the text came from: it goes once the edits are saved or
// given up. False, with no record open, when the notebook lists no such record or it cannot be
// opened (OpenRecord has told why); the program goes on.
bool RestoreRecoveredText(std::string_view group, std::string_view name, std::string_view text,
                          std::string recoveryId);

// Shows a recovered text in NoteEditor with no record open, for the user to look at or copy.
void ShowRecoveredText(std::string_view text);

} // namespace app
