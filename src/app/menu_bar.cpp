/*
 * Turns a constant table of rows into MainWindow's menu bar and runs the action behind a chosen
 * item number. The table is walked once, in order, so a row belongs to the menu whose title row
 * came last before it; texts are translated and shortcuts settled during that walk. The last
 * notebooks' items are made empty there and filled from the settings afterwards, and again
 * whenever the list changes. The folders they show are kept in State(), and a click is looked up
 * in that copy. A chosen number is first matched against the ranges (last notebooks, code view,
 * editor commands), then against single items.
 */
#include "app/menu_bar.h"

#include "app/about_window.h"
#include "app/code_view.h"
#include "app/main_window.h"
#include "app/new_record_window.h"
#include "app/notebook_location_ui.h"
#include "app/program_state.h"
#include "app/record_actions.h"
#include "app/record_manage_actions.h"
#include "app/search_actions.h"
#include "app/transfer_actions.h"
#include "app/trash_window.h"
#include "app/versions_window.h"
#include "base/codepage.h"
#include "base/i18n.h"
#include "editor/editor_menu.h"
#include "session/settings.h"
#include "toolkit/toolkit.h"

#include <QDir>
#include <QStringList>

using i18n::Tr;

// The loops below number these items RecentNotebookItem + 0 up to kRecentNotebookCount - 1. Were
// fewer numbers reserved, the last ones would run into the numbers of other items; the build stops
// instead.
static_assert(app::SpanAt(app::kMenuItemNumbers, app::RecentNotebookItem).count ==
                  app::settings::kRecentNotebookCount,
              "the last notebooks' items: one per notebook remembered");

