#include "app/record_actions.h"

#include "app/main_window.h"
#include "app/outside_changes.h"
#include "app/search_actions.h"
#include "base/codepage.h"
#include "base/i18n.h"
#include "editor/editor_primitives.h"
#include "editor/rich_edit.h"
#include "store/recovery.h"
#include "toolkit/toolkit.h"

#include <algorithm>
#include <vector>

using codepage::Ansi;
using i18n::Tr;

namespace app {
namespace {

store::Notebook g_notebook;
// The records behind RecordList's rows, row by row: what tells the entry of a row exactly,
// however the names repeat.
std::vector<store::RecordId> g_rowIds;
std::string g_currentRecordFile;
// The open record's body file as it was last read or written here: what a save checks first.
store::FileStamp g_bodyStamp;
// An open that was held back because saving the edits failed, and the editor revision then.
// The click's second event (the button's release) must not ask again.
bool g_heldBack = false;
quint64 g_heldRevision = 0;
// Where the open record's unsaved text goes when the session ends under the program: named at
// the open, since the end of a session is no moment to allocate or to ask.
store::history::RecoverySlot g_recovery;
// The recovery file whose text NoteEditor holds as the open record's unsaved edits; it goes
// once they are saved or given up.
std::string g_restoredFrom;

constexpr std::string_view kTitle = "Codalune";

editor::RichEdit* Editor() {
    return qobject_cast<editor::RichEdit*>(tk::GadgetID(NoteEditor));
}

void ShowError(const std::string& text) {
    tk::MessageRequester(kTitle, text, tk::MB_OK | tk::MB_ICONERROR);
}

std::string Quoted(std::string_view name) {
    return Tr("RecordActions", "«") + std::string(name) + Tr("RecordActions", "»");
}

// The path as the user reads it in a message.
std::string ShownPath(std::string_view name) {
    return std::string(store::kRecordDirectory) + "/" + std::string(name) +
           store::kRecordFileSuffix;
}

std::string RecordNameOf(std::string_view recordFile) {
    constexpr std::string_view suffix = store::kRecordFileSuffix;
    if (recordFile.ends_with(suffix))
        recordFile.remove_suffix(suffix.size());
    return std::string(recordFile);
}

// A list that no longer matches the file is shown again as the file holds it.
bool ListIsStale(store::Fault fault) {
    return fault == store::Fault::GroupGone || fault == store::Fault::StaleList;
}

// The record behind RecordList's selected row, as the Notebook is to check it. A row the ids do
// not match (the list was changed behind them) names no entry: the Notebook refuses it as a
// stale list. Row -1 when none is selected.
struct SelectedRow {
    int row = -1;
    store::RecordId id;
};

SelectedRow Selected() {
    SelectedRow selected;
    selected.row = tk::GetGadgetState(RecordList);
    if (selected.row < 0)
        return selected;
    const std::string name = tk::GetGadgetText(RecordList);
    const std::size_t row = std::size_t(selected.row);
    if (row < g_rowIds.size() && g_rowIds[row].name == name)
        selected.id = g_rowIds[row];
    else
        selected.id.entry = std::size_t(-1);
    selected.id.name = name;
    selected.id.group = tk::GetGadgetText(GroupCombo);
    return selected;
}

void ShowFailure(const std::string& lead, std::string_view name, const std::string& reason) {
    ShowError(lead + Quoted(name) + Tr("RecordActions", " не ") + reason);
}

void DropRestoredText() {
    if (!g_restoredFrom.empty())
        (void)store::history::DiscardRecovery(g_notebook.Folder(), g_restoredFrom);
    g_restoredFrom.clear();
}

// With no record open the editor takes no typing: there is nothing its text could be saved to.
void LetEditorTakeText(bool open) {
    tk::SetGadgetReadOnly(NoteEditor, !open);
}

void CloseOpenRecord() {
    DropRestoredText();
    g_recovery = {};
    g_currentRecordFile.clear();
    g_bodyStamp = {};
    tk::SetGadgetText(NameField, NoRecordName());
    tk::SetGadgetText(NoteEditor, "");
    LetEditorTakeText(false);
    WatchNotebook();
}

// The row of the open record, when RecordList shows it; -1 otherwise.
int OpenRecordRow() {
    for (std::size_t row = 0; row < g_rowIds.size(); ++row)
        if (g_rowIds[row].name + store::kRecordFileSuffix == g_currentRecordFile)
            return int(row);
    return -1;
}

bool SameRows(const std::vector<store::Record>& records) {
    if (records.size() != g_rowIds.size() ||
        int(records.size()) != tk::CountGadgetItems(RecordList))
        return false;
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].id != g_rowIds[i])
            return false;
    return true;
}

} // namespace

