#include "app/record_manage_actions.h"

#include "app/main_window.h"
#include "app/new_record_window.h"
#include "app/record_actions.h"
#include "app/trash_window.h"
#include "app/versions_window.h"
#include "editor/editor_primitives.h"
#include "platform/codepage.h"
#include "platform/toolkit.h"
#include "platform/toolkit_testing.h"

#include <QAction>
#include <QLineEdit>
#include <string>

using codepage::Ansi;

namespace app {
namespace {

// Every text these windows show, in one place.
namespace text {
constexpr char8_t kRenameTitle[] = u8"Новое имя записи";
constexpr char8_t kNewGroupTitle[] = u8"Имя новой группы";
constexpr char8_t kRenameGroupTitle[] = u8"Новое имя группы";
constexpr char8_t kConfirm[] = u8"Согласны ?";
constexpr char8_t kMoveTitle[] = u8"Переместить в группу";
constexpr char8_t kMoveColumn[] = u8"Группы:";
constexpr char8_t kMoveButton[] = u8"Переместить";
constexpr char8_t kNoRowSelected[] = u8"Выберите запись в списке.";
constexpr char8_t kNoOtherGroup[] = u8"Других групп нет. Создайте группу: Запись → Группа → Новая…";
constexpr char8_t kNoGroupShown[] = u8"Группа не выбрана.";
constexpr char8_t kMenuRename[] = u8"Переименовать…";
constexpr char8_t kMenuMove[] = u8"Переместить в группу…";
constexpr char8_t kMenuTrash[] = u8"Корзина…";
constexpr char8_t kMenuVersions[] = u8"Версии…";
constexpr char8_t kMenuGroup[] = u8"Группа";
constexpr char8_t kMenuNewGroup[] = u8"Новая…";
constexpr char8_t kMenuRenameGroup[] = u8"Переименовать…";
constexpr char8_t kMenuDeleteGroup[] = u8"Удалить";
} // namespace text

constexpr std::string_view kTitle = "Codalune";

// What NameWindow's answer is for.
enum class NameFor { Record, NewGroup, GroupRename };
NameFor g_nameFor = NameFor::Record;

void Tell(const char8_t* message) {
    tk::MessageRequester(kTitle, Ansi(message), tk::MB_OK | tk::MB_ICONINFORMATION);
}

// NameWindow has NewRecordWindow's look: one field, one button.
void OpenNameWindow(NameFor purpose, const char8_t* title, std::string_view name) {
    g_nameFor = purpose;
    tk::OpenWindow(NameWindow, 0, 0, 450, 70, Ansi(title));
    tk::StringGadget(NameEntryField, 10, 10, 430, 20, name);
    tk::ButtonGadget(NameConfirmButton, 140, 40, 130, 20, Ansi(text::kConfirm));
    tk::SetActiveGadget(NameEntryField);
    if (auto* field = qobject_cast<QLineEdit*>(tk::GadgetID(NameEntryField)))
        field->selectAll();
}

void ConfirmName() {
    const std::optional<std::string> typed = NameFromField(NameEntryField);
    if (!typed)
        return;
    const std::string& name = *typed;
    bool done = false;
    switch (g_nameFor) {
    case NameFor::Record:
        done = RenameRecord(name);
        break;
    case NameFor::NewGroup:
        done = CreateGroup(name);
        break;
    case NameFor::GroupRename:
        done = RenameShownGroup(name);
        break;
    }
    // A refused name stays in the field, to be corrected.
    if (done)
        tk::CloseWindow(NameWindow);
    else
        tk::SetActiveGadget(NameEntryField);
}

void ConfirmMove() {
    if (tk::GetGadgetState(MoveGroupList) < 0)
        return;
    const std::string group = tk::GetGadgetText(MoveGroupList);
    if (MoveRecord(group))
        tk::CloseWindow(MoveWindow);
}

} // namespace

void AddRecordMenuItems() {
    tk::MenuItem(ListRenameItem, Ansi(text::kMenuRename), "F2");
    tk::MenuItem(ListMoveItem, Ansi(text::kMenuMove));
    tk::MenuBar();
    tk::MenuItem(ListVersionsItem, Ansi(text::kMenuVersions));
    tk::MenuItem(ListTrashItem, Ansi(text::kMenuTrash));
    tk::MenuBar();
    tk::OpenSubMenu(Ansi(text::kMenuGroup));
    tk::MenuItem(ListNewGroupItem, Ansi(text::kMenuNewGroup));
    tk::MenuItem(ListRenameGroupItem, Ansi(text::kMenuRenameGroup));
    tk::MenuItem(ListDeleteGroupItem, Ansi(text::kMenuDeleteGroup));
    tk::CloseSubMenu();
}

void CreateRecordMenu() {
    if (!tk::CreatePopupMenu(RecordPopupMenu))
        return;
    // Its keys (F2) are the menu bar's: the same key on two items of one window would do
    // nothing at all.
    AddRecordMenuItems();
}

void ShowRecordMenu() {
    if (!editor::IsMouseOver(tk::GadgetID(RecordList)))
        return;
    tk::DisplayPopupMenu(RecordPopupMenu, tk::WindowID(MainWindow), tk::CursorPos() - QPoint(1, 1));
}

bool DispatchRecordMenu(int item) {
    switch (item) {
    case ListRenameItem:
        OpenRenameRecordWindow();
        return true;
    case ListMoveItem:
        OpenMoveWindow();
        return true;
    case ListTrashItem:
        OpenTrashWindow();
        return true;
    case ListVersionsItem:
        OpenVersionsWindow();
        return true;
    case ListNewGroupItem:
        OpenNewGroupWindow();
        return true;
    case ListRenameGroupItem:
        OpenRenameGroupWindow();
        return true;
    case ListDeleteGroupItem:
        DeleteShownGroup();
        return true;
    default:
        return false;
    }
}

bool DispatchManageGadget(int gadget) {
    switch (gadget) {
    case NameConfirmButton:
        ConfirmName();
        return true;
    case MoveConfirmButton:
        ConfirmMove();
        return true;
    case MoveGroupList:
        if (tk::EventType() == tk::GadgetEventType::LeftDoubleClick)
            ConfirmMove();
        return true;
    default:
        return DispatchTrashGadget(gadget) || DispatchVersionsGadget(gadget);
    }
}

void OpenRenameRecordWindow() {
    const std::string name = SelectedRecordName();
    if (name.empty()) {
        Tell(text::kNoRowSelected);
        return;
    }
    OpenNameWindow(NameFor::Record, text::kRenameTitle, name);
}

void OpenMoveWindow() {
    if (SelectedRecordName().empty()) {
        Tell(text::kNoRowSelected);
        return;
    }
    const std::string shown = tk::GetGadgetText(GroupCombo);
    std::vector<std::string> others;
    for (int i = 0; i < tk::CountGadgetItems(GroupCombo); ++i)
        if (std::string group = tk::GetGadgetItemText(GroupCombo, i); group != shown)
            others.push_back(std::move(group));
    if (others.empty()) {
        Tell(text::kNoOtherGroup);
        return;
    }
    tk::OpenWindow(MoveWindow, 0, 0, 300, 260, Ansi(text::kMoveTitle));
    tk::ListIconGadget(MoveGroupList, 10, 10, 280, 210, Ansi(text::kMoveColumn), 100);
    tk::FitListColumn(MoveGroupList);
    for (const std::string& group : others)
        tk::AddGadgetItem(MoveGroupList, -1, group);
    tk::SetGadgetState(MoveGroupList, 0);
    tk::ButtonGadget(MoveConfirmButton, 85, 230, 130, 20, Ansi(text::kMoveButton));
    tk::SetActiveGadget(MoveGroupList);
}

void OpenNewGroupWindow() {
    OpenNameWindow(NameFor::NewGroup, text::kNewGroupTitle, "");
}

void OpenRenameGroupWindow() {
    const std::string shown = tk::GetGadgetText(GroupCombo);
    if (shown.empty()) {
        Tell(text::kNoGroupShown);
        return;
    }
    OpenNameWindow(NameFor::GroupRename, text::kRenameGroupTitle, shown);
}

void DeleteShownGroup() {
    if (tk::GetGadgetText(GroupCombo).empty()) {
        Tell(text::kNoGroupShown);
        return;
    }
    DeleteGroupAsked();
}

} // namespace app
