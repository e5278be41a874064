#pragma once

// Notebook: one notebook folder, its index file codalune.cdl and the body files under files/,
// with no window, gadget or message box anywhere behind it.
//
// A record is a key/value entry of codalune.cdl (the value is the record's name) and a body file
// files/<name>.txt holding the body's Windows-1251 bytes and nothing else. Every operation opens
// the index, does its work and closes it again, so another Codalune on the same folder sees each
// change at once and the lock is never held between two operations. Every text that crosses this
// interface is Windows-1251, and every failure comes back as a Result with its fault (store/
// fault.h), which session::FaultText tells as a sentence; nothing here throws, asks or ends the
// process.

#include "base/result.h"
#include "store/fault.h"
#include "store/file_stamp.h"
#include "store/history.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace store {

class IndexDocument;

inline constexpr char kIndexFileName[] = "codalune.cdl";
inline constexpr char kRecordDirectory[] = "files";
inline constexpr char kRecordFileSuffix[] = ".txt";
// How long a read of the index waits for another Codalune's lock, as the start does.
inline constexpr std::chrono::milliseconds kIndexReadWait{2000};

// Where a record stands in codalune.cdl, exact even where names repeat or do not decode: the
// group line that opens its section (ordinal from 1 in file order; 0 for the top section before
// the first group line) and the entry's position among all entries of the document (group,
// comment and pair lines, from 0). The names are checked again before any change, so an id
// that another program's edit has moved refuses the change instead of hitting another entry.
struct RecordId {
    std::size_t groupOrdinal = 0;
    std::size_t entry = 0;
    std::string group; // the section's group name as listed ("" for the top section)
    std::string name;  // the record's name as listed
    friend bool operator==(const RecordId&, const RecordId&) = default;
};

struct Record {
    RecordId id;
    std::string key;  // as the file holds it, decoded; a hand-written key may differ from the name
    std::string name; // the value, decoded and trimmed: what the list shows
};

struct Group {
    std::size_t ordinal = 0; // from 1, in file order
    std::string name;
};

// A record together with its body file, for whatever walks the whole notebook (a search index).
struct RecordFile {
    Record record;
    std::string bodyPath; // empty for a name that makes no body file (see RecordPath)
};

// The one way from a record name to a path: files/<name>.txt, the name converted from
// Windows-1251 to UTF-8 as Windows converts an 8-bit program's file names. Empty for a name the
// file system does not allow: one holding "/", "\" or NUL, or one that is "." or "..". No name
// yields a path outside files.
std::string RecordPath(std::string_view name);

// Whether name can be a new record's name: NameRefused, told by why, when it cannot. Looks at the
// name alone: the index file must read it back as the same record, and its body file must be a
// plain file name under files, on this system and on Windows (so neither Windows' reserved device
// names).
Status CheckNewRecordName(std::string_view name);

// Whether name can be a group's name, as CheckNewRecordName tells it of a record. The index file
// must read the group line back as the same group: no "]", no line break, no leading ";" or "[", no
// "=", no blanks at either end, not empty (that is the top section).
Status CheckGroupName(std::string_view name);

// What a look at the index found, for the start of a session on the notebook.
struct IndexHealth {
    bool lockedByOther = false;     // another Codalune held it for the whole wait
    bool damaged = false;           // the reader stopped at a NUL byte (see IndexDamage)
    std::uint64_t damageOffset = 0; // of that byte, from the file's first byte
    std::uint64_t damageLine = 0;   // its line, from 1
    std::uint64_t keptBytes = 0;    // from there to the end: kept as they stand, never listed
};

class Notebook {
public:
    // The notebook in that folder; "" is the working directory, and then every path this
    // class hands out is relative ("files/a.txt"), as the messages show them.
    explicit Notebook(std::string folder = {});

    const std::string& Folder() const { return m_folder; }
    // A path inside the notebook: the folder joined with a relative path.
    std::string PathOf(std::string_view relative) const;
    std::string IndexPath() const { return PathOf(kIndexFileName); }
    // RecordPath under this notebook's folder; empty where RecordPath is.
    std::string BodyPath(std::string_view name) const;

    // The reads below wait for another Codalune's lock as long as this (kIndexReadWait unless
    // set); held longer, they fail with IndexBusy, never answer as if the index were empty.
    void SetLockWait(std::chrono::milliseconds wait) { m_lockWait = wait; }

    // The groups in file order. A missing or unreadable index has none (and no failure: a
    // notebook without an index is an empty one).
    Result<std::vector<Group>> Groups() const;

