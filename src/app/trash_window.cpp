/*
 * Lists the notebook's deleted records in a window, puts one back on request or purges them all
 * after a question. OpenTrashWindow builds the gadgets and then fills the list;
 * DispatchTrashGadget passes button presses and double clicks to the two actions, which refill the
 * list once they have changed the trash. The list's rows and State().windows.trashIds run in
 * parallel, row i showing the record with id i, so the two must be cleared and filled together.
 */
#include "app/trash_window.h"

#include "app/error_box.h"
#include "app/program_state.h"
#include "app/record_actions.h"
#include "app/record_manage_actions.h"
#include "base/codepage.h"
#include "base/i18n.h"
#include "session/fault_text.h"
#include "toolkit/list_columns.h"
#include "toolkit/toolkit.h"

#include <string>
#include <vector>

using i18n::Format;
using i18n::Quoted;
using i18n::Tr;

namespace app {
namespace {

namespace text {
constexpr char kTitle[] = QT_TRANSLATE_NOOP("TrashWindow", "Корзина");
constexpr char kNameColumn[] = QT_TRANSLATE_NOOP("TrashWindow", "Запись");
constexpr char kGroupColumn[] = QT_TRANSLATE_NOOP("TrashWindow", "Группа");
constexpr char kDateColumn[] = QT_TRANSLATE_NOOP("TrashWindow", "Удалена");
constexpr char kUnknownGroup[] = QT_TRANSLATE_NOOP("TrashWindow", "(неизвестна)");
constexpr char kTopSection[] = QT_TRANSLATE_NOOP("TrashWindow", "(без группы)");
constexpr char kRestore[] = QT_TRANSLATE_NOOP("TrashWindow", "Восстановить");
constexpr char kEmpty[] = QT_TRANSLATE_NOOP("TrashWindow", "Очистить корзину");
constexpr char kEmptyQuestion[] =
    QT_TRANSLATE_NOOP("TrashWindow", "Очистить корзину? Удалённые записи пропадут навсегда.");
constexpr char kRestoredAs[] =
    QT_TRANSLATE_NOOP("TrashWindow", "Запись восстановлена как %1 в группе %2.");
constexpr char kNotRead[] = QT_TRANSLATE_NOOP("TrashWindow", "Корзину не удалось прочитать: %1");
constexpr char kNotEmptied[] = QT_TRANSLATE_NOOP("TrashWindow", "Корзина не очищена: %1");
} // namespace text

constexpr std::string_view kBoxTitle = "Codalune";

// Rows and ids are emptied before the trash is read, so after a failed read both actions find no
// ids and return at once.
void FillTrashList() {
    tk::ClearGadgetItems(TrashList);
    State().windows.trashIds.clear();
    const auto trash = CurrentNotebook().Trash();
    if (!trash) {
        ShowError(Format(Tr("TrashWindow", text::kNotRead), {session::FaultText(trash)}));
        return;
    }
    for (const store::history::TrashEntry& entry : trash.value()) {
        // The count before the append is the index of the new row, and the id pushed at the end of
        // this pass gets the same index.
        const int row = tk::CountGadgetItems(TrashList);
        tk::AddGadgetItem(TrashList, -1, entry.name);
        // The orphan test comes first, because an orphan is shown as having an unknown group even
        // when its group string is empty; an empty group otherwise means the top section.
        tk::SetListCell(TrashList, row, 1,
                        entry.orphan          ? Tr("TrashWindow", text::kUnknownGroup)
                        : entry.group.empty() ? Tr("TrashWindow", text::kTopSection)
                                              : entry.group);
        tk::SetListCell(TrashList, row, 2, ShownDateTime(entry.deleted));
        State().windows.trashIds.push_back(entry.id);
    }
    if (!State().windows.trashIds.empty())
        tk::SetGadgetState(TrashList, 0);
    // An empty trash has nothing to restore or to empty.
    tk::DisableGadget(TrashRestoreButton, State().windows.trashIds.empty());
    tk::DisableGadget(TrashEmptyButton, State().windows.trashIds.empty());
}

// Takes the id by the selected row. A negative row means that nothing is chosen.
void RestoreChosen() {
    const int row = tk::GetGadgetState(TrashList);
    if (row < 0 || std::size_t(row) >= State().windows.trashIds.size())
        return;
    // The name is read from the row before the restore, to be compared with the name the record
    // comes back under.
    const std::string trashed = tk::GetGadgetItemText(TrashList, row);
    const auto restored = RestoreTrashed(State().windows.trashIds[std::size_t(row)]);
    if (!restored)
        return;
    // A message appears only when the name has changed: a row "A" that returns as "A" is silent,
    // one that returns as "B" is told with its new name and group.
    if (restored->name != trashed)
        tk::MessageRequester(kBoxTitle,
                             Format(Tr("TrashWindow", text::kRestoredAs),
                                    {Quoted(restored->name), Quoted(restored->group)}),
                             tk::MB_OK | tk::MB_ICONINFORMATION);
    FillTrashList();
}

void EmptyAsked() {
    if (State().windows.trashIds.empty())
        return;
    if (tk::MessageRequester(kBoxTitle, Tr("TrashWindow", text::kEmptyQuestion),
                             tk::MB_YESNO | tk::MB_ICONQUESTION) != tk::IDYES)
        return;
    // The list is refilled after a failure too, so it shows what the trash still holds.
    if (const store::Status emptied = CurrentNotebook().EmptyTrash(); !emptied)
        ShowError(Format(Tr("TrashWindow", text::kNotEmptied), {session::FaultText(emptied)}));
    FillTrashList();
}

} // namespace

void OpenTrashWindow() {
    tk::OpenWindow(TrashWindow, 0, 0, 560, 360, Tr("TrashWindow", text::kTitle));
    tk::ListIconGadget(TrashList, 10, 10, 540, 310, Tr("TrashWindow", text::kNameColumn), 200);
    // The three widths add up to 520 of the list's 540. They take the place of the single 200 wide
    // column the gadget is created with.
    tk::SetListColumns(TrashList, {{Tr("TrashWindow", text::kNameColumn), 220},
                                   {Tr("TrashWindow", text::kGroupColumn), 160},
                                   {Tr("TrashWindow", text::kDateColumn), 140}});
    tk::ButtonGadget(TrashRestoreButton, 10, 330, 160, 20, Tr("TrashWindow", text::kRestore));
    tk::ButtonGadget(TrashEmptyButton, 390, 330, 160, 20, Tr("TrashWindow", text::kEmpty));
    tk::SetGadgetAccessibleName(TrashList, Tr("TrashWindow", text::kTitle));
    // Enter restores the chosen record, Esc closes the window.
    tk::SetDialogKeys(TrashWindow, TrashRestoreButton);
    // Filling comes after both buttons exist, since it also enables or disables them.
    FillTrashList();
    tk::SetActiveGadget(TrashList);
}

bool DispatchTrashGadget(int gadget) {
    switch (gadget) {
    case TrashRestoreButton:
        RestoreChosen();
        return true;
    case TrashEmptyButton:
        EmptyAsked();
        return true;
    // Other events of the list do nothing but still count as handled, so the caller gets true for
    // them.
    case TrashList:
        if (tk::EventType() == tk::GadgetEventType::LeftDoubleClick)
            RestoreChosen();
        return true;
    default:
        return false;
    }
}

} // namespace app
