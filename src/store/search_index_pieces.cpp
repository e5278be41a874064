#include "store/search_index_pieces.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace store::search {

std::vector<PieceKey> PiecesOf(std::string_view form) {
    std::vector<PieceKey> keys;
    if (form.size() < 3)
        return keys;
    keys.reserve(form.size() - 2);
    for (size_t i = 0; i + 3 <= form.size(); ++i)
        keys.push_back(PieceKeyAt(form, i));
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

std::string SieveOf(std::string_view form) {
    const size_t words = SieveWords(form.size());
    std::vector<std::uint64_t> sieve(words);
    for (size_t i = 0; i + 3 <= form.size(); ++i) {
        const SievePlace at = SievePlaceOf(PieceKeyAt(form, i), words);
        sieve[at.Word] |= at.Bits;
    }
    return std::string(reinterpret_cast<const char*>(sieve.data()), words * 8);
}

// A hash of a body's bytes, eight at a time: fast enough to check every body of a notebook at
// each start, and 64 bits, so that two bodies agreeing by chance is not to be expected.
std::uint64_t BodyHash(std::string_view body) {
    constexpr std::uint64_t k1 = 0x9E3779B97F4A7C15ull, k2 = 0xC2B2AE3D27D4EB4Full;
    auto mix = [](std::uint64_t h, std::uint64_t w) {
        h ^= w * k2;
        h = (h << 31) | (h >> 33);
        return h * k1;
    };
    std::uint64_t h = k1 ^ body.size();
    size_t i = 0;
    for (; i + 8 <= body.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, body.data() + i, 8);
        h = mix(h, w);
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, body.data() + i, body.size() - i);
    h = mix(h, tail);
    h ^= h >> 29;
    h *= k2;
    return h ^ (h >> 32);
}

} // namespace store::search
