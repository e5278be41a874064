/*
 * Puts up the menus and small windows through which records and groups are renamed, moved, created
 * and deleted, and hands each answer to the record actions, which do the changing. A menu choice
 * goes through DispatchRecordMenu, which opens a window or starts the action at once; the window's
 * buttons come back later through DispatchManageGadget. The windows are not modal, so what must
 * outlast the gap lies in the session state (which purpose the name window serves) or in the
 * gadgets themselves. A window closes after a change only when the action reports success.
 */
#include "app/record_manage_actions.h"

#include "app/main_window.h"
#include "app/new_record_window.h"
#include "app/program_state.h"
#include "app/record_actions.h"
#include "app/trash_window.h"
#include "app/versions_window.h"
#include "base/codepage.h"
#include "base/i18n.h"
#include "editor/editor_primitives.h"
#include "toolkit/toolkit.h"
#include "toolkit/toolkit_testing.h"

#include <QAction>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <string>

using i18n::Tr;

namespace app {
namespace {

// Every text these windows show, in one place.
namespace text {
// QT_TRANSLATE_NOOP only marks a text for the translation tools and leaves it as it is; the
// translation is looked up where the text is used, through Tr. Both places must give the same
// context, "RecordManageActions", or the lookup finds nothing.
constexpr char kRenameTitle[] = QT_TRANSLATE_NOOP("RecordManageActions", "Новое имя записи");
constexpr char kNewGroupTitle[] = QT_TRANSLATE_NOOP("RecordManageActions", "Имя новой группы");
constexpr char kRenameGroupTitle[] = QT_TRANSLATE_NOOP("RecordManageActions", "Новое имя группы");
constexpr char kConfirm[] = QT_TRANSLATE_NOOP("RecordManageActions", "Согласны ?");
constexpr char kCancel[] = QT_TRANSLATE_NOOP("RecordManageActions", "Отмена");
constexpr char kMoveTitle[] = QT_TRANSLATE_NOOP("RecordManageActions", "Переместить в группу");
constexpr char kMoveColumn[] = QT_TRANSLATE_NOOP("RecordManageActions", "Группы:");
constexpr char kMoveButton[] = QT_TRANSLATE_NOOP("RecordManageActions", "Переместить");
constexpr char kNoRowSelected[] =
    QT_TRANSLATE_NOOP("RecordManageActions", "Выберите запись в списке.");
constexpr char kNoOtherGroup[] =
    QT_TRANSLATE_NOOP("RecordManageActions", "Других групп нет. Создайте группу: Группа › Новая…");
constexpr char kNoGroupShown[] = QT_TRANSLATE_NOOP("RecordManageActions", "Группа не выбрана.");
constexpr char kMenuNew[] = QT_TRANSLATE_NOOP("RecordManageActions", "Новая запись…");
constexpr char kMenuDelete[] = QT_TRANSLATE_NOOP("RecordManageActions", "Удалить запись");
constexpr char kMenuRename[] = QT_TRANSLATE_NOOP("RecordManageActions", "Переименовать…");
constexpr char kMenuMove[] = QT_TRANSLATE_NOOP("RecordManageActions", "Переместить в группу…");
constexpr char kMenuTrash[] = QT_TRANSLATE_NOOP("RecordManageActions", "Корзина…");
constexpr char kMenuVersions[] = QT_TRANSLATE_NOOP("RecordManageActions", "Версии…");
constexpr char kMenuGroup[] = QT_TRANSLATE_NOOP("RecordManageActions", "Группа");
constexpr char kMenuNewGroup[] = QT_TRANSLATE_NOOP("RecordManageActions", "Новая…");
constexpr char kMenuRenameGroup[] = QT_TRANSLATE_NOOP("RecordManageActions", "Переименовать…");
constexpr char kMenuDeleteGroup[] = QT_TRANSLATE_NOOP("RecordManageActions", "Удалить");
} // namespace text

constexpr std::string_view kTitle = "Codalune";

// Translates the message itself, so callers pass one of the marked constants above and not a text
// that has already been through Tr.
void Tell(const char* message) {
    tk::MessageRequester(kTitle, Tr("RecordManageActions", message),
                         tk::MB_OK | tk::MB_ICONINFORMATION);
}

// NameWindow has NewRecordWindow's look: one field, its two buttons.
void OpenNameWindow(NameFor purpose, const char* title, std::string_view name) {
    // One window and one field serve three purposes, and this value is all ConfirmName has to tell
    // them apart.
    State().windows.nameFor = purpose;
    OpenNameDialog(NameWindow, Tr("RecordManageActions", title), NameEntryField, name,
                   NameConfirmButton, Tr("RecordManageActions", text::kConfirm), NameCancelButton);
}

// Sends the typed name to the action the window was opened for: with NameFor::GroupRename and
// "Work" typed it calls RenameShownGroup("Work"). The actions look up their target themselves, so
// it is the row or group shown at this moment that is renamed. When NameFromField yields no name,
// nothing is called and the window stays.
void ConfirmName() {
    const std::optional<std::string> typed = NameFromField(NameEntryField);
    if (!typed)
        return;
    const std::string& name = *typed;
    bool done = false;
    switch (State().windows.nameFor) {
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

// Runs for the button and for a double-click alike. With no row selected there is no target group,
// so the window simply stays open, as it does when the move fails.
void ConfirmMove() {
    if (tk::GetGadgetState(MoveGroupList) < 0)
        return;
    const std::string group = tk::GetGadgetText(MoveGroupList);
    if (MoveRecord(group))
        tk::CloseWindow(MoveWindow);
}

} // namespace

// Joins the locale's short date format and its long time format into one pattern; the moment is
// written in local time.
std::string ShownDateTime(std::int64_t seconds) {
    const QLocale locale;
    // The short date and the time with its seconds (two saves a minute apart stay apart), without
    // the time zone the long form adds.
    QString time = locale.timeFormat(QLocale::LongFormat);
    // Takes out the zone letters with the blanks before them: "h:mm:ss AP t" becomes "h:mm:ss AP",
    // and "HH:mm:ss tttt" becomes "HH:mm:ss".
    time.remove(QRegularExpression(QStringLiteral("\\s*t+")));
    const QString format = locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + time;
    return codepage::FromQString(
        locale.toString(QDateTime::fromSecsSinceEpoch(seconds), format.trimmed()));
}

// The menu bar and the popup are both filled from here with the same item numbers, so
// DispatchRecordMenu needs one case for an action wherever it was picked. A new item needs its
// case there too.
void AddRecordMenuItems() {
    tk::MenuItem(ListNewItem, Tr("RecordManageActions", text::kMenuNew), QKeySequence::New);
    tk::MenuItem(ListRenameItem, Tr("RecordManageActions", text::kMenuRename), "F2");
    tk::MenuItem(ListMoveItem, Tr("RecordManageActions", text::kMenuMove), "Ctrl+Shift+M");
    tk::MenuItem(ListDeleteItem, Tr("RecordManageActions", text::kMenuDelete), "Ctrl+Shift+D");
    tk::MenuBar();
    tk::MenuItem(ListVersionsItem, Tr("RecordManageActions", text::kMenuVersions), "Ctrl+Shift+H");
    tk::MenuItem(ListTrashItem, Tr("RecordManageActions", text::kMenuTrash), "Ctrl+Shift+T");
    tk::MenuBar();
    // The items from here to CloseSubMenu belong to the submenu, so the two calls must stay paired
    // around them.
    tk::OpenSubMenu(Tr("RecordManageActions", text::kMenuGroup));
    tk::MenuItem(ListNewGroupItem, Tr("RecordManageActions", text::kMenuNewGroup), "Ctrl+Shift+G");
    tk::MenuItem(ListRenameGroupItem, Tr("RecordManageActions", text::kMenuRenameGroup),
                 "Shift+F2");
    tk::MenuItem(ListDeleteGroupItem, Tr("RecordManageActions", text::kMenuDeleteGroup),
                 "Ctrl+Alt+D");
    tk::CloseSubMenu();
}

void CreateRecordMenu() {
    // The items go into the menu being built, so without a popup none may be added.
    if (!tk::CreatePopupMenu(RecordPopupMenu))
        return;
    // Its keys (F2) are the menu bar's: the same key on two items of one window would do
    // nothing at all.
    AddRecordMenuItems();
}

void ShowRecordMenu() {
    if (!editor::IsMouseOver(tk::GadgetID(RecordList)))
        return;
    // With the pointer at (200, 150) the menu is asked for at (199, 149), one pixel up and to the
    // left.
    tk::DisplayPopupMenu(RecordPopupMenu, tk::WindowID(MainWindow), tk::CursorPos() - QPoint(1, 1));
}

// True means that the item is one of these, not that anything changed: the user may still cancel,
// or no row may be selected. Those conditions are checked by the functions called here.
bool DispatchRecordMenu(int item) {
    switch (item) {
    case ListNewItem:
        OpenNewRecordWindow();
        return true;
    case ListDeleteItem:
        DeleteRecord();
        return true;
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
        // Other events of the list, such as a single click, do nothing but still count as handled.
        if (tk::EventType() == tk::GadgetEventType::LeftDoubleClick)
            ConfirmMove();
        return true;
    case NameCancelButton:
        tk::CloseWindow(NameWindow);
        return true;
    case MoveCancelButton:
        tk::CloseWindow(MoveWindow);
        return true;
    default:
        // The versions window is asked only when the trash window does not know the gadget; false
        // from both leaves the event to the caller.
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
    // Groups are told apart by name: with A, B and C in the combo and B shown, the list offers A
    // and C. When no group is shown the name is empty, and every named group is offered.
    const std::string shown = tk::GetGadgetText(GroupCombo);
    std::vector<std::string> others;
    for (int i = 0; i < tk::CountGadgetItems(GroupCombo); ++i)
        if (std::string group = tk::GetGadgetItemText(GroupCombo, i); group != shown)
            others.push_back(std::move(group));
    // Checked before the window is opened, so MoveGroupList always has at least one row.
    if (others.empty()) {
        Tell(text::kNoOtherGroup);
        return;
    }
    tk::OpenWindow(MoveWindow, 0, 0, 300, 260, Tr("RecordManageActions", text::kMoveTitle));
    tk::ListIconGadget(MoveGroupList, 10, 10, 280, 210,
                       Tr("RecordManageActions", text::kMoveColumn), 100);
    tk::FitListColumn(MoveGroupList);
    for (const std::string& group : others)
        tk::AddGadgetItem(MoveGroupList, -1, group);
    // The first group is selected from the start, so the move button has a target without a click
    // in the list.
    tk::SetGadgetState(MoveGroupList, 0);
    tk::DialogButtonGadgets(MoveConfirmButton, Tr("RecordManageActions", text::kMoveButton),
                            MoveCancelButton, Tr("RecordManageActions", text::kCancel), 230, 130,
                            20);
    // The list takes the window's title as its name for screen readers.
    tk::SetGadgetAccessibleName(MoveGroupList, Tr("RecordManageActions", text::kMoveTitle));
    tk::SetActiveGadget(MoveGroupList);
}

void OpenNewGroupWindow() {
    OpenNameWindow(NameFor::NewGroup, text::kNewGroupTitle, "");
}

// The field starts with the present name, to be edited. An empty combo text means that no group is
// shown, and then there is nothing to rename.
void OpenRenameGroupWindow() {
    const std::string shown = tk::GetGadgetText(GroupCombo);
    if (shown.empty()) {
        Tell(text::kNoGroupShown);
        return;
    }
    OpenNameWindow(NameFor::GroupRename, text::kRenameGroupTitle, shown);
}

void DeleteShownGroup() {
    // Without a shown group the record list holds the top section, which is not a group to delete,
    // so DeleteGroupAsked is not reached.
    if (tk::GetGadgetText(GroupCombo).empty()) {
        Tell(text::kNoGroupShown);
        return;
    }
    DeleteGroupAsked();
}

} // namespace app
