#include "store/notebook_index.h"

#include "base/codepage.h"
#include "store/history.h"

#include <cerrno>


namespace store::detail {

std::size_t SectionOrdinal(IndexDocument& doc, std::string_view group) {
    if (group.empty())
        return 0;
    if (!doc.ExamineGroups())
        return kNoSection;
    for (std::size_t n = 1; doc.NextGroup(); ++n)
        if (codepage::EqualFoldingAscii(doc.GroupName(), group))
            return n;
    return kNoSection;
}

// Every pair entry of the document, in file order, with the section it stands in. The index
// operations give only the values; a hand-written file may hold keys that differ from them
// ("abc" without "=" is a key with an empty value).
std::vector<Record> ReadAll(const IndexDocument& doc) {
    std::vector<Record> records;
    const int encoding = doc.FileEncoding();
    std::size_t ordinal = 0;
    std::string group;
    const std::vector<EntryView> entries = doc.EntryList();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const EntryView& e = entries[i];
        if (e.Kind == EntryKind::Group) {
            ++ordinal;
            group = encoding == kEncodingUtf8 ? FromUtf8(e.Text) : std::string(e.Text);
            continue;
        }
        if (e.Kind != EntryKind::Pair)
            continue;
        std::string key = encoding == kEncodingUtf8 ? FromUtf8(e.Key) : std::string(e.Key);
        std::string name = DecodedValue(e.Text, encoding);
        records.push_back({{ordinal, i, group, name}, std::move(key), std::move(name)});
    }
    return records;
}

std::vector<Record> ReadSection(const IndexDocument& doc, std::size_t ordinal) {
    std::vector<Record> all = ReadAll(doc);
    std::erase_if(all, [ordinal](const Record& r) { return r.id.groupOrdinal != ordinal; });
    return all;
}

// That failure when the body file at path is a link leading out of root, else success: every
// other trouble (root missing, a directory in the way ...) is left to the open or the write that
// follows, which tells it as it always has.
base::Status LinkRefusal(const std::string& root, const std::string& path) {
    if (path.empty())
        return base::Succeeded();
    const base::fs::Result<std::string> resolved = base::fs::ResolveInside(root, path);
    return LeadsOutside(resolved) ? base::Status::FailedAs(resolved) : base::Succeeded();
}

// Opens the index for a change. The reason of a failure names the file and why.
Status OpenForChange(IndexDocument& doc, const std::string& path) {
    if (doc.OpenIndex(path))
        return Succeeded();
    Status failed = Status::Failed(Fault::IndexUnavailable)
                        .Told(Why::IndexNotOpened)
                        .Because(doc.LastIndexError());
    doc.CloseIndex();
    return failed;
}

// Writes the change back; the old file stays when it fails. IndexChangedOutside when another
// program rewrote the file since it was read: the change is then made anew (Retrying).
Status WriteBack(IndexDocument& doc) {
    history::PassStep();
    if (doc.CloseIndex())
        return Succeeded();
    return Status::Failed(doc.ChangedSinceRead() ? Fault::IndexChangedOutside
                                                 : Fault::IndexNotWritten)
        .Told(Why::IndexNotWritten)
        .Because(doc.LastIndexError());
}

// The record of the section that a record of that name would clash with: one whose key or name
// is the name in any letter case (a key of that name would be overwritten by WriteKey, a name
// would make a second row with the same body file, on Windows regardless of letter case). The
// entry `except` is the record that takes the name itself. The value is that record's name, a
// copy: the section is usually a temporary of the caller's condition.
std::optional<std::string> Clash(const std::vector<Record>& section, std::string_view name,
                                 std::size_t except) {
    const std::string folded = codepage::Lower(name);
    for (const Record& r : section)
        if (r.id.entry != except &&
            (codepage::Lower(r.key) == folded || codepage::Lower(r.name) == folded))
            return r.name;
    return std::nullopt;
}

// The record an id names, checked against the document as it stands now: its section holds,
// at the id's entry, a record of the id's name.
Result<Record> Locate(IndexDocument& doc, const RecordId& id) {
    const std::size_t ordinal = SectionOrdinal(doc, id.group);
    if (ordinal == kNoSection)
        return Result<Record>::Failed(Fault::GroupGone, 0, {id.group}).Told(Why::GroupGone);
    for (Record& r : ReadSection(doc, ordinal))
        if (r.id.entry == id.entry && ordinal == id.groupOrdinal && r.name == id.name)
            return std::move(r);
    return Result<Record>::Failed(Fault::StaleList).Told(Why::StaleList);
}

// The record of any section, the entry `except` aside, whose body file a record of that name
// would have: one whose name is the name in any letter case (the same file on Windows), whether
// or not the file has been made yet. Its group and name, for the reason.
std::optional<Record> BodyUser(const IndexDocument& doc, std::string_view name,
                               std::size_t except) {
    const std::string folded = codepage::Lower(name);
    for (Record& r : ReadAll(doc))
        if (r.id.entry != except && codepage::Lower(r.name) == folded)
            return std::move(r);
    return std::nullopt;
}

bool SharesBody(const IndexDocument& doc, const Record& record) {
    for (const Record& r : ReadAll(doc))
        if (r.id.entry != record.id.entry && r.name == record.name)
            return true;
    return false;
}

// Where an entry added to the section goes: before the group line after it (its ordinal + 1st
// group line), or at the end of the document.
std::size_t SectionEnd(const IndexDocument& doc, std::size_t ordinal) {
    const std::vector<EntryView> entries = doc.EntryList();
    std::size_t groups = 0;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].Kind == EntryKind::Group && groups++ == ordinal)
            return i;
    return entries.size();
}

} // namespace store::detail
