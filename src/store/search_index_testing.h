#pragma once

// What the tests and the benchmarks ask of the search index beside the program's calls.

#include "store/search_index.h"

namespace store {

struct SearchIndexTesting {
    // Blocks until every change handed over so far is in the index, the check of the body
    // files against the cache included.
    static void WaitUntilIdle(const SearchIndex& index);
};

} // namespace store
