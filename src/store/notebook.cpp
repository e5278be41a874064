#include "store/notebook.h"

#include "platform/codepage.h"
#include "platform/file_service.h"
#include "platform/i18n.h"
#include "platform/safe_file.h"
#include "store/history.h"
#include "store/index_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <filesystem>

using i18n::Tr;

namespace store {
namespace {

std::string Quoted(std::string_view name) {
    return Tr("Notebook", "«") + std::string(name) + Tr("Notebook", "»");
}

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
    return error == platform::kOutsideRoot || error == ELOOP;
}

// That error when the body file at path is a link leading out of root, else 0: every other
// trouble (root missing, a directory in the way ...) is left to the open or the write that
// follows, which tells it as it always has.
int LinkRefusal(const std::string& root, const std::string& path) {
    if (path.empty())
        return 0;
    const int error = platform::ResolveInside(root, path).error;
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

// Writes the change back; the old file stays when it fails.
Status WriteBack(IndexDocument& doc) {
    if (doc.CloseIndex())
        return Succeeded();
    return Status::Failed(Fault::IndexNotWritten,
                          Tr("Notebook", "не удалось записать codalune.cdl: ") +
                              doc.LastIndexError() + ".");
}

template <typename T> Result<T> Abandon(IndexDocument& doc, Fault fault, std::string reason) {
    doc.CloseIndex(); // nothing was changed, so nothing is written
    return Result<T>::Failed(fault, std::move(reason));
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
    std::string_view trimmed = name;
    while (!trimmed.empty() && codepage::IsBlank(trimmed.front()))
        trimmed.remove_prefix(1);
    if (trimmed.empty())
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

Result<std::vector<Group>> Notebook::Groups() const {
    IndexDocument doc;
    doc.OpenIndex(IndexPath());
    std::vector<Group> groups;
    if (doc.ExamineGroups())
        for (std::size_t n = 1; doc.NextGroup(); ++n)
            groups.push_back({n, doc.GroupName()});
    doc.CloseIndex();
    return groups;
}

Result<std::vector<Record>> Notebook::Records(std::string_view group) const {
    IndexDocument doc;
    doc.OpenIndex(IndexPath());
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

Result<std::vector<RecordFile>> Notebook::AllRecords() const {
    IndexDocument doc;
    doc.OpenIndex(IndexPath());
    std::vector<RecordFile> files;
    for (Record& r : ReadAll(doc)) {
        std::string path = BodyPath(r.name);
        files.push_back({std::move(r), std::move(path)});
    }
    doc.CloseIndex();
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
        removed += platform::RemoveStaleTemporaries(folder);
    return removed;
}

Result<std::string> Notebook::ReadBody(std::string_view name) const {
    const std::string path = BodyPath(name);
    if (path.empty())
        return Result<std::string>::Failed(Fault::NameLeavesFiles,
                                           Tr("Notebook", "в названии недопустимый знак."));
    const std::string root = PathOf(kRecordDirectory);
    // A record's body file comes into being the first time the record is opened; a link is
    // followed to a file inside files/ only, so nothing outside is created or read.
    int error = platform::OpenFileReadWriteInside(0, root, path);
    platform::CloseFile(0);
    if (!LeadsOutside(error))
        error = platform::OpenFileReadInside(1, root, path);
    if (LeadsOutside(error))
        return Result<std::string>::Failed(Fault::BodyOutside, platform::ErrorText(error) + ".");
    if (error != 0)
        return Result<std::string>::Failed(Fault::BodyUnavailable,
                                           Tr("Notebook", "файл не удалось открыть."));
    std::string body;
    const std::int64_t length = platform::FileLength(1);
    if (length > 0) {
        body.resize(std::size_t(length));
        const std::int64_t got = platform::ReadData(1, body.data(), length);
        body.resize(std::size_t(got > 0 ? got : 0));
    }
    platform::CloseFile(1);
    return body;
}

Status Notebook::SaveBody(std::string_view name, std::string_view bytes) const {
    if (const int refused = LinkRefusal(PathOf(kRecordDirectory), BodyPath(name)))
        return Status::Failed(Fault::BodyOutside, platform::ErrorText(refused) + ".");
    const std::string path = BodyPath(name);
    if (path.empty())
        return Status::Failed(Fault::NameLeavesFiles,
                              Tr("Notebook", "в названии недопустимый знак."));
    const platform::FileResult result = platform::ReplaceFileContents(path, bytes);
    if (!result.ok)
        return Status::Failed(Fault::BodyNotWritten,
                              result.errorText +
                                  Tr("Notebook", ". Прежнее содержимое файла не изменено."));
    return Succeeded();
}

Result<RecordId> Notebook::Create(std::string_view group, std::string_view name) const {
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

Result<bool> Notebook::Delete(const RecordId& id) const {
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
    // The very entry the row shows, by its place: RemoveKey would take the first key of that
    // name in the section, which is another entry where an earlier record has the same key or
    // the key does not decode.
    const EntryView shown = doc.EntryList()[id.entry];
    if (!doc.RemoveEntryAt(id.entry, shown))
        return Abandon<bool>(doc, Fault::KeyNotFound,
                             Tr("Notebook", "её ключ не найден в codalune.cdl."));
    // Records of other groups may bear the same name, and so share the body file.
    const std::vector<Record> rest = ReadAll(doc);
    const bool bodyShared =
        std::any_of(rest.begin(), rest.end(), [&](const Record& r) { return r.name == id.name; });
    if (Status written = WriteBack(doc); !written)
        return R::Failed(written.fault(), written.reason());
    if (!bodyShared)
        platform::DeleteFile(path);
    return !bodyShared;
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

} // namespace store
