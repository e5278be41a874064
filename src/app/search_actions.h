#pragma once

// The search as MainWindow offers it: the search window over the whole notebook (Ctrl+Shift+F),
// the find bar of the open record (Ctrl+F, with replace Ctrl+H), go to line (Ctrl+G), and F3 /
// Shift+F3; the notebook's search index kept up to date by the record actions.
//
// The commands are the menu bar's (Правка and Поиск), so they come to the loop as menu events.
// What the search window's own thread of answers leads to comes as a gadget event of a number
// of the search's own (no gadget has these numbers), so that it too runs in its turn after the
// iteration's highlight cycle, like every other action.

#include "app/numbers.h"
#include "app/search_rows.h"
#include "session/open_record.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

class QTimer;

namespace store {
class SearchIndex;
}

namespace app {

class FindBar;
class GoToLineBar;
class SearchPanel;

// What the search keeps between events (ProgramState's: app/program_state.h).
struct SearchState {
    // The index of the notebook open now. The search window's thread takes its own reference
    // for each query, so the index of a notebook left behind lives until the query that uses it
    // ends.
    std::mutex indexMutex;
    std::shared_ptr<store::SearchIndex> index;
    std::filesystem::path cacheFolder; // empty: the user's cache folder
    QElapsedTimer indexingClock;
    bool awaitingFirstIndex = false;
    QPointer<QTimer> progressTimer;
    QPointer<SearchPanel> panel;
    std::optional<SearchTarget> chosen;   // the row chosen, until its event is handled
    std::optional<SearchTarget> toSelect; // the match to select once its record is coloured
    QPointer<QObject> belowEditor;        // what places the bars below NoteEditor
};

// Their numbers (SearchResultEvent, SelectMatchEvent, FindBarGadget, GoToLineGadget):
// app/numbers.h.

bool IsSearchEvent(int gadget);
// The action of a search event. False when the program is to end (the record of a chosen result
// could not be opened, as OpenRecord tells).
bool RunSearchEvent(int gadget);

// --- the search index ------------------------------------------------------------------------
// Starts the search on the notebook the record actions work on: its cache in the user's cache
// folder is opened and checked, and what changed is indexed in a thread of its own. StartUp
// calls it once MainWindow is up; SwitchNotebook moves a running search to the new notebook.
void StartNotebookSearch();
// Moves a running search to the notebook the record actions work on now; nothing when none runs.
void FollowNotebookWithSearch();
// Closes the search window and ends the indexing (Shutdown).
void StopNotebookSearch();
bool NotebookSearchRunning();

// The search's listener on the session: every change of the notebook reaches the index (a
// body changed by another program too), each call returning at once. A body file is shared by
// the records of one name in every group, so a save reindexes all of them; groups renamed or
// removed, or another notebook, make the index check the whole notebook again.
void SearchHears(const session::RecordChange& change);

// --- MainWindow's side -----------------------------------------------------------------------
// The bars below NoteEditor; BuildMainWindow calls it after the gadgets.
void CreateSearchGadgets();

// The commands, as the menu bar's items run them.
void OpenSearchWindow();
void OpenFindBar();
void OpenReplaceBar();
void OpenGoToLineBar();
// F3 and Shift+F3: the next or previous match in the record while the find bar is open, else
// the next or previous result of the search window while it is open, else the find bar opens.
void FindNextHit();
void FindPreviousHit();

// The highlight cycle gives NoteEditor the focus and turns its selection into a caret whenever
// the text has changed; for a replacement made from the find bar, the focus and the selected
// match stay where the bar put them. Lives around the cycle's call.
class FindBarKeeper {
public:
    FindBarKeeper();
    ~FindBarKeeper();
    FindBarKeeper(const FindBarKeeper&) = delete;
    FindBarKeeper& operator=(const FindBarKeeper&) = delete;

private:
    bool m_keep = false;
    int m_anchor = 0;
    int m_position = 0;
    QPointer<QWidget> m_focus;
};

// For tests: the search window (nullptr until first opened) and the bars.
app::SearchPanel* SearchWindowPanel();
app::FindBar* MainFindBar();
app::GoToLineBar* MainGoToLineBar();

} // namespace app
