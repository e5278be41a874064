#include "store/notebook.h"

#include "base/codepage.h"
#include "base/file_service.h"
#include "base/file_system.h"
#include "base/i18n.h"
#include "base/safe_file.h"
#include "store/history.h"
#include "store/index_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>

using codepage::Ansi;
using i18n::Quoted;
using i18n::Tr;

namespace store {
namespace {

// The section a group name picks, as SelectGroup picks it: the first group whose name matches,
// the top section for the empty name. 0 for the top section, kNoSection when no group matches.
constexpr std::size_t kNoSection = std::size_t(-1);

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

// The errors of a body file whose links lead out of files/ (or round in a loop).
bool LeadsOutside(int error) {
    return error == base::kOutsideRoot || error == ELOOP;
}

// That error when the body file at path is a link leading out of root, else 0: every other
// trouble (root missing, a directory in the way ...) is left to the open or the write that
// follows, which tells it as it always has.
int LinkRefusal(const std::string& root, const std::string& path) {
    if (path.empty())
        return 0;
    const int error = base::ResolveInside(root, path).error;
    return LeadsOutside(error) ? error : 0;
}

// Opens the index for a change. The reason of a failure names the file and why.
Status OpenForChange(IndexDocument& doc, const std::string& path) {
    if (doc.OpenIndex(path))
        return Succeeded();
    std::string reason = std::string(kIndexFileName) + ": " + doc.LastIndexError() + ".";
    doc.CloseIndex();
    return Status::Failed(Fault::IndexUnavailable, std::move(reason));
}

// Writes the change back; the old file stays when it fails. IndexChangedOutside when another
// program rewrote the file since it was read: the change is then made anew (Retrying).
Status WriteBack(IndexDocument& doc) {
    history::PassStep();
    if (doc.CloseIndex())
        return Succeeded();
    return Status::Failed(
        doc.ChangedSinceRead() ? Fault::IndexChangedOutside : Fault::IndexNotWritten,
        Tr("Notebook", "не удалось записать codalune.cdl: ") + doc.LastIndexError() + ".");
}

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

template <typename T> Result<T> Abandon(IndexDocument& doc, Fault fault, std::string reason) {
    doc.CloseWithoutWriting(); // a change begun is dropped: the file stays as it was
    return Result<T>::Failed(fault, std::move(reason));
}

std::string GroupGoneReason(std::string_view group) {
    return Tr("Notebook", "группы ") + Quoted(group) +
           Tr("Notebook", " больше нет в codalune.cdl.");
}

std::string TakenReason(std::string_view group, std::string_view name) {
    return (group.empty() ? Tr("Notebook", "уже есть запись ")
                          : Tr("Notebook", "в группе ") + Quoted(group) +
                                Tr("Notebook", " уже есть запись ")) +
           Quoted(name) + ".";
}

// The record of the section that a record of that name would clash with: one whose key or name
// is the name in any letter case (a key of that name would be overwritten by WriteKey, a name
// would make a second row with the same body file, on Windows regardless of letter case). The
// entry `except` is the record that takes the name itself. The value is that record's name, a
// copy: the section is usually a temporary of the caller's condition.
std::optional<std::string> Clash(const std::vector<Record>& section, std::string_view name,
                                 std::size_t except = std::size_t(-1)) {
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
        return Result<Record>::Failed(Fault::GroupGone, GroupGoneReason(id.group));
    for (Record& r : ReadSection(doc, ordinal))
        if (r.id.entry == id.entry && ordinal == id.groupOrdinal && r.name == id.name)
            return std::move(r);
    return Result<Record>::Failed(
        Fault::StaleList, Tr("Notebook", "список записей не совпадает с codalune.cdl (файл изменён "
                                         "другой программой). Список обновлён."));
}

// The record of any section, the entry `except` aside, whose body file a record of that name
// would have: one whose name is the name in any letter case (the same file on Windows), whether
// or not the file has been made yet. Its group and name, for the reason.
std::optional<Record> BodyUser(const IndexDocument& doc, std::string_view name,
                               std::size_t except = std::size_t(-1)) {
    const std::string folded = codepage::Lower(name);
    for (Record& r : ReadAll(doc))
        if (r.id.entry != except && codepage::Lower(r.name) == folded)
            return std::move(r);
    return std::nullopt;
}

// A name a restored record can take: what CheckNewRecordName refuses in the trashed one (a hand
// -written index can hold names that would not read back, or make no body file) replaced by
// "_", the blanks at either end dropped, and room left for a " (2)" that makes it free.
std::string RestorableName(std::string_view name) {
    std::string out;
    for (const char c : name)
        out += static_cast<unsigned char>(c) < 0x20 ||
                       std::string_view("=/\\<>:\"|?*").find(c) != std::string_view::npos
                   ? '_'
                   : c;
    if (!out.empty() && (out.front() == ';' || out.front() == '['))
        out.front() = '_';
    constexpr std::size_t kRoom = sizeof(" (99999)") - 1;
    while (!out.empty() &&
           (codepage::IsBlank(out.back()) ||
            codepage::AnsiToUtf8(out).size() + std::strlen(kRecordFileSuffix) + kRoom > NAME_MAX))
        out.pop_back();
    while (!out.empty() && codepage::IsBlank(out.front()))
        out.erase(0, 1);
    if (out.empty() || out == "." || out == "..")
        out.insert(0, "_");
    return out;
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

template <typename T, typename H> Result<T> HistoryFailure(const H& failed) {
    return Result<T>::Failed(Fault::HistoryFailed, failed.reason() + ".");
}

template <typename T> Result<T> LeavesFiles() {
    return Result<T>::Failed(Fault::NameLeavesFiles,
                             Tr("Notebook", "в названии недопустимый знак."));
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

bool IsReservedOnWindows(std::string_view name) {
    // The device names hold for the part before the first dot, in any case.
    const std::string stem = codepage::Lower(name.substr(0, name.find('.')));
    static constexpr std::array<std::string_view, 4> kDevices = {"con", "prn", "aux", "nul"};
    if (std::find(kDevices.begin(), kDevices.end(), stem) != kDevices.end())
        return true;
    return stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) &&
           stem[3] >= '1' && stem[3] <= '9';
}

} // namespace

std::string RecordPath(std::string_view name) {
    if (name == "." || name == ".." ||
        name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
        return {};
    return std::string(kRecordDirectory) + "/" + codepage::AnsiToUtf8(name) + kRecordFileSuffix;
}

std::string CheckNewRecordName(std::string_view name) {
    if (std::all_of(name.begin(), name.end(), codepage::IsBlank))
        return Tr("Notebook", "Введите имя записи: пустое имя не подходит.");
    if (codepage::IsBlank(name.front()) || codepage::IsBlank(name.back()))
        return Tr("Notebook", "Имя записи не может начинаться или кончаться пробелом.");
    // The index file would read these back as another entry: a comment, a group, a key cut at
    // the "=", or two lines.
    if (name.front() == ';' || name.front() == '[')
        return Tr("Notebook", "Имя записи не может начинаться со знака «;» или «[».");
    if (name.find('=') != std::string_view::npos)
        return Tr("Notebook", "Имя записи не может содержать знак «=».");
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20)
            return Tr("Notebook",
                      "Имя записи не может содержать переводы строки и управляющие знаки.");
    // The body file's name: what this system refuses, and what Windows refuses, so that the
    // notebook can be copied there.
    if (name.find_first_of("/\\<>:\"|?*") != std::string_view::npos)
        return Tr("Notebook", "Имя записи не может содержать знаки / \\ < > : \" | ? *");
    if (RecordPath(name).empty())
        return Tr("Notebook", "Имена «.» и «..» не подходят для записи.");
    if (IsReservedOnWindows(name))
        return Tr("Notebook", "Имя ") + Quoted(name) +
               Tr("Notebook", " занято Windows для устройства (CON, PRN, AUX, NUL, COM1–COM9, "
                              "LPT1–LPT9, также с любым расширением): такой файл там не создать.");
    if (codepage::AnsiToUtf8(name).size() + std::string_view(kRecordFileSuffix).size() > NAME_MAX)
        return Tr("Notebook", "Имя записи слишком длинное для имени файла.");
    return {};
}

// A group line is read back like a record line, and "]" ends its name besides.
std::string CheckGroupName(std::string_view name) {
    if (std::all_of(name.begin(), name.end(), codepage::IsBlank))
        return Tr("Notebook", "Введите имя группы: пустое имя не подходит.");
    if (codepage::IsBlank(name.front()) || codepage::IsBlank(name.back()))
        return Tr("Notebook", "Имя группы не может начинаться или кончаться пробелом.");
    // The index file would read these back as another group, a comment or two lines.
    if (name.front() == ';' || name.front() == '[')
        return Tr("Notebook", "Имя группы не может начинаться со знака «;» или «[».");
    if (name.find(']') != std::string_view::npos)
        return Tr("Notebook", "Имя группы не может содержать знак «]».");
    if (name.find('=') != std::string_view::npos)
        return Tr("Notebook", "Имя группы не может содержать знак «=».");
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20)
            return Tr("Notebook",
                      "Имя группы не может содержать переводы строки и управляющие знаки.");
    return {};
}

Notebook::Notebook(std::string folder) : m_folder(std::move(folder)) {}

std::string Notebook::PathOf(std::string_view relative) const {
    if (m_folder.empty())
        return std::string(relative);
    std::string path = m_folder;
    if (path.back() != '/')
        path += '/';
    return path + std::string(relative);
}

std::string Notebook::BodyPath(std::string_view name) const {
    const std::string relative = RecordPath(name);
    return relative.empty() ? std::string() : PathOf(relative);
}

Status Notebook::OpenForReading(IndexDocument& doc) const {
    doc.OpenIndex(IndexPath(), m_lockWait);
    if (doc.State() != DocumentState::OpenOnName || !doc.LockedByOther())
        return Succeeded();
    doc.CloseWithoutWriting();
    return Status::Failed(Fault::IndexBusy,
                          Tr("Notebook", "codalune.cdl занят другой программой Codalune."));
}

Result<std::vector<Group>> Notebook::Groups() const {
    IndexDocument doc;
    if (Status opened = OpenForReading(doc); !opened)
        return Result<std::vector<Group>>::Failed(opened.fault(), opened.reason());
    std::vector<Group> groups;
    if (doc.ExamineGroups())
        for (std::size_t n = 1; doc.NextGroup(); ++n)
            groups.push_back({n, doc.GroupName()});
    doc.CloseIndex();
    return groups;
}

Result<std::vector<Record>> Notebook::Records(std::string_view group) const {
    IndexDocument doc;
    if (Status opened = OpenForReading(doc); !opened)
        return Result<std::vector<Record>>::Failed(opened.fault(), opened.reason());
    const std::size_t ordinal = SectionOrdinal(doc, group);
    if (ordinal == kNoSection)
        return Abandon<std::vector<Record>>(doc, Fault::GroupGone,
                                            Tr("Notebook", "группы ") + Quoted(group) +
                                                Tr("Notebook", " больше нет в codalune.cdl."));
    std::vector<Record> records = ReadSection(doc, ordinal);
    doc.CloseIndex();
    std::reverse(records.begin(), records.end());
    return records;
}

std::vector<RecordFile> Notebook::FilesOf(const IndexDocument& doc) const {
    std::vector<RecordFile> files;
    for (Record& r : ReadAll(doc)) {
        std::string path = BodyPath(r.name);
        files.push_back({std::move(r), std::move(path)});
    }
    return files;
}

Result<std::vector<RecordFile>> Notebook::AllRecords() const {
    IndexDocument doc;
    if (Status opened = OpenForReading(doc); !opened)
        return Result<std::vector<RecordFile>>::Failed(opened.fault(), opened.reason());
    std::vector<RecordFile> files = FilesOf(doc);
    doc.CloseIndex();
    return files;
}

Result<std::vector<RecordFile>> Notebook::AllRecordsUnlocked() const {
    IndexDocument doc;
    if (!doc.ReadSnapshot(IndexPath()))
        return std::vector<RecordFile>();
    std::vector<RecordFile> files = FilesOf(doc);
    doc.CloseWithoutWriting();
    return files;
}

IndexHealth Notebook::CheckIndex(std::chrono::milliseconds lockWait) const {
    IndexDocument doc;
    doc.OpenIndex(IndexPath(), lockWait);
    IndexHealth health;
    health.lockedByOther = doc.LockedByOther();
    if (const std::optional<IndexDamage>& damage = doc.Damage()) {
        health.damaged = true;
        health.damageOffset = damage->Offset;
        health.damageLine = damage->Line;
        health.keptBytes = damage->Length;
    }
    doc.CloseIndex(); // nothing was changed, so nothing is written
    return health;
}

int Notebook::RemoveStaleTemporaries() const {
    std::vector<std::string> folders = {m_folder.empty() ? std::string(".") : m_folder,
                                        PathOf(kRecordDirectory)};
    for (std::string& folder : history::WriteFolders(m_folder))
        folders.push_back(std::move(folder));
    int removed = 0;
    for (const std::string& folder : folders)
        removed += base::RemoveStaleTemporaries(folder);
    return removed;
}

Result<std::string> Notebook::ReadBody(std::string_view name, FileStamp* stamp) const {
    const std::string path = BodyPath(name);
    if (path.empty())
        return Result<std::string>::Failed(Fault::NameLeavesFiles,
                                           Tr("Notebook", "в названии недопустимый знак."));
    const std::string root = PathOf(kRecordDirectory);
    // A record's body file comes into being the first time the record is opened; a link is
    // followed to a file inside files/ only, so nothing outside is created or read.
    const int created = base::OpenFileReadWriteInside(0, root, path);
    base::CloseFile(0);
    int error = created;
    if (!LeadsOutside(error))
        error = base::OpenFileReadInside(1, root, path);
    if (LeadsOutside(error))
        return Result<std::string>::Failed(Fault::BodyOutside, base::ErrorText(error) + ".");
    // The reason as it is: a file that is not there could not be created (files/ read-only, a
    // file in its place, the disk full ...), one that is there could not be read.
    if (error == ENOENT && created != 0)
        return Result<std::string>::Failed(Fault::BodyUnavailable,
                                           Tr("Notebook", "файл не удалось создать: ") +
                                               base::ErrorText(created) + ".");
    if (error != 0)
        return Result<std::string>::Failed(Fault::BodyUnavailable,
                                           Tr("Notebook", "файл не удалось открыть: ") +
                                               base::ErrorText(error) + ".");
    std::string body;
    const std::int64_t length = base::FileLength(1);
    if (length > 0) {
        body.resize(std::size_t(length));
        const std::int64_t got = base::ReadData(1, body.data(), length);
        body.resize(std::size_t(got > 0 ? got : 0));
    }
    base::CloseFile(1);
    // From the bytes read, not from a second read: a change that lands in between reads as a
    // change at the next check, never as the text the caller holds.
    if (stamp)
        *stamp = StampWritten(path, body);
    return body;
}

FileStamp Notebook::StampBody(std::string_view name) const {
    const std::string path = BodyPath(name);
    return path.empty() ? FileStamp{} : StampFile(path);
}

Result<FileStamp> Notebook::SaveBody(std::string_view name, std::string_view bytes,
                                     const FileStamp& seen) const {
    using R = Result<FileStamp>;
    if (const int refused = LinkRefusal(PathOf(kRecordDirectory), BodyPath(name)))
        return R::Failed(Fault::BodyOutside, base::ErrorText(refused) + ".");
    const std::string path = BodyPath(name);
    if (path.empty())
        return R::Failed(Fault::NameLeavesFiles, Tr("Notebook", "в названии недопустимый знак."));
    // Another program may write between this check and the rename below; the window is that of
    // one write, where without the check it would be everything since the record was opened.
    FileStamp now;
    switch (CheckFile(path, seen, &now)) {
    case FileChange::Unchanged:
    case FileChange::TouchedOnly:
        break;
    case FileChange::Gone:
        return R::Failed(Fault::BodyChangedOutside,
                         Tr("Notebook", "файл удалён или переименован другой программой."));
    case FileChange::Changed:
        // Something that is not a readable file stands in the way: the write would not get past
        // it, and what it holds cannot be compared.
        if (now.kind == FileStamp::Kind::Unreadable)
            return R::Failed(Fault::BodyNotWritten,
                             base::ErrorText(now.error) +
                                 Tr("Notebook", ". Прежнее содержимое файла не изменено."));
        return R::Failed(Fault::BodyChangedOutside,
                         Tr("Notebook", "файл изменён другой программой после того, как был "
                                        "открыт или сохранён здесь."));
    }
    // Only a plain file has a body to keep; anything else in its place (a directory) is refused
    // by the replace itself, with the reason that names it.
    std::string reason;
    if (const base::fs::Result<base::fs::Info> info =
            base::fs::Stat(path, base::fs::Links::NoFollow);
        info && info.value().kind != base::fs::Kind::Missing &&
        info.value().kind != base::fs::Kind::Regular) {
        const base::FileResult written = base::ReplaceFileContents(path, bytes);
        if (written.ok)
            return StampWritten(path, bytes);
        reason = written.errorText;
    } else {
        const history::Status saved = history::SaveWithVersion(m_folder, path, bytes);
        // Our own write, stamped as such: the watch's report of it then reads as no change.
        if (saved)
            return StampWritten(path, bytes);
        reason = saved.reason();
    }
    return R::Failed(Fault::BodyNotWritten,
                     reason + Tr("Notebook", ". Прежнее содержимое файла не изменено."));
}

Result<RecordId> Notebook::CreateOnce(std::string_view group, std::string_view name) const {
    using R = Result<RecordId>;
    if (std::string reason = CheckNewRecordName(name); !reason.empty())
        return R::Failed(Fault::NameRefused, std::move(reason));
    IndexDocument doc;
    if (Status opened = OpenForChange(doc, IndexPath()); !opened)
        return R::Failed(opened.fault(), opened.reason());
    const std::size_t ordinal = SectionOrdinal(doc, group);
    if (ordinal == kNoSection)
        return Abandon<RecordId>(doc, Fault::GroupGone,
                                 Tr("Notebook", "группы ") + Quoted(group) +
                                     Tr("Notebook", " больше нет в codalune.cdl."));
    // With no group selected, WriteKey puts a key into the first group when the file begins
    // with one. The caller shows no group only for a file without groups; one that has gained
    // groups since cannot take the record where the list shows it.
    if (group.empty()) {
        const std::vector<EntryView> entries = doc.EntryList();
        if (!entries.empty() && entries.front().Kind == EntryKind::Group)
            return Abandon<RecordId>(
                doc, Fault::GroupsAppeared,
                Tr("Notebook", "в codalune.cdl появились группы. Перезапустите программу."));
    }
    // A key of that name would be overwritten by WriteKey; a value of that name is a second
    // row with the same body file (on Windows regardless of letter case).
    const std::string folded = codepage::Lower(name);
    for (const Record& r : ReadSection(doc, ordinal)) {
        if (codepage::Lower(r.key) == folded || codepage::Lower(r.name) == folded)
            return Abandon<RecordId>(doc, Fault::NameTaken,
                                     (group.empty() ? Tr("Notebook", "уже есть запись ")
                                                    : Tr("Notebook", "в группе ") + Quoted(group) +
                                                          Tr("Notebook", " уже есть запись ")) +
                                         Quoted(r.name) + ".");
    }
    doc.SelectGroup(group);
    doc.WriteKey(name, name);
    // Where WriteKey put it: the section's last pair of that name.
    RecordId id;
    for (const Record& r : ReadSection(doc, ordinal))
        if (r.name == name)
            id = r.id;
    if (Status written = WriteBack(doc); !written)
        return R::Failed(written.fault(), written.reason());
    return id;
}

Result<std::vector<RecordId>>
Notebook::CreateWithBodiesOnce(std::string_view group, const std::vector<NewRecord>& records,
                               const std::function<bool()>& goOn) const {
    using R = Result<std::vector<RecordId>>;
    for (const NewRecord& r : records)
        if (std::string reason = CheckNewRecordName(r.name); !reason.empty())
            return R::Failed(Fault::NameRefused, Quoted(r.name) + ": " + reason);
    IndexDocument doc;
    if (Status opened = OpenForChange(doc, IndexPath()); !opened)
        return R::Failed(opened.fault(), opened.reason());
    const std::size_t ordinal = SectionOrdinal(doc, group);
    if (ordinal == kNoSection)
        return Abandon<std::vector<RecordId>>(doc, Fault::GroupGone, GroupGoneReason(group));
    if (group.empty()) {
        const std::vector<EntryView> entries = doc.EntryList();
        if (!entries.empty() && entries.front().Kind == EntryKind::Group)
            return Abandon<std::vector<RecordId>>(
                doc, Fault::GroupsAppeared,
                Tr("Notebook", "в codalune.cdl появились группы. Перезапустите программу."));
    }
    std::vector<Record> section = ReadSection(doc, ordinal);
    const std::string root = PathOf(kRecordDirectory);
    for (const NewRecord& r : records) {
        if (const auto clash = Clash(section, r.name))
            return Abandon<std::vector<RecordId>>(doc, Fault::NameTaken,
                                                  TakenReason(group, *clash));
        if (base::fs::Exists(BodyPath(r.name)))
            return Abandon<std::vector<RecordId>>(doc, Fault::BodyInTheWay,
                                                  Tr("Notebook", "файл записи ") + Quoted(r.name) +
                                                      Tr("Notebook", " уже есть в папке files."));
        section.push_back({{ordinal, 0, std::string(group), r.name}, r.name, r.name});
    }
    // The bodies first: until the index lists them they are nobody's, and a failure or a stop
    // takes back exactly the files written here (each was created new, never over another).
    std::vector<std::string> written;
    const auto takeBack = [&written] {
        for (const std::string& path : written)
            base::DeleteFile(path);
    };
    for (const NewRecord& r : records) {
        if (goOn && !goOn()) {
            takeBack();
            return Abandon<std::vector<RecordId>>(doc, Fault::None, {});
        }
        const std::string path = BodyPath(r.name);
        const base::FileResult saved =
            base::ReplaceFileContents(path, r.body, base::ReplaceMode::CreateOnlyUnsynced);
        if (!saved.ok) {
            takeBack();
            return Abandon<std::vector<RecordId>>(
                doc, saved.error == EEXIST ? Fault::BodyInTheWay : Fault::BodyNotWritten,
                Quoted(r.name) + ": " + saved.errorText + ".");
        }
        written.push_back(path);
        history::PassStep();
    }
    // One flush for all the bodies, before the index that lists them is written.
    if (!written.empty()) {
        if (const int error = base::SyncFolder(root)) {
            takeBack();
            return Abandon<std::vector<RecordId>>(doc, Fault::BodyNotWritten,
                                                  base::ErrorText(error) + ".");
        }
        history::PassStep();
    }
    std::vector<RecordId> ids;
    std::size_t at = SectionEnd(doc, ordinal);
    for (const NewRecord& r : records) {
        if (!doc.InsertPairAt(at, r.name, r.name)) {
            takeBack();
            return Abandon<std::vector<RecordId>>(doc, Fault::IndexNotWritten,
                                                  Tr("Notebook", "не хватило памяти."));
        }
        ids.push_back(RecordId{ordinal, at++, std::string(group), r.name});
    }
    if (Status done = WriteBack(doc); !done) {
        takeBack();
        return R::Failed(done.fault(), done.reason());
    }
    return ids;
}

Result<bool> Notebook::DeleteOnce(const RecordId& id) const {
    using R = Result<bool>;
    const std::string path = BodyPath(id.name);
    if (path.empty())
        return R::Failed(
            Fault::NameLeavesFiles,
            Tr("Notebook", "в названии недопустимый знак. Удалите её вручную из codalune.cdl."));
    IndexDocument doc;
    if (Status opened = OpenForChange(doc, IndexPath()); !opened)
        return R::Failed(opened.fault(), opened.reason());
    const std::size_t ordinal = SectionOrdinal(doc, id.group);
    if (ordinal == kNoSection)
        return Abandon<bool>(doc, Fault::GroupGone,
                             Tr("Notebook", "группы ") + Quoted(id.group) +
                                 Tr("Notebook", " больше нет в codalune.cdl."));
    const std::vector<Record> section = ReadSection(doc, ordinal);
    const auto at = std::find_if(section.begin(), section.end(),
                                 [&](const Record& r) { return r.id.entry == id.entry; });
    if (ordinal != id.groupOrdinal || at == section.end() || at->name != id.name)
        return Abandon<bool>(doc, Fault::StaleList,
                             Tr("Notebook",
                                "список записей не совпадает с codalune.cdl (файл изменён "
                                "другой программой). Список обновлён."));
    // Records of other groups may bear the same name, and so share the body file.
    const bool bodyShared = SharesBody(doc, *at);
    // The very entry the row shows, by its place: RemoveKey would take the first key of that
    // name in the section, which is another entry where an earlier record has the same key or
    // the key does not decode.
    const EntryView shown = doc.EntryList()[id.entry];
    if (!doc.RemoveEntryAt(id.entry, shown))
        return Abandon<bool>(doc, Fault::KeyNotFound,
                             Tr("Notebook", "её ключ не найден в codalune.cdl."));
    // The body goes first: until the index is written the record is still listed, and its
    // body waits in the trash.
    std::string trashed;
    if (!bodyShared) {
        const auto moved = history::MoveToTrash(m_folder, id.group, id.name, path);
        if (!moved)
            return Abandon<bool>(doc, Fault::HistoryFailed, moved.reason() + ".");
        trashed = moved.value().id;
    }
    history::PassStep();
    if (Status written = WriteBack(doc); !written) {
        if (!bodyShared)
            (void)history::RestoreFromTrash(m_folder, trashed, path);
        return R::Failed(written.fault(), written.reason());
    }
    return !bodyShared;
}

Result<RecordId> Notebook::RenameOnce(const RecordId& id, std::string_view newName) const {
    using R = Result<RecordId>;
    if (std::string reason = CheckNewRecordName(newName); !reason.empty())
        return R::Failed(Fault::NameRefused, std::move(reason));
    if (newName == id.name)
        return R::Failed(Fault::SamePlace, Tr("Notebook", "у записи уже это имя."));
    const std::string oldPath = BodyPath(id.name);
    const std::string newPath = BodyPath(newName);
    if (oldPath.empty())
        return LeavesFiles<RecordId>();
    IndexDocument doc;
    if (Status opened = OpenForChange(doc, IndexPath()); !opened)
        return R::Failed(opened.fault(), opened.reason());
    const auto located = Locate(doc, id);
    if (!located)
        return Abandon<RecordId>(doc, located.fault(), located.reason());
    const Record& record = located.value();
    if (const auto taken = Clash(ReadSection(doc, id.groupOrdinal), newName, id.entry))
        return Abandon<RecordId>(doc, Fault::NameTaken, TakenReason(id.group, *taken));
    // A record of another group with that name owns its body file, made or not: the two
    // records would show one text.
    if (const auto user = BodyUser(doc, newName, id.entry))
        return Abandon<RecordId>(doc, Fault::NameTaken,
                                 TakenReason(user->id.group, user->name) +
                                     Tr("Notebook", " У двух записей был бы один файл."));
    if (base::fs::Exists(newPath))
        return Abandon<RecordId>(
            doc, Fault::BodyInTheWay,
            Tr("Notebook", "файл ") + std::string(kRecordDirectory) + "/" + std::string(newName) +
                kRecordFileSuffix +
                Tr("Notebook", " уже есть (тело другой записи или чужой файл)."));
    const bool shared = SharesBody(doc, record);
    const bool hasBody = base::fs::Exists(oldPath);

    // The body first gets its second name, then the index the new name, and only then does the
    // body lose the old one: at every point the index names a body file that is there.
    if (hasBody) {
        if (const int error = base::fs::LinkOrCopy(oldPath, newPath).error(); error != 0)
            return Abandon<RecordId>(
                doc, error == EEXIST ? Fault::BodyInTheWay : Fault::BodyNotMoved,
                Tr("Notebook", "файл записи не переименован: ") + base::ErrorText(error) + ".");
    }
    const std::vector<EntryView> entries = doc.EntryList();
    if (!doc.ReplacePairAt(id.entry, entries[id.entry], newName, newName)) {
        if (hasBody)
            (void)base::fs::Remove(newPath);
        return Abandon<RecordId>(doc, Fault::KeyNotFound,
                                 Tr("Notebook", "её строку в codalune.cdl не удалось изменить."));
    }
    history::PassStep();
    if (Status written = WriteBack(doc); !written) {
        if (hasBody)
            (void)base::fs::Remove(newPath);
        return R::Failed(written.fault(), written.reason());
    }
    history::PassStep();
    // Records of other groups that bear the old name keep its body file and its versions. The
    // versions follow the record where they can; where they cannot, they stay under the old
    // name, the rename itself done.
    if (!shared) {
        (void)history::CarryVersions(m_folder, oldPath, newPath);
        history::PassStep();
        if (hasBody)
            (void)base::fs::Remove(oldPath);
    } else {
        // The body file is new to the record: versions found under its name are nobody's.
        (void)history::SetAsideVersions(m_folder, newPath);
    }
    RecordId renamed = id;
    renamed.name = std::string(newName);
    return renamed;
}

Result<RecordId> Notebook::MoveToGroupOnce(const RecordId& id, std::string_view group) const {
    using R = Result<RecordId>;
    IndexDocument doc;
    if (Status opened = OpenForChange(doc, IndexPath()); !opened)
        return R::Failed(opened.fault(), opened.reason());
    const auto located = Locate(doc, id);
    if (!located)
        return Abandon<RecordId>(doc, located.fault(), located.reason());
    const Record& record = located.value();
    const std::size_t target = group.empty() ? kNoSection : SectionOrdinal(doc, group);
    if (target == kNoSection)
        return Abandon<RecordId>(doc, Fault::GroupGone, GroupGoneReason(group));
    if (target == id.groupOrdinal)
        return Abandon<RecordId>(doc, Fault::SamePlace,
                                 Tr("Notebook", "запись уже в группе ") + Quoted(group) + ".");
    if (const auto taken = Clash(ReadSection(doc, target), record.name))
        return Abandon<RecordId>(doc, Fault::NameTaken, TakenReason(group, *taken));

    const std::vector<EntryView> entries = doc.EntryList();
    const std::size_t at = SectionEnd(doc, target);
    const std::size_t removedAt = id.entry;
    const std::size_t insertAt = at > removedAt ? at - 1 : at;
    if (!doc.RemoveEntryAt(removedAt, entries[removedAt]) ||
        !doc.InsertPairAt(insertAt, record.key, record.name))
        return Abandon<RecordId>(doc, Fault::KeyNotFound,
                                 Tr("Notebook", "её строку в codalune.cdl не удалось перенести."));
    if (Status written = WriteBack(doc); !written)
        return R::Failed(written.fault(), written.reason());
    return RecordId{target, insertAt, std::string(group), record.name};
}

Status Notebook::NewGroupOnce(std::string_view name) const {
    if (std::string reason = CheckGroupName(name); !reason.empty())
        return Status::Failed(Fault::NameRefused, std::move(reason));
    IndexDocument doc;
    if (Status opened = OpenForChange(doc, IndexPath()); !opened)
        return opened;
    const std::string folded = codepage::Lower(name);
    if (doc.ExamineGroups())
        while (doc.NextGroup())
            if (codepage::Lower(doc.GroupName()) == folded)
                return Abandon<Done>(doc, Fault::NameTaken,
                                     Tr("Notebook", "группа ") + Quoted(doc.GroupName()) +
                                         Tr("Notebook", " уже есть."));
    if (!doc.AppendGroup(name))
        return Abandon<Done>(doc, Fault::IndexNotWritten, Tr("Notebook", "не хватило памяти."));
    return WriteBack(doc);
}

Status Notebook::RenameGroupOnce(std::string_view oldName, std::string_view newName) const {
    if (std::string reason = CheckGroupName(newName); !reason.empty())
        return Status::Failed(Fault::NameRefused, std::move(reason));
    if (oldName == newName)
        return Status::Failed(Fault::SamePlace, Tr("Notebook", "у группы уже это имя."));
    IndexDocument doc;
    if (Status opened = OpenForChange(doc, IndexPath()); !opened)
        return opened;
    const std::size_t ordinal = oldName.empty() ? kNoSection : SectionOrdinal(doc, oldName);
    if (ordinal == kNoSection)
        return Abandon<Done>(doc, Fault::GroupGone, GroupGoneReason(oldName));
    const std::string folded = codepage::Lower(newName);
    const std::vector<EntryView> entries = doc.EntryList();
    std::size_t position = 0;
    for (std::size_t i = 0, n = 0; i < entries.size(); ++i) {
        if (entries[i].Kind != EntryKind::Group)
            continue;
        const std::string name = doc.FileEncoding() == kEncodingUtf8 ? FromUtf8(entries[i].Text)
                                                                     : std::string(entries[i].Text);
        if (++n == ordinal)
            position = i;
        else if (codepage::Lower(name) == folded)
            return Abandon<Done>(doc, Fault::NameTaken,
                                 Tr("Notebook", "группа ") + Quoted(name) +
                                     Tr("Notebook", " уже есть."));
    }
    if (!doc.RenameGroupAt(position, entries[position], newName))
        return Abandon<Done>(doc, Fault::IndexNotWritten, Tr("Notebook", "не хватило памяти."));
    return WriteBack(doc);
}

Result<std::size_t> Notebook::DeleteGroupOnce(std::string_view name) const {
    using R = Result<std::size_t>;
    IndexDocument doc;
    if (Status opened = OpenForChange(doc, IndexPath()); !opened)
        return R::Failed(opened.fault(), opened.reason());
    const std::size_t ordinal = name.empty() ? kNoSection : SectionOrdinal(doc, name);
    if (ordinal == kNoSection)
        return Abandon<std::size_t>(doc, Fault::GroupGone, GroupGoneReason(name));
    const std::vector<Record> all = ReadAll(doc);
    std::vector<std::pair<std::string, std::string>> trashed; // trash id, body path
    auto putBack = [&] {
        for (auto it = trashed.rbegin(); it != trashed.rend(); ++it)
            (void)history::RestoreFromTrash(m_folder, it->first, it->second);
    };
    std::size_t count = 0;
    for (const Record& r : all) {
        if (r.id.groupOrdinal != ordinal)
            continue;
        ++count;
        const bool shared = std::any_of(all.begin(), all.end(), [&](const Record& other) {
            return other.id.groupOrdinal != ordinal && other.name == r.name;
        });
        const std::string path = BodyPath(r.name);
        if (shared || path.empty())
            continue;
        const auto moved = history::MoveToTrash(m_folder, name, r.name, path);
        if (!moved) {
            putBack();
            return Abandon<std::size_t>(doc, Fault::HistoryFailed,
                                        Tr("Notebook", "запись ") + Quoted(r.name) + ": " +
                                            moved.reason() + ".");
        }
        trashed.emplace_back(moved.value().id, path);
        history::PassStep();
    }
    // The section from its group line to the next one, comments included.
    // Removed from the back, so the positions before each removal stay as listed (and a removal
    // leaves the texts the views point into where they are).
    const std::vector<EntryView> entries = doc.EntryList();
    const std::size_t end = SectionEnd(doc, ordinal);
    std::size_t begin = end;
    while (begin > 0 && entries[begin - 1].Kind != EntryKind::Group)
        --begin;
    --begin; // the group line
    for (std::size_t at = end; at-- > begin;)
        doc.RemoveEntryAt(at, entries[at]);
    if (Status written = WriteBack(doc); !written) {
        putBack();
        return R::Failed(written.fault(), written.reason());
    }
    return count;
}

Result<RecordId> Notebook::Create(std::string_view group, std::string_view name) const {
    return Retrying([&] { return CreateOnce(group, name); });
}

Result<std::vector<RecordId>> Notebook::CreateWithBodies(std::string_view group,
                                                         const std::vector<NewRecord>& records,
                                                         const std::function<bool()>& goOn) const {
    return Retrying([&] { return CreateWithBodiesOnce(group, records, goOn); });
}

Result<bool> Notebook::Delete(const RecordId& id) const {
    return Retrying([&] { return DeleteOnce(id); });
}

Result<RecordId> Notebook::Rename(const RecordId& id, std::string_view newName) const {
    return Retrying([&] { return RenameOnce(id, newName); });
}

Result<RecordId> Notebook::MoveToGroup(const RecordId& id, std::string_view group) const {
    return Retrying([&] { return MoveToGroupOnce(id, group); });
}

Status Notebook::NewGroup(std::string_view name) const {
    return Retrying([&] { return NewGroupOnce(name); });
}

Status Notebook::RenameGroup(std::string_view oldName, std::string_view newName) const {
    return Retrying([&] { return RenameGroupOnce(oldName, newName); });
}

Result<std::size_t> Notebook::DeleteGroup(std::string_view name) const {
    return Retrying([&] { return DeleteGroupOnce(name); });
}

Result<RecordId> Notebook::RestoreFromTrash(const std::string& trashId,
                                            std::string_view fallbackGroup) const {
    return Retrying([&] { return RestoreFromTrashOnce(trashId, fallbackGroup); });
}

Result<std::vector<history::TrashEntry>> Notebook::Trash() const {
    auto listed = history::ListTrash(m_folder);
    if (!listed)
        return HistoryFailure<std::vector<history::TrashEntry>>(listed);
    return std::move(listed).value();
}

Result<RecordId> Notebook::RestoreFromTrashOnce(const std::string& trashId,
                                                std::string_view fallbackGroup) const {
    using R = Result<RecordId>;
    const auto listed = history::ListTrash(m_folder);
    if (!listed)
        return HistoryFailure<RecordId>(listed);
    const auto& entries = listed.value();
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [&](const history::TrashEntry& e) { return e.id == trashId; });
    if (entry == entries.end())
        return R::Failed(Fault::KeyNotFound, Tr("Notebook", "записи больше нет в корзине."));

