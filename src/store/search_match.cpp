#include "store/search_match.h"

#include "base/codepage.h"
#include "highlight/highlight_engine.h"

#include <QChar>
#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace store {

namespace {

std::array<bool, 256> MakeWordChars() {
    std::array<bool, 256> table{};
    for (int b = 0; b < 256; ++b) {
        const QChar ch(codepage::ToUnicode(static_cast<unsigned char>(b)));
        table[size_t(b)] = b == '_' || ch.isLetterOrNumber();
    }
    return table;
}

const std::array<bool, 256>& WordChars() {
    static const std::array<bool, 256> table = MakeWordChars();
    return table;
}

} // namespace

bool IsSearchWordChar(unsigned char byte) {
    return WordChars()[byte];
}

namespace {

// The code page's lower-casing as a table of our own: it runs over every body a query looks at.
const std::array<unsigned char, 256>& LowerTable() {
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[size_t(b)] = codepage::LowerByte(static_cast<unsigned char>(b));
        return t;
    }();
    return table;
}

// True when the table lower-cases the ASCII bytes as ASCII does (only A-Z change): sixteen of
// them are then lower-cased at once.
bool AsciiLowersPlainly() {
    static const bool plain = [] {
        for (int b = 0; b < 0x80; ++b) {
            const int want = b >= 'A' && b <= 'Z' ? b | 0x20 : b;
            if (LowerTable()[size_t(b)] != want)
                return false;
        }
        return true;
    }();
    return plain;
}

} // namespace

std::string SearchForm(std::string_view text) {
    std::string form;
    SearchFormInto(text, form);
    return form;
}

void SearchFormInto(std::string_view text, std::string& form) {
    const auto& lower = LowerTable();
    form.resize(text.size());
    const char* in = text.data();
    char* out = form.data();
    const size_t size = text.size();
    size_t n = 0;
    size_t i = 0;
    // Byte by byte up to `end`: the code page's letters and the line breaks.
    auto slow = [&](size_t end) {
        for (; i < end; ++i) {
            const unsigned char c = static_cast<unsigned char>(in[i]);
            if (c == '\r') {
                out[n++] = '\n';
                if (i + 1 < size && in[i + 1] == '\n')
                    ++i;
            } else {
                out[n++] = char(lower[c]);
            }
        }
    };
#if defined(__SSE2__)
    if (AsciiLowersPlainly()) {
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i beforeA = _mm_set1_epi8('A' - 1);
        const __m128i afterZ = _mm_set1_epi8('Z' + 1);
        const __m128i caseBit = _mm_set1_epi8(0x20);
        while (i + 16 <= size) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            // A byte from 0x80 up or a CR: this block byte by byte.
            if (_mm_movemask_epi8(v) | _mm_movemask_epi8(_mm_cmpeq_epi8(v, cr))) {
                slow(i + 16);
                continue;
            }
            const __m128i upper =
                _mm_and_si128(_mm_cmpgt_epi8(v, beforeA), _mm_cmplt_epi8(v, afterZ));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n),
                             _mm_or_si128(v, _mm_and_si128(upper, caseBit)));
            n += 16;
            i += 16;
        }
    }
#endif
    slow(size);
    form.resize(n);
}

// The bytes that lower-case to the query's first and to its last byte, when there are at most
// two of each: sixteen places of a text are then tried at once on both.
PreparedQuery::PreparedQuery(std::string_view queryForm, const SearchOptions& options)
    : m_form(queryForm), m_options(options) {
    m_plain = !queryForm.empty() && queryForm.find('\n') == std::string_view::npos &&
              !options.VocabularyOnly;
    if (queryForm.empty())
        return;
    const auto& lower = LowerTable();
    auto formsOf = [&](unsigned char c, std::array<unsigned char, 2>& two) {
        int count = 0;
        for (int b = 0; b < 256; ++b) {
            if (lower[size_t(b)] != c)
                continue;
            if (count == 2)
                return false;
            two[size_t(count++)] = static_cast<unsigned char>(b);
        }
        if (count == 1)
            two[1] = two[0];
        return count > 0;
    };
    m_twoForms = formsOf(static_cast<unsigned char>(queryForm.front()), m_first) &&
                 formsOf(static_cast<unsigned char>(queryForm.back()), m_last);
}

