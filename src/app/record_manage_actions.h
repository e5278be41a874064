#pragma once

// The ways a user manages records and groups beyond creating and deleting them: rename (F2, a
// double-click on a row), move to another group, new/renamed/deleted groups, the trash and the
// versions. Each opens a small window of its own (not modal, like NewRecordWindow) or asks a
// question, and hands the answer to the record actions.

#include "app/numbers.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace app {

// Their window, gadget, menu and item numbers: app/numbers.h.

// The items of the record menu into the menu being built (after tk::MenuTitle): Новая запись,
// Переименовать… (F2), Переместить в группу…, Удалить запись, Версии…, Корзина…, and the submenu
// Группа with Новая…, Переименовать…, Удалить; each shows the key of the bar's item.
void AddRecordMenuItems();

// RecordPopupMenu with the items of AddRecordMenuItems, shown by a right-button release over
// RecordList. Its keys (F2) are shown but belong to the menu bar's items of the same actions.
void CreateRecordMenu();
// On a right-button release: RecordPopupMenu when the pointer is over RecordList.
void ShowRecordMenu();

// A moment (seconds since 1970) as the user's locale writes a date and a time.
std::string ShownDateTime(std::int64_t seconds);

// The action of a record menu item; false for an item that is not one of them.
bool DispatchRecordMenu(int item);
// The action of a gadget of these windows; false for a gadget that is not one of theirs.
bool DispatchManageGadget(int gadget);

// NameWindow asking for the selected record's new name, the field holding the old one. With no
// row selected it tells so and opens nothing.
void OpenRenameRecordWindow();
// MoveWindow: the groups other than the one GroupCombo shows, to pick one.
void OpenMoveWindow();
void OpenNewGroupWindow();
void OpenRenameGroupWindow();
// Deletes the group GroupCombo shows, asking first when it holds records (they go to the trash).
void DeleteShownGroup();

} // namespace app