    IndexDocument doc;
    if (Status opened = OpenForChange(doc, IndexPath()); !opened)
        return R::Failed(opened.fault(), opened.reason());
    // The top section is a place only in a notebook without groups, where it is the one shown.
    auto placeOf = [&](std::string_view group) {
        if (group.empty()) {
            const std::vector<EntryView> all = doc.EntryList();
            const bool hasGroups = std::any_of(all.begin(), all.end(), [](const EntryView& e) {
                return e.Kind == EntryKind::Group;
            });
            return hasGroups ? kNoSection : std::size_t(0);
        }
        return SectionOrdinal(doc, group);
    };
    const bool groupExists = placeOf(entry->group) != kNoSection;
    // The name as Create would take it: one that the index would not read back as this record
    // (";x", "x = y"), or that makes no body file here or on Windows ("CON"), is made one that
    // does, and a taken one gets the first free " (2)", " (3)" ...
    history::TrashEntry restored = *entry;
    restored.name = RestorableName(entry->name);
    const history::RestorePlace place = history::PlaceForRestore(
        restored, groupExists, fallbackGroup, [&](std::string_view group, std::string_view name) {
            const std::size_t ordinal = placeOf(group);
            const std::string path = BodyPath(name);
            return !CheckNewRecordName(name).empty() || path.empty() || base::fs::Exists(path) ||
                   BodyUser(doc, name).has_value() ||
                   (ordinal != kNoSection && Clash(ReadSection(doc, ordinal), name).has_value());
        });
    const std::size_t ordinal = placeOf(place.group);
    if (ordinal == kNoSection)
        return Abandon<RecordId>(doc, Fault::GroupGone, GroupGoneReason(place.group));
    const std::string path = BodyPath(place.name);
    if (path.empty())
        return Abandon<RecordId>(doc, Fault::NameLeavesFiles,
                                 Tr("Notebook", "в названии недопустимый знак."));
    const std::size_t at = SectionEnd(doc, ordinal);
    if (!doc.InsertPairAt(at, place.name, place.name))
        return Abandon<RecordId>(doc, Fault::IndexNotWritten, Tr("Notebook", "не хватило памяти."));
    // The key first: a crash before the body is back leaves the record listed and its body
    // still in the trash.
    if (Status written = WriteBack(doc); !written)
        return R::Failed(written.fault(), written.reason());
    history::PassStep();
    RecordId id{ordinal, at, place.group, place.name};
    if (const auto restored = history::RestoreFromTrash(m_folder, trashId, path); !restored) {
        IndexDocument undo;
        if (OpenForChange(undo, IndexPath())) {
            const std::vector<EntryView> now = undo.EntryList();
            if (at < now.size())
                undo.RemoveEntryAt(at, now[at]);
            (void)WriteBack(undo);
        }
        return HistoryFailure<RecordId>(restored);
    }
    return id;
}

