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
    PdfNotPainted,        // the printed pages of a PDF could not be drawn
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

// The outcome of an operation: a value, or a fault told by its Why (Told) with the lower fault
// kept beside it (Because).
template <typename T> using Result = base::Result<T, Fault>;
using Done = base::Done;
using Status = base::StatusOf<Fault>;
inline Status Succeeded() {
    return base::Succeeded<Fault>();
}

} // namespace store
