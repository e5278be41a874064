#pragma once

// What only the tests call of the search actions (app/search_actions.h).

#include <filesystem>

namespace app {

// Where the caches go instead of the user's cache folder; empty: the user's.
void UseSearchCacheFolder(const std::filesystem::path& folder);
// Blocks until the index holds every change handed to it.
void WaitForSearchIndex();

} // namespace app
