#include "store/index_file.h"

#include "base/codepage.h"
#include "base/file_system.h"
#include "store/index_file_text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>

namespace store {

namespace {

base::StatusOf<IndexFault> IndexError(IndexFault fault, int error = 0) {
    return base::StatusOf<IndexFault>::Failed(fault, error);
}

} // namespace

using namespace detail;

namespace {

bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}

// False when the file at path, read now through its name, holds other bytes than these. A file
// that cannot be opened holds nothing to lose: the write-back then answers for itself.
bool HoldsBytes(const std::string& path, std::string_view bytes) {
    const base::fs::Result<base::fs::File> file = base::fs::Open(path);
    if (!file)
        return true;
    const base::fs::Result<base::fs::Info> info = file.value().Stat();
    if (!info || std::uint64_t(info.value().size) != bytes.size())
        return false;
    char buffer[65536];
    std::size_t at = 0;
    for (;;) {
        const base::fs::Result<std::size_t> got = file.value().Read(buffer, sizeof buffer);
        if (!got)
            return false;
        const std::size_t n = got.value();
        if (at + n > bytes.size() || (n > 0 && std::memcmp(buffer, bytes.data() + at, n) != 0))
            return false;
        at += n;
        if (n < sizeof buffer)
            return at == bytes.size();
    }
}

} // namespace

std::string ToUtf8(std::string_view ansi) {
    return codepage::AnsiToUtf8(ansi);
}

std::string FromUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    if (!Utf8Decoder::Walk(utf8, [&out](char b) {
            out.push_back(b);
            return true;
        }))
        return {};
    return out;
}

std::string DecodedValue(std::string_view stored, int encoding) {
    while (!stored.empty() && IsBlank(stored.front()))
        stored.remove_prefix(1);
    std::string decoded = encoding == kEncodingUtf8 ? FromUtf8(stored) : std::string(stored);
    while (!decoded.empty() && IsBlank(decoded.back()))
        decoded.pop_back();
    return decoded;
}

// --- the document ----------------------------------------------------------------------------

IndexDocument::~IndexDocument() {
    CloseIndex();
}

DocumentState IndexDocument::State() const {
    if (FileHandle.IsOpen() || Snapshot)
        return DocumentState::OpenOnFile;
    return RememberedName ? DocumentState::OpenOnName : DocumentState::Closed;
}

std::string_view IndexDocument::KeyOf(const IndexEntry& entry) const {
    const char* base = entry.KeyOwned ? OwnedTexts.data() : Contents.get();
    return entry.KeyLength == 0 ? std::string_view()
                                : std::string_view(base + entry.KeyOffset, entry.KeyLength);
}

std::string_view IndexDocument::TextOf(const IndexEntry& entry) const {
    const char* base = entry.TextOwned ? OwnedTexts.data() : Contents.get();
    return entry.TextLength == 0 ? std::string_view()
                                 : std::string_view(base + entry.TextOffset, entry.TextLength);
}

std::string IndexDocument::Encode(std::string_view ansi) const {
    return Encoding == kEncodingUtf8 ? ToUtf8(ansi) : std::string(ansi);
}

std::string IndexDocument::Decode(std::string_view stored) const {
    return Encoding == kEncodingUtf8 ? FromUtf8(stored) : std::string(stored);
}

bool IndexDocument::NameMatches(std::string_view stored, std::string_view given) const {
    if (Encoding != kEncodingUtf8)
        return EqualFoldingAscii(stored, given);
    // Compared as decoded, so that a name written as real UTF-8 ("Мои записи" as D0 9C ...)
    // and the same name in the form earlier versions wrote (C3 8C ...) both match the
    // Windows-1251 name. A name that cannot be decoded matches nothing, not even "".
    std::size_t i = 0;
    return Utf8Decoder::Walk(stored,
                             [&](char b) {
                                 if (i == given.size() || FoldAscii(b) != FoldAscii(given[i]))
                                     return false;
                                 ++i;
                                 return true;
                             }) &&
           i == given.size();
}

