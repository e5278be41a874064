/*
 * Turns the fs layer's typed results into the plain ints, structs and errno that the older calls
 * answer with. Free functions forward to their fs counterparts and hold no state. Where a path
 * leads out of its root, the fault kind becomes kOutsideRoot, since one int must carry both that
 * and an errno. LockedFile owns a single fs::File, which Open fills and Size and ReadFully then
 * use.
 */
#include "base/safe_file.h"

#include "base/file_system.h"

#include <cerrno>
#include <utility>

// The calls of the store that have not moved to base/file_system.h yet, answered through it.

namespace base {
namespace {

FileResult FromStatus(const fs::Status& status) {
    if (status)
        return FileResult{true, 0, {}};
    // Outside is told by its kind, not by its errno, so it is mapped before error() is used.
    const int error = status.fault() == FileFault::Outside ? kOutsideRoot : status.error();
    return FileResult{false, error, fs::Reason(status)};
}

} // namespace

std::string ErrorText(int error) {
    // kOutsideRoot is no errno, so it must not reach the errno texts below.
    if (error == kOutsideRoot)
        return fs::Reason(FileFault::Outside, 0);
    return fs::ErrorText(error);
}

int RenameNoReplace(const std::string& from, const std::string& to) {
    return fs::RenameNoReplace(from, to).error();
}

FileResult ReplaceFileContents(const std::string& path, std::string_view bytes, ReplaceMode mode) {
    const fs::ReplaceMode to = mode == ReplaceMode::CreateOnly ? fs::ReplaceMode::CreateOnly
                               : mode == ReplaceMode::CreateOnlyUnsynced
                                   ? fs::ReplaceMode::CreateOnlyUnsynced
                                   : fs::ReplaceMode::ReplaceOrCreate;
    return FromStatus(fs::Replace(path, bytes, to));
}

int SyncFolder(const std::string& directory) {
    return fs::SyncFolder(directory);
}

bool IsTemporaryName(std::string_view name) {
    return fs::IsTemporaryName(name);
}

int RemoveStaleTemporaries(const std::string& directory) {
    return fs::RemoveStaleTemporaries(directory);
}

ResolvedPath ResolveInside(const std::string& root, const std::string& path) {
    fs::Result<std::string> resolved = fs::ResolveInside(root, path);
    if (resolved)
        return ResolvedPath{0, std::move(resolved).value()};
    return ResolvedPath{resolved.fault() == FileFault::Outside ? kOutsideRoot : resolved.error(),
                        {}};
}

FileResult ReplaceFileContentsInside(const std::string& root, const std::string& path,
                                     std::string_view bytes) {
    return FromStatus(fs::ReplaceInside(root, path, bytes));
}

int LockedFile::Open(const std::string& path, Access access, std::chrono::milliseconds lockWait) {
    // Drops an earlier file's lock first: flock locks conflict even within one process, so opening
    // the same file again could otherwise wait on itself. A failed Open therefore leaves the
    // object closed.
    Close();
    fs::Result<fs::File> file = fs::OpenLocked(
        path, access == Access::ReadWrite ? fs::Access::ReadWrite : fs::Access::Read, lockWait);
    if (!file)
        return file.error();
    m_file = std::move(file).value();
    return 0;
}

void LockedFile::Close() {
    (void)m_file.Close(); // releases the lock
}

std::int64_t LockedFile::Size() const {
    if (!m_file.IsOpen()) {
        errno = EBADF;
        return -1;
    }
    const fs::Result<fs::Info> info = m_file.Stat();
    if (!info) {
        errno = info.error();
        return -1;
    }
    return info.value().size;
}

std::int64_t LockedFile::ReadFully(char* buffer, std::int64_t count) const {
    // A negative count is clamped to 0, because -1 cast to size_t would ask for a huge read.
    const fs::Result<std::size_t> got =
        m_file.Read(buffer, std::size_t(std::max<std::int64_t>(count, 0)));
    if (!got) {
        errno = got.error();
        return -1;
    }
    return std::int64_t(got.value());
}

} // namespace base
