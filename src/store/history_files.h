#pragma once

// What the pieces that keep files under .codalune/ share: the result type they answer with,
// paths inside that folder, the folder lock, escaped manifest fields and the few file steps
// (every one of them atomic) their operations are made of.

#include "base/file_system.h"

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

// The outcome of an operation: a value, or the errno behind the failure with a reason the caller
// can show (a Russian phrase in Windows-1251, "версия не сохранена: нет места на диске").
template <typename T> class [[nodiscard]] Result {
public:
    Result(T value) : m_value(std::move(value)) {}
    static Result Failed(int error, std::string reason) {
        Result r{T{}};
        r.m_error = error == 0 ? -1 : error;
        r.m_reason = std::move(reason);
        return r;
    }
    bool ok() const { return m_error == 0; }
    explicit operator bool() const { return ok(); }
    int error() const { return m_error; } // the errno, -1 for a failure without one
    const std::string& reason() const { return m_reason; }
    const T& value() const& { return m_value; }
    T&& value() && { return std::move(m_value); }

private:
    T m_value;
    int m_error = 0;
    std::string m_reason;
};

struct Done {};
using Status = Result<Done>;
inline Status Succeeded() {
    return Status(Done{});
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

// A reason: what failed and why (the errno's text). what is a text marked
// QT_TRANSLATE_NOOP("History", "версия не сохранена"), shown in the user's language.
std::string Reason(const char* what, int error);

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