const store::Notebook& CurrentNotebook() {
    return g_notebook;
}

void UseNotebook(store::Notebook notebook) {
    g_notebook = std::move(notebook);
}

const std::string& CurrentRecordFile() {
    return g_currentRecordFile;
}

void ResetRecordActions() {
    g_notebook = store::Notebook();
    g_rowIds.clear();
    g_currentRecordFile.clear();
    g_bodyStamp = {};
    g_heldBack = false;
    g_heldRevision = 0;
    g_recovery = {};
    g_restoredFrom.clear();
    StopWatchingNotebook();
}

const store::FileStamp& OpenBodyStamp() {
    return g_bodyStamp;
}

void SetOpenBodyStamp(const store::FileStamp& stamp) {
    g_bodyStamp = stamp;
}

void ShowBodyFromDisk(std::string_view bytes, const store::FileStamp& stamp) {
    editor::RichEdit* editor = Editor();
    int line = 0;
    int column = 0;
    if (editor) {
        const int caret = editor->textCursor().position();
        line = editor->LineFromChar(caret);
        column = caret - editor->LineIndex(line);
    }
    tk::SetGadgetText(NoteEditor, bytes);
    g_bodyStamp = stamp;
    if (!editor)
        return;
    line = std::min(line, editor->LineCount() - 1);
    const int start = editor->LineIndex(line);
    const int at = start + std::min(column, editor->LineLength(start));
    editor->SetSelection(at, at);
    editor->MarkUnmodified();
}

void ReloadGroupsAndRows() {
    const std::string shown = tk::GetGadgetText(GroupCombo);
    const int row = tk::GetGadgetState(RecordList);
    const std::string selected = row >= 0 ? tk::GetGadgetText(RecordList) : std::string();

    std::vector<std::string> names;
    if (const auto groups = g_notebook.Groups())
        for (const store::Group& group : groups.value())
            names.push_back(group.name);
    bool sameGroups = int(names.size()) == tk::CountGadgetItems(GroupCombo);
    for (std::size_t i = 0; sameGroups && i < names.size(); ++i)
        sameGroups = tk::GetGadgetItemText(GroupCombo, int(i)) == names[i];
    if (!sameGroups) {
        tk::ClearGadgetItems(GroupCombo);
        int show = -1;
        for (std::size_t i = 0; i < names.size(); ++i) {
            tk::AddGadgetItem(GroupCombo, -1, names[i]);
            if (show < 0 && names[i] == shown)
                show = int(i);
        }
        show = std::max(show, 0);
        tk::SetGadgetState(GroupCombo, show);
    }

    const auto records = g_notebook.Records(tk::GetGadgetText(GroupCombo));
    if (!records || !sameGroups || !SameRows(records.value())) {
        RefreshRecordList();
        for (std::size_t i = 0; !selected.empty() && i < g_rowIds.size(); ++i)
            if (g_rowIds[i].name == selected) {
                tk::SetGadgetState(RecordList, int(i));
                break;
            }
    }

    const std::string open = OpenRecordName();
    if (open.empty() || HasUnsavedEdits())
        return;
    bool exists = false;
    if (const auto all = g_notebook.AllRecords())
        for (const store::RecordFile& file : all.value())
            exists = exists || file.record.name == open;
    if (!exists)
        CloseOpenRecord();
}

void LoadGroups() {
    WatchNotebook(); // first, so that a change made while the lists are read is seen
    LetEditorTakeText(!g_currentRecordFile.empty());
    if (const auto groups = g_notebook.Groups()) {
        for (const store::Group& group : groups.value())
            tk::AddGadgetItem(GroupCombo, -1, group.name);
        tk::SetGadgetState(GroupCombo, 0);
    }
    RefreshRecordList();
}