bool IndexDocument::Own(std::string_view text, std::uint32_t& offset) {
    if (OwnedTexts.size() + text.size() > kMaxOffset)
        return false;
    offset = std::uint32_t(OwnedTexts.size());
    OwnedTexts.append(text);
    return true;
}

bool IndexDocument::OpenIndex(std::string_view fileName) {
    return OpenIndexWaiting(fileName, std::chrono::milliseconds(0));
}

bool IndexDocument::OpenIndex(std::string_view fileName, std::chrono::milliseconds lockWait) {
    return OpenIndexWaiting(fileName, lockWait);
}

bool IndexDocument::OpenIndexWaiting(std::string_view fileName,
                                     std::chrono::milliseconds lockWait) {
    CloseIndex();

    const std::string name(CText(fileName));
    const std::string systemName = codepage::AnsiToUtf8(name);
    // Resolved now, so that the write-back goes where the file was read from.
    const base::fs::Result<std::string> here = base::fs::CurrentDirectory();
    FilePath = systemName.starts_with('/') || !here ? systemName
                                                    : base::fs::Join(here.value(), systemName);

    // The lock is every Codalune's: exclusive for writing, shared for reading only.
    const auto openLocked = [this](base::fs::Access access, std::chrono::milliseconds wait) {
        base::fs::Result<base::fs::File> file = base::fs::OpenLocked(FilePath, access, wait);
        if (!file)
            return file.error();
        FileHandle = std::move(file).value();
        return 0;
    };
    const int readWriteError = openLocked(base::fs::Access::ReadWrite, lockWait);
    if (readWriteError == 0) {
        ReadContents();
        return true;
    }
    // The wait is spent by now: a reader that holds the file longer keeps it read-only.
    const int readOnlyError = openLocked(base::fs::Access::Read, std::chrono::milliseconds(0));
    if (readOnlyError == 0) {
        OpenError = readWriteError;
        WriteRefusal = readWriteError;
        ReadContents();
        return true;
    }

    RememberedName = name;
    OpenError = readOnlyError;
    LastError =
        IndexError(OpenError == ENOENT ? IndexFault::NotFound : IndexFault::System, OpenError);
    return false;
}

int IndexDocument::OpenErrorCode() const {
    return Usable() ? OpenError : 0;
}

void IndexDocument::ReadContents() {
    // A file that cannot be read whole stays open with no entries; writing such a document back
    // would replace the file's records with nothing but the new ones, so it is refused.
    const base::fs::Result<base::fs::Info> info = FileHandle.Stat();
    if (!info) {
        WriteRefusal = info.error();
        return;
    }
    const std::int64_t size = info.value().size;
    if (size == 0)
        return;
    if (std::uint64_t(size) > kMaxOffset) {
        WriteRefusal = EFBIG;
        return;
    }
    Contents.reset(new (std::nothrow) char[std::size_t(size) + 2]);
    if (!Contents) {
        WriteRefusal = ENOMEM;
        return;
    }
    const base::fs::Result<std::size_t> read = FileHandle.Read(Contents.get(), std::size_t(size));
    if (!read) {
        WriteRefusal = read.error();
        Contents.reset();
        return;
    }
    const std::int64_t got = std::int64_t(read.value());
    TakeContents(std::size_t(got));
}

bool IndexDocument::ReadSnapshot(std::string_view fileName) {
    CloseIndex();
    const base::fs::Result<base::fs::File> file =
        base::fs::Open(codepage::AnsiToUtf8(std::string(CText(fileName))));
    if (!file)
        return false;
    const base::fs::Result<base::fs::Info> info = file.value().Stat();
    if (!info || std::uint64_t(info.value().size) > kMaxOffset)
        return false;
    const std::size_t size = std::size_t(info.value().size);
    Contents.reset(new (std::nothrow) char[size + 2]);
    if (!Contents)
        return false;
    const base::fs::Result<std::size_t> got = file.value().Read(Contents.get(), size);
    if (!got) {
        Contents.reset();
        return false;
    }
    Snapshot = true;
    WriteRefusal = EROFS;
    TakeContents(got.value());
    return true;
}

