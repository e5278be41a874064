#pragma once

// The program's state on its notebook, in one object: the session on the notebook and its open
// record (session::RecordSession, which every change goes through), and what the windows keep
// beside it. The app registers its listeners on the session here (the search, the file watch,
// the window title), so that every change reaches each of them.

#include "app/search_actions.h"
#include "session/open_record.h"
#include "store/file_stamp.h"
#include "store/notebook.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTimer;

namespace app {

// What NameWindow's answer is for.
enum class NameFor { Record, NewGroup, GroupRename };

// What the windows beside MainWindow stand for, row by row.
struct SideWindows {
    std::vector<std::string> trashIds;   // Корзина's rows: the entries of the trash
    std::vector<std::string> versionIds; // Версии's rows: the versions of versionsOf
    std::string versionsOf;
    QStringList recentShown; // the menu's last notebooks, as the items show them
    NameFor nameFor = NameFor::Record;
    // The body the record NewRecordWindow asks a name for is to hold; none for an empty record.
    std::optional<std::string> newRecordBody;
    // The folder of the files the last drag carried out: a file manager may copy them after the
    // drop, so it stays until the next drag.
    std::unique_ptr<QTemporaryDir> dragFolder;
};

struct ProgramState {
    session::RecordSession record;
    SearchState search;

    // The records behind RecordList's rows, row by row: what tells the entry of a row exactly,
    // however the names repeat.
    std::vector<store::RecordId> rowIds;
    // An open that was held back because saving the edits failed, and the editor revision then.
    // The click's second event (the button's release) must not ask again.
    bool heldBack = false;
    quint64 heldRevision = 0;

    // codalune.cdl as the lists were last read from it, while the notebook is watched.
    store::FileStamp indexStamp;
    bool watching = false;

    // The loop's: the window of the event in hand, and the editor font's toggle.
    int eventWindow = 0;
    int fontToggleState = 0;
    // How far the user moved the bar between the record list and the editor (right is more).
    int listSplit = 0;

    // What the title shows, and the editor's revision it was worked out for.
    std::string title;
    quint64 titleRevision = 0;

    // The editor's revision when the unsaved text was last looked at for recovery, and the
    // timer that writes it after a pause in typing.
    quint64 keptRevision = 0;
    QTimer* keepTimer = nullptr;

    // The read end of the pipe SIGTERM and SIGHUP write into; once made, it stays for the
    // process.
    int sessionEndFd = -1;

    SideWindows windows;
};

ProgramState& State();
// The session on the notebook and its open record.
session::RecordSession& Session();

// Back to the state at program start on the notebook in folder (an absolute path): no record
// open, nothing watched, the highlight state and the search index's cache of the text as at
// start, the listeners registered. StartUp, a notebook switch and the tests run it.
void ResetProgram(const std::string& folder);

} // namespace app
