#include "app/trash_window.h"

#include "app/record_actions.h"
#include "app/record_manage_actions.h"
#include "platform/codepage.h"
#include "platform/list_columns.h"
#include "platform/toolkit.h"

#include <QDateTime>
#include <string>
#include <vector>

using codepage::Ansi;

namespace app {
namespace {

namespace text {
constexpr char8_t kTitle[] = u8"Корзина";
constexpr char8_t kNameColumn[] = u8"Запись";
constexpr char8_t kGroupColumn[] = u8"Группа";
constexpr char8_t kDateColumn[] = u8"Удалена";
constexpr char8_t kUnknownGroup[] = u8"(неизвестна)";
constexpr char8_t kTopSection[] = u8"(без группы)";
constexpr char8_t kRestore[] = u8"Восстановить";
constexpr char8_t kEmpty[] = u8"Очистить корзину";
constexpr char8_t kEmptyQuestion[] = u8"Очистить корзину? Удалённые записи пропадут навсегда.";
constexpr char8_t kRestoredAs[] = u8"Запись восстановлена как ";
constexpr char8_t kInGroup[] = u8" в группе ";
constexpr char8_t kNotRead[] = u8"Корзину не удалось прочитать: ";
constexpr char8_t kNotEmptied[] = u8"Корзина не очищена: ";
} // namespace text

constexpr std::string_view kBoxTitle = "Codalune";

// The trash ids behind TrashList's rows.
std::vector<std::string> g_trashIds;

std::string Quoted(std::string_view name) {
    return Ansi(u8"«") + std::string(name) + Ansi(u8"»");
}

std::string ShownDate(std::int64_t seconds) {
    return codepage::FromQString(
        QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
}

void FillTrashList() {
    tk::ClearGadgetItems(TrashList);
    g_trashIds.clear();
    const auto trash = CurrentNotebook().Trash();
    if (!trash) {
        tk::MessageRequester(kBoxTitle, Ansi(text::kNotRead) + trash.reason(),
                             tk::MB_OK | tk::MB_ICONERROR);
        return;
    }
    for (const store::history::TrashEntry& entry : trash.value()) {
        const int row = tk::CountGadgetItems(TrashList);
        tk::AddGadgetItem(TrashList, -1, entry.name);
        tk::SetListCell(TrashList, row, 1,
                        entry.orphan          ? Ansi(text::kUnknownGroup)
                        : entry.group.empty() ? Ansi(text::kTopSection)
                                              : entry.group);
        tk::SetListCell(TrashList, row, 2, ShownDate(entry.deleted));
        g_trashIds.push_back(entry.id);
    }
    if (!g_trashIds.empty())
        tk::SetGadgetState(TrashList, 0);
}

void RestoreChosen() {
    const int row = tk::GetGadgetState(TrashList);
    if (row < 0 || std::size_t(row) >= g_trashIds.size())
        return;
    const std::string trashed = tk::GetGadgetItemText(TrashList, row);
    const auto restored = RestoreTrashed(g_trashIds[std::size_t(row)]);
    if (!restored)
        return;
    if (restored->name != trashed)
        tk::MessageRequester(kBoxTitle,
                             Ansi(text::kRestoredAs) + Quoted(restored->name) +
                                 Ansi(text::kInGroup) + Quoted(restored->group) + ".",
                             tk::MB_OK | tk::MB_ICONINFORMATION);
    FillTrashList();
}

void EmptyAsked() {
    if (g_trashIds.empty())
        return;
    if (tk::MessageRequester(kBoxTitle, Ansi(text::kEmptyQuestion),
                             tk::MB_YESNO | tk::MB_ICONQUESTION) != tk::IDYES)
        return;
    if (const store::Status emptied = CurrentNotebook().EmptyTrash(); !emptied)
        tk::MessageRequester(kBoxTitle, Ansi(text::kNotEmptied) + emptied.reason(),
                             tk::MB_OK | tk::MB_ICONERROR);
    FillTrashList();
}

} // namespace

void OpenTrashWindow() {
    tk::OpenWindow(TrashWindow, 0, 0, 560, 360, Ansi(text::kTitle));
    tk::ListIconGadget(TrashList, 10, 10, 540, 310, Ansi(text::kNameColumn), 200);
    tk::SetListColumns(TrashList, {{Ansi(text::kNameColumn), 220},
                                   {Ansi(text::kGroupColumn), 160},
                                   {Ansi(text::kDateColumn), 140}});
    tk::ButtonGadget(TrashRestoreButton, 10, 330, 160, 20, Ansi(text::kRestore));
    tk::ButtonGadget(TrashEmptyButton, 390, 330, 160, 20, Ansi(text::kEmpty));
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
    case TrashList:
        if (tk::EventType() == tk::GadgetEventType::LeftDoubleClick)
            RestoreChosen();
        return true;
    default:
        return false;
    }
}

} // namespace app
