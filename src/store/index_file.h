#pragma once

// The index file codalune.cdl: the names of all records, one "key = value" line per record,
// sorted into groups by "[group]" lines, with "; comment" lines anywhere.
//
// The file is Windows-1251 text, or UTF-8 when it begins with the byte order mark EF BB BF.
// Texts that cross this interface are always Windows-1251 bytes; inside the document they are
// kept in the file's own encoding, so that a file read and written back keeps its bytes.
//
// IndexDocument is one open index file in memory. The program has one process-wide document,
// used through the free functions at the end of this header; tests make their own documents.
// Every operation but OpenIndex does nothing (false, empty text) on a closed document.

#include "base/file_system.h"
#include "base/result.h"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace store {

// Why the index file could not be opened or written.
enum class IndexFault : std::uint8_t {
    None,
    System,           // the errno's own text
    Outside,          // a link that leads out of the notebook folder
    NotFound,         // no index file to open
    ChangedOutside,   // another program rewrote it during the change
    CreatedMeanwhile, // another program created it after it was found missing
};

constexpr int kEncodingAnsi = 0;     // 8-bit: Windows-1251 bytes as they are
constexpr int kEncodingUtf8 = 65001; // the file begins with EF BB BF

enum class EntryKind : std::uint8_t { Group, Comment, Pair };

// An entry as the document holds it, texts in the file's encoding. The views are valid until the
// document next changes.
struct EntryView {
    EntryKind Kind = EntryKind::Pair;
    std::string_view Key;  // Pair entries only
    std::string_view Text; // the group's name, the comment's text or the value
    friend bool operator==(const EntryView&, const EntryView&) = default;
};

// Where the file stops making sense to the reader: a NUL byte (one alone, or a zeroed block, as
// damage on the disk leaves it). The reader takes the entries before it; everything from the NUL
// to the end of the file is kept as it stands and written back verbatim after the entries, so a
// write-back never drops bytes the reader did not understand.
struct IndexDamage {
    std::uint64_t Offset = 0; // of the first NUL byte, from the file's first byte (mark included)
    std::uint64_t Line = 0;   // its line, from 1; CR LF, LF and CR each end a line
    std::uint64_t Length = 0; // the bytes kept verbatim: from the NUL to the end of the file
};

enum class DocumentState {
    Closed,
    OpenOnFile, // the file is open and locked; the write-back replaces it
    OpenOnName, // the file could not be opened; the write-back creates it under the name
};

// Windows-1251 to UTF-8: each byte becomes the character it stands for, so that any UTF-8
// reader (a text editor, the notebook back on Windows) reads the names as they are meant.
std::string ToUtf8(std::string_view ansi);

// UTF-8 to Windows-1251: the Windows-1251 byte of each character (Cyrillic, "№", "€", ...).
// Code points from U+0080 to U+00FF that Windows-1251 does not hold become the byte of that
// number: earlier versions wrote every byte in that form, and their files still read as they
// were written. A character that Windows-1251 cannot hold otherwise, a malformed sequence or a
// lead byte F8 hex or above makes the whole result empty. A sequence cut short by the end of
// the text is dropped, and a decoded NUL ends the text, as any NUL does.
std::string FromUtf8(std::string_view utf8);

// A pair's name as the list shows it: the stored value without the blanks around it, decoded.
std::string DecodedValue(std::string_view stored, int encoding);

class IndexDocument {
public:
    IndexDocument() = default;
    // Closes the document, writing the changes back.
    ~IndexDocument();
    IndexDocument(const IndexDocument&) = delete;
    IndexDocument& operator=(const IndexDocument&) = delete;

    // Closes the document that was open (writing it back when changed) and reads the file.
    // True when the file was opened, for writing or for reading only; false when it could not
    // be opened at all (missing, locked by another Codalune process, a directory ...): the
    // document is then open on the name, empty, and its write-back creates the file.
    // The name is Windows-1251, as every text here; it goes to the file system as UTF-8.
    bool OpenIndex(std::string_view fileName);
    // The same, but when another Codalune holds the file locked, tries again until lockWait has
    // passed (the lock is held only for one operation, usually milliseconds). When the wait runs
    // out, the document is open on the name and LockedByOther() answers true.
    bool OpenIndex(std::string_view fileName, std::chrono::milliseconds lockWait);

