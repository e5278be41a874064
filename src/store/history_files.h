#pragma once

// What the pieces that keep files under .codalune/ share: the result type they answer with,
// paths inside that folder, the folder lock, escaped manifest fields and the few file steps
// (every one of them atomic) their operations are made of.

#include "base/file_system.h"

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

// folder joined with a relative path; "" is the working directory and leaves the path relative.
std::string Join(std::string_view folder, std::string_view relative);
std::string BaseName(std::string_view path);

// Creates the directories of relative (a/b/c) under folder that do not exist yet and answers
// them, deepest last, in created (so that a failed operation can take them away again). Answers
// 0 or the errno: ENOTDIR when a component is a file.
int MakeDirectories(std::string_view folder, std::string_view relative,
                    std::vector<std::string>& created);
// Removes the directories MakeDirectories created, deepest first, where they are still empty.
void RemoveCreated(const std::vector<std::string>& created);

// The whole file; answers 0 or the errno (ENODEV for something that is not a regular file).
int ReadWholeFile(const std::string& path, std::string& bytes);

void SyncDirectoryOf(const std::string& path);

// The names in a directory, "." and ".." and names starting with "." (temporary files) left out,
// sorted. A missing directory has none.
int ListNames(const std::string& directory, std::vector<std::string>& names);

// The time now as a name part that sorts as time does: "20261222-111047-123456789" (UTC).
std::string TimeStampName();

// stem + suffix, the stem cut (at a character of its UTF-8) so that the whole stays within
// what a file name can hold.
std::string FitName(std::string_view stem, std::string_view suffix);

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
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    // Creates .codalune/ when create is true (then it lands in created); answers 0 or the errno.
    int Acquire(std::string_view folder, bool create, std::vector<std::string>& created);

private:
    int m_fd = -1;
};

} // namespace detail
} // namespace store::history
