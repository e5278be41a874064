#pragma once

// What the pieces that keep files under .codalune/ share: the result type they answer with,
// paths inside that folder, the folder lock, escaped manifest fields and the few file steps
// (every one of them atomic) their operations are made of.

#include "base/file_system.h"
#include "base/result.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace store::history {

// The folder inside a notebook, next to codalune.cdl, that holds versions, the trash and
// recovery files. A Windows notebook program never looks at it.
inline constexpr char kHistoryDirectory[] = ".codalune";

// What went wrong in .codalune/: each kind is the step that failed, and the errno tells why
// (0 when the system was not asked). A fault carries no text: session::FaultText makes its
// sentence.
enum class Fault : std::uint8_t {
    None,
    System,              // the system refused the step itself: the sentence is the errno's text
    BodyOutside,         // the body file is a link that leads out of its folder
    VersionNotKept,      // the old body could not be kept as a version
    VersionsNotCarried,  // the versions could not follow the record to its new name
    VersionNotFound,     // no version of that id (no errno in the sentence)
    VersionsUnreachable, // the versions could not be reached to find one (with the errno)
    VersionNotRemoved,
    VersionsNotListed,
    VersionNotRead,
    NotTrashed, // the record could not be moved into the trash
    TrashNotRead,
    NotRestored,   // the record could not be brought back from the trash
    NotInTrash,    // no trashed record of that id (no errno in the sentence)
    BodyFileThere, // a body file of that name is in the way (no errno in the sentence)
    TrashNotEmptied,
    RecoveryNotKept, // the unsaved text could not be kept for recovery
    RecoveriesNotRead,
    RecoveryNotFound, // no recovery text of that id (no errno in the sentence)
    RecoveryIsLink,   // the recovery file is a link, which is never read
    RecoveryNotRead,
    RecoveryNotRemoved,
};

// The outcome of an operation: a value, or a fault with its errno.
template <typename T> using Result = base::Result<T, Fault>;
using Done = base::Done;
using Status = base::StatusOf<Fault>;
inline Status Succeeded() {
    return base::Succeeded<Fault>();
}

// Called between two steps; the notebook calls it between its own steps too. The crash tests
// stop the program there (base/file_system_testing.h).
inline void PassStep() {
    base::fs::PassStep();
}

namespace detail {

using base::fs::BaseNameOf;
using base::fs::Join; // "" is the working directory and leaves the path relative
using base::fs::RemoveCreated;
using base::fs::SyncDirectoryOf;

// Creates the directories of relative (a/b/c) under folder that do not exist yet and answers
// them, deepest last, in created (so that a failed operation can take them away again). Answers
// 0 or the errno: ENOTDIR when a component is a file, kLeadsOutOfNotebook (CheckInside) when one
// is a link that leads out.
int MakeDirectories(std::string_view folder, std::string_view relative,
                    std::vector<std::string>& created);

// The whole file; answers 0 or the errno (ENODEV for something that is not a regular file).
// Links::NoFollow reads no file through a link (ELOOP).
int ReadWholeFile(const std::string& path, std::string& bytes,
                  base::fs::Links links = base::fs::Links::Follow);

// The names in a directory, "." and ".." and, unless hidden, names starting with "." (temporary
// files) left out, sorted. A missing directory has none.
int ListNames(const std::string& directory, std::vector<std::string>& names, bool hidden = false);

// The time now as a name part that sorts as time does: "20261222-111047-123456789" (UTC).
std::string TimeStampName();

// stem + suffix, the stem cut (at a character of its UTF-8) so that the whole stays within
// limit bytes (by default what a file name can hold).
inline constexpr std::size_t kNameMax = 255;
std::string FitName(std::string_view stem, std::string_view suffix, std::size_t limit = kNameMax);

// The stem of a file of ours named after a record's body file: never hidden, so that no listing
// takes it for a temporary file (a record ".x", or one whose name makes no body file).
std::string VisibleStem(std::string_view stem);

// The error of a folder under .codalune/ that is a link leading out of the notebook folder (or
// a loop of links): nothing there is read, written or removed. Not an errno.
inline constexpr int kLeadsOutOfNotebook = 0x4C4F;
// kLeadsOutOfNotebook when folder/relative or a folder on the way to it (from .codalune on) is
// a link that leads out of the notebook folder, else 0. What does not exist yet leads nowhere.
int CheckInside(std::string_view folder, std::string_view relative);

// A copy of the file (through a link) under a name that nothing bears, whole on the disk before
// it has the name, with the file's times. Answers 0 or the errno.
int CopyNoReplace(const std::string& from, const std::string& to);

// Moves a file to another name that nothing bears, as base::RenameNoReplace does; between two
// file systems (files/ on one, .codalune/ on another) by a copy that reaches the disk before the
// original goes. Answers 0 or the errno.
int MoveNoReplace(const std::string& from, const std::string& to);

// Manifest fields: every byte below 0x20, 0x7F and "%" becomes %XX, so that a field never
// holds a tab or a line break whatever the name.
std::string Escape(std::string_view field);
bool Unescape(std::string_view field, std::string& out);
std::vector<std::string_view> SplitFields(std::string_view line);

// The exclusive lock of a notebook's .codalune/ folder for the length of one operation, so two
// Codalune processes never rewrite a manifest from under each other. Waits briefly for another
// holder.
class FolderLock {
public:
    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    // Creates .codalune/ when create is true (then it lands in created); answers 0 or the errno.
    int Acquire(std::string_view folder, bool create, std::vector<std::string>& created);

private:
    base::fs::File m_directory; // the lock goes with it
};

} // namespace detail
} // namespace store::history