void RefreshRecordList() {
    tk::ClearGadgetItems(RecordList);
    g_rowIds.clear();
    const auto records = g_notebook.Records(tk::GetGadgetText(GroupCombo));
    if (!records)
        return;
    for (const store::Record& record : records.value()) {
        tk::AddGadgetItem(RecordList, -1, record.name);
        g_rowIds.push_back(record.id);
    }
}

bool HasUnsavedEdits() {
    if (g_currentRecordFile.empty())
        return false; // no record open: nothing the text could be saved to
    const editor::RichEdit* editor = Editor();
    // The editor's mark is set at the open and at every save; it answers in the time of the lines
    // edited since, never by comparing the whole text.
    return editor && editor->IsModified();
}

bool SettleUnsavedEdits() {
    if (!HasUnsavedEdits())
        return true;
    const int answer = tk::MessageRequester(
        kTitle,
        Tr("RecordActions", "В записи ") + Quoted(RecordNameOf(g_currentRecordFile)) +
            Tr("RecordActions", " есть несохранённые изменения. Сохранить их?"),
        tk::MB_YESNOCANCEL | tk::MB_ICONQUESTION);
    if (answer == tk::IDCANCEL)
        return false; // the user goes back to the record and its edits
    if (answer == tk::IDYES)
        return SaveRecord();
    DropRestoredText(); // the user gave the edits up
    return true;
}

AfterOpen OpenRecord() {
    editor::RichEdit* editor = Editor();
    // A click beside the rows, or a selection that went, names no record: nothing opens, and
    // the open record stays as it is.
    if (tk::GetGadgetState(RecordList) < 0)
        return AfterOpen::Continue;
    const std::string name = tk::GetGadgetText(RecordList);

    // A click on a row raises the row's selection and then the click itself. When the first
    // held the open back, the second is the same click: it must neither ask again nor open.
    if (g_heldBack) {
        g_heldBack = false;
        if (tk::EventType() == tk::GadgetEventType::LeftClick && editor &&
            editor->Revision() == g_heldRevision)
            return AfterOpen::Continue;
    }
    if (!SettleUnsavedEdits()) {
        // Kept (the user went back) or not saved: the edits stay, and so does the open record,
        // its row selected again. Any other row's next click raises a fresh selection event, so
        // the held-back state never swallows a later, deliberate click.
        g_heldBack = true;
        g_heldRevision = editor ? editor->Revision() : 0;
        tk::SetGadgetState(RecordList, OpenRecordRow());
        return AfterOpen::Continue;
    }

    DropRestoredText(); // settled: saved, given up, or never changed
    tk::SetGadgetText(NameField, name);
    g_currentRecordFile = name + store::kRecordFileSuffix;
    const auto body = g_notebook.ReadBody(name, &g_bodyStamp);
    if (body.fault() == store::Fault::BodyOutside) {
        // A file outside the notebook's files/: neither shown nor ever written.
        CloseOpenRecord();
        ShowError(Tr("RecordActions", "Запись ") + Quoted(name) +
                  Tr("RecordActions", " не открыта. Файл ") + ShownPath(name) + ": " +
                  body.reason() +
                  Tr("RecordActions",
                     " Codalune не читает и не пишет файлы вне папки files записной книжки."));
        return AfterOpen::Continue;
    }
    if (!body) {
        tk::MessageRequester(
            "",
            Tr("RecordActions",
               "Файл не обноружен! В названии не допустимый знак! Удалить вручную запись из "
               "codalune.cdl!"),
            tk::MB_OK | tk::MB_ICONERROR);
        return AfterOpen::EndProgram;
    }
    tk::SetGadgetText(NoteEditor, body.value());
    LetEditorTakeText(true);
    if (editor)
        editor->MarkUnmodified();
    g_recovery.Prepare(g_notebook.Folder(), tk::GetGadgetText(GroupCombo), name,
                       g_notebook.BodyPath(name));
    WatchNotebook();
    return AfterOpen::Continue;
}