namespace app {
namespace {

using editor::EditorCommand;

// RecentNotebooks is one row of the table that becomes several items, kRecentNotebookCount of
// them; the other kinds make one entry each.
enum class Row { Title, Item, Separator, RecentNotebooks };

// One row of the bar, top to bottom and menu after menu. A shortcut is a standard key (with the
// keys to use where the platform binds none to it) or, where no standard key fits, keys alone.
struct MenuRow {
    Row kind;
    // Stays 0 for the rows that cannot be chosen: titles, separators and the last notebooks' row,
    // whose numbers AddRow works out itself.
    int item = 0;
    // Only the pointer is kept, so it must be a string literal or live as long. The text is still
    // untranslated here: QT_TRANSLATE_NOOP only marks it, and AddRow looks it up through Tr when
    // the bar is built.
    const char* text = ""; // marked for translation in context "MenuBar"
    // UnknownKey gives an empty key sequence, which is how AddRow comes to use keys instead.
    QKeySequence::StandardKey standardKey = QKeySequence::UnknownKey;
    // Read only when standardKey yields no binding. Empty as well means an item without a
    // shortcut.
    const char* keys = "";
};

constexpr MenuRow Title(const char* text) {
    return {Row::Title, 0, text};
}
// For an item with a standard key or with no shortcut at all. Without fallbackKeys, a standard key
// the platform does not bind leaves the item without a shortcut.
constexpr MenuRow Item(int item, const char* text,
                       QKeySequence::StandardKey standardKey = QKeySequence::UnknownKey,
                       const char* fallbackKeys = "") {
    return {Row::Item, item, text, standardKey, fallbackKeys};
}
// Fixes the shortcut on every platform: with UnknownKey there is no standard binding that could
// take precedence over keys.
constexpr MenuRow Keys(int item, const char* text, const char* keys) {
    return {Row::Item, item, text, QKeySequence::UnknownKey, keys};
}
constexpr MenuRow Separator() {
    return {Row::Separator};
}
// Maps an editor command to its item number. RunMenuBarItem subtracts the same base to get the
// command back, so both must use kEditItemBase.
constexpr int EditItem(EditorCommand command) {
    return kEditItemBase + int(command);
}

// "Записная книжка" and "Запись" both begin with З: the first one's accelerator is К.
constexpr MenuRow kMenuRows[] = {
    Title(QT_TRANSLATE_NOOP("MenuBar", "Записная &книжка")),
    Keys(NewNotebookItem, QT_TRANSLATE_NOOP("MenuBar", "&Новая…"), "Ctrl+Shift+N"),
    Item(OpenNotebookItem, QT_TRANSLATE_NOOP("MenuBar", "&Открыть…"), QKeySequence::Open),
    Separator(),
    {Row::RecentNotebooks},
    Separator(),
    Item(ImportFilesItem, QT_TRANSLATE_NOOP("MenuBar", "&Импорт файлов…")),
    Item(ImportFolderItem, QT_TRANSLATE_NOOP("MenuBar", "Импорт &папки…")),
    Item(ExportNotebookItem, QT_TRANSLATE_NOOP("MenuBar", "&Экспорт…")),
    Separator(),
    Item(PrintItem, QT_TRANSLATE_NOOP("MenuBar", "Пе&чать…"), QKeySequence::Print, "Ctrl+P"),
    Item(ExportPdfItem, QT_TRANSLATE_NOOP("MenuBar", "Экспорт в P&DF…")),
    Separator(),
    Item(ExitItem, QT_TRANSLATE_NOOP("MenuBar", "&Выход"), QKeySequence::Quit, "Ctrl+Q"),

    Title(QT_TRANSLATE_NOOP("MenuBar", "&Запись")),
    Item(NewRecordItem, QT_TRANSLATE_NOOP("MenuBar", "&Новая"), QKeySequence::New),
    Item(SaveRecordItem, QT_TRANSLATE_NOOP("MenuBar", "&Сохранить"), QKeySequence::Save),
    Keys(DeleteRecordItem, QT_TRANSLATE_NOOP("MenuBar", "&Удалить"), "Ctrl+Shift+D"),
    Separator(),
    Keys(RenameRecordItem, QT_TRANSLATE_NOOP("MenuBar", "&Переименовать…"), "F2"),
    Keys(MoveRecordItem, QT_TRANSLATE_NOOP("MenuBar", "Пере&местить в группу…"), "Ctrl+Shift+M"),
    Separator(),
    Keys(RecordVersionsItem, QT_TRANSLATE_NOOP("MenuBar", "&Версии…"), "Ctrl+Shift+H"),
    Keys(TrashItem, QT_TRANSLATE_NOOP("MenuBar", "&Корзина…"), "Ctrl+Shift+T"),
    Separator(),
    Item(ExportRecordItem, QT_TRANSLATE_NOOP("MenuBar", "&Экспорт…")),

    Title(QT_TRANSLATE_NOOP("MenuBar", "&Группа")),
    Keys(NewGroupItem, QT_TRANSLATE_NOOP("MenuBar", "&Новая…"), "Ctrl+Shift+G"),
    Keys(RenameGroupItem, QT_TRANSLATE_NOOP("MenuBar", "&Переименовать…"), "Shift+F2"),
    Keys(DeleteGroupItem, QT_TRANSLATE_NOOP("MenuBar", "&Удалить"), "Ctrl+Alt+D"),
    Separator(),
    Item(ExportGroupItem, QT_TRANSLATE_NOOP("MenuBar", "&Экспорт…")),

    Title(QT_TRANSLATE_NOOP("MenuBar", "&Правка")),
    Item(EditItem(EditorCommand::Undo), QT_TRANSLATE_NOOP("MenuBar", "&Отменить"),
         QKeySequence::Undo),
    Item(EditItem(EditorCommand::Redo), QT_TRANSLATE_NOOP("MenuBar", "&Повторить"),
         QKeySequence::Redo),
    Separator(),
    Item(EditItem(EditorCommand::Cut), QT_TRANSLATE_NOOP("MenuBar", "&Вырезать"),
         QKeySequence::Cut),
    Item(EditItem(EditorCommand::Copy), QT_TRANSLATE_NOOP("MenuBar", "&Копировать"),
         QKeySequence::Copy),
    Item(EditItem(EditorCommand::Paste), QT_TRANSLATE_NOOP("MenuBar", "Вст&авить"),
         QKeySequence::Paste),
    Item(CopyHtmlItem, QT_TRANSLATE_NOOP("MenuBar", "Копировать как &HTML")),
    Item(CopyBbCodeItem, QT_TRANSLATE_NOOP("MenuBar", "Копировать как &BBCode")),
    Separator(),
    Item(EditItem(EditorCommand::SelectAll), QT_TRANSLATE_NOOP("MenuBar", "Выделить &всё"),
         QKeySequence::SelectAll),
    Separator(),
    Keys(FindItem, QT_TRANSLATE_NOOP("MenuBar", "&Найти…"), "Ctrl+F"),
    Keys(ReplaceItem, QT_TRANSLATE_NOOP("MenuBar", "&Заменить…"), "Ctrl+H"),
    Keys(FindNextItem, QT_TRANSLATE_NOOP("MenuBar", "Найти &далее"), "F3"),
    Keys(FindPreviousItem, QT_TRANSLATE_NOOP("MenuBar", "Найти &ранее"), "Shift+F3"),
    Keys(GoToLineItem, QT_TRANSLATE_NOOP("MenuBar", "Перейти к &строке…"), "Ctrl+G"),
    Separator(),
    Keys(CommentItem, QT_TRANSLATE_NOOP("MenuBar", "Зако&мментировать / раскомментировать"),
         "Ctrl+/"),
    Keys(MatchingBracketItem, QT_TRANSLATE_NOOP("MenuBar", "К парной ско&бке"), "Ctrl+B"),
    Keys(CompleteItem, QT_TRANSLATE_NOOP("MenuBar", "Допо&лнить слово"), "Ctrl+Space"),

    Title(QT_TRANSLATE_NOOP("MenuBar", "П&оиск")),
    Keys(SearchNotebookItem, QT_TRANSLATE_NOOP("MenuBar", "&Поиск по записной книжке…"),
         "Ctrl+Shift+F"),

    Title(QT_TRANSLATE_NOOP("MenuBar", "&Вид")),
    Keys(MaxFontItem, QT_TRANSLATE_NOOP("MenuBar", "&Max"), "Ctrl+M"),
    Separator(),
    Keys(LineNumbersItem, QT_TRANSLATE_NOOP("MenuBar", "&Номера строк"), "Ctrl+Shift+L"),
    Keys(FullColouringItem, QT_TRANSLATE_NOOP("MenuBar", "&Полная раскраска"), "Ctrl+Shift+K"),
    Keys(AutoCompletionItem, QT_TRANSLATE_NOOP("MenuBar", "&Дополнять по трём буквам"),
         "Ctrl+Shift+Space"),
    Separator(),
    Keys(SchemeLightItem, QT_TRANSLATE_NOOP("MenuBar", "Оформление: &светлое"), "Ctrl+Alt+1"),
    Keys(SchemeDarkItem, QT_TRANSLATE_NOOP("MenuBar", "Оформление: &тёмное"), "Ctrl+Alt+2"),
    Keys(SchemeSystemItem, QT_TRANSLATE_NOOP("MenuBar", "Оформление: как в систе&ме"),
         "Ctrl+Alt+3"),
    Separator(),
    Keys(ZoomInItem, QT_TRANSLATE_NOOP("MenuBar", "&Крупнее"), "Ctrl++"),
    Keys(ZoomOutItem, QT_TRANSLATE_NOOP("MenuBar", "Ме&льче"), "Ctrl+-"),
    Keys(ZoomResetItem, QT_TRANSLATE_NOOP("MenuBar", "&Обычный размер"), "Ctrl+0"),
    Separator(),
    Keys(FoldItem, QT_TRANSLATE_NOOP("MenuBar", "Свернуть или развернуть &блок"), "Ctrl+Shift+["),
    Keys(FoldAllItem, QT_TRANSLATE_NOOP("MenuBar", "Свернуть &все блоки"), "Ctrl+Alt+["),
    Keys(UnfoldAllItem, QT_TRANSLATE_NOOP("MenuBar", "Развернуть вс&е блоки"), "Ctrl+Alt+]"),
    Separator(),
    // The editor keeps Tab for itself; these leave it.
    Keys(SwitchFocusItem, QT_TRANSLATE_NOOP("MenuBar", "Сп&исок или текст"), "F6"),
    Keys(NextFieldItem, QT_TRANSLATE_NOOP("MenuBar", "Следу&ющее поле"), "Ctrl+Tab"),
    Keys(PreviousFieldItem, QT_TRANSLATE_NOOP("MenuBar", "П&редыдущее поле"), "Ctrl+Shift+Tab"),

    Title(QT_TRANSLATE_NOOP("MenuBar", "&Справка")),
    Keys(AboutItem, QT_TRANSLATE_NOOP("MenuBar", "&О программе"), "F1"),
};

// Appends one row to the bar being built, so it must run after tk::CreateMenuBar and in table
// order.
void AddRow(const MenuRow& row) {
    switch (row.kind) {
    case Row::Title:
        tk::MenuTitle(Tr("MenuBar", row.text));
        break;
    case Row::Separator:
        tk::MenuBar();
        break;
    case Row::RecentNotebooks:
        // The items are made without text, only to hold their place in the menu;
        // UpdateRecentNotebooksMenu names or hides them later by the same numbers.
        for (int i = 0; i < settings::kRecentNotebookCount; ++i)
            tk::MenuItem(RecentNotebookItem + i, "");
        break;
    case Row::Item: {
        // Only a standard key's first binding: the others (Shift+Insert for paste, Shift+Delete
        // for cut) are keys that the editor and NameField take only while no shortcut claims
        // them, and the bar's item would act on NoteEditor instead of the gadget being typed in.
        const QKeySequence primary(row.standardKey);
        // PortableText gives the same spelling as the table's own keys, such as "Ctrl+S", whatever
        // the user's language; the native form may be translated. For Print the platform's binding
        // wins, and "Ctrl+P" counts only where there is none.
        const std::string keys =
            primary.isEmpty() ? std::string(row.keys)
                              : codepage::FromQString(primary.toString(QKeySequence::PortableText));
        if (keys.empty())
            tk::MenuItem(row.item, Tr("MenuBar", row.text));
        else
            tk::MenuItem(row.item, Tr("MenuBar", row.text), keys);
        break;
    }
    }
}

// "&1 /home/anna/Codalune": a "&" of the path is doubled so that it is shown, not an accelerator.
std::string RecentItemText(int index, const QString& folder) {
    QString path = QDir::toNativeSeparators(folder);
    // Must come before the item's own "&" is put in front, or that one would be doubled too and
    // the digit would lose its accelerator. For index 0 and the path /home/a&b the result is "&1
    // /home/a&&b".
    path.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return "&" + std::to_string(index + 1) + " " + codepage::FromQString(path);
}

// Takes a position in the list as the menu shows it, counted from 0. The answer is true in every
// case: a question declined or a switch that failed leaves the program running.
bool OpenRecentNotebook(int index) {
    // The list may hold fewer folders than there are items; a position past its end does nothing.
    if (index < 0 || index >= State().windows.recentShown.size())
        return true;
    // The settled folder comes back as a string of its own, which matters because SwitchNotebook
    // refreshes the menu and so replaces recentShown while it still runs.
    const NotebookPrompts prompts = DesktopPrompts();
    // The folder may have lost its notebook since: the same question as at start.
    if (const std::optional<QString> folder =
            SettleNotebookFolder(State().windows.recentShown[index], prompts))
        SwitchNotebook(*folder);
    return true;
}

} // namespace

void CreateMainMenuBar() {
    // Without a bar there is nothing to add rows to or to set states on.
    if (!tk::CreateMenuBar(MainMenuBar, MainWindow))
        return;
    for (const MenuRow& row : kMenuRows)
        AddRow(row);
    // These two calls address items by number, so they have to follow the loop that creates them.
    SetMaxFontItemState(FontToggleState());
    UpdateRecentNotebooksMenu();
}

void UpdateRecentNotebooksMenu() {
    // Keeps a copy of exactly what the menu is about to show, so that a click opens the folder the
    // user read there even if the remembered list has changed since.
    State().windows.recentShown = settings::RecentNotebooks();
    for (int i = 0; i < settings::kRecentNotebookCount; ++i) {
        // With two folders remembered, positions 0 and 1 are named and shown; the rest lose their
        // text and are hidden.
        const bool used = i < State().windows.recentShown.size();
        tk::SetMenuItemText(MainMenuBar, RecentNotebookItem + i,
                            used ? RecentItemText(i, State().windows.recentShown[i])
                                 : std::string());
        tk::HideMenuItem(MainMenuBar, RecentNotebookItem + i, !used);
    }
}

void SetMaxFontItemState(int state) {
    // Any state other than 0 sets the check mark.
    tk::SetMenuItemState(MainMenuBar, MaxFontItem, state != 0);
}

bool IsMenuBarItem(int item) {
    // Both ends belong to the bar. A number inside the range that no row uses passes too;
    // RunMenuBarItem then does nothing and returns true.
    return item >= kFirstMenuBarItem && item <= kLastMenuBarItem;
}

bool RunMenuBarItem(int item) {
    // The ranges are tested before the switch because their items have no case labels there.
    if (item >= RecentNotebookItem && item < RecentNotebookItem + settings::kRecentNotebookCount)
        return OpenRecentNotebook(item - RecentNotebookItem);
    if (IsCodeViewItem(item)) {
        RunCodeViewItem(item);
        return true;
    }
    // The lower bound is exclusive, so a command numbered 0 would not get through, and SelectAll
    // has to stay the highest command the menu offers: one numbered above it would fall through to
    // the switch and do nothing.
    if (item > kEditItemBase && item <= EditItem(EditorCommand::SelectAll)) {
        editor::RunEditorCommand(NoteEditor, item - kEditItemBase);
        return true;
    }
    switch (item) {
    case NewNotebookItem:
        // The result only says whether the notebook changed. It is dropped, since a cancelled
        // dialog is no reason to end the program.
        NewNotebookWithDialog(DesktopPrompts());
        break;
    case OpenNotebookItem:
        OpenNotebookWithDialog(DesktopPrompts());
        break;
    case ImportFilesItem:
        ImportFilesWithDialog();
        break;
    case ImportFolderItem:
        ImportFolderWithDialog();
        break;
    case ExportNotebookItem:
        ExportWithDialog(ExportScope::Notebook);
        break;
    case ExportRecordItem:
        ExportWithDialog(ExportScope::Record);
        break;
    case ExportGroupItem:
        ExportWithDialog(ExportScope::Group);
        break;
    case PrintItem:
        PrintWithDialog();
        break;
    case ExportPdfItem:
        ExportPdfWithDialog();
        break;
    case CopyHtmlItem:
        CopyAsHtml();
        break;
    case CopyBbCodeItem:
        CopyAsBbCode();
        break;
    // The one item that can make this function return false. CloseMainWindow answers true once the
    // window is closed, while true here means carry on, hence the negation.
    case ExitItem:
        // The close box's rule: unsaved edits are settled first, and stay when saving fails.
        return !CloseMainWindow();
    case NewRecordItem:
        OpenNewRecordWindow();
        break;
    case SaveRecordItem:
        SaveRecord();
        break;
    case DeleteRecordItem:
        DeleteRecord();
        break;
    case RenameRecordItem:
        OpenRenameRecordWindow();
        break;
    case MoveRecordItem:
        OpenMoveWindow();
        break;
    case RecordVersionsItem:
        OpenVersionsWindow();
        break;
    case TrashItem:
        OpenTrashWindow();
        break;
    case NewGroupItem:
        OpenNewGroupWindow();
        break;
    case RenameGroupItem:
        OpenRenameGroupWindow();
        break;
    case DeleteGroupItem:
        DeleteShownGroup();
        break;
    case MaxFontItem:
        ToggleEditorFont();
        break;
    case SwitchFocusItem:
        // Only from RecordList does the focus go to NoteEditor; from any other gadget, NameField
        // for example, it goes to the list first.
        tk::SetActiveGadget(tk::GetActiveGadget() == RecordList ? NoteEditor : RecordList);
        break;
    case NextFieldItem:
    case PreviousFieldItem:
        // The second argument is the direction: true, to go back, for PreviousFieldItem alone.
        tk::FocusNextGadget(MainWindow, item == PreviousFieldItem);
        break;
    case AboutItem:
        OpenAboutWindow();
        break;
    case FindItem:
        OpenFindBar();
        break;
    case ReplaceItem:
        OpenReplaceBar();
        break;
    case FindNextItem:
        FindNextHit();
        break;
    case FindPreviousItem:
        FindPreviousHit();
        break;
    case GoToLineItem:
        OpenGoToLineBar();
        break;
    case SearchNotebookItem:
        OpenSearchWindow();
        break;
    // Reached by numbers without an action, which are ignored.
    default:
        break;
    }
    return true;
}

} // namespace app
