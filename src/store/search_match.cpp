#include "store/search_match.h"

#include "editor/highlight_engine.h"
#include "platform/codepage.h"

#include <QChar>
#include <algorithm>
#include <array>
#include <cstring>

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

std::string SearchForm(std::string_view text) {
    std::string form;
    SearchFormInto(text, form);
    return form;
}

void SearchFormInto(std::string_view text, std::string& form) {
    // The lower-casing as a table of our own: SearchForm runs over every body a query looks at.
    static const std::array<char, 256> lower = [] {
        std::array<char, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[size_t(b)] = char(codepage::LowerByte(static_cast<unsigned char>(b)));
        return t;
    }();
    form.resize(text.size());
    char* out = form.data();
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\r') {
            out[n++] = '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out[n++] = lower[c];
        }
    }
    form.resize(n);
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
    std::vector<editor::HighlightEngine::Occurrence> occurrences;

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
                editor::HighlightEngine::Vocabulary().Occurrences(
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
