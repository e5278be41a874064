/*
 * Keeps the one ProgramState that the program reaches through State and Session. ResetProgram
 * rewires and clears it before switching the session to the notebook, so the listeners (search,
 * file watch, title) hear that switch with the fresh state in place.
 */
#include "app/program_state.h"

#include "app/main_window.h"
#include "app/outside_changes.h"
#include "app/record_actions.h"
#include "app/search_actions.h"
#include "editor/highlight_cycle.h"

#include <QCoreApplication>
#include <QTimer>

#include <memory>

namespace app {
namespace {

using Kind = session::RecordChange::Kind;

// The file watch follows the open record's body file.
void WatchFollows(const session::RecordChange& change) {
    switch (change.kind) {
    case Kind::NotebookChanged:
    case Kind::Opened:
    case Kind::Closed:
    case Kind::Renamed:
    case Kind::Moved:
        // A notebook change only re-points a watch that is already on; the other kinds call
        // WatchNotebook regardless.
        if (State().watching || change.kind != Kind::NotebookChanged)
            WatchNotebook();
        break;
    default:
        break;
    }
}

void TitleFollows(const session::RecordChange&) {
    UpdateWindowTitle(true);
}

ProgramState& Instance() {
    static ProgramState state;
    return state;
}

} // namespace

ProgramState& State() {
    return Instance();
}

session::RecordSession& Session() {
    return Instance().record;
}

void ResetProgram(const std::string& folder) {
    ProgramState& state = Instance();
    StopWatchingNotebook();
    // Without this a second reset would register each listener twice.
    state.record.ClearListeners();
    state.record.Listen(SearchHears);
    state.record.Listen(WatchFollows);
    state.record.Listen(TitleFollows);
    state.rowIds.clear();
    state.heldBack = false;
    state.heldRevision = 0;
    state.title.clear();
    state.titleRevision = 0;
    state.keptRevision = 0;
    // Drops a pending write of unsaved text; FollowUnsavedEdits makes a new timer when it finds
    // none.
    delete state.keepTimer;
    state.keepTimer = nullptr;
    state.windows = SideWindows{};
    editor::ResetHighlightState();
    state.record.UseNotebook(folder); // heard by the search, which follows a running index
}

} // namespace app