namespace {

// SaveRecord; with outside, over the change made outside that the user has chosen to replace.
bool SaveOpenRecord(const store::FileStamp* outside) {
    if (g_currentRecordFile.empty()) {
        ShowError(
            Tr("RecordActions", "Запись не открыта, сохранять нечего. Выберите запись в списке."));
        return false;
    }
    const std::string name = RecordNameOf(g_currentRecordFile);
    const std::string shown = ShownPath(name);
    editor::RichEdit* editor = Editor();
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
        ShowError(Tr("RecordActions", "Файл ") + shown +
                  Tr("RecordActions", " не сохранён: в тексте есть знаки, которых нет в кодировке "
                                      "Windows-1251: ") +
                  codepage::CodePointList(missing) +
                  Tr("RecordActions", " (первый из них в строке ") + std::to_string(line) +
                  Tr("RecordActions", "). Замените или удалите их и сохраните снова."));
        return false;
    }

    std::string body = editor::GetEditorText(NoteEditor);
    // The body read back ends with the line break the last save added: another one at every
    // save would grow the body by an empty line each time.
    if (body.empty() || (body.back() != '\n' && body.back() != '\r'))
        body += "\r\n";
    // Over a change the user has seen: its stamp, and the outside body becomes a version.
    const auto saved = g_notebook.SaveBody(name, body, outside ? *outside : g_bodyStamp);
    if (!saved) {
        if (saved.fault() == store::Fault::BodyChangedOutside)
            return SettleOutsideChange(true);
        ShowError(Tr("RecordActions", "Не удалось сохранить файл ") + shown + ": " +
                  saved.reason());
        return false;
    }
    g_bodyStamp = saved.value();
    editor->MarkUnmodified();
    SearchRecordSaved(name);
    DropRestoredText();
    tk::MessageRequester("Ok", Tr("RecordActions", "Фаил сохранен"), tk::MB_OK);
    return true;
}

} // namespace

bool SaveRecord() {
    return SaveOpenRecord(nullptr);
}

bool SaveRecordOver(const store::FileStamp& outside) {
    return SaveOpenRecord(&outside);
}

void DeleteRecord() {
    const SelectedRow selected = Selected();
    if (selected.row < 0)
        return;
    const int row = selected.row;
    const store::RecordId& id = selected.id;
    const std::string& name = id.name;
    // The open record's unsaved edits are offered for saving first: saved, they go into the
    // trash with the body.
    if (g_currentRecordFile == name + store::kRecordFileSuffix && !SettleUnsavedEdits())
        return;

    const auto deleted = g_notebook.Delete(id);
    if (!deleted) {
        ShowError(Tr("RecordActions", "Запись ") + Quoted(name) +
                  Tr("RecordActions", " не удалена: ") + deleted.reason());
        if (ListIsStale(deleted.fault()))
            RefreshRecordList();
        return;
    }
    tk::RemoveGadgetItem(RecordList, row);
    store::Notebook::AfterRemoval(g_rowIds, id);
    SearchRecordRemoved(id.group, name);
    // Saving the open record after this would bring its body file back as an orphan.
    if (g_currentRecordFile == name + store::kRecordFileSuffix)
        CloseOpenRecord();
}

bool CreateRecord(std::string_view name) {
    const std::string group = tk::GetGadgetText(GroupCombo);
    const auto created = g_notebook.Create(group, name);
    if (!created) {
        // A refused name is told as it is; every other failure names the record.
        ShowError(created.fault() == store::Fault::NameRefused
                      ? created.reason()
                      : Tr("RecordActions", "Запись ") + Quoted(name) +
                            Tr("RecordActions", " не создана: ") + created.reason());
        if (created.fault() == store::Fault::GroupGone)
            RefreshRecordList();
        return false;
    }
    tk::AddGadgetItem(RecordList, 0, name);
    store::Notebook::AfterInsertion(g_rowIds, created.value());
    SearchRecordCreated(created.value().group, name);
    g_rowIds.insert(g_rowIds.begin(), created.value());
    return true;
}

int KeepEditsForRecovery() {
    if (!HasUnsavedEdits())
        return 0;
    const std::string text = editor::GetEditorText(NoteEditor);
    const int error = g_recovery.Write(text.data(), text.size());
    if (error == 0)
        DropRestoredText(); // the new file holds these edits too
    // Settled either way: the session is ending, and no question may hold it up.
    if (editor::RichEdit* editor = Editor())
        editor->MarkUnmodified();
    return error;
}

