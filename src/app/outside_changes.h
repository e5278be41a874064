#pragma once

// Changes that other programs make to the notebook while it is open: the open record's body
// file and codalune.cdl are watched (the folders that hold them too, since a program that saves
// by renaming a new file over the old one replaces what the system watches), and every report
// reaches the loop as a toolkit event, so that the highlight cycle and the unsaved-edits mark
// stay right. A report is only a hint: what the program holds is compared with the disk by the
// files' stamps (size, time, contents), and the same comparison guards every save, for file
// systems where the watch sees nothing.

#include "app/numbers.h"

#include <string>

namespace app {

// The watch's number in the toolkit (kEventFileChanged events carry it): kNotebookWatch,
// app/numbers.h.

// Points the watch at the notebook's index and the open record's body file; to be called
// whenever either changes (the notebook loaded, a record opened or closed).
void WatchNotebook();
void StopWatchingNotebook();

// The loop's action for a kEventFileChanged event: codalune.cdl changed outside is read again
// (the group shown, the selected row and the open record kept while they exist); the open
// record's body changed outside is loaded when it holds no edits here, and otherwise the user
// chooses (see SettleOutsideChange).
void HandleOutsideChange();

// The open record's body file no longer holds what was last read or written here, and NoteEditor
// may hold edits: the user takes the text on disk, keeps the one here (saved now over the
// outside one, which is kept among the versions first), or compares the two and then chooses.
// duringSave: the question comes from a save the check refused; a body file that was removed
// is then written anew without a question, since nothing is lost by it. True when the text
// here was saved or there is nothing left to save (the text on disk taken); false when the
// choice was put off (Esc) or the save failed.
bool SettleOutsideChange(bool duringSave);

} // namespace app
