#pragma once

// Import: text files (.pb, .pbi, .pbf, .txt) or folders of them become records, each named after
// its file, with no window behind it.
//
// A file's text is read in whatever encoding it holds (UTF-8 with or without its byte order
// mark, UTF-16 with its mark, else Windows-1251) and becomes a body of Windows-1251 bytes with
// CR LF line breaks. A character Windows-1251 cannot hold is never replaced: the file is listed
// with those characters and their lines, and nothing is imported while such a file is among the
// chosen ones, unless the caller chooses to leave those files out.
//
// Planning (PlanImport) reads the files and chooses the names and groups; RunImport then writes
// them through the Notebook in one ordered sequence of whole writes: groups first, then each
// batch of records with their bodies (Notebook::CreateWithBodies), so a crash leaves whole
// records only.

#include "store/notebook.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace store {

enum class TextEncoding : std::uint8_t { Utf8WithMark, Utf8, Utf16LE, Utf16BE, Windows1251 };

// One character Windows-1251 cannot hold, where it first stands on a line.
struct LostCharacter {
    char32_t character = 0;
    int line = 1; // from 1
    friend bool operator==(const LostCharacter&, const LostCharacter&) = default;
};

struct DecodedText {
    TextEncoding encoding = TextEncoding::Windows1251;
    std::string body;                // Windows-1251, CR LF; empty when anything was lost
    std::vector<LostCharacter> lost; // each character once per line, in order
};

// The text of a file's bytes as a body: the encoding recognised by its byte order mark, else
// UTF-8 when the bytes are valid UTF-8, else Windows-1251; CR LF, a lone CR and a lone LF all
// become CR LF.
DecodedText DecodeText(std::string_view bytes);

// True for the file names an import takes: .pb, .pbi, .pbf, .txt in any letter case.
bool IsImportableName(std::string_view fileName);

// A name the notebook can hold made from one it cannot (see CheckNewRecordName): the characters
// it refuses become "_", blanks at the ends go, a leading ";" or "[" gets a "_" before it, a
// device name of Windows a "_" after its stem, a name too long for a file name is cut. An
// acceptable name comes back as it is.
std::string AcceptableRecordName(std::string_view name);
// The same for a group's name (CheckGroupName).
std::string AcceptableGroupName(std::string_view name);

struct ImportOptions {
    std::string group;           // Windows-1251; the group the files go to ("" the top section)
    bool groupPerFolder = false; // a folder's files go to a group named after the folder
    bool skipLostFiles = false;  // files with characters Windows-1251 cannot hold are left out
};

// One file as the import will take it.
struct ImportItem {
    std::string source;           // the file's path as given or found (file-system bytes)
    std::string group;            // Windows-1251
    std::string name;             // Windows-1251, the record's name
    Status renamed = Succeeded(); // why the name is not the file's own
    DecodedText text;
    Status readError = Succeeded(); // why the file could not be read
};

struct ImportPlan {
    std::vector<ImportItem> items;     // in the order of the writes
    std::vector<std::string> groups;   // groups to be made first, Windows-1251
    std::vector<std::string> notFound; // paths given that are neither a file nor a folder
    // Files that will not be imported because of characters Windows-1251 cannot hold.
    std::vector<const ImportItem*> Lost() const;
    // Files that cannot be read.
    std::vector<const ImportItem*> Unreadable() const;
    // Whether RunImport may go: every path found and read, and no file losing characters unless
    // the options leave those out.
    bool CanRun(const ImportOptions& options) const;
};

// Reads the files (folders recursively, in name order, their importable files only) and chooses
// every record's name: the file's name without its extension, changed as AcceptableRecordName
// changes it where the notebook cannot hold it, with " (2)", " (3)" ... where the notebook (any
// group: bodies are shared by name) or the import itself already has it in any letter case, or
// a body file of it is there.
Result<ImportPlan> PlanImport(const Notebook& notebook, const std::vector<std::string>& paths,
                              const ImportOptions& options);

struct ImportOutcome {
    std::size_t imported = 0;
    bool cancelled = false;
};

// Writes the plan (which PlanImport made for the same options): the groups it names that the
// notebook lacks, then the records in batches. progress(done, total) is told after each record
// and may answer false to stop: the batch under way is taken back, the earlier ones stay.
Result<ImportOutcome>
RunImport(const Notebook& notebook, const ImportPlan& plan, const ImportOptions& options,
          const std::function<bool(std::size_t done, std::size_t total)>& progress = {});

} // namespace store