bool RestoreRecoveredText(std::string_view group, std::string_view name, std::string_view text,
                          std::string recoveryId) {
    // The record's group and row, as the user would pick them.
    int groupIndex = -1;
    for (int i = 0; i < tk::CountGadgetItems(GroupCombo) && groupIndex < 0; ++i)
        if (tk::GetGadgetItemText(GroupCombo, i) == group)
            groupIndex = i;
    if (groupIndex >= 0) {
        tk::SetGadgetState(GroupCombo, groupIndex);
        RefreshRecordList();
    } else if (!group.empty() || tk::CountGadgetItems(GroupCombo) > 0) {
        return false;
    }
    const auto row = std::find_if(g_rowIds.begin(), g_rowIds.end(),
                                  [&](const store::RecordId& id) { return id.name == name; });
    if (row == g_rowIds.end())
        return false;
    tk::SetGadgetState(RecordList, int(row - g_rowIds.begin()));
    // A body file that cannot be opened ends the program after a click; here the recovered
    // text is shown instead, so nothing of it is lost.
    if (OpenRecord() == AfterOpen::EndProgram ||
        g_currentRecordFile != std::string(name) + store::kRecordFileSuffix) {
        CloseOpenRecord();
        return false;
    }
    tk::SetGadgetText(NoteEditor, text);
    g_restoredFrom = std::move(recoveryId);
    return true;
}

void ShowRecoveredText(std::string_view text) {
    CloseOpenRecord();
    tk::SetGadgetText(NameField,
                      Tr("RecordActions", "Восстановленный текст (не сохранён в записи)"));
    tk::SetGadgetText(NoteEditor, text);
}

} // namespace app

