#pragma once

// The search's three-character pieces: a text in SearchForm as the trigram index sees it, the
// pieces of a query, how many bodies hold each, and the hash of a body's bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace store::search {

// A query is narrowed by at most this many of its three-character pieces; more would cost the
// index more than the exact search of the few records left saves.
inline constexpr size_t kMaxQueryPieces = 12;

// The UTF-8 form of a text in SearchForm, as the trigram index is given it. NUL, which the
// tokenizer is not meant to see, stands as a blank: the index then finds a record too many at
// worst, and the exact search drops it.
std::string IndexText(std::string_view form);

// A three-character piece of a text in SearchForm as a number, NUL as a blank (as the index
// sees it).
using PieceKey = std::uint32_t;

inline PieceKey PieceKeyAt(std::string_view form, size_t at) {
    auto byte = [&](size_t i) {
        const auto b = static_cast<unsigned char>(form[at + i]);
        return PieceKey(b == 0 ? ' ' : b);
    };
    return byte(0) << 16 | byte(1) << 8 | byte(2);
}

// The distinct pieces of a text in SearchForm, in order of their keys.
std::vector<PieceKey> PiecesOf(std::string_view form);

// How many bodies hold each piece. Indexing counts every piece of every body it writes, so this
// is a table of its own, open addressing on the piece's number, rather than a general map.
class PieceCounts {
public:
    // A body came (change 1) or went (-1): each of its distinct pieces counted once, but those
    // `skip` names.
    template <typename Skip> void Count(std::string_view form, int change, Skip&& skip) {
        if (form.size() < 3)
            return;
        if (++m_generation == 0) { // the marks have gone round: none may look current
            for (Slot& s : m_slots)
                s.Seen = 0;
            m_generation = 1;
        }
        for (size_t i = 0; i + 3 <= form.size(); ++i) {
            Slot& s = SlotOf(PieceKeyAt(form, i));
            if (s.Seen == m_generation)
                continue;
            s.Seen = m_generation;
            if (!skip(s.Key))
                s.Docs = change > 0 ? s.Docs + 1 : s.Docs > 0 ? s.Docs - 1 : 0;
        }
    }
    std::uint32_t Docs(PieceKey key) const {
        if (m_slots.empty())
            return 0;
        for (size_t i = Home(key);; i = (i + 1) & (m_slots.size() - 1)) {
            if (m_slots[i].Key == key)
                return m_slots[i].Docs;
            if (m_slots[i].Key == kFree)
                return 0;
        }
    }
    void Set(PieceKey key, std::uint32_t docs) { SlotOf(key).Docs = docs; }
    // f(key, docs) for every piece some body holds.
    template <typename F> void ForEach(F&& f) const {
        for (const Slot& s : m_slots)
            if (s.Key != kFree && s.Docs != 0)
                f(s.Key, s.Docs);
    }
    void Clear() {
        m_slots.clear();
        m_used = 0;
    }

private:
    static constexpr PieceKey kFree = ~PieceKey(0); // no piece: they have 24 bits
    struct Slot {
        PieceKey Key = kFree;
        std::uint32_t Docs = 0;
        std::uint32_t Seen = 0;
    };
    size_t Home(PieceKey key) const {
        return size_t((key * 0x9E3779B1u) >> 8) & (m_slots.size() - 1);
    }
    Slot& SlotOf(PieceKey key) {
        if (2 * (m_used + 1) > m_slots.size())
            Grow();
        for (size_t i = Home(key);; i = (i + 1) & (m_slots.size() - 1)) {
            Slot& s = m_slots[i];
            if (s.Key == key)
                return s;
            if (s.Key == kFree) {
                s.Key = key;
                ++m_used;
                return s;
            }
        }
    }
    void Grow() {
        std::vector<Slot> old(std::max<size_t>(1024, 2 * m_slots.size()));
        old.swap(m_slots);
        for (const Slot& s : old) {
            if (s.Key == kFree)
                continue;
            size_t i = Home(s.Key);
            while (m_slots[i].Key != kFree)
                i = (i + 1) & (m_slots.size() - 1);
            m_slots[i] = s;
        }
    }

    std::vector<Slot> m_slots; // a power of two of them, at most half taken
    size_t m_used = 0;
    std::uint32_t m_generation = 0;
};

// The index's term of a piece.
std::string TermOf(PieceKey key);
// The piece of an index's term; false for a term that is no piece of ours.
bool PieceOfTerm(std::string_view term, PieceKey& key);
// An FTS5 query term, the piece's text in quotes, appended after a blank.
void AppendTerm(std::string& query, std::string_view term);
// The FTS5 query that finds the records holding every three-character piece of the query
// (already in SearchForm, at least three characters long), when nothing is known of how common
// each piece is.
std::string PieceQuery(std::string_view form);

// A hash of a body's bytes, eight at a time: fast enough to check every body of a notebook at
// each start, and 64 bits, so that two bodies agreeing by chance is not to be expected.
std::uint64_t BodyHash(std::string_view body);

} // namespace store::search