    // The records of the first group of that name (the top section for ""), last key first,
    // as the list shows them. GroupGone when no group has that name.
    Result<std::vector<Record>> Records(std::string_view group) const;

    // Every record of every section in file order, with its body file.
    Result<std::vector<RecordFile>> AllRecords() const;
    // The same from the index read without its lock (IndexDocument::ReadSnapshot), for a thread
    // that must leave the lock to the program's own calls meanwhile. A missing or unreadable
    // index gives no records.
    Result<std::vector<RecordFile>> AllRecordsUnlocked() const;

    // Opens the index as the start of a session does, waiting up to lockWait for another
    // Codalune's lock, and tells what it found. Changes nothing.
    IndexHealth CheckIndex(std::chrono::milliseconds lockWait) const;

    // Removes the temporary files that a Codalune killed in the middle of a write left in the
    // notebook folder, files/ and the folders of .codalune/ (see base::RemoveStaleTemporaries:
    // one that a running Codalune is writing stays). Answers how many went.
    int RemoveStaleTemporaries() const;

    // The body's bytes. A record's body file comes into being the first time it is read.
    // A body file that is a link is followed only while it stays inside files/: one that leads
    // out (or a loop of links) is neither created nor read, BodyOutside. With stamp, the body
    // file as these bytes were read from it, for the next SaveBody.
    Result<std::string> ReadBody(std::string_view name, FileStamp* stamp = nullptr) const;

    // The body file's stamp as it stands now (Missing for a name that makes no body file).
    FileStamp StampBody(std::string_view name) const;

    // Replaces the body file's contents, the old body staying until the new one is on the disk
    // and then kept among the record's versions (the last history::kVersionsKept), but only
    // while the file still holds what seen (from ReadBody or the previous SaveBody) says the
    // caller last read or wrote: written again with the same bytes is no change, and anything
    // else (other bytes, a file put in its place, the file removed, a file where there was none)
    // is refused with BodyChangedOutside, the file untouched. A caller that has shown the user
    // the outside change and been told to replace it passes that change's stamp: the outside
    // body then becomes a version like any replaced one. Refused (BodyOutside) for a body file
    // that is a link leading out of files/. The value is the stamp of the file just written,
    // for the next save.
    Result<FileStamp> SaveBody(std::string_view name, std::string_view bytes,
                               const FileStamp& seen) const;

    // Adds a record of that name (key and value alike) at the end of that group's section (the
    // top section for ""). Refuses a name CheckNewRecordName refuses and one that already
    // names, or keys, a record of the section in any letter case.
    Result<RecordId> Create(std::string_view group, std::string_view name) const;

    // Adds records with their bodies at the end of that group's section, all of them or none:
    // what Create refuses for any one name (a clash with another of the batch included) refuses
    // the batch, and so does a body file already bearing one of the names (BodyInTheWay: it may
    // belong to a record of another group, or to nobody). The index stays locked throughout; the
    // bodies are written first (each a new file, never over one) and flushed together, then the
    // index once, so
    // a crash leaves either no new record or all of them with their bodies, at worst body files
    // that no record lists. goOn, asked before each body, stops the batch when it answers false:
    // the bodies written go again and the value is empty. The value is the new records' ids in
    // the order given.
    struct NewRecord {
        std::string name;
        std::string body;
    };
    Result<std::vector<RecordId>> CreateWithBodies(std::string_view group,
                                                   const std::vector<NewRecord>& records,
                                                   const std::function<bool()>& goOn = {}) const;

    // Removes exactly that entry and, unless a record of another section shares it, moves its
    // body file into the trash (first the body, then the index: a crash in between leaves the
    // record listed and its body in the trash). True in the value when the body went to the
    // trash.
    Result<bool> Delete(const RecordId& id) const;

    // Gives the record another name: its key and value, and its body file, which keeps its
    // versions. Refuses what Create refuses for the name in the record's section (the record
    // itself aside, so a change of letter case is a rename), and a name whose body file is
    // already there. The body file gets its new name before the index does and loses the old
    // one after it, so a crash between any two steps leaves the record readable under one name
    // or the other; a failure leaves the notebook as it was. The value is the record's new id
    // (the entry stays where it was in its section).
    Result<RecordId> Rename(const RecordId& id, std::string_view newName) const;

    // Moves the record to the end of that group's section, keeping its key, name and body
    // (which belongs to the name, not to the group). Refused when that group already holds a
    // record of the name in any letter case. The value is the record's new id.
    Result<RecordId> MoveToGroup(const RecordId& id, std::string_view group) const;

