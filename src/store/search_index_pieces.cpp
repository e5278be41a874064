#include "store/search_index_pieces.h"

#include "base/codepage.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstring>

namespace store::search {

namespace {

// The UTF-8 form of each byte of a text in SearchForm, as the trigram index sees it. NUL, which
// the tokenizer is not meant to see, stands as a blank: the index then finds a record too many
// at worst, and the exact search drops it.
const std::array<std::string, 256>& Utf8OfByte() {
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> t;
        for (int b = 0; b < 256; ++b) {
            const char16_t u = b == 0 ? u' ' : codepage::ToUnicode(static_cast<unsigned char>(b));
            std::string& s = t[size_t(b)];
            if (u < 0x80) {
                s += char(u);
            } else if (u < 0x800) {
                s += char(0xC0 | (u >> 6));
                s += char(0x80 | (u & 0x3F));
            } else {
                s += char(0xE0 | (u >> 12));
                s += char(0x80 | ((u >> 6) & 0x3F));
                s += char(0x80 | (u & 0x3F));
            }
        }
        return t;
    }();
    return table;
}

} // namespace

std::string IndexText(std::string_view form) {
    const auto& utf8 = Utf8OfByte();
    std::string out;
    out.reserve(form.size() + form.size() / 2);
    for (const char c : form)
        out += utf8[static_cast<unsigned char>(c)];
    return out;
}

// The distinct pieces of a text in SearchForm, in order of their keys.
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

// The index's term of a piece.
std::string TermOf(PieceKey key) {
    const char bytes[3] = {char(key >> 16), char(key >> 8), char(key)};
    return IndexText(std::string_view(bytes, 3));
}

// The piece of an index's term; false for a term that is no piece of ours.
bool PieceOfTerm(std::string_view term, PieceKey& key) {
    const std::string bytes =
        codepage::FromQString(QString::fromUtf8(term.data(), qsizetype(term.size())));
    if (bytes.size() != 3 || IndexText(bytes) != term)
        return false;
    key = PieceKeyAt(bytes, 0);
    return true;
}

// An FTS5 query term: the piece's text in quotes.
void AppendTerm(std::string& query, std::string_view term) {
    if (!query.empty())
        query += ' ';
    query += '"';
    for (const char c : term) {
        if (c == '"')
            query += '"';
        query += c;
    }
    query += '"';
}

// The FTS5 query that finds the records holding every three-character piece of the query
// (already in SearchForm, at least three characters long), when nothing is known of how common
// each piece is.
std::string PieceQuery(std::string_view form) {
    std::vector<std::string> pieces;
    for (size_t i = 0; i + 3 <= form.size(); ++i) {
        std::string piece = IndexText(form.substr(i, 3));
        if (std::find(pieces.begin(), pieces.end(), piece) == pieces.end())
            pieces.push_back(std::move(piece));
    }
    std::string query;
    const size_t take = std::min(pieces.size(), kMaxQueryPieces);
    for (size_t k = 0; k < take; ++k) {
        // Spread over the whole query, the first and the last piece always among them.
        const size_t i = take == 1 ? 0 : k * (pieces.size() - 1) / (take - 1);
        AppendTerm(query, pieces[i]);
    }
    return query;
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
