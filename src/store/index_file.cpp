#include "store/index_file.h"

#include "base/codepage.h"
#include "base/file_system.h"
#include "base/i18n.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>

namespace store {
namespace {

constexpr std::uint32_t kMaxOffset = 0xFFFFFFF0u;

bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}
using codepage::EqualFoldingAscii;
using codepage::FoldAscii;
using codepage::IsBlank;

// Every text that comes in is a C string by nature: a NUL ends it. Letting one through would
// write a NUL into the file, and the reader ends the file's text at a NUL, so everything after
// it would be gone on the next start.
std::string_view CText(std::string_view text) {
    const std::size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

int ByteOfCodePoint(char32_t cp) {
    // Windows-1251 first; then U+0080..U+00FF as the byte of that number, the form in which
    // earlier versions wrote every byte, so that their files read as they were written.
    const int b = codepage::FromUnicode(cp);
    return b >= 0 || cp > 0xFF ? b : int(cp);
}

// Decodes UTF-8 to Windows-1251 one character at a time.
class Utf8Decoder {
public:
    static constexpr int kEnd = -1;
    static constexpr int kUndecodable = -2;

    explicit Utf8Decoder(std::string_view text) : m_text(text) {}

    // The next byte, kEnd at the end of the text (also at a sequence that the end cuts short,
    // and at a decoded NUL), or kUndecodable.
    int Next() {
        if (m_pos >= m_text.size())
            return kEnd;
        const auto lead = static_cast<unsigned char>(m_text[m_pos]);
        if (lead < 0x80) {
            ++m_pos;
            return lead == 0 ? kEnd : lead;
        }
        int continuations;
        char32_t cp;
        if (lead < 0xC0)
            return kUndecodable;
        if (lead < 0xE0) {
            continuations = 1;
            cp = lead & 0x1F;
        } else if (lead < 0xF0) {
            continuations = 2;
            cp = lead & 0x0F;
        } else if (lead < 0xF8) {
            continuations = 3;
            cp = lead & 0x07;
        } else {
            return kUndecodable;
        }
        std::size_t p = m_pos + 1;
        for (int i = 0; i < continuations; ++i, ++p) {
            if (p >= m_text.size())
                return kEnd;
            const auto c = static_cast<unsigned char>(m_text[p]);
            if ((c & 0xC0) != 0x80)
                return kUndecodable;
            cp = (cp << 6) | (c & 0x3F);
        }
        m_pos = p;
        // Overlong forms are taken as they come; they decode to the same bytes as the short
        // form, and an overlong NUL ends the text like a real one.
        if (cp == 0)
            return kEnd;
        const int b = ByteOfCodePoint(cp);
        return b < 0 ? kUndecodable : b;
    }

    // Calls each(byte) for the decoded bytes of text, up to its end. False when the text cannot
    // be decoded, or as soon as each answers false.
    template <typename Each> static bool Walk(std::string_view text, Each each) {
        Utf8Decoder decoder(text);
        for (;;) {
            const int b = decoder.Next();
            if (b == kUndecodable)
                return false;
            if (b == kEnd)
                return true;
            if (!each(char(b)))
                return false;
        }
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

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
        if (at + n > bytes.size() || std::memcmp(buffer, bytes.data() + at, n) != 0)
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

    const int readWriteError =
        FileHandle.Open(FilePath, base::LockedFile::Access::ReadWrite, lockWait);
    if (readWriteError == 0) {
        ReadContents();
        return true;
    }
    // The wait is spent by now: a reader that holds the file longer keeps it read-only.
    const int readOnlyError = FileHandle.Open(FilePath, base::LockedFile::Access::ReadOnly);
    if (readOnlyError == 0) {
        OpenError = readWriteError;
        WriteRefusal = readWriteError;
        ReadContents();
        return true;
    }

    RememberedName = name;
    OpenError = readOnlyError;
    LastError =
        OpenError == ENOENT ? i18n::Tr("IndexFile", "файл не найден") : base::ErrorText(OpenError);
    return false;
}

int IndexDocument::OpenErrorCode() const {
    return Usable() ? OpenError : 0;
}

void IndexDocument::ReadContents() {
    // A file that cannot be read whole stays open with no entries; writing such a document back
    // would replace the file's records with nothing but the new ones, so it is refused.
    const std::int64_t size = FileHandle.Size();
    if (size < 0) {
        WriteRefusal = errno;
        return;
    }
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
    const std::int64_t got = FileHandle.ReadFully(Contents.get(), size);
    if (got < 0) {
        WriteRefusal = errno;
        Contents.reset();
        return;
    }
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
    LastError.clear();
    ChangedOutside = false;
    bool reached = true;
    if (Usable() && Modified)
        reached = WriteBack();
    Clear();
    return reached;
}

void IndexDocument::Clear() {
    FileHandle.Close();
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
        LastError = base::ErrorText(WriteRefusal);
        return false;
    }
    std::string output;
    try {
        output = BuildOutput();
    } catch (const std::bad_alloc&) {
        LastError = base::ErrorText(ENOMEM);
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
        LastError = i18n::Tr("IndexFile", "файл изменён другой программой во время изменения");
        return false;
    }
    const base::FileResult result = base::ReplaceFileContents(
        FilePath, output,
        onName ? base::ReplaceMode::CreateOnly : base::ReplaceMode::ReplaceOrCreate);
    if (result.ok)
        return true;
    if (onName && result.error == EEXIST)
        LastError = OpenError == ENOENT
                        ? i18n::Tr("IndexFile", "файл тем временем создан другой программой")
                        : base::ErrorText(OpenError);
    else
        LastError = result.errorText;
    return false;
}

std::vector<EntryView> IndexDocument::EntryList() const {
    std::vector<EntryView> list;
    list.reserve(Entries.size());
    for (const IndexEntry& e : Entries)
        list.push_back(EntryView{e.Kind, KeyOf(e), TextOf(e)});
    return list;
}

// --- enumeration and selection ---------------------------------------------------------------

bool IndexDocument::ExamineGroups() {
    if (!Usable())
        return false;
    CurrentGroup = kNone;
    CurrentKey = kNone;
    PendingGroup.reset();
    return true;
}

bool IndexDocument::NextGroup() {
    if (!Usable())
        return false;
    for (std::size_t i = CurrentGroup == kNone ? 0 : CurrentGroup + 1; i < Entries.size(); ++i) {
        if (Entries[i].Kind == EntryKind::Group) {
            CurrentGroup = i;
            return true;
        }
    }
    return false;
}

std::string IndexDocument::GroupName() const {
    if (!Usable() || CurrentGroup == kNone)
        return {};
    return Decode(TextOf(Entries[CurrentGroup]));
}

bool IndexDocument::SelectGroup(std::string_view name) {
    if (!Usable()) {
        PendingGroup.reset();
        return false;
    }
    name = CText(name);
    if (name.empty()) {
        CurrentGroup = kNone;
        CurrentKey = kNone;
        PendingGroup.reset();
        return true;
    }
    for (std::size_t i = 0; i < Entries.size(); ++i) {
        if (Entries[i].Kind == EntryKind::Group && NameMatches(TextOf(Entries[i]), name)) {
            CurrentGroup = i;
            CurrentKey = i;
            PendingGroup.reset();
            return true;
        }
    }
    try {
        PendingGroup = Encode(name);
    } catch (const std::bad_alloc&) {
    }
    return false;
}

bool IndexDocument::ExamineKeys() {
    if (!Usable() || PendingGroup)
        return false;
    CurrentKey = CurrentGroup;
    return true;
}

bool IndexDocument::NextKey() {
    if (!Usable() || PendingGroup)
        return false;
    std::size_t i = CurrentKey == kNone ? 0 : CurrentKey + 1;
    while (i < Entries.size() && Entries[i].Kind == EntryKind::Comment)
        ++i;
    if (i >= Entries.size() || Entries[i].Kind == EntryKind::Group)
        return false;
    CurrentKey = i;
    return true;
}

std::string IndexDocument::KeyValue() const {
    if (!Usable() || CurrentKey == kNone || Entries[CurrentKey].Kind != EntryKind::Pair)
        return {};
    return DecodedValue(TextOf(Entries[CurrentKey]), Encoding);
}

// --- changes ---------------------------------------------------------------------------------

std::size_t IndexDocument::FindKeyInSection(std::string_view key) const {
    for (std::size_t i = SectionStart(); i < Entries.size(); ++i) {
        const IndexEntry& e = Entries[i];
        if (e.Kind == EntryKind::Group)
            return kNone;
        if (e.Kind == EntryKind::Pair && NameMatches(KeyOf(e), key))
            return i;
    }
    return kNone;
}

bool IndexDocument::StoredNameHash(std::string_view stored, std::uint64_t& hash) const {
    hash = 14695981039346656037ull;
    auto add = [&hash](char c) {
        hash ^= static_cast<unsigned char>(FoldAscii(c));
        hash *= 1099511628211ull;
    };
    if (Encoding == kEncodingUtf8)
        return Utf8Decoder::Walk(stored, [&add](char b) {
            add(b);
            return true;
        });
    for (const char c : stored)
        add(c);
    return true;
}

std::size_t IndexDocument::SectionEnd(std::size_t start) const {
    std::size_t at = start;
    while (at < Entries.size() && Entries[at].Kind != EntryKind::Group)
        ++at;
    return at;
}

void IndexDocument::WriteKey(std::string_view key, std::string_view value) {
    if (!Usable())
        return;
    key = CText(key);
    value = CText(value);

    // Everything that allocates comes first, so that a lack of memory leaves the document as
    // it was.
    std::string storedKey;
    std::string storedValue;
    try {
        storedKey = Encode(key);
        storedValue = Encode(value);
        const std::size_t pending = PendingGroup ? PendingGroup->size() : 0;
        const std::size_t owned = storedKey.size() + storedValue.size() + pending;
        if (OwnedTexts.size() + owned > kMaxOffset || Entries.size() + 2 > kMaxOffset)
            return;
        OwnedTexts.reserve(OwnedTexts.size() + owned);
        if (Entries.capacity() < Entries.size() + 2)
            Entries.reserve(Entries.size() + Entries.size() / 2 + 2);
    } catch (const std::bad_alloc&) {
        return;
    }

    if (PendingGroup) {
        IndexEntry group;
        group.Kind = EntryKind::Group;
        group.TextOwned = true;
        group.TextLength = std::uint32_t(PendingGroup->size());
        Own(*PendingGroup, group.TextOffset);
        Entries.push_back(group);
        CurrentGroup = Entries.size() - 1;
        CurrentKey = CurrentGroup;
        PendingGroup.reset();
    }

    IndexEntry written;
    written.Kind = EntryKind::Pair;
    written.KeyOwned = true;
    written.TextOwned = true;
    written.KeyLength = std::uint32_t(storedKey.size());
    written.TextLength = std::uint32_t(storedValue.size());
    Own(storedKey, written.KeyOffset);
    Own(storedValue, written.TextOffset);

    // The search: the first key of the section whose name matches, as FindKeyInSection finds
    // it. Once the section has been written into before, its memory answers without a walk; the
    // replacement and the insertion below keep that memory true.
    const std::size_t start = SectionStart();
    if (Section.Valid && Section.Start != start)
        ForgetSection();
    std::uint64_t givenHash = 0;
    StoredNameHash(storedKey, givenHash); // the given name, once stored, always decodes
    std::size_t at = kNone;
    if (!Section.Valid) {
        // The first write into this section: a walk, as one write per open needs no more.
        at = FindKeyInSection(key);
        Section.Valid = true;
        Section.Start = start;
        Section.End = SectionEnd(start);
    } else {
        if (!Section.Hashed) {
            try {
                for (std::size_t i = Section.Start; i < Section.End; ++i) {
                    std::uint64_t h;
                    if (Entries[i].Kind == EntryKind::Pair && StoredNameHash(KeyOf(Entries[i]), h))
                        Section.Keys.emplace(h, std::uint32_t(i));
                }
                Section.Hashed = true;
            } catch (const std::bad_alloc&) {
                Section.Keys = {};
            }
        }
        if (Section.Hashed) {
            const auto [first, last] = Section.Keys.equal_range(givenHash);
            for (auto it = first; it != last; ++it)
                if (it->second < at && NameMatches(KeyOf(Entries[it->second]), key))
                    at = it->second;
        } else {
            at = FindKeyInSection(key); // no memory for the hash: a walk per key
        }
    }

    if (at != kNone) {
        // The key takes the spelling just given (another case of ASCII letters, or in UTF-8
        // real UTF-8 where an earlier version wrote the other form); its comparable form, and so
        // its hash, stays.
        Entries[at] = written;
    } else if (CurrentGroup != kNone || Entries.empty() || Entries[0].Kind != EntryKind::Group) {
        // At the end of the section, comments included.
        at = Section.End;
        Entries.insert(Entries.begin() + std::ptrdiff_t(at), written); // after CurrentGroup
        ++Section.End;
        if (Section.Hashed) {
            try {
                Section.Keys.emplace(givenHash, std::uint32_t(at));
            } catch (const std::bad_alloc&) {
                ForgetSection();
            }
        }
    } else {
        // No group current and the file begins with a group line: the search covered the empty
        // top section, but the key goes to the end of the first group's section, never before
        // the first group. Files written so far have their records there. The top section,
        // before the insertion, stays as remembered.
        at = SectionEnd(1);
        Entries.insert(Entries.begin() + std::ptrdiff_t(at), written);
    }
    CurrentKey = at;
    Modified = true;
}

void IndexDocument::EraseEntry(std::size_t at) {
    Entries.erase(Entries.begin() + std::ptrdiff_t(at));
    ForgetSection();
    if (CurrentKey == at)
        CurrentKey = kNone;
    else if (CurrentKey != kNone && CurrentKey > at)
        --CurrentKey;
    if (CurrentGroup == at)
        CurrentGroup = kNone;
    else if (CurrentGroup != kNone && CurrentGroup > at)
        --CurrentGroup;
    Modified = true;
}

void IndexDocument::RemoveKey(std::string_view key) {
    if (!Usable())
        return;
    // The key is compared like the names of SelectGroup and WriteKey (in the decoded form of
    // the stored keys), so a Cyrillic record name is found in a UTF-8 file too.
    const std::size_t at = FindKeyInSection(CText(key));
    if (at != kNone)
        EraseEntry(at);
}

bool IndexDocument::EntryIs(std::size_t position, const EntryView& expected) const {
    if (!Usable() || position >= Entries.size())
        return false;
    const IndexEntry& e = Entries[position];
    return e.Kind == expected.Kind && TextOf(e) == expected.Text &&
           (e.Kind != EntryKind::Pair || KeyOf(e) == expected.Key);
}

bool IndexDocument::RemoveEntryAt(std::size_t position, const EntryView& expected) {
    if (!EntryIs(position, expected))
        return false;
    EraseEntry(position);
    return true;
}

bool IndexDocument::ReplacePairAt(std::size_t position, const EntryView& expected,
                                  std::string_view key, std::string_view value) {
    if (expected.Kind != EntryKind::Pair || !EntryIs(position, expected))
        return false;
    if (!SetOwnedTexts(Entries[position], key, value))
        return false;
    ForgetSection(); // the key's name may be another now
    Modified = true;
    return true;
}

std::string IndexDocument::DamageText() const {
    if (!DamageFound)
        return {};
    return i18n::Tr("IndexFile", "файл повреждён: нулевой байт в позиции ") +
           std::to_string(DamageFound->Offset) + i18n::Tr("IndexFile", " (строка ") +
           std::to_string(DamageFound->Line) +
           i18n::Tr("IndexFile", "); записи после этого места не прочитаны, при записи файла они "
                                 "сохраняются без изменений");
}

bool IndexDocument::SetOwnedTexts(IndexEntry& entry, std::string_view key, std::string_view text) {
    try {
        const std::string storedKey = Encode(CText(key));
        const std::string storedText = Encode(CText(text));
        if (OwnedTexts.size() + storedKey.size() + storedText.size() > kMaxOffset)
            return false;
        OwnedTexts.reserve(OwnedTexts.size() + storedKey.size() + storedText.size());
        Own(storedKey, entry.KeyOffset);
        Own(storedText, entry.TextOffset);
        entry.KeyLength = std::uint32_t(storedKey.size());
        entry.TextLength = std::uint32_t(storedText.size());
        entry.KeyOwned = true;
        entry.TextOwned = true;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool IndexDocument::RenameGroupAt(std::size_t position, const EntryView& expected,
                                  std::string_view name) {
    if (expected.Kind != EntryKind::Group || !EntryIs(position, expected))
        return false;
    if (!SetOwnedTexts(Entries[position], {}, name))
        return false;
    ForgetSection();
    Modified = true;
    return true;
}

bool IndexDocument::AppendGroup(std::string_view name) {
    if (!Usable())
        return false;
    IndexEntry group;
    group.Kind = EntryKind::Group;
    try {
        Entries.reserve(Entries.size() + 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!SetOwnedTexts(group, {}, name))
        return false;
    Entries.push_back(group);
    ForgetSection();
    Modified = true;
    return true;
}

bool IndexDocument::InsertPairAt(std::size_t position, std::string_view key,
                                 std::string_view value) {
    if (!Usable() || position > Entries.size())
        return false;
    IndexEntry pair;
    pair.Kind = EntryKind::Pair;
    try {
        Entries.reserve(Entries.size() + 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!SetOwnedTexts(pair, key, value))
        return false;
    Entries.insert(Entries.begin() + std::ptrdiff_t(position), pair);
    if (CurrentKey != kNone && CurrentKey >= position)
        ++CurrentKey;
    if (CurrentGroup != kNone && CurrentGroup >= position)
        ++CurrentGroup;
    ForgetSection();
    Modified = true;
    return true;
}

} // namespace store
