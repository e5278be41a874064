#pragma once

// The record store: the operations that tie codalune.cdl and the body files under files/ to
// MainWindow's gadgets.
//
// A record is a key/value entry of codalune.cdl (the value is the name that RecordList shows)
// and a body file files/<name>.txt holding the body's Windows-1251 bytes and nothing else. There
// is no record object in memory: every operation reads the gadgets and the files when it needs
// them and writes its change to the files at once. Both paths are relative to the working
// directory; the program never creates codalune.cdl or the files directory.

#include <string>
#include <string_view>

class QString;

namespace store {

inline constexpr char kIndexFileName[] = "codalune.cdl";
inline constexpr char kRecordDirectory[] = "files";
inline constexpr char kRecordFileSuffix[] = ".txt";

// Fills GroupCombo with the index file's groups in file order, selects the first (raising no
// event) and fills RecordList. A missing or unreadable index leaves both empty, silently.
void LoadGroups();

// Shows in RecordList the records of the group GroupCombo shows (the top section when it shows
// none), last key first.
void RefreshRecordList();

// Opens the record of RecordList's selected row: its name into NameField, its body into
// NoteEditor. Unsaved edits of the open record are offered for saving first. A body file that
// cannot be opened ends the program after the error box.
void OpenRecord();

// Writes NoteEditor's text into the open record's body file, replacing the old body only once
// the new one is on the disk. True when it was saved; every failure is shown in a message box.
bool SaveRecord();

// Removes the selected row's record: its key from the group GroupCombo shows, its body file and
// its row. With no row selected it does nothing.
void DeleteRecord();

// Adds a record of that name to the group GroupCombo shows and its row to the top of
// RecordList. Refuses, with a message, a name the notebook cannot hold (see
// CheckNewRecordName) or one that already names a record of that group. True when the record
// was stored in codalune.cdl.
bool CreateRecord(std::string_view name);

// Why name cannot be a new record's name, as a Russian sentence in Windows-1251; empty when it
// can. Looks at the name alone: the index file must read it back as the same record, and its
// body file must be a plain file name under files, on this system and on Windows.
std::string CheckNewRecordName(std::string_view name);

// Characters as the user can name them in a Windows-1251 message: "U+2713, U+1F600".
std::string CodePointList(const QString& characters);

// The name of the open record's body file, "<name>.txt"; empty until the first OpenRecord.
const std::string& CurrentRecordFile();

// The one way from a record name to a path: files/<name>.txt under the working directory, the
// name converted from Windows-1251 to UTF-8 as Windows converts an 8-bit program's file names.
// Empty for a name the file system does not allow: one holding "/", "\" or NUL, or one that is
// "." or "..". No name yields a path outside files.
std::string RecordPath(std::string_view name);

// True when NoteEditor holds edits of the open record that were not saved.
bool HasUnsavedEdits();

// Before the open record's edits would be thrown away (another record opened, the program
// closed): asks whether to save them. True when the caller may go on: there were none, the user
// declined, or they were saved. False when saving them failed; the edits are then still there.
bool SettleUnsavedEdits();

// Back to the state at program start (no record open). StartUp's clearing of the variables, and
// tests.
void ResetRecordStore();

} // namespace store
