#include "store/index_file.h"

#include "store/index_file_text.h"

#include <algorithm>
#include <cstring>

// The edits of the index document: its groups and keys walked and found, entries written,
// replaced and removed, new groups added.

namespace store {

using namespace detail;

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
