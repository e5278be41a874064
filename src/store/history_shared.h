#pragma once

// What the versions (history_versions.cpp) and the trash (history_trash.cpp) share: where they
// live under .codalune/, the names of ours, and the failures they answer with. Private to the
// store.

#include "store/history.h"
#include "store/history_files.h"

#include <string>
#include <string_view>
#include <vector>

namespace store::history::detail {

inline constexpr char kVersionsDirectory[] = ".codalune/versions";
inline constexpr char kTrashDirectory[] = ".codalune/trash";
inline constexpr std::string_view kTxt = ".txt";
inline constexpr std::string_view kVersionsSuffix = ".versions";

inline bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// A name handed in from outside as an id: one plain file name of ours, nothing that leaves its
// directory. A hidden name is one too (earlier versions named the trashed body of a record ".x"
// so); temporary files end otherwise.
inline bool IsPlainId(std::string_view id) {
    return !id.empty() && id.find('/') == std::string_view::npos &&
           id.find('\0') == std::string_view::npos && EndsWith(id, kTxt);
}

// The versions folder of a body file, relative to the notebook folder.
inline std::string VersionsRelative(const std::string& bodyPath) {
    std::string relative(kVersionsDirectory);
    relative += '/';
    relative += BaseNameOf(bodyPath);
    return relative;
}

inline std::string TrashDirectory(std::string_view folder) {
    return Join(folder, kTrashDirectory);
}

// The versions folder of a trashed body, beside it in the trash.
inline std::string TrashedVersions(std::string_view folder, std::string_view id) {
    return Join(TrashDirectory(folder), std::string(id) + std::string(kVersionsSuffix));
}

// The status of the name itself (a link as a link); Kind::Missing when nothing bears it, or
// when it cannot be told.
inline base::fs::Info NameInfo(const std::string& path) {
    const base::fs::Result<base::fs::Info> info = base::fs::Stat(path, base::fs::Links::NoFollow);
    return info ? info.value() : base::fs::Info{};
}

inline bool IsDirectory(const std::string& path) {
    return NameInfo(path).kind == base::fs::Kind::Directory;
}

// 0 or the errno of a failed removal; a name that is gone already is no failure.
inline int RemoveError(const base::fs::Status& removed) {
    return removed || removed.error() == ENOENT ? 0 : removed.error();
}

template <typename T> Result<T> Fail(Fault fault, int error) {
    return Result<T>::Failed(fault, error);
}

// Moves a versions folder that no record owns into the trash, under a name of its own, where
// emptying the trash removes it. Under the folder lock; answers 0 or the errno.
int SetAsideLocked(std::string_view folder, const std::string& directory,
                   std::vector<std::string>& created);

} // namespace store::history::detail
