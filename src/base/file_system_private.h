#pragma once

// What the units of the file system (file_system.cpp, file_system_names.cpp,
// file_system_paths.cpp) share: its failures, the status of a file as Info, and the descriptor
// calls the open files are made of. Private to base.

#include "base/file_system.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace base::fs::detail {

inline Status Failure(int error, const std::string& path) {
    return Status::Failed(FileFault::System, error == 0 ? EIO : error, {path});
}

template <typename T> Result<T> FailureOf(int error, const std::string& path) {
    return Result<T>::Failed(FileFault::System, error == 0 ? EIO : error, {path});
}

inline Kind KindOf(mode_t mode) {
    if (S_ISREG(mode))
        return Kind::Regular;
    if (S_ISDIR(mode))
        return Kind::Directory;
    if (S_ISLNK(mode))
        return Kind::Link;
    return Kind::Other;
}

inline Info InfoOf(const struct stat& st) {
    Info info;
    info.kind = KindOf(st.st_mode);
    info.size = std::int64_t(st.st_size);
    info.modifiedSeconds = std::int64_t(st.st_mtim.tv_sec);
    info.modifiedNanoseconds = std::int64_t(st.st_mtim.tv_nsec);
    info.changedSeconds = std::int64_t(st.st_ctim.tv_sec);
    info.changedNanoseconds = std::int64_t(st.st_ctim.tv_nsec);
    info.device = std::uint64_t(st.st_dev);
    info.inode = std::uint64_t(st.st_ino);
    info.permissions = std::uint32_t(st.st_mode & 07777);
    info.owner = std::uint32_t(st.st_uid);
    info.ownerGroup = std::uint32_t(st.st_gid);
    info.hardLinks = std::uint64_t(st.st_nlink);
    return info;
}

// close() can report a failed write-out (NFS, some quotas); that must count as a failed write.
// Linux closes the descriptor even when it reports EINTR, so it is never retried.
inline int CloseChecked(int fd) {
    return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

// One step done: the crash tests' hook, where there is one.
template <typename R> R Stepped(R result) {
    if (result.ok())
        PassStep();
    return result;
}

// Opens a regular file with the open(2) flags given (a FIFO under that name cannot hang it):
// the descriptor, or -1 with the errno in error.
int OpenRegular(const std::string& path, int flags, mode_t permissions, int& error,
                struct stat* info);
// Writes all of data to the descriptor, going on after EINTR: 0, or the errno.
int WriteFully(int fd, const char* data, std::size_t size) noexcept;

} // namespace base::fs::detail
