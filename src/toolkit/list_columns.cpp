/*
 * Gives a table gadget several columns and reads or writes its cells by row and column. Each
 * function first looks the gadget up by number and does nothing, or returns an empty string, when
 * it is not a table. Text is converted between the program's bytes and QString on the way.
 */
#include "toolkit/list_columns.h"

#include "base/codepage.h"
#include "toolkit/toolkit.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QStringList>
#include <QTableWidget>

namespace tk {
namespace {

QTableWidget* List(int gadget) {
    return qobject_cast<QTableWidget*>(GadgetID(gadget));
}

} // namespace

void SetListColumns(int gadget, const std::vector<ListColumn>& columns) {
    QTableWidget* list = List(gadget);
    if (!list || columns.empty())
        return;
    const QSignalBlocker quiet(list);
    list->setColumnCount(int(columns.size()));
    QStringList titles;
    for (const ListColumn& column : columns)
        titles << codepage::ToQString(column.title);
    list->setHorizontalHeaderLabels(titles);
    // With three columns, only widths 0 and 1 are applied; the last section stretches instead.
    for (std::size_t i = 0; i + 1 < columns.size(); ++i)
        list->horizontalHeader()->resizeSection(int(i), columns[i].width);
    list->horizontalHeader()->setStretchLastSection(true);
}

void SetListCell(int gadget, int row, int column, std::string_view text) {
    QTableWidget* list = List(gadget);
    if (!list || row < 0 || row >= list->rowCount() || column < 0 || column >= list->columnCount())
        return;
    const QSignalBlocker quiet(list);
    // The table owns the new item and deletes the one it replaces.
    list->setItem(row, column, new QTableWidgetItem(codepage::ToQString(text)));
}

std::string GetListCell(int gadget, int row, int column) {
    QTableWidget* list = List(gadget);
    const QTableWidgetItem* item = list ? list->item(row, column) : nullptr;
    return item ? codepage::FromQString(item->text()) : std::string();
}

} // namespace tk
