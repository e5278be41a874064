#pragma once

// The beginning and the end of a session on a notebook, beyond listing its records: what a
// killed Codalune left behind is cleaned up, an index that another Codalune holds is waited for,
// a damaged index is reported, the texts that ended sessions kept are offered back, and a
// session that ends under the program (SIGTERM, SIGHUP) keeps the open record's unsaved text.

#include "store/notebook.h"

#include <chrono>
#include <string>

namespace app {

// How long the start waits for another Codalune's lock on the index before it asks: such a lock
// lasts one operation, usually milliseconds.
inline constexpr std::chrono::milliseconds kIndexLockWait{2000};

enum class GiveUp { Quit, Cancel }; // how the way out of the lock question is named

// Before the notebook is listed (at start, before a switch to another notebook): the temporary
// files that killed writers left go, and an index that another Codalune holds is waited for,
// then reported ("... занят другой программой Codalune") with the choice to try again or to give
// up. False when the user gave up.
bool AwaitNotebook(const store::Notebook& notebook, GiveUp giveUp,
                   std::chrono::milliseconds lockWait = kIndexLockWait);

// After the notebook is listed: a damaged index is reported (where, and that the damaged part
// is kept as it stands), then the recovery files of ended sessions are offered, oldest first:
// restore into the record, show, delete, or later.
void ReportNotebookAtStart();

// From now on SIGTERM and SIGHUP, at whatever moment they come, end the program without a
// question once the open record's unsaved text is in its recovery file. Needs the application
// object.
void WatchForSessionEnd();

} // namespace app