// Calls place(at) for every place of text where the query (without a line break) begins, in
// order, until it answers true; answers whether one did. Without a line break in the query, a
// match in the form is one in the text byte for byte, case aside: CR and LF lower-case to no
// byte the query holds.
template <typename Place>
bool PreparedQuery::ForEachPlace(std::string_view text, Place&& place) const {
    const size_t k = m_form.size();
    if (k == 0 || k > text.size())
        return false;
    const auto& lower = LowerTable();
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const auto* q = reinterpret_cast<const unsigned char*>(m_form.data());
    auto holdsAt = [&](size_t at) {
        for (size_t m = 0; m < k; ++m)
            if (lower[in[at + m]] != q[m])
                return false;
        return true;
    };
    size_t i = 0;
    const size_t last = text.size() - k; // the last place a match can begin
#if defined(__SSE2__)
    if (m_twoForms) {
        const __m128i f0 = _mm_set1_epi8(char(m_first[0])), f1 = _mm_set1_epi8(char(m_first[1]));
        const __m128i l0 = _mm_set1_epi8(char(m_last[0])), l1 = _mm_set1_epi8(char(m_last[1]));
        for (; i + 16 <= last + 1; i += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + k - 1));
            const __m128i atFirst = _mm_or_si128(_mm_cmpeq_epi8(a, f0), _mm_cmpeq_epi8(a, f1));
            const __m128i atLast = _mm_or_si128(_mm_cmpeq_epi8(b, l0), _mm_cmpeq_epi8(b, l1));
            for (auto mask = unsigned(_mm_movemask_epi8(_mm_and_si128(atFirst, atLast))); mask;
                 mask &= mask - 1) {
                const size_t at = i + size_t(__builtin_ctz(mask));
                if (holdsAt(at) && place(at))
                    return true;
            }
        }
    }
#endif
    for (; i <= last; ++i)
        if (lower[in[i]] == q[0] && holdsAt(i) && place(i))
            return true;
    return false;
}

bool PreparedQuery::MayHold(std::string_view text) const {
    if (m_form.empty() || m_form.find('\n') != std::string::npos)
        return true;
    return ForEachPlace(text, [](size_t) { return true; });
}

int PreparedQuery::Count(std::string_view text, std::string& form) const {
    if (m_form.empty())
        return 0;
    if (!m_plain) {
        if (!MayHold(text))
            return 0;
        SearchFormInto(text, form);
        return int(FindMatchesInForm(form, m_form, m_options).size());
    }
    const auto& lower = LowerTable();
    // A line break on either side is one in the form too, and no word character.
    auto wordAt = [&](size_t at) {
        return IsSearchWordChar(lower[static_cast<unsigned char>(text[at])]);
    };
    const size_t k = m_form.size();
    int count = 0;
    ForEachPlace(text, [&](size_t at) {
        if (!m_options.WholeWord ||
            !((at > 0 && wordAt(at - 1)) || (at + k < text.size() && wordAt(at + k))))
            ++count;
        return false;
    });
    return count;
}

bool MayHoldForm(std::string_view text, std::string_view queryForm) {
    return PreparedQuery(queryForm, {}).MayHold(text);
}

int CountMatches(std::string_view text, std::string_view queryForm, const SearchOptions& options,
                 std::string& form) {
    return PreparedQuery(queryForm, options).Count(text, form);
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t begin = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.push_back(text.substr(begin, i - begin));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        begin = i + 1;
    }
    lines.push_back(text.substr(begin));
    return lines;
}

std::vector<TextMatch> FindMatchesInForm(std::string_view form, std::string_view query,
                                         const SearchOptions& options) {
    std::vector<TextMatch> matches;
    if (query.empty() || query.size() > form.size())
        return matches;
    const bool queryHasBreak = query.find('\n') != std::string_view::npos;
    if (options.VocabularyOnly && queryHasBreak)
        return matches;

    int line = 1;
    size_t lineStart = 0;
    size_t counted = 0; // line breaks before `counted` are in `line`
    // The highlighter's occurrences of the line last looked at, for the vocabulary filter.
    int occurrencesLine = 0;
    std::vector<highlight::HighlightEngine::Occurrence> occurrences;

    // glibc's memmem (two-way) rather than find, which tries every occurrence of the first
    // character: in a common letter that is most of the text.
    auto next = [&](size_t from) -> size_t {
        const void* p =
            ::memmem(form.data() + from, form.size() - from, query.data(), query.size());
        return p ? size_t(static_cast<const char*>(p) - form.data()) : std::string_view::npos;
    };
    for (size_t at = next(0); at != std::string_view::npos; at = next(at + 1)) {
        for (; counted < at; ++counted) {
            if (form[counted] == '\n') {
                ++line;
                lineStart = counted + 1;
            }
        }
        const size_t end = at + query.size();
        if (options.WholeWord &&
            ((at > 0 && IsSearchWordChar(static_cast<unsigned char>(form[at - 1]))) ||
             (end < form.size() && IsSearchWordChar(static_cast<unsigned char>(form[end])))))
            continue;
        if (options.VocabularyOnly) {
            if (occurrencesLine != line) {
                size_t lineEnd = form.find('\n', lineStart);
                if (lineEnd == std::string_view::npos)
                    lineEnd = form.size();
                highlight::HighlightEngine::Vocabulary().Occurrences(
                    form.substr(lineStart, lineEnd - lineStart), occurrences);
                occurrencesLine = line;
            }
            const auto column = std::uint32_t(at - lineStart);
            const bool whole = std::any_of(occurrences.begin(), occurrences.end(), [&](auto& o) {
                return o.Start == column && o.Length == query.size();
            });
            if (!whole)
                continue;
        }
        matches.push_back({line, int(at - lineStart), int(at), int(query.size())});
    }
    return matches;
}

std::vector<TextMatch> FindMatches(std::string_view text, std::string_view query,
                                   const SearchOptions& options) {
    return FindMatchesInForm(SearchForm(text), SearchForm(query), options);
}

} // namespace store
