#pragma once

// The versions and the trash of a notebook, kept in its .codalune/ folder:
//
//   .codalune/versions/<body file>/<time>.txt   the bodies a save replaced, last 20 per body file
//   .codalune/trash/<name>.<time>.txt           bodies of deleted records
//   .codalune/trash/manifest                    one line per deleted record (see history.cpp)
//
// <body file> is the record's body file name as under files/ ("a.txt"): versions belong to a
// body file, which records of the same name in several groups share, and a rename carries them
// along by renaming one directory. Every operation is a sequence of atomic steps (a rename, a
// link, a whole-file replace) ordered so that a crash between any two leaves every body in
// place, in the trash or among the versions, and the manifest whole; a failure leaves the
// notebook folder as it was. Nothing here knows the index: the callers pass the record's group
// and name (Windows-1251) and its body file's path (from RecordPath).

#include "store/history_files.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace store::history {

inline constexpr int kVersionsKept = 20;

// The folders under .codalune/ that whole-file writes leave their temporary files in: the trash
// and each body file's versions, for the clean-up of what a killed writer left behind.
std::vector<std::string> WriteFolders(std::string_view folder);

// ---- versions
//
// A body file that is a link is followed only while it stays inside its own folder (files/):
// one that leads out, or a loop of links, is neither read into a version nor written, and the
// operation is refused with Fault::BodyOutside (or ELOOP).

struct Version {
    std::string id;            // the version's file name; sorts as the versions were kept
    std::int64_t modified = 0; // when that text was saved: seconds since 1970 (UTC)
    std::int64_t size = 0;     // bytes
};

// Keeps the body file's present contents as its newest version, then prunes beyond
// kVersionsKept. The value is the new version's id; "" when there was nothing to keep (no body
// file yet).
Result<std::string> KeepVersion(std::string_view folder, const std::string& bodyPath);

// Takes back a version that KeepVersion kept for a save that then failed, with the folders that
// only it filled, so that the notebook folder is as it was before. For callers that write the
// body themselves; SaveWithVersion does this on its own.
Status DropVersion(std::string_view folder, const std::string& bodyPath, std::string_view id);

// A save that keeps the replaced body first: KeepVersion, then the atomic replace. When the
// replace fails the kept version goes again, so the folder is as it was. A body that already
// holds exactly these bytes is left alone and no version is kept.
Status SaveWithVersion(std::string_view folder, const std::string& bodyPath,
                       std::string_view bytes);

// The versions of a body file, newest first.
Result<std::vector<Version>> ListVersions(std::string_view folder, const std::string& bodyPath);
Result<std::string> ReadVersion(std::string_view folder, const std::string& bodyPath,
                                std::string_view id);

// Puts that version back as the body, the present body becoming a version first (one
// SaveWithVersion). The value is the body's new bytes.
Result<std::string> RestoreVersion(std::string_view folder, const std::string& bodyPath,
                                   std::string_view id);

// After a record's body file was renamed (rename of a record): its versions follow. Versions
// found under the new name belong to no record of that name (a deleted record's, left behind):
// they are set aside into the trash first, so the record keeps its own history and no other.
Status CarryVersions(std::string_view folder, const std::string& oldBodyPath,
                     const std::string& newBodyPath);
// Sets the versions found under a body file's name aside into the trash (see CarryVersions),
// for a body file that is new to its record.
Status SetAsideVersions(std::string_view folder, const std::string& bodyPath);

// ---- trash

struct TrashEntry {
    std::string id;           // the file's name in the trash
    std::string group;        // Windows-1251; "" for the top section, or unknown for an orphan
    std::string name;         // Windows-1251
    std::string originalFile; // the body file's name under files/ ("a.txt", UTF-8)
    std::int64_t deleted = 0; // seconds since 1970 (UTC)
    std::int64_t size = 0;
    // A file in the trash that the manifest does not name (an interrupted operation, a manifest
    // line that no longer reads): listed so that it is not lost; its name comes from the file's
    // name and its group is unknown.
    bool orphan = false;
};

// Moves the body file into the trash under a manifest line naming the record, its versions
// with it. A record whose body file was never made goes in with an empty body, so that it can
// be restored all the same.
Result<TrashEntry> MoveToTrash(std::string_view folder, std::string_view group,
                               std::string_view name, const std::string& bodyPath);

// Newest first, orphans included.
Result<std::vector<TrashEntry>> ListTrash(std::string_view folder);

// Moves the trashed body to targetBodyPath (the restored record's body file), its versions
// with it, and drops its manifest line. Refused (EEXIST) when a file of that name is there: the
// caller chooses another name (FreeName) and tries again.
Status RestoreFromTrash(std::string_view folder, std::string_view id,
                        const std::string& targetBodyPath);

// Removes every trashed body, their versions and the manifest: the files of ours, nothing
// else that may have been put there.
Status EmptyTrash(std::string_view folder);

// Where a trashed record goes back to: its own group while it exists, else fallbackGroup; its
// own name unless taken(group, name), else FreeName's.
struct RestorePlace {
    std::string group;
    std::string name;
};
using NameTaken = std::function<bool(std::string_view group, std::string_view name)>;
RestorePlace PlaceForRestore(const TrashEntry& entry, bool groupExists,
                             std::string_view fallbackGroup, const NameTaken& taken);

// The first of "name (2)", "name (3)" ... that is not taken; name itself when it is free.
std::string FreeName(std::string_view name, const std::function<bool(std::string_view)>& taken);

} // namespace store::history
