#include "store/record_store.h"

#include "app/main_window.h"
#include "editor/editor_primitives.h"
#include "platform/codepage.h"
#include "platform/file_service.h"
#include "platform/rich_edit.h"
#include "platform/safe_file.h"
#include "platform/toolkit.h"
#include "store/index_file.h"

#include <QTextDocument>
#include <climits>
#include <cstdlib>
#include <vector>

using codepage::Ansi;

namespace store {
namespace {

std::string g_currentRecordFile;
// NoteEditor's text as the open record's body file holds it (after the open or the last save):
// what tells unsaved edits apart. Compared as the document's raw text, so that a character the
// code page cannot hold still counts as a change.
QString g_storedText;
// An open that was held back because saving the edits failed, and the editor revision then.
// The click's second event (the button's release) must not ask again.
bool g_heldBack = false;
quint64 g_heldRevision = 0;

constexpr std::string_view kTitle = "Codalune";

platform::RichEdit* Editor() {
    return qobject_cast<platform::RichEdit*>(tk::GadgetID(app::NoteEditor));
}

QString RawText(const platform::RichEdit* editor) {
    return editor ? editor->document()->toRawText() : QString();
}

void ShowError(const std::string& text) {
    tk::MessageRequester(kTitle, text, tk::MB_OK | tk::MB_ICONERROR);
}

std::string Quoted(std::string_view name) {
    return Ansi(u8"«") + std::string(name) + Ansi(u8"»");
}

// The path as the user reads it in a message.
std::string ShownPath(std::string_view name) {
    return std::string(kRecordDirectory) + "/" + std::string(name) + kRecordFileSuffix;
}

std::string RecordNameOf(std::string_view recordFile) {
    constexpr std::string_view suffix = kRecordFileSuffix;
    if (recordFile.ends_with(suffix))
        recordFile.remove_suffix(suffix.size());
    return std::string(recordFile);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The index file's own rule for names: only A to Z fold to a to z.
bool EqualFoldingAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

std::string Decoded(std::string_view stored, int encoding) {
    return encoding == kEncodingUtf8 ? FromUtf8(stored) : std::string(stored);
}

struct SectionRecord {
    std::string key;   // Windows-1251, as RemoveKey compares it
    std::string value; // the record's name, as KeyValue gives it
};

// The records of one section of the open index, in file order, with their keys: the index
// operations give only the values, and a hand-written file may hold keys that differ from
// them ("abc" without "=" is a key with an empty value). The section is the one SelectGroup
// picks: the first group whose name matches, the top section for the empty name.
struct Section {
    bool found = false;
    std::vector<SectionRecord> records;
};

Section ReadSection(std::string_view group) {
    Section section;
    std::size_t ordinal = 0; // which group entry opens the section, from 1; 0: the top section
    if (!group.empty()) {
        if (!ExamineGroups())
            return section;
        for (std::size_t n = 1; NextGroup(); ++n) {
            if (EqualFoldingAscii(GroupName(), group)) {
                ordinal = n;
                break;
            }
        }
        if (ordinal == 0)
            return section;
    }
    section.found = true;
    const IndexDocument& doc = ProcessIndex();
    const int encoding = doc.FileEncoding();
    std::size_t groupsSeen = 0;
    for (const EntryView& e : doc.EntryList()) {
        if (e.Kind == EntryKind::Group) {
            if (++groupsSeen > ordinal)
                break;
            continue;
        }
        if (groupsSeen != ordinal || e.Kind != EntryKind::Pair)
            continue;
        std::string_view value = e.Text;
        while (!value.empty() && IsBlank(value.front()))
            value.remove_prefix(1);
        std::string name = Decoded(value, encoding);
        while (!name.empty() && IsBlank(name.back()))
            name.pop_back();
        section.records.push_back({Decoded(e.Key, encoding), std::move(name)});
    }
    return section;
}

// Closes the index after a failed step (no change was made, so nothing is written) and tells
// the user.
void AbandonIndex(const std::string& message) {
    CloseIndex();
    ShowError(message);
}

[[noreturn]] void EndAfterOpenFailure() {
    tk::MessageRequester(
        "",
        Ansi(u8"Файл не обноружен! В названии не допустимый знак! Удалить вручную запись из "
             u8"codalune.cdl!"),
        tk::MB_OK | tk::MB_ICONERROR);
    app::Shutdown();
    std::exit(0);
}

} // namespace

std::string CodePointList(const QString& characters) {
    std::string out;
    for (const char32_t ch : characters.toUcs4()) {
        if (!out.empty())
            out += ", ";
        out +=
            QStringLiteral("U+%1").arg(uint(ch), 4, 16, QLatin1Char('0')).toUpper().toStdString();
    }
    return out;
}

const std::string& CurrentRecordFile() {
    return g_currentRecordFile;
}

void ResetRecordStore() {
    g_currentRecordFile.clear();
    g_storedText.clear();
    g_heldBack = false;
    g_heldRevision = 0;
}

std::string RecordPath(std::string_view name) {
    if (name == "." || name == ".." ||
        name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
        return {};
    return std::string(kRecordDirectory) + "/" + codepage::AnsiToUtf8(name) + kRecordFileSuffix;
}

std::string CheckNewRecordName(std::string_view name) {
    std::string_view trimmed = name;
    while (!trimmed.empty() && IsBlank(trimmed.front()))
        trimmed.remove_prefix(1);
    if (trimmed.empty())
        return Ansi(u8"Введите имя записи: пустое имя не подходит.");
    if (IsBlank(name.front()) || IsBlank(name.back()))
        return Ansi(u8"Имя записи не может начинаться или кончаться пробелом.");
    // The index file would read these back as another entry: a comment, a group, a key cut at
    // the "=", or two lines.
    if (name.front() == ';' || name.front() == '[')
        return Ansi(u8"Имя записи не может начинаться со знака «;» или «[».");
    if (name.find('=') != std::string_view::npos)
        return Ansi(u8"Имя записи не может содержать знак «=».");
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20)
            return Ansi(u8"Имя записи не может содержать переводы строки и управляющие знаки.");
    // The body file's name: what this system refuses, and what Windows refuses, so that the
    // notebook can be copied there.
    if (name.find_first_of("/\\<>:\"|?*") != std::string_view::npos)
        return Ansi(u8"Имя записи не может содержать знаки / \\ < > : \" | ? *");
    if (RecordPath(name).empty())
        return Ansi(u8"Имена «.» и «..» не подходят для записи.");
    if (codepage::AnsiToUtf8(name).size() + std::string_view(kRecordFileSuffix).size() > NAME_MAX)
        return Ansi(u8"Имя записи слишком длинное для имени файла.");
    return {};
}

void LoadGroups() {
    OpenIndex(kIndexFileName);
    if (ExamineGroups()) {
        while (NextGroup())
            tk::AddGadgetItem(app::GroupCombo, -1, GroupName());
        tk::SetGadgetState(app::GroupCombo, 0);
        RefreshRecordList();
    }
    CloseIndex();
}

void RefreshRecordList() {
    const std::string group = tk::GetGadgetText(app::GroupCombo);
    tk::ClearGadgetItems(app::RecordList);
    OpenIndex(kIndexFileName);
    SelectGroup(group);
    if (ExamineKeys()) {
        while (NextKey())
            tk::AddGadgetItem(app::RecordList, 0, KeyValue());
    }
    CloseIndex();
}

bool HasUnsavedEdits() {
    if (g_currentRecordFile.empty())
        return false; // no record open: nothing the text could be saved to
    const platform::RichEdit* editor = Editor();
    return editor && RawText(editor) != g_storedText;
}

bool SettleUnsavedEdits() {
    if (!HasUnsavedEdits())
        return true;
    const int answer =
        tk::MessageRequester(kTitle,
                             Ansi(u8"В записи ") + Quoted(RecordNameOf(g_currentRecordFile)) +
                                 Ansi(u8" есть несохранённые изменения. Сохранить их?"),
                             tk::MB_YESNO | tk::MB_ICONQUESTION);
    return answer != tk::IDYES || SaveRecord();
}

void OpenRecord() {
    platform::RichEdit* editor = Editor();
    const std::string name = tk::GetGadgetText(app::RecordList);

    // A click on a row raises the row's selection and then the click itself. When the first
    // held the open back, the second is the same click: it must neither ask again nor open.
    if (g_heldBack) {
        g_heldBack = false;
        if (tk::EventType() == tk::GadgetEventType::LeftClick && editor &&
            editor->Revision() == g_heldRevision)
            return;
    }
    if (!SettleUnsavedEdits()) {
        // The edits could not be saved: they stay, and so does the open record. Without a
        // selection, the next click on any row raises a fresh selection event, so the held-back
        // state never swallows a later, deliberate click.
        g_heldBack = true;
        g_heldRevision = editor ? editor->Revision() : 0;
        tk::SetGadgetState(app::RecordList, -1);
        return;
    }

    tk::SetGadgetText(app::NameField, name);
    g_currentRecordFile = name + kRecordFileSuffix;
    const std::string path = RecordPath(name);
    if (path.empty())
        EndAfterOpenFailure();
    // A record's body file comes into being the first time the record is opened.
    platform::OpenFileReadWrite(0, path);
    platform::CloseFile(0);
    if (!platform::OpenFileRead(1, path))
        EndAfterOpenFailure();
    std::string body;
    const std::int64_t length = platform::FileLength(1);
    if (length > 0) {
        body.resize(std::size_t(length));
        const std::int64_t got = platform::ReadData(1, body.data(), length);
        body.resize(std::size_t(got > 0 ? got : 0));
    }
    platform::CloseFile(1);
    tk::SetGadgetText(app::NoteEditor, body);
    g_storedText = RawText(editor);
}

bool SaveRecord() {
    if (g_currentRecordFile.empty()) {
        ShowError(Ansi(u8"Запись не открыта, сохранять нечего. Выберите запись в списке."));
        return false;
    }
    const std::string name = RecordNameOf(g_currentRecordFile);
    const std::string shown = ShownPath(name);
    const std::string path = RecordPath(name);
    if (path.empty()) {
        ShowError(Ansi(u8"Не удалось сохранить файл ") + shown +
                  Ansi(u8": в названии недопустимый знак."));
        return false;
    }
    platform::RichEdit* editor = Editor();
    if (!editor)
        return false;

    // The body file holds Windows-1251; a character pasted from another program that the code
    // page cannot hold would silently become "?".
    const QString plain = editor->toPlainText();
    const QString missing = codepage::Unrepresentable(plain);
    if (!missing.isEmpty()) {
        const QString first = missing.left(missing.at(0).isHighSurrogate() ? 2 : 1);
        const qsizetype at = plain.indexOf(first);
        const qsizetype line = plain.left(at).count(QLatin1Char('\n')) + 1;
        ShowError(Ansi(u8"Файл ") + shown +
                  Ansi(u8" не сохранён: в тексте есть знаки, которых нет в кодировке "
                       u8"Windows-1251: ") +
                  CodePointList(missing) + Ansi(u8" (первый из них в строке ") +
                  std::to_string(line) + Ansi(u8"). Замените или удалите их и сохраните снова."));
        return false;
    }

    std::string body = editor::GetEditorText(app::NoteEditor);
    // The body read back ends with the line break the last save added: another one at every
    // save would grow the body by an empty line each time.
    if (body.empty() || (body.back() != '\n' && body.back() != '\r'))
        body += "\r\n";
    const platform::FileResult result = platform::ReplaceFileContents(path, body);
    if (!result.ok) {
        ShowError(Ansi(u8"Не удалось сохранить файл ") + shown + ": " + result.errorText +
                  Ansi(u8". Прежнее содержимое файла не изменено."));
        return false;
    }
    g_storedText = RawText(editor);
    tk::MessageRequester("Ok", Ansi(u8"Фаил сохранен"), tk::MB_OK);
    return true;
}

void DeleteRecord() {
    const int row = tk::GetGadgetState(app::RecordList);
    if (row < 0)
        return;
    const std::string name = tk::GetGadgetText(app::RecordList);
    const std::string notDeleted = Ansi(u8"Запись ") + Quoted(name) + Ansi(u8" не удалена: ");
    const std::string path = RecordPath(name);
    if (path.empty()) {
        ShowError(notDeleted +
                  Ansi(u8"в названии недопустимый знак. Удалите её вручную из codalune.cdl."));
        return;
    }
    const std::string group = tk::GetGadgetText(app::GroupCombo);

    if (!OpenIndex(kIndexFileName)) {
        AbandonIndex(notDeleted + "codalune.cdl: " + LastIndexError() + ".");
        return;
    }
    const Section section = ReadSection(group);
    if (!section.found) {
        AbandonIndex(notDeleted + Ansi(u8"группы ") + Quoted(group) +
                     Ansi(u8" больше нет в codalune.cdl."));
        RefreshRecordList();
        return;
    }
    // The rows stand in the reverse of the section's order: row 0 is its last record.
    const std::size_t rows = std::size_t(tk::CountGadgetItems(app::RecordList));
    const std::size_t at = rows - 1 - std::size_t(row);
    if (rows != section.records.size() || section.records[at].value != name) {
        AbandonIndex(notDeleted +
                     Ansi(u8"список записей не совпадает с codalune.cdl (файл изменён другой "
                          u8"программой). Список обновлён."));
        RefreshRecordList();
        return;
    }
    // RemoveKey takes the first key of that name in the section; an earlier record with the
    // same key would be removed in place of the selected one.
    const std::string& key = section.records[at].key;
    for (std::size_t i = 0; i < at; ++i) {
        if (EqualFoldingAscii(section.records[i].key, key)) {
            AbandonIndex(notDeleted + Ansi(u8"в группе несколько записей с ключом ") + Quoted(key) +
                         Ansi(u8". Удалите её вручную из codalune.cdl."));
            return;
        }
    }
    SelectGroup(group);
    RemoveKey(key);
    if (!ProcessIndex().IsModified()) {
        AbandonIndex(notDeleted + Ansi(u8"её ключ не найден в codalune.cdl."));
        return;
    }
    // Records of other groups may bear the same name, and so share the body file.
    bool bodyShared = false;
    for (const EntryView& e : ProcessIndex().EntryList()) {
        if (e.Kind != EntryKind::Pair)
            continue;
        std::string_view value = e.Text;
        while (!value.empty() && IsBlank(value.front()))
            value.remove_prefix(1);
        std::string other = Decoded(value, ProcessIndex().FileEncoding());
        while (!other.empty() && IsBlank(other.back()))
            other.pop_back();
        bodyShared = bodyShared || other == name;
    }
    if (!CloseIndex()) {
        ShowError(notDeleted + Ansi(u8"не удалось записать codalune.cdl: ") + LastIndexError() +
                  ".");
        return;
    }
    if (!bodyShared)
        platform::DeleteFile(path);
    tk::RemoveGadgetItem(app::RecordList, row);
    // The open record is gone on purpose: its text is no unsaved edit to ask about.
    if (g_currentRecordFile == name + kRecordFileSuffix)
        g_storedText = RawText(Editor());
}

bool CreateRecord(std::string_view name) {
    const std::string notCreated = Ansi(u8"Запись ") + Quoted(name) + Ansi(u8" не создана: ");
    if (const std::string reason = CheckNewRecordName(name); !reason.empty()) {
        ShowError(reason);
        return false;
    }
    const std::string group = tk::GetGadgetText(app::GroupCombo);
    if (!OpenIndex(kIndexFileName)) {
        AbandonIndex(notCreated + "codalune.cdl: " + LastIndexError() + ".");
        return false;
    }
    const Section section = ReadSection(group);
    if (!section.found) {
        AbandonIndex(notCreated + Ansi(u8"группы ") + Quoted(group) +
                     Ansi(u8" больше нет в codalune.cdl."));
        RefreshRecordList();
        return false;
    }
    // With no group selected, WriteKey puts a key into the first group when the file begins
    // with one. GroupCombo shows none only for a file without groups; one that has gained
    // groups since cannot take the record where the list shows it.
    if (group.empty()) {
        const std::vector<EntryView> entries = ProcessIndex().EntryList();
        if (!entries.empty() && entries.front().Kind == EntryKind::Group) {
            AbandonIndex(notCreated + Ansi(u8"в codalune.cdl появились группы. Перезапустите "
                                           u8"программу."));
            return false;
        }
    }
    // A key of that name would be overwritten by WriteKey; a value of that name is a second
    // row with the same body file (on Windows regardless of letter case).
    const std::string folded = codepage::Lower(name);
    for (const SectionRecord& r : section.records) {
        if (codepage::Lower(r.key) == folded || codepage::Lower(r.value) == folded) {
            AbandonIndex(notCreated +
                         (group.empty()
                              ? Ansi(u8"уже есть запись ")
                              : Ansi(u8"в группе ") + Quoted(group) + Ansi(u8" уже есть запись ")) +
                         Quoted(r.value) + ".");
            return false;
        }
    }
    SelectGroup(group);
    WriteKey(name, name);
    if (!CloseIndex()) {
        ShowError(notCreated + Ansi(u8"не удалось записать codalune.cdl: ") + LastIndexError() +
                  ".");
        return false;
    }
    tk::AddGadgetItem(app::RecordList, 0, name);
    return true;
}

} // namespace store
