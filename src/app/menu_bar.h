#pragma once

// MainWindow's menu bar: its item numbers, the one table that builds it, and the one dispatch
// that runs a chosen item.
//
// Adding an item: reserve its number below (inside its menu's block), add one row to kMenuRows
// in menu_bar.cpp where it is to appear, and one case to RunMenuBarItem. Items whose action does
// not exist yet are not in the table.

namespace app {

// Menu number of the bar (the popup EditorMenu is menu 1).
enum MenuBarNumber { MainMenuBar = 2 };

// Item numbers of the bar. The popup EditorMenu's items are 1 to 6; everything of the bar is
// 100 or more, so the loop tells the two apart by number alone. Each menu has a block of its own.
enum MenuItemNumber {
    kFirstMenuBarItem = 100,

    // Записная книжка
    NewNotebookItem = 100,
    OpenNotebookItem = 101,
    RecentNotebookItem = 102, // the last notebooks: 102 to 102 + kRecentNotebookCount - 1
    ExitItem = 119,

    // Запись
    NewRecordItem = 120,
    SaveRecordItem = 121,
    DeleteRecordItem = 122,
    RenameRecordItem = 123,   // Переименовать… (F2)
    MoveRecordItem = 124,     // Переместить в группу…
    TrashItem = 125,          // Корзина…
    RecordVersionsItem = 126, // Версии…

    // Группа
    NewGroupItem = 140,
    RenameGroupItem = 141,
    DeleteGroupItem = 142,

    // Правка: the editor's six commands at kEditItemBase + their EditorCommand number (131 to
    // 136), then the search in the open record.
    kEditItemBase = 130,
    FindItem = 150,         // Найти (Ctrl+F)
    ReplaceItem = 151,      // Заменить (Ctrl+H)
    GoToLineItem = 152,     // Перейти к строке (Ctrl+G)
    FindNextItem = 153,     // F3
    FindPreviousItem = 154, // Shift+F3

    // Поиск
    SearchNotebookItem = 160, // Ctrl+Shift+F

    // Вид
    MaxFontItem = 170,
    SwitchFocusItem = 171,   // F6: between the record list and the editor
    NextFieldItem = 172,     // Ctrl+Tab: the next gadget, also out of the editor
    PreviousFieldItem = 173, // Ctrl+Shift+Tab

    // Справка
    AboutItem = 180,

    kLastMenuBarItem = 199,
};

// Builds the bar on MainWindow from the table; the last notebooks are filled in at once.
void CreateMainMenuBar();

// The last notebooks' items show the folders remembered now; unused ones are hidden.
void UpdateRecentNotebooksMenu();

// The check mark of the "Max" item follows the font toggle.
void SetMaxFontItemState(int state);

bool IsMenuBarItem(int item);

// Runs the bar's item. False when the program is to end (Выход, or an open that failed).
bool RunMenuBarItem(int item);

} // namespace app
