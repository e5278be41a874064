#pragma once

// What the notebook's reads (notebook.cpp), names (notebook_names.cpp) and changes
// (notebook_changes.cpp) share: the index document read as records and sections, opened for a
// change and written back, and the failures they answer with. Private to the store.

#include "base/file_system.h"
#include "store/index_file.h"
#include "store/notebook.h"

#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace store::detail {

// The section a group name picks, as SelectGroup picks it: the first group whose name matches,
// the top section for the empty name. 0 for the top section, kNoSection when no group matches.
inline constexpr std::size_t kNoSection = std::size_t(-1);
std::size_t SectionOrdinal(IndexDocument& doc, std::string_view group);

// Every pair entry of the document, in file order, with the section it stands in; those of one
// section.
std::vector<Record> ReadAll(const IndexDocument& doc);
std::vector<Record> ReadSection(const IndexDocument& doc, std::size_t ordinal);

// Whether a failure is that of a body file whose links lead out of files/ (or round in a loop);
// that failure for the body file at path beneath root, else success.
template <typename T> bool LeadsOutside(const base::Result<T>& failed) {
    return failed.fault() == base::FileFault::Outside ||
           (failed.fault() == base::FileFault::System && failed.error() == ELOOP);
}
base::Status LinkRefusal(const std::string& root, const std::string& path);

// Opens the index for a change; writes the change back (IndexChangedOutside when another
// program rewrote the file since it was read).
Status OpenForChange(IndexDocument& doc, const std::string& path);
Status WriteBack(IndexDocument& doc);

// The name of the section's record (the entry except aside) that a record of that name would
// clash with, in any letter case.
std::optional<std::string> Clash(const std::vector<Record>& section, std::string_view name,
                                 std::size_t except = std::size_t(-1));
// The record an id names, checked against the document as it stands now.
Result<Record> Locate(IndexDocument& doc, const RecordId& id);
// The record of any section (the entry except aside) whose body file a record of that name
// would have.
std::optional<Record> BodyUser(const IndexDocument& doc, std::string_view name,
                               std::size_t except = std::size_t(-1));
// Whether another record bears the record's name, and so its body file.
bool SharesBody(const IndexDocument& doc, const Record& record);
// Where an entry added to the section goes.
std::size_t SectionEnd(const IndexDocument& doc, std::size_t ordinal);

// A name a restored record can take (notebook_names.cpp).
std::string RestorableName(std::string_view name);

// A change made again on the file as it is now, while another program's rewrites keep coming
// between its read and its write-back; each attempt that failed so has undone its own steps.
template <typename Once> auto Retrying(Once once) {
    constexpr int kAttempts = 5;
    for (int attempt = 1;; ++attempt) {
        auto result = once();
        if (result.fault() != Fault::IndexChangedOutside || attempt == kAttempts)
            return result;
    }
}

// A change begun is dropped: the file stays as it was.
template <typename T> Result<T> Abandon(IndexDocument& doc, Result<T> failed) {
    doc.CloseWithoutWriting();
    return failed;
}
template <typename T>
Result<T> Abandon(IndexDocument& doc, Fault fault, Why why, std::vector<std::string> names = {},
                  int error = 0) {
    return Abandon(doc, Result<T>::Failed(fault, error, std::move(names)).Told(why));
}

template <typename T, typename H> Result<T> HistoryFailure(const H& failed) {
    return Result<T>::Failed(Fault::HistoryFailed).Told(Why::HistoryStep).Because(failed);
}

template <typename T> Result<T> LeavesFiles() {
    return Result<T>::Failed(Fault::NameLeavesFiles).Told(Why::BadCharacter);
}

// A history operation on a record's body file (empty: the name makes none), its failure told as
// the Notebook tells one.
template <typename T, typename Op> Result<T> OnBodyHistory(const std::string& path, Op op) {
    if (path.empty())
        return LeavesFiles<T>();
    auto done = op(path);
    if (!done)
        return HistoryFailure<T>(done);
    return std::move(done).value();
}

} // namespace store::detail
