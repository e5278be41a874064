#pragma once

// What the store answers when an operation fails: a coarse kind for callers to act on (refresh a
// stale list, ask for another name ...) and a finer Why that picks the sentence the user is
// told, with the names, the errno and the lower fault (of the file system, of .codalune/, of the
// store itself) that the sentence shows. No text is made here: session::FaultText makes it.

#include "base/result.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace store {

// What went wrong, for callers that act on the kind.
enum class Fault : std::uint8_t {
    None,
    IndexUnavailable,    // codalune.cdl could not be opened for writing (missing, locked, ...)
    IndexBusy,           // another Codalune held codalune.cdl for the whole wait of a read: the
                         // caller keeps what it shows and reads again later
    IndexChangedOutside, // another program kept rewriting codalune.cdl during the change
    IndexNotWritten,     // the change did not reach the disk; the old file is untouched
    GroupGone,           // no group of that name in codalune.cdl
    GroupsAppeared,      // the file has gained groups since it was listed without any
    NameRefused,         // the name cannot be a record's name (see CheckNewRecordName)
    NameTaken,           // the group already holds a record of that name
    NameLeavesFiles,     // the name does not make a body file under files/ ("/", "..", NUL ...)
    StaleList,           // the record is no longer where the caller saw it
    AmbiguousKey,        // an earlier entry of the section has the same key
    KeyNotFound,         // the index operation found no entry to change
    BodyUnavailable,     // the body file could not be created or read
    BodyOutside,         // the body file is a link that leads out of files/ (or a loop of links)
    BodyNotWritten,      // the new body did not reach the disk; the old one is untouched
    BodyInTheWay,        // a file already bears the body file's new name
    HistoryFailed,       // the trash or the versions in .codalune/ could not be changed
    BodyNotMoved,        // the body file could not be given its new name
    SamePlace,           // the record already is where it was to go
    BodyChangedOutside,  // another program changed, replaced or removed the body file since the
                         // caller last read or wrote it; the file is untouched
};

// Which sentence tells the fault. Names are Windows-1251 and listed as the sentence shows them;
// "file cause" is a base::FileFault kept with Because, "history cause" a history::Fault.
enum class Why : std::uint16_t {
    None,
    IndexNotOpened,       // index cause (store::IndexFault)
    IndexNotWritten,      // index cause
    IndexBusy,            // codalune.cdl held by another Codalune
    BadCharacter,         // the name makes no body file
    BadCharacterRemove,   // the same, of a record to delete: remove it by hand
    BodyOutside,          // file cause: a link that leads out
    BodyNotCreated,       // file cause
    BodyNotOpened,        // file cause
    BodyGoneOutside,      // removed or renamed by another program
    BodyChangedOutside,   // changed by another program since it was read or written
    BodyInTheWayUnread,   // errno: something unreadable stands where the body goes
    BodyNotReplaced,      // file cause: the replace of the body failed
    BodyNotSaved,         // history cause: the save with a version failed
    HistoryStep,          // history cause
    RecordNotTrashed,     // names: record; history cause
    GroupsAppeared,       // the file has gained groups
    GroupGone,            // names: group
    NameTaken,            // names: group ("" for the top section), record
    NameTakenBodyShared,  // names: group, record of another group with that body file
    BodyFileInFiles,      // names: record
    BodyNotWrittenNamed,  // names: record; file cause
    BodiesNotSynced,      // errno
    OutOfMemory,          // the change did not fit in memory
    KeyNotFound,          // the record's key is not in the index
    StaleList,            // the list no longer matches the index
    SameRecordName,       // the record already has that name
    SameGroupName,        // the group already has that name
    BodyFileThere,        // names: the body file's path (files/<name>.txt)
    BodyNotRenamed,       // errno
    LineNotChanged,       // the record's line could not be changed
    LineNotMoved,         // the record's line could not be moved
    AlreadyInGroup,       // names: group
    GroupTaken,           // names: group
    NotInTrash,           // the record is no longer in the trash
    GroupNotMade,         // names: group; store cause: why an import could not make it
    NameLostCharacters,   // names: the characters' code points: a file name the code page lacks
    SourceNameTaken,      // an imported file's name is taken
    SourceNotOpened,      // an imported file could not be opened
    SourceNotRead,        // an imported file could not be read
    ImportNeedsGroup,     // the notebook has groups: the records need one
    ImportNotAll,         // some files cannot be imported
    ExportBadCharacter,   // the name makes no body file
    ExportBodyNotRead,    // file cause
    ExportNoGroup,        // names: group
    ExportNoRecord,       // names: record
    ExportRecordNotRead,  // names: record; store cause
    ExportFileThere,      // names: the path
    ExportFileFailed,     // names: the path; file cause, or errno
    ExportFolderNotEmpty, // names: the path
    ExportFileNotRead,    // names: the path
    NameRefusedNamed,     // names: record; store cause: why its name is refused
    // Why a name cannot be a record's (CheckNewRecordName) or a group's (CheckGroupName).
    RecordNameEmpty,
    RecordNameBlankAtEnd,
    RecordNameCommentStart,
    RecordNameEquals,
    RecordNameControl,
    RecordNameFileCharacter,
    RecordNameDots,
    RecordNameDevice, // names: the name
    RecordNameTooLong,
    GroupNameEmpty,
    GroupNameBlankAtEnd,
    GroupNameCommentStart,
    GroupNameBracket,
    GroupNameEquals,
    GroupNameControl,
};