void IndexDocument::TakeContents(std::size_t length) {
    ReadLength = length;
    Contents[length] = '\0';
    Contents[length + 1] = '\0';

    std::size_t begin = 0;
    if (length >= 3 && std::memcmp(Contents.get(), "\xEF\xBB\xBF", 3) == 0) {
        Encoding = kEncodingUtf8;
        begin = 3;
    }
    // A NUL byte ends the text: what follows it is not read, but it is kept, byte for byte,
    // and written back after the entries.
    const void* nul = std::memchr(Contents.get() + begin, '\0', length - begin);
    const std::size_t end =
        nul ? std::size_t(static_cast<const char*>(nul) - Contents.get()) : length;
    if (nul) {
        TailOffset = end;
        TailLength = length - end;
        IndexDamage damage;
        damage.Offset = end;
        damage.Length = TailLength;
        damage.Line = 1;
        for (std::size_t i = 0; i < end; ++i)
            if (Contents[i] == '\n' || (Contents[i] == '\r' && Contents[i + 1] != '\n'))
                ++damage.Line;
        DamageFound = damage;
    }
    try {
        ParseContents(begin, end);
    } catch (const std::bad_alloc&) {
        Entries = {};
        WriteRefusal = ENOMEM;
    }
}

void IndexDocument::ParseContents(std::size_t begin, std::size_t end) {
    const char* c = Contents.get();

    // One entry per line that carries something; the line count bounds it, the file size
    // bounds that (a line with something is at least two bytes). The slack takes the keys of
    // a few WriteKey calls without doubling the list.
    const auto lineFeeds = std::size_t(std::count(c + begin, c + end, '\n'));
    Entries.reserve(std::min(lineFeeds + 1, (end - begin) / 2 + 1) + 16);

    auto lineEnd = [&](std::size_t p) {
        while (p < end && !IsLineBreak(c[p]))
            ++p;
        return p;
    };
    auto entry = [](EntryKind kind, std::size_t textBegin, std::size_t textEnd) {
        IndexEntry e;
        e.Kind = kind;
        e.TextOffset = std::uint32_t(textBegin);
        e.TextLength = std::uint32_t(textEnd - textBegin);
        return e;
    };

    std::size_t p = begin;
    while (p < end) {
        while (p < end && IsBlank(c[p]))
            ++p;
        if (p >= end)
            break; // blanks after the last line break
        std::size_t next;
        switch (c[p]) {
        case '\r':
        case '\n':
            next = p; // a line of nothing but blanks
            break;
        case ';': {
            std::size_t text = p + 1;
            if (text < end && c[text] == ' ')
                ++text; // one space only; a tab belongs to the text
            next = lineEnd(text);
            Entries.push_back(entry(EntryKind::Comment, text, next));
            break;
        }
        case '[': {
            const std::size_t name = p + 1;
            std::size_t close = name;
            while (close < end && c[close] != ']' && !IsLineBreak(c[close]))
                ++close;
            Entries.push_back(entry(EntryKind::Group, name, close));
            next = lineEnd(close); // whatever follows "]" is ignored
            break;
        }
        default: {
            std::size_t q = p;
            while (q < end && c[q] != '=' && !IsLineBreak(c[q]))
                ++q;
            std::size_t keyEnd = q;
            while (keyEnd > p && IsBlank(c[keyEnd - 1]))
                --keyEnd;
            std::size_t value = q;
            next = q;
            if (q < end && c[q] == '=') {
                value = q + 1;
                while (value < end && IsBlank(c[value]))
                    ++value;
                next = lineEnd(value); // trailing blanks stay in the value
            }
            IndexEntry e = entry(EntryKind::Pair, value, next);
            e.KeyOffset = std::uint32_t(p);
            e.KeyLength = std::uint32_t(keyEnd - p);
            Entries.push_back(e);
            break;
        }
        }
        p = next;
        while (p < end && IsLineBreak(c[p]))
            ++p;
    }
}

