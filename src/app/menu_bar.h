#pragma once

// MainWindow's menu bar: its item numbers, the one table that builds it, and the one dispatch
// that runs a chosen item.
//
// Adding an item: reserve its number below (inside its menu's block), add one row to kMenuRows
// in menu_bar.cpp where it is to appear, and one case to RunMenuBarItem. Items whose action does
// not exist yet are not in the table.

#include "app/numbers.h"

namespace app {

// The bar's menu and item numbers: app/numbers.h.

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
