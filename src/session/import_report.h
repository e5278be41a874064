#pragma once

// The report of an import plan as the user reads it.

#include "store/import.h"

#include <string>
#include <vector>

namespace session {

// Windows-1251 lines: files losing characters (with the characters and their lines), unreadable
// files, paths not found, and the names changed.
std::vector<std::string> DescribePlan(const store::ImportPlan& plan);

} // namespace session
