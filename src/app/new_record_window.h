#pragma once

// NewRecordWindow: the small window that asks for a new record's name. Not modal: MainWindow and
// the loop go on while it is open.

#include <optional>
#include <string>
#include <string_view>

namespace app {

// Opens NewRecordWindow with an empty NewNameField, replacing one that is open. Enter confirms
// as ConfirmButton does; "Отмена", Esc and the close box close it.
void OpenNewRecordWindow();
// The same for a record that is to hold body (Windows-1251, CR LF: a text dropped on the list),
// NewNameField holding a proposed name, selected, so that typing replaces it.
void OpenNewRecordWindow(std::string_view proposedName, std::optional<std::string> body);

// The look every name window shares: a field holding `text`, selected and with the focus, and
// below it the confirm button and "Отмена" (cancel) as the window's Enter and Esc.
void OpenNameDialog(int window, std::string_view title, int field, std::string_view text,
                    int confirm, std::string_view confirmText, int cancel);

// Hands NewNameField's text to CreateRecord and closes the window once the record is stored.
// A name the notebook cannot hold is refused with a message; the window then stays open with
// the typed text, so that it can be corrected. A record with a body is then opened with it and
// saved, as if it had been typed into the new record.
void ConfirmNewRecord();

// The name typed into that string field, when Windows-1251 can hold it. Otherwise a message
// names the characters it cannot hold, the field keeps the focus, and the answer is nothing.
std::optional<std::string> NameFromField(int field);

} // namespace app
