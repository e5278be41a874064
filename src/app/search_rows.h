#pragma once

// Between the notebook's search and the search window: the window's rows from the search's
// hits, and the search function the window runs in its worker thread.

#include "app/search_panel.h"
#include "store/search_index.h"

#include <QMetaType>
#include <string>

namespace app {

// What a row leads to: the record, and the match to select in its body (a line break counted
// as one character, as the editor counts positions). A match in the name has Line 0 and
// selects nothing in the body.
struct SearchTarget {
    std::string Group; // Windows-1251
    std::string Name;  // Windows-1251
    int Line = 0;      // from 1
    int Offset = 0;
    int Length = 0;
};

// At most this many records are made rows of (their lines all are).
constexpr std::size_t kSearchRecordsShown = 500;

// One row for a match in the name, then one for each line with a match, record by record in
// the search's order; each row's Data holds its SearchTarget.
app::SearchAnswer ToSearchAnswer(const store::SearchResult& result);

// The search window's function over index; index must outlive the window.
app::SearchPanel::SearchFunction SearchFunctionOver(const store::SearchIndex& index);

} // namespace app

Q_DECLARE_METATYPE(app::SearchTarget)
