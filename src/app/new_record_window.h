#pragma once

// NewRecordWindow: the small window that asks for a new record's name. Not modal: MainWindow and
// the loop go on while it is open.

namespace app {

// Opens NewRecordWindow with an empty NewNameField, replacing one that is open.
void OpenNewRecordWindow();

// Hands NewNameField's text to CreateRecord and closes the window once the record is stored.
// A name the notebook cannot hold is refused with a message; the window then stays open with
// the typed text, so that it can be corrected.
void ConfirmNewRecord();

} // namespace app
