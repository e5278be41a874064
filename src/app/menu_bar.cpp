#include "app/menu_bar.h"

#include "app/about_window.h"
#include "app/main_window.h"
#include "app/new_record_window.h"
#include "app/notebook_location_ui.h"
#include "app/record_actions.h"
#include "app/settings.h"
#include "editor/editor_menu.h"
#include "platform/codepage.h"
#include "platform/toolkit.h"

#include <QDir>
#include <QStringList>

using codepage::Ansi;

namespace app {
namespace {

using editor::EditorCommand;

enum class Row { Title, Item, Separator, RecentNotebooks };

// One row of the bar, top to bottom and menu after menu. A shortcut is a standard key (with the
// keys to use where the platform binds none to it) or, where no standard key fits, keys alone.
struct MenuRow {
    Row kind;
    int item = 0;
    const char8_t* text = u8"";
    QKeySequence::StandardKey standardKey = QKeySequence::UnknownKey;
    const char* keys = "";
};

constexpr MenuRow Title(const char8_t* text) {
    return {Row::Title, 0, text};
}
constexpr MenuRow Item(int item, const char8_t* text,
                       QKeySequence::StandardKey standardKey = QKeySequence::UnknownKey,
                       const char* fallbackKeys = "") {
    return {Row::Item, item, text, standardKey, fallbackKeys};
}
constexpr MenuRow Keys(int item, const char8_t* text, const char* keys) {
    return {Row::Item, item, text, QKeySequence::UnknownKey, keys};
}
constexpr MenuRow Separator() {
    return {Row::Separator};
}
constexpr int EditItem(EditorCommand command) {
    return kEditItemBase + int(command);
}

// "Записная книжка" and "Запись" both begin with З: the first one's accelerator is К.
constexpr MenuRow kMenuRows[] = {
    Title(u8"Записная &книжка"),
    Item(NewNotebookItem, u8"&Новая…"),
    Item(OpenNotebookItem, u8"&Открыть…", QKeySequence::Open),
    Separator(),
    {Row::RecentNotebooks},
    Separator(),
    Item(ExitItem, u8"&Выход", QKeySequence::Quit, "Ctrl+Q"),

    Title(u8"&Запись"),
    Item(NewRecordItem, u8"&Новая", QKeySequence::New),
    Item(SaveRecordItem, u8"&Сохранить", QKeySequence::Save),
    Item(DeleteRecordItem, u8"&Удалить"),

    Title(u8"&Правка"),
    Item(EditItem(EditorCommand::Undo), u8"&Отменить", QKeySequence::Undo),
    Item(EditItem(EditorCommand::Redo), u8"&Повторить", QKeySequence::Redo),
    Separator(),
    Item(EditItem(EditorCommand::Cut), u8"&Вырезать", QKeySequence::Cut),
    Item(EditItem(EditorCommand::Copy), u8"&Копировать", QKeySequence::Copy),
    Item(EditItem(EditorCommand::Paste), u8"Вст&авить", QKeySequence::Paste),
    Separator(),
    Item(EditItem(EditorCommand::SelectAll), u8"Выделить &всё", QKeySequence::SelectAll),

    Title(u8"&Вид"),
    Item(MaxFontItem, u8"&Max"),

    Title(u8"&Справка"),
    Item(AboutItem, u8"&О программе"),
};

// The folders the last notebooks' items stand for, as shown.
QStringList g_recentShown;

void AddRow(const MenuRow& row) {
    switch (row.kind) {
    case Row::Title:
        tk::MenuTitle(Ansi(row.text));
        break;
    case Row::Separator:
        tk::MenuBar();
        break;
    case Row::RecentNotebooks:
        for (int i = 0; i < settings::kRecentNotebookCount; ++i)
            tk::MenuItem(RecentNotebookItem + i, "");
        break;
    case Row::Item: {
        // Only a standard key's first binding: the others (Shift+Insert for paste, Shift+Delete
        // for cut) are keys that the editor and NameField take only while no shortcut claims
        // them, and the bar's item would act on NoteEditor instead of the gadget being typed in.
        const QKeySequence primary(row.standardKey);
        const std::string keys =
            primary.isEmpty() ? std::string(row.keys)
                              : codepage::FromQString(primary.toString(QKeySequence::PortableText));
        if (keys.empty())
            tk::MenuItem(row.item, Ansi(row.text));
        else
            tk::MenuItem(row.item, Ansi(row.text), keys);
        break;
    }
    }
}

// "&1 /home/anna/Codalune": a "&" of the path is doubled so that it is shown, not an accelerator.
std::string RecentItemText(int index, const QString& folder) {
    QString path = QDir::toNativeSeparators(folder);
    path.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return "&" + std::to_string(index + 1) + " " + codepage::FromQString(path);
}

bool OpenRecentNotebook(int index) {
    if (index < 0 || index >= g_recentShown.size())
        return true;
    const NotebookPrompts prompts = DesktopPrompts();
    // The folder may have lost its notebook since: the same question as at start.
    if (const std::optional<QString> folder = SettleNotebookFolder(g_recentShown[index], prompts))
        SwitchNotebook(*folder);
    return true;
}

} // namespace

void CreateMainMenuBar() {
    if (!tk::CreateMenuBar(MainMenuBar, MainWindow))
        return;
    for (const MenuRow& row : kMenuRows)
        AddRow(row);
    SetMaxFontItemState(FontToggleState());
    UpdateRecentNotebooksMenu();
}

void UpdateRecentNotebooksMenu() {
    g_recentShown = settings::RecentNotebooks();
    for (int i = 0; i < settings::kRecentNotebookCount; ++i) {
        const bool used = i < g_recentShown.size();
        tk::SetMenuItemText(MainMenuBar, RecentNotebookItem + i,
                            used ? RecentItemText(i, g_recentShown[i]) : std::string());
        tk::HideMenuItem(MainMenuBar, RecentNotebookItem + i, !used);
    }
}

void SetMaxFontItemState(int state) {
    tk::SetMenuItemState(MainMenuBar, MaxFontItem, state != 0);
}

bool IsMenuBarItem(int item) {
    return item >= kFirstMenuBarItem && item <= kLastMenuBarItem;
}

bool RunMenuBarItem(int item) {
    if (item >= RecentNotebookItem && item < RecentNotebookItem + settings::kRecentNotebookCount)
        return OpenRecentNotebook(item - RecentNotebookItem);
    if (item > kEditItemBase && item <= EditItem(EditorCommand::SelectAll)) {
        editor::RunEditorCommand(NoteEditor, item - kEditItemBase);
        return true;
    }
    switch (item) {
    case NewNotebookItem:
        NewNotebookWithDialog(DesktopPrompts());
        break;
    case OpenNotebookItem:
        OpenNotebookWithDialog(DesktopPrompts());
        break;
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
    case MaxFontItem:
        ToggleEditorFont();
        break;
    case AboutItem:
        OpenAboutWindow();
        break;
    default:
        break;
    }
    return true;
}

} // namespace app