// The outcome of an operation: a value, or a fault. While the store's sentences move out of it,
// a fault may still carry a finished reason (Failed(fault, reason)); FaultText tells a fault by
// its Why where it has one.
template <typename T> class [[nodiscard]] Result {
public:
    Result(T value) : m_value(std::move(value)) {}
    static Result Failed(Fault fault, std::string reason) {
        Result r{T{}};
        r.m_fault = fault;
        r.m_reason = std::move(reason);
        return r;
    }
    static Result Failed(Fault fault, int error = 0, std::vector<std::string> names = {}) {
        Result r{T{}};
        r.m_fault = fault;
        r.m_error = error;
        r.m_names = std::move(names);
        return r;
    }
    // cause's fault, all of it, for a result of another value type.
    template <typename U> static Result FailedAs(const Result<U>& cause) {
        Result r = Failed(cause.fault(), cause.error(), cause.names());
        r.m_reason = cause.reason();
        r.m_detail = cause.detail();
        r.m_cause = cause.SharedCause();
        return r;
    }
    template <typename Detail> Result Told(Detail detail) && {
        m_detail = static_cast<int>(detail);
        return std::move(*this);
    }
    template <typename U> Result Because(const U& lower) && {
        m_cause = std::make_shared<const base::Cause>(lower.AsCause());
        return std::move(*this);
    }

    bool ok() const { return m_fault == Fault::None; }
    explicit operator bool() const { return ok(); }
    Fault fault() const { return m_fault; }
    const std::string& reason() const { return m_reason; }
    int error() const { return m_error; }
    const std::vector<std::string>& names() const { return m_names; }
    int detail() const { return m_detail; }
    const base::Cause* cause() const { return m_cause.get(); }
    const std::shared_ptr<const base::Cause>& SharedCause() const { return m_cause; }
    base::Cause AsCause() const {
        return {static_cast<int>(m_fault), m_detail, m_error, m_names, m_cause};
    }
    const T& value() const& { return m_value; }
    // By value, so that a loop over Records(...).value() does not outlive the temporary.
    T value() && { return std::move(m_value); }

private:
    T m_value;
    Fault m_fault = Fault::None;
    std::string m_reason;
    int m_error = 0;
    std::vector<std::string> m_names;
    int m_detail = 0;
    std::shared_ptr<const base::Cause> m_cause;
};

using Done = base::Done;
using Status = Result<Done>;
inline Status Succeeded() {
    return Status(Done{});
}

} // namespace store
