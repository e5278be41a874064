/*
 * Keeps open files in one process-wide table keyed by number, and collects written lines in memory
 * for each. Reading, seeking and closing first hand those lines to the system, so they land at the
 * position where they were written. Opening under a number in use closes its earlier file.
 */
#include "base/file_service.h"

#include "base/file_system.h"

#include <cerrno>
#include <map>

namespace base {
namespace {

struct OpenFile {
    fs::File file;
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

bool Flush(OpenFile& f) {
    // The buffer is emptied even when the write fails, so no later flush repeats these bytes.
    const bool ok = f.file.Write(f.pending).ok();
    f.pending.clear();
    return ok;
}

fs::OpenMode ModeFor(bool write) {
    fs::OpenMode mode;
    if (write) {
        mode.access = fs::Access::ReadWrite;
        mode.create = fs::Create::IfMissing;
        mode.permissions = 0644;
    }
    return mode;
}

int Open(int number, const std::string& path, fs::OpenMode mode) {
    // Comes before the open, so lines buffered under this number are already written if path names
    // the same file. If the open then fails, the number stays free.
    CloseFile(number);
    fs::Result<fs::File> file = fs::Open(path, mode);
    if (!file)
        return file.error();
    Files()[number] = OpenFile{std::move(file).value(), {}};
    return 0;
}

} // namespace

bool OpenFileReadWrite(int number, const std::string& path) {
    return Open(number, path, ModeFor(true)) == 0;
}

bool OpenFileRead(int number, const std::string& path) {
    return Open(number, path, ModeFor(false)) == 0;
}

bool IsFileOpen(int number) {
    return Find(number) != nullptr;
}

std::int64_t FileLength(int number) {
    OpenFile* f = Find(number);
    if (!f)
        return 0;
    const fs::Result<fs::Info> info = f->file.Stat();
    // Nothing is flushed here: with the position at the end of a 10-byte file, a buffered "ab"
    // line gives 10 + 4 = 14.
    return info ? info.value().size + std::int64_t(f->pending.size()) : 0;
}

std::int64_t ReadData(int number, void* buffer, std::int64_t count) {
    OpenFile* f = Find(number);
    if (!f || count <= 0)
        return 0;
    Flush(*f);
    const fs::Result<std::size_t> got =
        f->file.Read(static_cast<char*>(buffer), std::size_t(count));
    return got ? std::int64_t(got.value()) : 0;
}

void FileSeek(int number, std::int64_t offset) {
    if (OpenFile* f = Find(number)) {
        Flush(*f);
        (void)f->file.Seek(offset);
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
    // Close() stands left of && so that it runs even after a failed flush.
    ok = it->second.file.Close().ok() && ok;
    Files().erase(it);
    return ok;
}

void CloseAllFiles() {
    // CloseFile erases the entry even on failure, so the loop ends; begin() is fetched afresh
    // because the erased iterator is invalid.
    while (!Files().empty())
        CloseFile(Files().begin()->first);
}

bool DeleteFile(const std::string& path) {
    return fs::Remove(path).ok();
}

} // namespace base