Status Notebook::EmptyTrash() const {
    if (const auto emptied = history::EmptyTrash(m_folder); !emptied)
        return HistoryFailure<Done>(emptied);
    return Succeeded();
}

Result<std::vector<history::Version>> Notebook::Versions(std::string_view name) const {
    return OnBodyHistory<std::vector<history::Version>>(
        BodyPath(name),
        [&](const std::string& path) { return history::ListVersions(m_folder, path); });
}

Result<std::string> Notebook::ReadVersion(std::string_view name, std::string_view versionId) const {
    return OnBodyHistory<std::string>(BodyPath(name), [&](const std::string& path) {
        return history::ReadVersion(m_folder, path, versionId);
    });
}

Result<std::string> Notebook::RestoreVersion(std::string_view name,
                                             std::string_view versionId) const {
    return OnBodyHistory<std::string>(BodyPath(name), [&](const std::string& path) {
        return history::RestoreVersion(m_folder, path, versionId);
    });
}

void Notebook::AfterRemoval(std::vector<RecordId>& ids, const RecordId& removed) {
    std::erase(ids, removed);
    for (RecordId& id : ids) {
        if (id.entry > removed.entry)
            --id.entry;
    }
}

void Notebook::AfterInsertion(std::vector<RecordId>& ids, const RecordId& added) {
    for (RecordId& id : ids) {
        if (id.entry >= added.entry)
            ++id.entry;
    }
}