    // Reads the file without taking its lock, for reading only: the document answers as the file
    // was, and nothing it is told is ever written back (CloseIndex refuses). For a reader in
    // another thread that must leave the lock to the program's own work on the notebook: the
    // file is only ever replaced whole, by a rename, so the bytes read are one version of it.
    // False, the document closed, when the file cannot be read.
    bool ReadSnapshot(std::string_view fileName);

    // Writes the changes back when there are any, closes the file and clears the document.
    // True when the changes reached the disk or there was nothing to write; false when they
    // did not, with the fault in LastIndexError(). The old file is then untouched.
    bool CloseIndex();

    // Closes the document and drops whatever was changed: the file stays as it is.
    void CloseWithoutWriting() { Clear(); }

    // Why the last CloseIndex (also the one inside OpenIndex) or OpenIndex failed; ok when it
    // did not.
    const base::StatusOf<IndexFault>& LastIndexError() const { return LastError; }
    // True when the last CloseIndex wrote nothing because the file no longer held what was read
    // from it: another program (a text editor, which takes no lock of ours) rewrote it in the
    // meantime. Its change stays; the caller reads the file again and makes its change anew.
    bool ChangedSinceRead() const { return ChangedOutside; }

    // The errno of the open that failed: of the whole open in the state OpenOnName (ENOENT for a
    // missing file, EWOULDBLOCK when another Codalune holds it, EISDIR ...), or of the
    // read-write open when the file could be opened for reading only (the write-back is then
    // refused with this reason). 0 when the file is open for writing or nothing is open.
    int OpenErrorCode() const;
    // True when the last OpenIndex found the file held by another Codalune, for writing
    // (nothing was read: open on the name) or for reading (read whole, but read-only).
    bool LockedByOther() const { return OpenErrorCode() == EWOULDBLOCK; }
    // The damage the reader met, if any (see IndexDamage).
    const std::optional<IndexDamage>& Damage() const { return DamageFound; }

    bool ExamineGroups();
    bool NextGroup();
    std::string GroupName() const;
    bool SelectGroup(std::string_view name);
    bool ExamineKeys();
    bool NextKey();
    std::string KeyValue() const;
    void WriteKey(std::string_view key, std::string_view value);
    void RemoveKey(std::string_view key);

    DocumentState State() const;
    int FileEncoding() const { return Encoding; }
    bool IsModified() const { return Modified; }
    std::vector<EntryView> EntryList() const;

    // One entry addressed exactly: position is its index in EntryList(), and expected is what
    // the caller last saw there. Nothing happens, and the answer is false, when the document is
    // not usable, the position is past the end, or the entry there is no longer exactly the
    // expected one (kind and bytes of key and text). For a list that shows two rows of one key
    // (or a key that reads back as another name), this removes the very row the user chose,
    // where RemoveKey would take the first match of the key.
    bool RemoveEntryAt(std::size_t position, const EntryView& expected);
    // Sets the key and value (Windows-1251, converted like WriteKey's) of the Pair entry at
    // position, under the same check. The entry stays where it is.
    bool ReplacePairAt(std::size_t position, const EntryView& expected, std::string_view key,
                       std::string_view value);
    // Gives the Group entry at position another name, under the same check.
    bool RenameGroupAt(std::size_t position, const EntryView& expected, std::string_view name);
    // Adds a group line at the end of the document, opening an empty section. False when the
    // document is not usable.
    bool AppendGroup(std::string_view name);
    // Inserts a pair entry at position (at most EntryList().size()). False when the document is
    // not usable or the position is past the end.
    bool InsertPairAt(std::size_t position, std::string_view key, std::string_view value);
    // The exact bytes the write-back puts into the file.
    std::string BuildOutput() const;

private:
    static constexpr std::size_t kNone = std::size_t(-1);

    // 20 bytes an entry: offsets into Contents, or into OwnedTexts for texts set by WriteKey.
    struct IndexEntry {
        std::uint32_t KeyOffset = 0;
        std::uint32_t KeyLength = 0;
        std::uint32_t TextOffset = 0;
        std::uint32_t TextLength = 0;
        EntryKind Kind = EntryKind::Pair;
        bool KeyOwned = false;
        bool TextOwned = false;
    };

