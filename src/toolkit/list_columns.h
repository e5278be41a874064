#pragma once

// More than one column for a list view gadget (ListIconGadget): a title and a width each. The
// gadget's items stay what the toolkit makes of them (the first column's text); the other
// columns' cells are set by row.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tk {

struct ListColumn {
    std::string title; // Windows-1251
    int width = 100;   // pixels; the last column fills the rest of the list
};

// Replaces the list's columns; its rows stay, with empty cells in the new columns.
void SetListColumns(int gadget, const std::vector<ListColumn>& columns);
// The text of one cell: row from 0, column from 0 (column 0 is the item's text).
void SetListCell(int gadget, int row, int column, std::string_view text);
std::string GetListCell(int gadget, int row, int column);

} // namespace tk
