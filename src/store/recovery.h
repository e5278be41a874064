#pragma once

// Recovery files: the unsaved text of the open record, written when the session ends under the
// program (SIGTERM, SIGHUP) and offered back at the next start.
//
//   .codalune/recovery/<name>.<pid>-<time>.txt
//
// Each file is a first line "codalune recovery 1", the record's group and name (Windows-1251,
// escaped as in the trash manifest) on a line each, then the body's bytes as they stand.
//
// How the program uses them: at start WatchSessionEnd() gives the read end of a pipe that the
// signal handler writes one byte into; a socket notifier on it runs, inside the event loop,
// RecoverySlot::Write with the editor's text, and then closes the program without a question.
// The handler itself does nothing but that one write(2). Should the loop be unable to run,
// RecoverySlot::Write is still safe from a handler (it allocates nothing and calls only the file
// system's async-signal-safe steps: base::fs::MakeDirectoryNow, ReplaceNow), given bytes the
// handler may read.

#include "base/session_end.h"
#include "store/history_files.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace store::history {

class RecoverySlot {
public:
    // Names the recovery file of a record (done when the record is opened: it allocates).
    // Nothing is written yet.
    void Prepare(std::string_view folder, std::string_view group, std::string_view name,
                 const std::string& bodyPath);
    bool IsPrepared() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; }

    // Writes bytes as the record's recovery file, whole or not at all, replacing this slot's
    // earlier one. Answers 0 or the errno; errno itself is left as it was. Async-signal-safe.
    int Write(const char* bytes, std::size_t size) const noexcept;

    // The text was saved or given up: the recovery file goes, if there is one.
    void Clear() const noexcept;

private:
    std::string m_historyDirectory;
    std::string m_recoveryDirectory;
    std::string m_path;
    std::string m_temporary;
    std::string m_header;
    int m_outside = 0; // the recovery folder leads out of the notebook (CheckInside)
};

// One recovery file in one call, from ordinary code.
Status WriteRecovery(std::string_view folder, std::string_view group, std::string_view name,
                     const std::string& bodyPath, std::string_view bytes);

struct Recovery {
    std::string id; // the file's name under .codalune/recovery/
    std::string group;
    std::string name;
    std::int64_t written = 0; // seconds since 1970 (UTC)
    std::int64_t size = 0;    // of the body
};

struct RecoveredText {
    std::string group;
    std::string name;
    std::string body;
};

// Oldest first. A file whose first lines do not read is listed too, its name taken from its
// file name and its whole contents as the body. Temporary files that killed writers left behind
// go.
Result<std::vector<Recovery>> ListRecoveries(std::string_view folder);
Result<RecoveredText> ReadRecovery(std::string_view folder, std::string_view id);
// ReadRecovery, then the file goes.
Result<RecoveredText> TakeRecovery(std::string_view folder, std::string_view id);
Status DiscardRecovery(std::string_view folder, std::string_view id);

// The session's end (base/session_end.h), which the recovery files are written for.
using base::TakeSessionEndSignal;
using base::WatchSessionEnd;

} // namespace store::history