    // A group line of that name at the end of codalune.cdl, opening an empty section. Refuses
    // what CheckGroupName refuses and a name a group already bears in any letter case.
    Status NewGroup(std::string_view name) const;
    // The first group of that name gets the new one; its records stay as they are.
    Status RenameGroup(std::string_view oldName, std::string_view newName) const;

    // Deletes the group's line and its records: each body goes to the trash (a body shared
    // with a record of another group stays, as Delete leaves it), then the index loses the
    // section. The value is how many records went.
    Result<std::size_t> DeleteGroup(std::string_view name) const;

    // The trash: deleted records, newest first.
    Result<std::vector<history::TrashEntry>> Trash() const;
    // Puts a trashed record back: into its own group while that exists, else into
    // fallbackGroup; under its own name unless the group has that name or its body file is
    // there, else under the first free "name (2)", "name (3)" ... The key is written before the
    // body leaves the trash, so a crash in between leaves a record whose body is still in the
    // trash. The value is the restored record's id.
    Result<RecordId> RestoreFromTrash(const std::string& trashId,
                                      std::string_view fallbackGroup) const;
    Status EmptyTrash() const;

    // The versions kept of a record's body, newest first; its text; and putting one back as
    // the body (the present body becoming a version first). The value of RestoreVersion is the
    // body's new bytes.
    Result<std::vector<history::Version>> Versions(std::string_view name) const;
    Result<std::string> ReadVersion(std::string_view name, std::string_view versionId) const;
    Result<std::string> RestoreVersion(std::string_view name, std::string_view versionId) const;

    // Keeps a caller's list of ids in step with a change it made itself: the entry positions
    // behind a removed or added entry move by one.
    static void AfterRemoval(std::vector<RecordId>& ids, const RecordId& removed);
    static void AfterInsertion(std::vector<RecordId>& ids, const RecordId& added);

    // Later operations (a notebook opened read-only with its reason) take a RecordId or a group
    // name like those above, return a Result, and go through the helpers of notebook.cpp that
    // open the index for a change, write it back and abandon it, so that their failures read
    // alike.

    // Every change reads the index, decides and writes it back; when another program rewrote
    // the file in between (IndexDocument::ChangedSinceRead), the change is made anew on what the
    // file holds then, a few times at most (then IndexChangedOutside).

private:
    std::vector<RecordFile> FilesOf(const IndexDocument& doc) const;
    Status OpenForReading(IndexDocument& doc) const;

    Result<RecordId> CreateOnce(std::string_view group, std::string_view name) const;
    Result<std::vector<RecordId>> CreateWithBodiesOnce(std::string_view group,
                                                       const std::vector<NewRecord>& records,
                                                       const std::function<bool()>& goOn) const;
    Result<bool> DeleteOnce(const RecordId& id) const;
    Result<RecordId> RenameOnce(const RecordId& id, std::string_view newName) const;
    Result<RecordId> MoveToGroupOnce(const RecordId& id, std::string_view group) const;
    Status NewGroupOnce(std::string_view name) const;
    Status RenameGroupOnce(std::string_view oldName, std::string_view newName) const;
    Result<std::size_t> DeleteGroupOnce(std::string_view name) const;
    Result<RecordId> RestoreFromTrashOnce(const std::string& trashId,
                                          std::string_view fallbackGroup) const;

    std::string m_folder;
    std::chrono::milliseconds m_lockWait = kIndexReadWait;
};

// ---- a new notebook

// Why a new notebook could not be made; the fault's name is the folder, its errno the reason.
enum class NewNotebookFault : std::uint8_t {
    None,
    FolderNotMade,   // the folder, or one above it, could not be made
    FilesNotAFolder, // the folder holds a "files" that is not a folder
    FilesNotMade,    // files/ could not be made
    IndexThere,      // the folder holds a codalune.cdl already
    IndexNotWritten, // codalune.cdl could not be written
};

// The index of a new notebook: the one group firstGroup (Windows-1251; "Мои записи" when
// empty), CR LF. The caller names it in the user's language; once made, the name is part of the
// notebook, not of the interface: a notebook made on an English desktop opens with the same
// group on a Russian one, and on Windows.
std::string NewNotebookIndex(std::string_view firstGroup = {});

// Makes a notebook in folder (a file-system path): the folder itself and the folders above it
// when missing, files/ unless it is there, then codalune.cdl, written whole or not at all and
// never over an existing one. What was there is kept; after a failure, what this call made is
// gone again.
base::StatusOf<NewNotebookFault> MakeNewNotebook(const std::string& folder,
                                                 std::string_view firstGroup = {});

} // namespace store
