#pragma once

// The search's three-character pieces and what each body keeps of them: a sieve, a few bits
// for each piece the body holds, which a query asks before it reads the body. A sieve answers
// "perhaps" for a piece the body lacks now and then, never "no" for one it holds; the exact
// search of the bodies left then makes the answer what a scan of every body would give.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace store::search {

// A query is narrowed by at most this many of its three-character pieces, spread over it; a
// long query would otherwise ask the sieves for pieces enough to cost more than they save.
inline constexpr size_t kMaxQueryPieces = 32;

// A three-character piece of a text in SearchForm as a number.
using PieceKey = std::uint32_t;

inline PieceKey PieceKeyAt(std::string_view form, size_t at) {
    auto byte = [&](size_t i) { return PieceKey(static_cast<unsigned char>(form[at + i])); };
    return byte(0) << 16 | byte(1) << 8 | byte(2);
}

// The distinct pieces of a text in SearchForm, in order of their keys.
std::vector<PieceKey> PiecesOf(std::string_view form);

// A sieve has about two bits for each byte of the body's form, in words of 64 bits, and each
// piece sets two bits of one word: a body of code holds fewer distinct pieces than it has bytes,
// so a third of the bits or fewer are set, a piece the body lacks passes in about one case out
// of ten, and a query of a few pieces leaves few bodies. A very large body's sieve has this many
// words at most.
inline constexpr size_t kMaxSieveWords = 16384;

inline size_t SieveWords(size_t formSize) {
    return std::clamp<size_t>((2 * formSize + 63) / 64, 1, kMaxSieveWords);
}

// Where a piece is in a sieve of `words` words: its word, and its two bits there.
struct SievePlace {
    size_t Word;
    std::uint64_t Bits;
};
inline SievePlace SievePlaceOf(PieceKey key, size_t words) {
    const std::uint32_t h = key * 0x9E3779B1u;
    const std::uint64_t g = (std::uint64_t(key) + 1) * 0xC2B2AE3D27D4EB4Full;
    return {size_t((std::uint64_t(h ^ (h >> 15)) * words) >> 32),
            std::uint64_t(1) << (g >> 58) | std::uint64_t(1) << ((g >> 52) & 63)};
}

// The sieve of a text in SearchForm: SieveWords(form.size()) words, as bytes.
std::string SieveOf(std::string_view form);

// False when the body whose sieve this is surely holds not every one of the pieces. No sieve
// (no words) knows nothing.
inline bool SieveMayHold(const std::uint64_t* sieve, size_t words,
                         const std::vector<PieceKey>& pieces) {
    if (words == 0)
        return true;
    for (const PieceKey key : pieces) {
        const SievePlace at = SievePlaceOf(key, words);
        if ((sieve[at.Word] & at.Bits) != at.Bits)
            return false;
    }
    return true;
}

// SieveMayHold over many sieves, the pieces that have most often been missing asked first: a
// piece most bodies hold (a query's "pro" of "proc123") then costs nothing for most of them.
class SieveWalk {
public:
    explicit SieveWalk(const std::vector<PieceKey>& pieces) {
        for (const PieceKey key : pieces)
            m_pieces.push_back({key, 0});
    }
    bool MayHold(const std::uint64_t* sieve, size_t words) {
        if (words == 0)
            return true;
        if (++m_asked % kReorderEvery == 0)
            std::stable_sort(m_pieces.begin(), m_pieces.end(),
                             [](const Piece& a, const Piece& b) { return a.Missing > b.Missing; });
        for (Piece& p : m_pieces) {
            const SievePlace at = SievePlaceOf(p.Key, words);
            if ((sieve[at.Word] & at.Bits) != at.Bits) {
                ++p.Missing;
                return false;
            }
        }
        return true;
    }

    // The word a later MayHold of this sieve asks first, fetched into the cache meanwhile: the
    // sieves of a notebook are far larger than the processor's caches.
    void Prefetch(const std::uint64_t* sieve, size_t words) const {
        if (words != 0 && !m_pieces.empty())
            __builtin_prefetch(sieve + SievePlaceOf(m_pieces.front().Key, words).Word);
    }

private:
    static constexpr size_t kReorderEvery = 64;
    struct Piece {
        PieceKey Key;
        size_t Missing;
    };
    std::vector<Piece> m_pieces;
    size_t m_asked = 0;
};

// A hash of a body's bytes, eight at a time: fast enough to check every body of a notebook at
// each start, and 64 bits, so that two bodies agreeing by chance is not to be expected.
std::uint64_t BodyHash(std::string_view body);

} // namespace store::search
