#include "app/record_actions.h"

#include "app/error_box.h"
#include "app/main_window.h"
#include "app/outside_changes.h"
#include "app/program_state.h"
#include "app/record_actions_private.h"
#include "base/i18n.h"
#include "editor/rich_edit.h"
#include "session/fault_text.h"
#include "toolkit/toolkit.h"

#include <algorithm>
#include <vector>

using i18n::Format;
using i18n::Quoted;
using i18n::Tr;

namespace app {
namespace detail {

editor::RichEdit* Editor() {
    return qobject_cast<editor::RichEdit*>(tk::GadgetID(NoteEditor));
}

std::string ShownPath(std::string_view name) {
    return std::string(store::kRecordDirectory) + "/" + std::string(name) +
           store::kRecordFileSuffix;
}

bool ListIsStale(store::Fault fault) {
    return fault == store::Fault::GroupGone || fault == store::Fault::StaleList;
}

SelectedRow Selected() {
    SelectedRow selected;
    selected.row = tk::GetGadgetState(RecordList);
    if (selected.row < 0)
        return selected;
    const std::string name = tk::GetGadgetText(RecordList);
    const std::size_t row = std::size_t(selected.row);
    if (row < State().rowIds.size() && State().rowIds[row].name == name)
        selected.id = State().rowIds[row];
    else
        selected.id.entry = std::size_t(-1);
    selected.id.name = name;
    selected.id.group = tk::GetGadgetText(GroupCombo);
    return selected;
}

void LetEditorTakeText(bool open) {
    tk::SetGadgetReadOnly(NoteEditor, !open);
}

void ShowNoRecord() {
    tk::SetGadgetText(NameField, NoRecordName());
    tk::SetGadgetText(NoteEditor, "");
    LetEditorTakeText(false);
}

void CloseOpenRecord() {
    Session().Close();
    ShowNoRecord();
}

int OpenRecordRow() {
    const std::vector<store::RecordId>& rows = State().rowIds;
    for (std::size_t row = 0; row < rows.size(); ++row)
        if (Session().IsOpen() && rows[row].name == Session().Name())
            return int(row);
    return -1;
}

} // namespace detail

using namespace detail;

namespace {

bool SameRows(const std::vector<store::Record>& records) {
    if (records.size() != State().rowIds.size() ||
        int(records.size()) != tk::CountGadgetItems(RecordList))
        return false;
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].id != State().rowIds[i])
            return false;
    return true;
}

} // namespace

void ShowBodyFromDisk(std::string_view bytes, const store::FileStamp& stamp) {
    editor::RichEdit* editor = Editor();
    int line = 0;
    int column = 0;
    if (editor) {
        const int caret = editor->Caret().cpMax;
        line = editor->LineFromChar(caret);
        column = caret - editor->LineIndex(line);
    }
    tk::SetGadgetText(NoteEditor, bytes);
    Session().ShownFromDisk(stamp);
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

    // Another Codalune holding the index past the wait: what is shown stays (its write-back
    // brings the next reload).
    const auto groups = Session().Notebook().Groups();
    if (groups.fault() == store::Fault::IndexBusy)
        return;
    std::vector<std::string> names;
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

    const auto records = Session().Notebook().Records(tk::GetGadgetText(GroupCombo));
    if (records.fault() == store::Fault::IndexBusy)
        return;
    if (!records || !sameGroups || !SameRows(records.value())) {
        RefreshRecordList();
        for (std::size_t i = 0; !selected.empty() && i < State().rowIds.size(); ++i)
            if (State().rowIds[i].name == selected) {
                tk::SetGadgetState(RecordList, int(i));
                break;
            }
    }

    const std::string open = OpenRecordName();
    if (open.empty() || HasUnsavedEdits())
        return;
    const auto all = Session().Notebook().AllRecords();
    if (!all)
        return;
    bool exists = false;
    for (const store::RecordFile& file : all.value())
        exists = exists || file.record.name == open;
    if (!exists)
        CloseOpenRecord();
}

void LoadGroups() {
    WatchNotebook(); // first, so that a change made while the lists are read is seen
    LetEditorTakeText(Session().IsOpen());
    if (const auto groups = Session().Notebook().Groups()) {
        for (const store::Group& group : groups.value())
            tk::AddGadgetItem(GroupCombo, -1, group.name);
        tk::SetGadgetState(GroupCombo, 0);
    }
    RefreshRecordList();
}

void RefreshRecordList() {
    tk::ClearGadgetItems(RecordList);
    State().rowIds.clear();
    const auto records = Session().Notebook().Records(tk::GetGadgetText(GroupCombo));
    if (!records)
        return;
    for (const store::Record& record : records.value()) {
        tk::AddGadgetItem(RecordList, -1, record.name);
        State().rowIds.push_back(record.id);
    }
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
    if (State().heldBack) {
        State().heldBack = false;
        if (tk::EventType() == tk::GadgetEventType::LeftClick && editor &&
            editor->Revision() == State().heldRevision)
            return AfterOpen::Continue;
    }
    if (!SettleUnsavedEdits()) {
        // Kept (the user went back) or not saved: the edits stay, and so does the open record,
        // its row selected again. Any other row's next click raises a fresh selection event, so
        // the held-back state never swallows a later, deliberate click.
        State().heldBack = true;
        State().heldRevision = editor ? editor->Revision() : 0;
        tk::SetGadgetState(RecordList, OpenRecordRow());
        return AfterOpen::Continue;
    }

    // Settled: saved, given up, or never changed.
    const auto body = Session().Open(tk::GetGadgetText(GroupCombo), name);
    tk::SetGadgetText(NameField, name);
    if (!body && body.fault() != store::Fault::NameLeavesFiles) {
        // A file outside the notebook's files/ is neither shown nor ever written; a file the
        // system will not make or read is told with its reason. The program goes on.
        CloseOpenRecord();
        ShowError(Format(body.fault() == store::Fault::BodyOutside
                             ? Tr("RecordActions",
                                  "Запись %1 не открыта. Файл %2: %3 Codalune не читает и не "
                                  "пишет файлы вне папки files записной книжки.")
                             : Tr("RecordActions", "Запись %1 не открыта. Файл %2: %3"),
                         {Quoted(name), ShownPath(name), session::FaultText(body)}));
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
    return AfterOpen::Continue;
}

void ReloadGroups(std::string_view shown) {
    tk::ClearGadgetItems(GroupCombo);
    int index = 0;
    if (const auto groups = Session().Notebook().Groups()) {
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

} // namespace app
