#include "app/outside_changes.h"

#include "app/error_box.h"
#include "app/main_window.h"
#include "app/program_state.h"
#include "app/record_actions.h"
#include "base/i18n.h"
#include "editor/editor_primitives.h"
#include "session/fault_text.h"
#include "store/file_stamp.h"
#include "toolkit/file_watch.h"
#include "toolkit/toolkit.h"

#include <vector>

using i18n::Format;
using i18n::Quoted;
using i18n::Tr;

namespace app {
namespace {

constexpr std::string_view kTitle = "Codalune";

std::string ShownBodyPath(std::string_view name) {
    return std::string(store::kRecordDirectory) + "/" + std::string(name) +
           store::kRecordFileSuffix;
}

void ReloadOpenRecord(const std::string& name) {
    store::FileStamp stamp;
    const auto body = CurrentNotebook().ReadBody(name, &stamp);
    // A body that cannot be read now keeps the text shown; a save tells why it cannot go on.
    if (body)
        ShowBodyFromDisk(body.value(), stamp);
}

} // namespace

void WatchNotebook() {
    const store::Notebook& notebook = CurrentNotebook();
    ProgramState& state = State();
    if (!state.watching) {
        state.indexStamp = store::StampFile(notebook.IndexPath());
        state.watching = true;
    }
    // The folders report a file renamed over a watched one, or one that appears.
    std::vector<std::string> paths = {notebook.IndexPath(), notebook.Folder(),
                                      notebook.PathOf(store::kRecordDirectory)};
    if (const std::string name = OpenRecordName(); !name.empty())
        paths.push_back(notebook.BodyPath(name));
    tk::WatchPaths(kNotebookWatch, paths);
}

void StopWatchingNotebook() {
    tk::StopWatching(kNotebookWatch);
    State().watching = false;
    State().indexStamp = {};
}

void HandleOutsideChange() {
    ProgramState& state = State();
    if (!state.watching)
        return;
    const store::Notebook& notebook = CurrentNotebook();
    store::FileStamp now;
    switch (store::CheckFile(notebook.IndexPath(), state.indexStamp, &now)) {
    case store::FileChange::Unchanged:
        break;
    case store::FileChange::TouchedOnly:
        state.indexStamp = now;
        break;
    case store::FileChange::Gone:
        // Most often a program that writes the file anew after removing it: the lists stay as
        // they are until it is back.
        break;
    case store::FileChange::Changed:
        state.indexStamp = now;
        ReloadGroupsAndRows();
        break;
    }
    if (const std::string name = OpenRecordName(); !name.empty()) {
        // The session tells its listeners (the search) of a body changed outside.
        switch (Session().CheckBody(&now)) {
        case store::FileChange::Unchanged:
        case store::FileChange::TouchedOnly:
            break;
        case store::FileChange::Gone:
            // A program that saves by removing the file and writing it anew brings it back in a
            // moment; a save asks before it writes where the file was.
            break;
        case store::FileChange::Changed:
            // Something that is not a readable file in its place: a save tells why it fails.
            if (now.kind == store::FileStamp::Kind::Unreadable)
                break;
            if (HasUnsavedEdits())
                (void)SettleOutsideChange(false);
            else
                ReloadOpenRecord(name);
            break;
        }
    }
    WatchNotebook(); // a file that is back is watched again
}

bool SettleOutsideChange(bool duringSave) {
    const std::string name = OpenRecordName();
    if (name.empty())
        return false;
    const store::Notebook& notebook = CurrentNotebook();
    // A body file removed outside loses nothing when the text here takes its place again, and
    // the user has asked for the save.
    if (notebook.StampBody(name).kind == store::FileStamp::Kind::Missing)
        return duringSave && SaveRecordOver(store::FileStamp{});
    store::FileStamp disk;
    const auto body = notebook.ReadBody(name, &disk);
    if (!body) {
        ShowError(Format(Tr("OutsideChanges", "Не удалось прочитать файл %1: %2"),
                         {ShownBodyPath(name), session::FaultText(body)}));
        return false;
    }
    const std::string question = Format(
        duringSave ? Tr("OutsideChanges", "Файл %1 изменён другой программой после того, как "
                                          "запись %2 была открыта здесь. Какой текст оставить?")
                   : Tr("OutsideChanges", "Файл %1 только что изменён другой программой, а в "
                                          "записи %2 здесь есть несохранённые правки. Какой текст "
                                          "оставить?"),
        {ShownBodyPath(name), Quoted(name)});
    const std::string takeDisk = Tr("OutsideChanges", "Текст с диска");
    const std::string keepMine = Tr("OutsideChanges", "Текст отсюда");
    int answer = tk::QuestionRequester(kTitle, question,
                                       {takeDisk, keepMine, Tr("OutsideChanges", "Сравнить…")}, -1,
                                       tk::MB_ICONWARNING);
    if (answer == 2)
        answer = tk::CompareRequester(kTitle, question,
                                      Tr("OutsideChanges", "На диске (другая программа):"),
                                      body.value(), Tr("OutsideChanges", "Здесь (в редакторе):"),
                                      editor::GetEditorText(NoteEditor), {takeDisk, keepMine}, -1);
    switch (answer) {
    case 0:
        ShowBodyFromDisk(body.value(), disk);
        return true;
    case 1:
        return SaveRecordOver(disk);
    default:
        return false; // put off: the next save asks again
    }
}

} // namespace app
