#pragma once

// What only the tests reach of the files under .codalune/ (store/history_files.h).

#include <string>

namespace store::history::detail {

// The rename MoveNoReplace tries first (base::fs::RenameNoReplace when null), to stand for a
// file system that answers as another would. Answers 0 or the errno.
using RenameFunction = int (*)(const std::string& from, const std::string& to);
void SetRenameForTest(RenameFunction rename);

} // namespace store::history::detail