namespace app {

std::string SelectedRecordName() {
    return tk::GetGadgetState(RecordList) < 0 ? std::string() : tk::GetGadgetText(RecordList);
}

bool RenameRecord(std::string_view newName) {
    const SelectedRow selected = Selected();
    if (selected.row < 0)
        return false;
    const auto renamed = g_notebook.Rename(selected.id, newName);
    if (!renamed) {
        if (renamed.fault() == store::Fault::NameRefused)
            ShowError(renamed.reason());
        else
            ShowFailure(Tr("RecordActions", "Запись "), selected.id.name,
                        Tr("RecordActions", "переименована: ") + renamed.reason());
        if (ListIsStale(renamed.fault()))
            RefreshRecordList();
        return false;
    }
    SearchRecordRenamed(selected.id.group, selected.id.name, renamed.value().group,
                        renamed.value().name);
    const std::size_t row = std::size_t(selected.row);
    g_rowIds[row] = renamed.value();
    tk::RemoveGadgetItem(RecordList, selected.row);
    tk::AddGadgetItem(RecordList, selected.row, renamed.value().name);
    tk::SetGadgetState(RecordList, selected.row);
    if (g_currentRecordFile == selected.id.name + store::kRecordFileSuffix) {
        g_currentRecordFile = renamed.value().name + store::kRecordFileSuffix;
        tk::SetGadgetText(NameField, renamed.value().name);
        WatchNotebook(); // the body file has a new name; its stamp holds as it was
    }
    return true;
}

bool MoveRecord(std::string_view group) {
    const SelectedRow selected = Selected();
    if (selected.row < 0)
        return false;
    const auto moved = g_notebook.MoveToGroup(selected.id, group);
    if (!moved) {
        ShowFailure(Tr("RecordActions", "Запись "), selected.id.name,
                    Tr("RecordActions", "перемещена: ") + moved.reason());
        if (ListIsStale(moved.fault()))
            RefreshRecordList();
        return false;
    }
    SearchRecordRenamed(selected.id.group, selected.id.name, moved.value().group,
                        moved.value().name);
    // The ids behind the list: the entry left this section and went in further on.
    tk::RemoveGadgetItem(RecordList, selected.row);
    store::Notebook::AfterRemoval(g_rowIds, selected.id);
    store::Notebook::AfterInsertion(g_rowIds, moved.value());
    return true;
}

void ReloadGroups(std::string_view shown) {
    tk::ClearGadgetItems(GroupCombo);
    int index = 0;
    if (const auto groups = g_notebook.Groups()) {
        int n = 0;
        for (const store::Group& group : groups.value()) {
            tk::AddGadgetItem(GroupCombo, -1, group.name);
            if (group.name == shown && index == 0)
                index = n;
            ++n;
        }
    }
    tk::SetGadgetState(GroupCombo, index);
    RefreshRecordList();
}

bool CreateGroup(std::string_view name) {
    const store::Status made = g_notebook.NewGroup(name);
    if (!made) {
        if (made.fault() == store::Fault::NameRefused)
            ShowError(made.reason());
        else
            ShowFailure(Tr("RecordActions", "Группа "), name,
                        Tr("RecordActions", "создана: ") + made.reason());
        return false;
    }
    ReloadGroups(name);
    return true;
}

bool RenameShownGroup(std::string_view newName) {
    const std::string group = tk::GetGadgetText(GroupCombo);
    const store::Status renamed = g_notebook.RenameGroup(group, newName);
    if (!renamed) {
        if (renamed.fault() == store::Fault::NameRefused)
            ShowError(renamed.reason());
        else
            ShowFailure(Tr("RecordActions", "Группа "), group,
                        Tr("RecordActions", "переименована: ") + renamed.reason());
        if (renamed.fault() == store::Fault::GroupGone)
            ReloadGroups(group);
        return false;
    }
    SearchNotebookChanged(); // every record of the group is another one for the search
    ReloadGroups(newName);
    return true;
}

void DeleteGroupAsked() {
    const std::string group = tk::GetGadgetText(GroupCombo);
    const auto records = g_notebook.Records(group);
    if (!records) {
        ShowFailure(Tr("RecordActions", "Группа "), group,
                    Tr("RecordActions", "удалена: ") + records.reason());
        ReloadGroups(group);
        return;
    }
    if (!records.value().empty() &&
        tk::MessageRequester(
            kTitle,
            Tr("RecordActions", "В группе ") + Quoted(group) + Tr("RecordActions", " записей: ") +
                std::to_string(records.value().size()) +
                Tr("RecordActions", ". Удалить группу? Её записи перейдут в корзину."),
            tk::MB_YESNO | tk::MB_ICONQUESTION) != tk::IDYES)
        return;
    for (const store::Record& r : records.value())
        if (g_currentRecordFile == r.name + store::kRecordFileSuffix && !SettleUnsavedEdits())
            return;
    const auto deleted = g_notebook.DeleteGroup(group);
    if (!deleted) {
        ShowFailure(Tr("RecordActions", "Группа "), group,
                    Tr("RecordActions", "удалена: ") + deleted.reason());
        if (ListIsStale(deleted.fault()))
            ReloadGroups(group);
        return;
    }
    for (const store::Record& r : records.value()) {
        SearchRecordRemoved(group, r.name);
        if (g_currentRecordFile == r.name + store::kRecordFileSuffix)
            CloseOpenRecord();
    }
    ReloadGroups("");
}

std::optional<store::RecordId> RestoreTrashed(const std::string& trashId) {
    const auto restored = g_notebook.RestoreFromTrash(trashId, tk::GetGadgetText(GroupCombo));
    if (!restored) {
        ShowError(Tr("RecordActions", "Запись не восстановлена: ") + restored.reason());
        return std::nullopt;
    }
    SearchRecordCreated(restored.value().group, restored.value().name);
    ReloadGroups(restored.value().group);
    for (std::size_t row = 0; row < g_rowIds.size(); ++row)
        if (g_rowIds[row] == restored.value())
            tk::SetGadgetState(RecordList, int(row));
    return restored.value();
}

std::string OpenRecordName() {
    return RecordNameOf(g_currentRecordFile);
}

bool RestoreOpenRecordVersion(const std::string& versionId) {
    if (g_currentRecordFile.empty() || !SettleUnsavedEdits())
        return false;
    const std::string name = RecordNameOf(g_currentRecordFile);
    const auto restored = g_notebook.RestoreVersion(name, versionId);
    if (!restored) {
        ShowError(Tr("RecordActions", "Версия записи ") + Quoted(name) +
                  Tr("RecordActions", " не восстановлена: ") + restored.reason());
        return false;
    }
    SearchRecordSaved(name);
    tk::SetGadgetText(NoteEditor, restored.value());
    if (editor::RichEdit* editor = Editor())
        editor->MarkUnmodified();
    // Written here: the next save compares with these bytes.
    g_bodyStamp = store::StampWritten(g_notebook.BodyPath(name), restored.value());
    return true;
}

} // namespace app
