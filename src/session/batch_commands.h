#pragma once

// The commands for scripts and batch work, run without a window and without a display:
//
//   codalune import FOLDER FILE... [--group G] [--group-per-folder] [--skip-unrepresentable]
//   codalune export FOLDER [--group G] [--record R] --format pb|html|md|pdf|copy --to PATH
//                          [--encoding utf8|1251] [--force]
//   codalune list FOLDER
//   codalune search FOLDER TEXT [--whole-word]
//
// FOLDER is a notebook folder (it holds codalune.cdl). Each command takes --help. Every change
// goes through the Notebook, as the window's do: the index locked for each operation, whole
// writes, nothing written inside the notebook but its own files. Output and messages are UTF-8
// for the terminal.

#include "store/export.h"

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace app {

// The exit codes of the commands.
inline constexpr int kBatchDone = 0;
inline constexpr int kBatchNothingFound = 1; // search: no record matched
inline constexpr int kBatchBadUse = 2;       // a wrong command line (or FOLDER no notebook)
inline constexpr int kBatchFailed = 3;       // the work could not be done (told on stderr)

// Writes records as a PDF file at path; the program's window layer provides it (a PDF needs a
// painter, which this layer does not have).
using PdfWriter = std::function<store::Status(const std::vector<store::ExportRecord>& records,
                                              const std::string& title, const std::string& path)>;

// True when the arguments (after the program's name) begin with one of the command names.
bool IsBatchCommand(const std::vector<std::string>& arguments);

// Runs the command; answers its exit code. pdf may be empty: --format pdf is then refused.
int RunBatchCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                    const PdfWriter& pdf = {});

} // namespace app
