#pragma once

// The desktop's side of finding and switching notebooks: the question box, the folder dialog,
// and the switch of the open notebook while MainWindow is up.

#include "session/notebook_location.h"

#include <QString>

namespace app {

// The folder dialog for a notebook, opened at start; empty when cancelled.
QString ChooseNotebookFolder(const QString& start);
// The folder dialog of Новая…: a folder typed in that does not exist yet is taken too.
QString ChooseNewNotebookFolder(const QString& start);

// The question box (tk::QuestionRequester: the first button is the default, the last one
// answers Escape and the close box), the folder dialog and error boxes, as the user meets them.
NotebookPrompts DesktopPrompts();

// Leaves the open notebook for the one in folder, which must hold codalune.cdl: the open
// record's unsaved edits are settled first (saved or dropped as the user says), a new-record
// window of the old notebook is closed, the working directory becomes folder, and GroupCombo,
// RecordList, NameField and NoteEditor show the new notebook with no record open; the title and
// the last notebooks' menu items follow. False, with
// the old notebook still open, when the edits could not be saved or the folder not entered.
bool SwitchNotebook(const QString& folder);

// "Open...": the folder dialog, the question when the folder chosen holds no notebook, then the
// switch. False when nothing changed.
bool OpenNotebookWithDialog(const NotebookPrompts& prompts);

// "New...": the folder dialog, where a folder not there yet may be typed; a notebook is made in
// the folder chosen (the folder too when missing) unless it holds one already, after a question
// when the folder holds other files; then it is opened. False when nothing changed.
bool NewNotebookWithDialog(const NotebookPrompts& prompts);

} // namespace app
