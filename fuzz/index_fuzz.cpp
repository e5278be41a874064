// libFuzzer target over the index file: reading any bytes, the enumerations, WriteKey and
// RemoveKey with any texts, and the write-back, with AddressSanitizer and UBSan watching.
//
// Input: two bytes (little endian) giving the length of the file's bytes, those bytes, then a
// script of operations. Length FFFF opens a name with no file behind it instead.
//
// Besides not crashing, it checks what must always hold:
//   - CloseIndex reaches the disk, and the file then holds exactly BuildOutput() (or, with no
//     change, exactly the bytes it had);
//   - whatever the reader made of a file, writing it out in the writer's form and reading that
//     gives the same entries and the same bytes again;
//   - FromUtf8(ToUtf8(text)) gives the text back;
//   - whatever stands from the file's first NUL byte on ends the written file, byte for byte.

#include "store/index_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

// A directory of its own on tmpfs where there is one (every run writes and renames files),
// removed at exit. Kept in a plain array: it must outlive the static destructors.
const char* Directory() {
    static char dir[64] = "/dev/shm/codalune-fuzz-XXXXXX";
    static const bool made = [] {
        if (!::mkdtemp(dir)) {
            std::snprintf(dir, sizeof dir, "/tmp/codalune-fuzz-XXXXXX");
            if (!::mkdtemp(dir)) {
                std::perror("mkdtemp");
                std::abort();
            }
        }
        std::atexit([] {
            char name[128];
            for (const char* file : {"codalune.cdl", "again.cdl"}) {
                std::snprintf(name, sizeof name, "%s/%s", dir, file);
                ::unlink(name);
            }
            ::rmdir(dir);
        });
        return true;
    }();
    (void)made;
    return dir;
}

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "index_fuzz: %s\n", what);
        std::abort();
    }
}

void WriteBytes(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Check(fd >= 0, "cannot create the input file");
    Check(::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()), "short write");
    ::close(fd);
}

std::string ReadBytes(const std::string& path) {
    std::string out;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return out;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        out.append(buffer, std::size_t(n));
    ::close(fd);
    return out;
}

using Snapshot = std::vector<std::tuple<int, std::string, std::string>>;

Snapshot Entries(const store::IndexDocument& doc) {
    Snapshot s;
    for (const store::EntryView& e : doc.EntryList())
        s.emplace_back(int(e.Kind), std::string(e.Key), std::string(e.Text));
    return s;
}

class Script {
public:
    Script(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool Done() const { return m_pos >= m_size; }
    std::uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    // A length byte and that many bytes.
    std::string Text() {
        const std::size_t length = std::min<std::size_t>(Byte() % 32, m_size - m_pos);
        std::string t(reinterpret_cast<const char*>(m_data + m_pos), length);
        m_pos += length;
        return t;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const std::size_t declared = data[0] | (std::size_t(data[1]) << 8);
    const bool onName = declared == 0xFFFF;
    const std::size_t fileLength = onName ? 0 : std::min(declared, size - 2);
    const std::string original(reinterpret_cast<const char*>(data + 2), fileLength);
    Script script(data + 2 + fileLength, size - 2 - fileLength);

    const std::string path = std::string(Directory()) + "/codalune.cdl";
    const std::string again = std::string(Directory()) + "/again.cdl";
    ::unlink(path.c_str());
    if (!onName)
        WriteBytes(path, original);

    store::IndexDocument doc;
    Check(doc.OpenIndex(path) == !onName, "OpenIndex answered wrongly");

    // As the program lists them: all group names first (selecting a group moves the
    // enumeration's cursor), then the keys of each.
    std::vector<std::string> names;
    if (doc.ExamineGroups())
        while (doc.NextGroup())
            names.push_back(doc.GroupName());
    for (const std::string& name : names) {
        doc.SelectGroup(name);
        if (doc.ExamineKeys())
            while (doc.NextKey())
                (void)doc.KeyValue();
    }
    doc.SelectGroup({});

    while (!script.Done()) {
        switch (script.Byte() % 12) {
        case 0:
            doc.SelectGroup(script.Text());
            break;
        case 1: {
            const std::string key = script.Text();
            doc.WriteKey(key, script.Text());
            break;
        }
        case 2:
            doc.RemoveKey(script.Text());
            break;
        case 3:
            doc.ExamineKeys();
            break;
        case 4:
            doc.NextKey();
            break;
        case 5:
            doc.ExamineGroups();
            break;
        case 6:
            doc.NextGroup();
            break;
        case 7:
            (void)doc.KeyValue();
            (void)doc.GroupName();
            break;
        case 8: {
            std::string text = script.Text();
            text = text.substr(0, text.find('\0'));
            Check(store::FromUtf8(store::ToUtf8(text)) == text, "ToUtf8 does not read back");
            break;
        }
        case 9:
            doc.SelectGroup({});
            break;
        case 10:
        case 11: {
            // One entry by its position, as the list showed it; a stale view must be refused.
            const std::vector<store::EntryView> list = doc.EntryList();
            const std::size_t at = script.Byte();
            const bool stale = script.Byte() % 4 == 0;
            if (at >= list.size())
                break;
            const std::string key(list[at].Key);
            const std::string text = std::string(list[at].Text) + (stale ? "~" : "");
            const store::EntryView seen{list[at].Kind, key, text};
            const bool done = list[at].Kind == store::EntryKind::Pair && script.Byte() % 2
                                  ? doc.ReplacePairAt(at, seen, script.Text(), script.Text())
                                  : doc.RemoveEntryAt(at, seen);
            Check(!(stale && done), "a stale view was acted on");
            break;
        }
        }
    }

    const bool changed = doc.IsModified();
    const std::string output = doc.BuildOutput();
    Check(doc.CloseIndex(), "CloseIndex failed");
    if (changed) {
        const std::string written = ReadBytes(path);
        Check(written == output, "the file does not hold the write-back's bytes");
        const std::size_t bom = original.starts_with("\xEF\xBB\xBF") ? 3 : 0;
        const std::size_t nul = original.find('\0', bom);
        if (nul != std::string::npos)
            Check(written.ends_with(std::string_view(original).substr(nul)),
                  "the bytes from the NUL on were not kept");
    } else if (!onName)
        Check(ReadBytes(path) == original, "an unchanged file was touched");
    else
        Check(::access(path.c_str(), F_OK) != 0, "an unchanged document created its file");

    // The writer's form is a fixed point of reading.
    if (!onName) {
        store::IndexDocument first;
        Check(first.OpenIndex(path), "cannot reopen");
        const Snapshot entries = Entries(first);
        const std::string normal = first.BuildOutput();
        const int encoding = first.FileEncoding();
        first.CloseIndex();
        // An 8-bit text whose first entry begins with the bytes of the mark reads as UTF-8
        // once nothing stands before it; the format cannot tell the two apart.
        const bool looksUtf8 =
            encoding == store::kEncodingAnsi && normal.starts_with("\xEF\xBB\xBF");
        if (!looksUtf8) {
            WriteBytes(again, normal);
            store::IndexDocument second;
            Check(second.OpenIndex(again), "cannot open the writer's form");
            Check(second.FileEncoding() == encoding, "the encoding changed");
            Check(Entries(second) == entries, "the writer's form reads as other entries");
            Check(second.BuildOutput() == normal, "the writer's form is not stable");
        }
    }
    return 0;
}
