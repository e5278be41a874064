#pragma once

// Export: records out of the notebook as .pb files (one folder per group), as one self-contained
// HTML page in the editor's colours, as Markdown, or the notebook folder copied byte for byte;
// and a body as HTML or BBCode for the clipboard. No window behind any of it.
//
// Nothing here writes into the notebook: bodies are read as they are (a record whose body file
// was never made is empty, and no file is made for it), links are followed only inside files/.
// Every file written goes through base::fs::Replace, so a failed export leaves any file
// it would have replaced as it was.

#include "base/colour.h"
#include "store/notebook.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace store {

struct ExportRecord {
    std::string group; // Windows-1251; "" for the top section
    std::string name;  // Windows-1251
    std::string body;  // Windows-1251 bytes, as the body file holds them
};

// A body file's bytes as they stand, without making a missing one (empty then). BodyOutside for
// a link that leads out of files/.
Result<std::string> ReadBodyAsIs(const Notebook& notebook, std::string_view name);

// The records to export: of the notebook, of one group (the first of that name, as the list
// picks it; GroupGone when none), or one record of it by name (KeyNotFound when none), in file
// order, with their bodies.
Result<std::vector<ExportRecord>>
RecordsToExport(const Notebook& notebook, const std::optional<std::string>& group = std::nullopt,
                const std::optional<std::string>& record = std::nullopt);
// The records of a list of ids (a selection), in the order given.
Result<std::vector<ExportRecord>> RecordsOf(const Notebook& notebook,
                                            const std::vector<RecordId>& ids);

enum class PbEncoding : std::uint8_t { Utf8WithMark, Windows1251 };

// A body as a .pb file's bytes: the Windows-1251 bytes themselves, or UTF-8 after its byte order
// mark (a NUL byte stays a NUL byte).
std::string PbFileBytes(std::string_view body, PbEncoding encoding);

// A name as a file or folder name on this system and on Windows (UTF-8): the characters either
// refuses become "_", and "", "." and ".." become "_".
std::string SafeFileName(std::string_view ansi);

// Writes every record as <folder>/<group>/<name>.pb (records of the top section straight into
// folder), making the folders. Two records of one group with one name get " (2)" ... A file
// already there is replaced only with overwrite; without it the export stops at the first one
// (NameTaken, naming it) before writing anything.
Status WritePbFiles(const std::vector<ExportRecord>& records, const std::string& folder,
                    PbEncoding encoding, bool overwrite = false);

// One HTML page (UTF-8) holding every record in the editor's colours under its group, with a
// table of contents that links to each; no outside file is needed to show it.
std::string HtmlPage(const std::vector<ExportRecord>& records, std::string_view title);
// A body as an HTML fragment in the editor's colours (a <pre> with coloured spans), UTF-8.
std::string HtmlOfBody(std::string_view body);
// A body as BBCode for a forum post: [code] with [color=#rrggbb] runs, UTF-8.
std::string BbCodeOfBody(std::string_view body);
// Every record as Markdown (UTF-8): a heading per group and per record, the body in a fenced
// code block whose fence no run of backticks in the body can end.
std::string MarkdownText(const std::vector<ExportRecord>& records, std::string_view title);

// Writes bytes to path (a file outside the notebook), replacing a file there only with
// overwrite (NameTaken otherwise).
Status WriteExportFile(const std::string& path, std::string_view bytes, bool overwrite = false);

// Copies the notebook's files, codalune.cdl and every body file of files/, to folder with their
// exact bytes. The folder must be missing or empty. Body files that are links are copied as the
// file they lead to inside files/, and left out when they lead out of it.
Status CopyNotebook(const Notebook& notebook, const std::string& folder);

// The colour runs of one line as the editor shows them: (start, length, colour) with black
// (base::Rgb(0, 0, 0)) where no list colours.
struct ColourRun {
    std::size_t start = 0;
    std::size_t length = 0;
    base::Colour colour = 0;
};
std::vector<ColourRun> ColourRunsOf(std::string_view line);

} // namespace store