    bool Usable() const { return FileHandle.IsOpen() || RememberedName.has_value() || Snapshot; }
    void ReadContents();
    // Parses the `length` bytes read into Contents (which has room for two more).
    void TakeContents(std::size_t length);
    void ParseContents(std::size_t begin, std::size_t end);
    bool WriteBack();
    void Clear();

    std::string_view KeyOf(const IndexEntry& entry) const;
    std::string_view TextOf(const IndexEntry& entry) const;
    // The given 8-bit name against a stored one, in the stored one's decoded form.
    bool NameMatches(std::string_view stored, std::string_view given) const;
    // The text in the file's encoding.
    std::string Encode(std::string_view ansi) const;
    std::string Decode(std::string_view stored) const;
    // Appends to OwnedTexts; false when it would not fit the 32-bit offsets.
    bool Own(std::string_view text, std::uint32_t& offset);
    // Where the search of WriteKey and RemoveKey begins: after CurrentGroup, or at the start.
    std::size_t SectionStart() const { return CurrentGroup == kNone ? 0 : CurrentGroup + 1; }
    std::size_t FindKeyInSection(std::string_view key) const;
    // The next group entry from start on, or Entries.size().
    std::size_t SectionEnd(std::size_t start) const;
    bool EntryIs(std::size_t position, const EntryView& expected) const;
    void EraseEntry(std::size_t position);
    bool OpenIndexWaiting(std::string_view fileName, std::chrono::milliseconds lockWait);

    // WriteKey's memory of the section it last wrote into, so that building a section one key at
    // a time is not a walk of the section per key. Valid only while Entries changed through
    // WriteKey into that very section; every other change drops it. The first write into a
    // section only walks it (as one write per open does) and remembers where it ends; the
    // second builds the hash of its keys' folded names.
    struct SectionMemory {
        bool Valid = false;
        std::size_t Start = 0; // the section's first entry (after its group entry)
        std::size_t End = 0;   // the next group entry, or Entries.size()
        bool Hashed = false;
        // Hash of a key's comparable form -> positions of the keys with that hash.
        std::unordered_multimap<std::uint64_t, std::uint32_t> Keys;
    };
    void ForgetSection() { Section = SectionMemory{}; }
    // FNV-1a of the name as NameMatches compares it: decoded in UTF-8 mode, ASCII folded. False
    // for a stored name that cannot be decoded (it matches nothing).
    bool StoredNameHash(std::string_view stored, std::uint64_t& hash) const;
    // The texts in the file's encoding, owned, into entry; false (entry unchanged) when they
    // do not fit or memory runs out.
    bool SetOwnedTexts(IndexEntry& entry, std::string_view key, std::string_view text);

    base::fs::File FileHandle; // locked (flock) while open
    std::optional<std::string> RememberedName;
    bool Modified = false;
    bool Snapshot = false; // read by ReadSnapshot: no file open, never written back
    // The whole file followed by two NUL bytes; the texts read from it are offsets into it.
    std::unique_ptr<char[]> Contents;
    int Encoding = kEncodingAnsi;
    std::vector<IndexEntry> Entries;
    std::size_t CurrentGroup = kNone;
    std::size_t CurrentKey = kNone;
    std::optional<std::string> PendingGroup;

    std::string OwnedTexts;
    // The bytes from a NUL to the end of the file (offsets into Contents), kept verbatim.
    std::size_t TailOffset = 0;
    std::size_t TailLength = 0;
    std::optional<IndexDamage> DamageFound;
    SectionMemory Section;
    std::string FilePath; // the file-system path, for the write-back in either open state
    int OpenError = 0;    // why the file could not be opened (open on a name)
    // Why the file may not be replaced at all, though it is open: it could only be opened for
    // reading, or it could not be read whole (its entries would be lost by a write-back).
    int WriteRefusal = 0;
    base::StatusOf<IndexFault> LastError = base::Succeeded<IndexFault>();
    bool ChangedOutside = false;
    std::size_t ReadLength = 0; // the bytes read from the file (Contents holds them)
};

} // namespace store
