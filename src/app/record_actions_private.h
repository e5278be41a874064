#pragma once

// What the record actions' parts (opening in record_open.cpp, saving and the other changes in
// record_actions.cpp) share: the gadgets they read and set, and the record behind the selected
// row. Private to the app.

#include "app/error_box.h"
#include "base/i18n.h"
#include "session/fault_text.h"
#include "store/notebook.h"

#include <string>
#include <string_view>

namespace editor {
class RichEdit;
}

namespace app::detail {

inline constexpr std::string_view kTitle = "Codalune";

editor::RichEdit* Editor();

// The path as the user reads it in a message.
std::string ShownPath(std::string_view name);

// A list that no longer matches the file is shown again as the file holds it.
bool ListIsStale(store::Fault fault);

// The record behind RecordList's selected row, as the Notebook is to check it. A row the ids do
// not match (the list was changed behind them) names no entry: the Notebook refuses it as a
// stale list. Row -1 when none is selected.
struct SelectedRow {
    int row = -1;
    store::RecordId id;
};
SelectedRow Selected();

// With no record open the editor takes no typing: there is nothing its text could be saved to.
void LetEditorTakeText(bool open);

// The gadgets once no record is open.
void ShowNoRecord();
void CloseOpenRecord();

// The row of the open record, when RecordList shows it; -1 otherwise.
int OpenRecordRow();

// Tells a change of a record or a group that failed: a refused name as the refusal says it,
// anything else in sentence, with the quoted name as %1 and the reason as %2.
template <typename R>
void ShowChangeFailure(const R& failed, const std::string& sentence, std::string_view name) {
    ShowError(failed.fault() == store::Fault::NameRefused
                  ? session::FaultText(failed)
                  : i18n::Format(sentence, {i18n::Quoted(name), session::FaultText(failed)}));
}

} // namespace app::detail
