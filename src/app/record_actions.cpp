#include "app/record_actions.h"

#include "app/error_box.h"
#include "app/main_window.h"
#include "app/outside_changes.h"
#include "app/program_state.h"
#include "app/record_actions_private.h"
#include "app/search_actions.h"
#include "base/codepage.h"
#include "base/i18n.h"
#include "editor/editor_primitives.h"
#include "editor/rich_edit.h"
#include "session/fault_text.h"
#include "store/recovery.h"
#include "toolkit/toolkit.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

using codepage::Ansi;
using i18n::Format;
using i18n::Quoted;
using i18n::Tr;

namespace app {

using namespace detail;

const store::Notebook& CurrentNotebook() {
    return Session().Notebook();
}

std::string CurrentRecordFile() {
    return Session().FileName();
}

bool HasUnsavedEdits() {
    if (!Session().IsOpen())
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
        Format(Tr("RecordActions", "В записи %1 есть несохранённые изменения. Сохранить их?"),
               {Quoted(Session().Name())}),
        tk::MB_YESNOCANCEL | tk::MB_ICONQUESTION);
    if (answer == tk::IDCANCEL)
        return false; // the user goes back to the record and its edits
    if (answer == tk::IDYES)
        return SaveRecord();
    Session().DropRecovery(); // the user gave the edits up
    return true;
}