bool IndexDocument::CloseIndex() {
    LastError = base::Succeeded<IndexFault>();
    ChangedOutside = false;
    bool reached = true;
    if (Usable() && Modified)
        reached = WriteBack();
    Clear();
    return reached;
}

void IndexDocument::Clear() {
    (void)FileHandle.Close(); // releases the lock
    RememberedName.reset();
    Snapshot = false;
    Modified = false;
    Contents.reset();
    Encoding = kEncodingAnsi;
    Entries = {};
    CurrentGroup = kNone;
    CurrentKey = kNone;
    PendingGroup.reset();
    OwnedTexts = {};
    FilePath.clear();
    OpenError = 0;
    WriteRefusal = 0;
    TailOffset = 0;
    TailLength = 0;
    ReadLength = 0;
    DamageFound.reset();
    ForgetSection();
}

std::string IndexDocument::BuildOutput() const {
    const bool utf8 = Encoding == kEncodingUtf8;
    std::size_t size = utf8 ? 3 : 0;
    for (const IndexEntry& e : Entries)
        size += e.Kind == EntryKind::Pair ? std::size_t(e.KeyLength) + e.TextLength + 5
                                          : std::size_t(e.TextLength) + 4;
    size += TailLength;

    std::string out;
    out.reserve(size);
    if (utf8)
        out.append("\xEF\xBB\xBF");
    for (const IndexEntry& e : Entries) {
        switch (e.Kind) {
        case EntryKind::Group:
            out.push_back('[');
            out.append(TextOf(e));
            out.push_back(']');
            break;
        case EntryKind::Comment:
            out.append("; ");
            out.append(TextOf(e));
            break;
        case EntryKind::Pair:
            out.append(KeyOf(e));
            out.append(" = ");
            out.append(TextOf(e));
            break;
        }
        out.append("\r\n");
    }
    if (TailLength > 0)
        out.append(Contents.get() + TailOffset, TailLength);
    return out;
}

bool IndexDocument::WriteBack() {
    if (WriteRefusal != 0) {
        LastError = IndexError(IndexFault::System, WriteRefusal);
        return false;
    }
    std::string output;
    try {
        output = BuildOutput();
    } catch (const std::bad_alloc&) {
        LastError = IndexError(IndexFault::System, ENOMEM);
        return false;
    }
    // Open on a name, the document was read as empty. Replacing a file that exists by now (it
    // was locked or unreadable at open, or another program has created it since) would throw
    // its records away, so the write-back only ever creates the file.
    const bool onName = !FileHandle.IsOpen();
    // Our lock keeps other Codalunes out, not a text editor: the file under the name must
    // still hold what was read, or the replacement would take its changes away.
    if (!onName && !HoldsBytes(FilePath, std::string_view(Contents.get(), ReadLength))) {
        ChangedOutside = true;
        LastError = IndexError(IndexFault::ChangedOutside);
        return false;
    }
    const base::Status result = base::fs::Replace(FilePath, output,
                                                  onName ? base::fs::ReplaceMode::CreateOnly
                                                         : base::fs::ReplaceMode::ReplaceOrCreate);
    if (result)
        return true;
    if (onName && result.error() == EEXIST)
        LastError = IndexError(
            OpenError == ENOENT ? IndexFault::CreatedMeanwhile : IndexFault::System, OpenError);
    else
        LastError = IndexError(result.fault() == base::FileFault::Outside ? IndexFault::Outside
                                                                          : IndexFault::System,
                               result.error());
    return false;
}

} // namespace store