std::string NewNotebookIndex() {
    return "[" + Ansi(u8"Мои записи") + "]\r\n";
}

base::StatusOf<NewNotebookFault> MakeNewNotebook(const std::string& folder) {
    using Made = base::StatusOf<NewNotebookFault>;
    namespace fs = base::fs;
    std::vector<std::string> made; // top first
    const auto fail = [&](NewNotebookFault fault, int error) {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            (void)fs::RemoveDirectory(*it); // only an empty one goes
        return Made::Failed(fault, error, {folder});
    };

    // The folder and whatever is missing above it.
    std::vector<std::string> missing;
    for (std::string path = folder;;) {
        const fs::Result<fs::Info> info = fs::Stat(path);
        if (!info)
            return fail(NewNotebookFault::FolderNotMade, info.error());
        if (info.value().kind == fs::Kind::Directory)
            break;
        if (info.value().kind != fs::Kind::Missing)
            return fail(NewNotebookFault::FolderNotMade, ENOTDIR);
        missing.push_back(path);
        const std::string parent = fs::DirectoryOf(path);
        if (parent == path)
            return fail(NewNotebookFault::FolderNotMade, ENOENT);
        path = parent;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        const fs::Status dir = fs::MakeDirectory(*it);
        if (!dir && dir.error() != EEXIST)
            return fail(NewNotebookFault::FolderNotMade, dir.error());
        if (dir)
            made.push_back(*it);
    }

    const std::string records = fs::Join(folder, kRecordDirectory);
    const fs::Result<fs::Info> info = fs::Stat(records);
    if (info && info.value().kind == fs::Kind::Missing) {
        if (const fs::Status dir = fs::MakeDirectory(records); !dir)
            return fail(NewNotebookFault::FilesNotMade, dir.error());
        made.push_back(records);
    } else if (!info) {
        return fail(NewNotebookFault::FilesNotMade, info.error());
    } else if (info.value().kind != fs::Kind::Directory) {
        return fail(NewNotebookFault::FilesNotAFolder, 0);
    }

    const fs::Status written = fs::Replace(fs::Join(folder, kIndexFileName), NewNotebookIndex(),
                                           fs::ReplaceMode::CreateOnly);
    if (!written)
        return fail(written.error() == EEXIST ? NewNotebookFault::IndexThere
                                              : NewNotebookFault::IndexNotWritten,
                    written.error());
    return base::Succeeded<NewNotebookFault>();
}

} // namespace store