namespace {

// The open record as a new one of that name in its group (the first group shown when its own
// is gone), the edits kept: the caller saves them. Its body file, when there is one already,
// is the one the edits came from only if no other program has written it since (the save
// checks the stamp, as always).
bool OpenAsNewRecord(const std::string& name) {
    session::RecordSession& session = Session();
    auto created = session.Create(session.Group(), name);
    if (!created && created.fault() == store::Fault::GroupGone)
        created = session.Create(tk::GetGadgetText(GroupCombo), name);
    if (!created) {
        ShowChangeFailure(created, Tr("RecordActions", "Запись %1 не создана: %2"), name);
        return false;
    }
    const bool sameBody = name == session.Name();
    session.Follow(created.value());
    if (!sameBody || session.Notebook().StampBody(name).kind == store::FileStamp::Kind::Missing)
        session.ShownFromDisk({}); // no body file yet: the save makes it
    return true;
}

// "name (2)", "name (3)" ...: the first that no record of the notebook and no body file bears.
std::string FreeNameLike(const std::string& name) {
    std::vector<std::string> taken;
    if (const auto all = Session().Notebook().AllRecords())
        for (const store::RecordFile& file : all.value())
            taken.push_back(file.record.name);
    for (int n = 2;; ++n) {
        std::string candidate = name + " (" + std::to_string(n) + ")";
        if (std::find(taken.begin(), taken.end(), candidate) == taken.end() &&
            Session().Notebook().StampBody(candidate).kind == store::FileStamp::Kind::Missing)
            return candidate;
    }
}

// Before a save: the notebook must still list the open record's body file. When another
// program renamed the record or deleted it, the user chooses where the edits go: into the
// renamed record, into the record made anew, or into a new record of a free name. True when
// the save may go on (the open record is then the chosen one, its list shown again).
bool EnsureListed() {
    session::RecordSession& session = Session();
    const std::string name = session.Name();
    const std::string group = session.Group();
    const session::Whereabouts where = session.Locate();
    if (where.kind == session::Whereabouts::Kind::Listed) {
        if (session.Group() != group) // moved by another program: it is shown where it is now
            tk::SetGadgetText(NameField, session.Name());
        return true;
    }
    const std::string fresh = FreeNameLike(name);
    std::vector<std::string> buttons;
    std::string question;
    if (where.kind == session::Whereabouts::Kind::Renamed) {
        question = Format(Tr("RecordActions",
                             "Запись «%1» переименована другой программой в «%2», пока здесь "
                             "были несохранённые изменения. Куда их сохранить?"),
                          {name, where.record.name});
        buttons.push_back(Format(Tr("RecordActions", "В запись «%1»"), {where.record.name}));
    } else {
        question = Format(Tr("RecordActions", "Запись «%1» удалена другой программой, пока здесь "
                                              "были несохранённые изменения. Куда их сохранить?"),
                          {name});
    }
    buttons.push_back(Format(Tr("RecordActions", "Создать «%1» заново"), {name}));
    buttons.push_back(Format(Tr("RecordActions", "В новую запись «%1»"), {fresh}));
    buttons.push_back(Tr("RecordActions", "Отмена"));
    int answer = tk::QuestionRequester(kTitle, question, buttons, int(buttons.size()) - 1,
                                       tk::MB_ICONWARNING);
    if (where.kind != session::Whereabouts::Kind::Renamed && answer >= 0)
        ++answer; // the same numbers for both questions
    bool ready = false;
    switch (answer) {
    case 0:
        session.Follow(where.record);
        ready = true;
        break;
    case 1:
        ready = OpenAsNewRecord(name);
        break;
    case 2:
        ready = OpenAsNewRecord(fresh);
        break;
    default:
        return false; // put off: the edits stay, unsaved
    }
    if (ready) {
        tk::SetGadgetText(NameField, session.Name());
        ReloadGroups(session.Group());
        for (std::size_t row = 0; row < State().rowIds.size(); ++row)
            if (State().rowIds[row].name == session.Name())
                tk::SetGadgetState(RecordList, int(row));
    }
    return ready;
}

// SaveRecord; with outside, over the change made outside that the user has chosen to replace.
bool SaveOpenRecord(const store::FileStamp* outside) {
    if (!Session().IsOpen()) {
        ShowError(
            Tr("RecordActions", "Запись не открыта, сохранять нечего. Выберите запись в списке."));
        return false;
    }
    editor::RichEdit* editor = Editor();
    if (!editor)
        return false;
    // Another program may have renamed or deleted the record: a body file no record names
    // would keep the edits where nothing finds them.
    if (!EnsureListed())
        return false;
    const std::string name = Session().Name();
    const std::string shown = ShownPath(name);

    // The body file holds Windows-1251; a character pasted from another program that the code
    // page cannot hold would silently become "?".
    const QString plain = editor->toPlainText();
    const QString missing = codepage::Unrepresentable(plain);
    if (!missing.isEmpty()) {
        const QString first = missing.left(missing.at(0).isHighSurrogate() ? 2 : 1);
        const qsizetype at = plain.indexOf(first);
        const qsizetype line = plain.left(at).count(QLatin1Char('\n')) + 1;
        ShowError(Format(Tr("RecordActions",
                            "Файл %1 не сохранён: в тексте есть знаки, которых нет в кодировке "
                            "Windows-1251: %2 (первый из них в строке %3). Замените или удалите "
                            "их и сохраните снова."),
                         {shown, codepage::CodePointList(missing), std::to_string(line)}));
        return false;
    }

    std::string body = editor::GetEditorText(NoteEditor);
    // The body read back ends with the line break the last save added: another one at every
    // save would grow the body by an empty line each time.
    if (body.empty() || (body.back() != '\n' && body.back() != '\r'))
        body += "\r\n";
    // Over a change the user has seen: its stamp, and the outside body becomes a version.
    const auto saved = Session().Save(body, outside);
    if (!saved) {
        if (saved.fault() == store::Fault::BodyChangedOutside)
            return SettleOutsideChange(true);
        ShowError(Format(Tr("RecordActions", "Не удалось сохранить файл %1: %2"),
                         {shown, session::FaultText(saved)}));
        return false;
    }
    editor->MarkUnmodified();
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
    if (Session().IsOpen() && Session().Name() == name && !SettleUnsavedEdits())
        return;

    const bool wasOpen = Session().IsOpen();
    const auto deleted = Session().Delete(id);
    if (!deleted) {
        ShowError(Format(Tr("RecordActions", "Запись %1 не удалена: %2"),
                         {Quoted(name), session::FaultText(deleted)}));
        if (ListIsStale(deleted.fault()))
            RefreshRecordList();
        return;
    }
    tk::RemoveGadgetItem(RecordList, row);
    store::Notebook::AfterRemoval(State().rowIds, id);
    if (wasOpen && !Session().IsOpen()) // the session closed it: it was the open record's body
        ShowNoRecord();
}

bool CreateRecord(std::string_view name) {
    const std::string group = tk::GetGadgetText(GroupCombo);
    const auto created = Session().Create(group, name);
    if (!created) {
        // A refused name is told as it is; every other failure names the record.
        ShowChangeFailure(created, Tr("RecordActions", "Запись %1 не создана: %2"), name);
        if (created.fault() == store::Fault::GroupGone)
            RefreshRecordList();
        return false;
    }
    tk::AddGadgetItem(RecordList, 0, name);
    store::Notebook::AfterInsertion(State().rowIds, created.value());
    State().rowIds.insert(State().rowIds.begin(), created.value());
    return true;
}

int KeepEditsForRecovery() {
    if (!HasUnsavedEdits())
        return 0;
    const int error = Session().KeepAtSessionEnd(editor::GetEditorText(NoteEditor));
    // Settled either way: the session is ending, and no question may hold it up.
    if (editor::RichEdit* editor = Editor())
        editor->MarkUnmodified();
    return error;
}

namespace {

void KeepEditsNow() {
    if (!HasUnsavedEdits()) {
        Session().DropRecovery();
        return;
    }
    if (const int error = Session().KeepForRecovery(editor::GetEditorText(NoteEditor)))
        std::fprintf(stderr, "codalune: the unsaved text could not be kept: %s\n",
                     std::strerror(error));
}

} // namespace

void FollowUnsavedEdits() {
    ProgramState& state = State();
    Session().SetUnsaved(HasUnsavedEdits());
    const editor::RichEdit* editor = Editor();
    const quint64 revision = editor ? editor->Revision() : 0;
    if (revision == state.keptRevision || !qApp)
        return;
    state.keptRevision = revision;
    if (!state.keepTimer) {
        state.keepTimer = new QTimer(qApp);
        state.keepTimer->setSingleShot(true);
        state.keepTimer->setInterval(kKeepEditsAfterMs);
        QObject::connect(state.keepTimer, &QTimer::timeout, state.keepTimer, KeepEditsNow);
    }
    state.keepTimer->start();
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
    const auto row = std::find_if(State().rowIds.begin(), State().rowIds.end(),
                                  [&](const store::RecordId& id) { return id.name == name; });
    if (row == State().rowIds.end())
        return false;
    tk::SetGadgetState(RecordList, int(row - State().rowIds.begin()));
    // A body file that cannot be opened ends the program after a click; here the recovered
    // text is shown instead, so nothing of it is lost.
    if (OpenRecord() == AfterOpen::EndProgram || Session().Name() != name) {
        CloseOpenRecord();
        return false;
    }
    tk::SetGadgetText(NoteEditor, text);
    Session().AdoptRecovery(std::move(recoveryId));
    return true;
}

void ShowRecoveredText(std::string_view text) {
    CloseOpenRecord();
    tk::SetGadgetText(NameField,
                      Tr("RecordActions", "Восстановленный текст (не сохранён в записи)"));
    tk::SetGadgetText(NoteEditor, text);
}

std::string SelectedRecordName() {
    return tk::GetGadgetState(RecordList) < 0 ? std::string() : tk::GetGadgetText(RecordList);
}

bool RenameRecord(std::string_view newName) {
    const SelectedRow selected = Selected();
    if (selected.row < 0)
        return false;
    const auto renamed = Session().Rename(selected.id, newName);
    if (!renamed) {
        ShowChangeFailure(renamed, Tr("RecordActions", "Запись %1 не переименована: %2"),
                          selected.id.name);
        if (ListIsStale(renamed.fault()))
            RefreshRecordList();
        return false;
    }
    const std::size_t row = std::size_t(selected.row);
    State().rowIds[row] = renamed.value();
    tk::RemoveGadgetItem(RecordList, selected.row);
    tk::AddGadgetItem(RecordList, selected.row, renamed.value().name);
    tk::SetGadgetState(RecordList, selected.row);
    // The open record followed it (see session::RecordSession::Rename).
    if (Session().IsOpen() && Session().Name() == renamed.value().name)
        tk::SetGadgetText(NameField, renamed.value().name);
    return true;
}

bool MoveRecord(std::string_view group) {
    const SelectedRow selected = Selected();
    if (selected.row < 0)
        return false;
    const auto moved = Session().MoveToGroup(selected.id, group);
    if (!moved) {
        ShowError(Format(Tr("RecordActions", "Запись %1 не перемещена: %2"),
                         {Quoted(selected.id.name), session::FaultText(moved)}));
        if (ListIsStale(moved.fault()))
            RefreshRecordList();
        return false;
    }
    // The ids behind the list: the entry left this section and went in further on.
    tk::RemoveGadgetItem(RecordList, selected.row);
    store::Notebook::AfterRemoval(State().rowIds, selected.id);
    store::Notebook::AfterInsertion(State().rowIds, moved.value());
    return true;
}

bool CreateGroup(std::string_view name) {
    const store::Status made = Session().NewGroup(name);
    if (!made) {
        ShowChangeFailure(made, Tr("RecordActions", "Группа %1 не создана: %2"), name);
        return false;
    }
    ReloadGroups(name);
    return true;
}

bool RenameShownGroup(std::string_view newName) {
    const std::string group = tk::GetGadgetText(GroupCombo);
    const store::Status renamed = Session().RenameGroup(group, newName);
    if (!renamed) {
        ShowChangeFailure(renamed, Tr("RecordActions", "Группа %1 не переименована: %2"), group);
        if (renamed.fault() == store::Fault::GroupGone)
            ReloadGroups(group);
        return false;
    }
    ReloadGroups(newName);
    return true;
}

void DeleteGroupAsked() {
    const std::string group = tk::GetGadgetText(GroupCombo);
    const auto records = Session().Notebook().Records(group);
    if (!records) {
        ShowError(Format(Tr("RecordActions", "Группа %1 не удалена: %2"),
                         {Quoted(group), session::FaultText(records)}));
        ReloadGroups(group);
        return;
    }
    if (!records.value().empty() &&
        tk::MessageRequester(
            kTitle,
            Format(Tr("RecordActions",
                      "В группе %1 записей: %2. Удалить группу? Её записи перейдут в корзину."),
                   {Quoted(group), std::to_string(records.value().size())}),
            tk::MB_YESNO | tk::MB_ICONQUESTION) != tk::IDYES)
        return;
    for (const store::Record& r : records.value())
        if (Session().IsOpen() && Session().Name() == r.name && !SettleUnsavedEdits())
            return;
    const bool wasOpen = Session().IsOpen();
    const auto deleted = Session().DeleteGroup(group, records.value());
    if (!deleted) {
        ShowError(Format(Tr("RecordActions", "Группа %1 не удалена: %2"),
                         {Quoted(group), session::FaultText(deleted)}));
        if (ListIsStale(deleted.fault()))
            ReloadGroups(group);
        return;
    }
    if (wasOpen && !Session().IsOpen()) // the open record was one of them
        ShowNoRecord();
    ReloadGroups("");
}

std::optional<store::RecordId> RestoreTrashed(const std::string& trashId) {
    const auto restored = Session().RestoreFromTrash(trashId, tk::GetGadgetText(GroupCombo));
    if (!restored) {
        ShowError(Format(Tr("RecordActions", "Запись не восстановлена: %1"),
                         {session::FaultText(restored)}));
        return std::nullopt;
    }
    ReloadGroups(restored.value().group);
    for (std::size_t row = 0; row < State().rowIds.size(); ++row)
        if (State().rowIds[row] == restored.value())
            tk::SetGadgetState(RecordList, int(row));
    return restored.value();
}

std::string OpenRecordName() {
    return Session().Name();
}

bool RestoreOpenRecordVersion(const std::string& versionId) {
    if (!Session().IsOpen() || !SettleUnsavedEdits())
        return false;
    const std::string name = Session().Name();
    const auto restored = Session().RestoreVersion(versionId);
    if (!restored) {
        ShowError(Format(Tr("RecordActions", "Версия записи %1 не восстановлена: %2"),
                         {Quoted(name), session::FaultText(restored)}));
        return false;
    }
    tk::SetGadgetText(NoteEditor, restored.value());
    if (editor::RichEdit* editor = Editor())
        editor->MarkUnmodified();
    return true;
}

} // namespace app
