#include "base/file_service.h"

#include "base/safe_file.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace base {
namespace {

struct OpenFile {
    int fd = -1;
    std::string pending; // written lines not yet handed to the system
};

std::map<int, OpenFile>& Files() {
    static std::map<int, OpenFile> files;
    return files;
}

OpenFile* Find(int number) {
    auto it = Files().find(number);
    return it == Files().end() ? nullptr : &it->second;
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool Flush(OpenFile& f) {
    const bool ok = WriteAll(f.fd, f.pending.data(), f.pending.size());
    f.pending.clear();
    return ok;
}

int Open(int number, const std::string& path, int flags) {
    CloseFile(number);
    // Non-blocking for the open itself, so that a FIFO or device under the name cannot hang the
    // program; only regular files are kept (a directory is not a file either).
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0)
        return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
        ::close(fd);
        return error;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    Files()[number] = OpenFile{fd, {}};
    return 0;
}

int OpenInside(int number, const std::string& root, const std::string& path, int flags) {
    CloseFile(number);
    const ResolvedPath resolved = ResolveInside(root, path);
    if (resolved.error != 0)
        return resolved.error;
    // The resolved path names no link; one put there since is not followed.
    return Open(number, resolved.path, flags | O_NOFOLLOW);
}

} // namespace

bool OpenFileReadWrite(int number, const std::string& path) {
    return Open(number, path, O_RDWR | O_CREAT) == 0;
}

bool OpenFileRead(int number, const std::string& path) {
    return Open(number, path, O_RDONLY) == 0;
}

int OpenFileReadWriteInside(int number, const std::string& root, const std::string& path) {
    return OpenInside(number, root, path, O_RDWR | O_CREAT);
}

int OpenFileReadInside(int number, const std::string& root, const std::string& path) {
    return OpenInside(number, root, path, O_RDONLY);
}

bool IsFileOpen(int number) {
    return Find(number) != nullptr;
}

std::int64_t FileLength(int number) {
    OpenFile* f = Find(number);
    if (!f)
        return 0;
    struct stat st {};
    return ::fstat(f->fd, &st) == 0 ? std::int64_t(st.st_size) + std::int64_t(f->pending.size())
                                    : 0;
}

std::int64_t ReadData(int number, void* buffer, std::int64_t count) {
    OpenFile* f = Find(number);
    if (!f || count <= 0)
        return 0;
    Flush(*f);
    auto* out = static_cast<char*>(buffer);
    std::int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(f->fd, out + done, size_t(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

void FileSeek(int number, std::int64_t offset) {
    if (OpenFile* f = Find(number)) {
        Flush(*f);
        ::lseek(f->fd, off_t(offset), SEEK_SET);
    }
}

bool WriteStringLine(int number, std::string_view text) {
    OpenFile* f = Find(number);
    if (!f)
        return false;
    f->pending.append(text);
    f->pending.append("\r\n");
    return true;
}

bool CloseFile(int number) {
    auto it = Files().find(number);
    if (it == Files().end())
        return true;
    bool ok = Flush(it->second);
    ok = ::close(it->second.fd) == 0 && ok;
    Files().erase(it);
    return ok;
}

void CloseAllFiles() {
    while (!Files().empty())
        CloseFile(Files().begin()->first);
}

bool DeleteFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

} // namespace base
