#pragma once

// What a search finds in one text: every occurrence of the query, case ignored as far as the
// code page's own lower-casing reaches (codepage::LowerByte: "ПАУЗА" finds "Пауза"), overlapping
// occurrences included.
//
// Texts are Windows-1251 bytes. A line break is CR LF, CR or LF, and counts as one character,
// as the editor counts it; a line break in the query matches any of the three.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace store {

struct SearchOptions {
    // The characters on both sides of a match are no letters, digits or "_".
    bool WholeWord = false;
    // A match must be an occurrence of a whole vocabulary entry where the highlighter accepts
    // one (its matcher decides, boundaries included); a match over a line break never is.
    bool VocabularyOnly = false;
};

struct TextMatch {
    int Line = 1;   // the line the match begins in, from 1
    int Column = 0; // where it begins in that line, from 0 (one byte, one character)
    int Offset = 0; // where it begins in the text, a line break counted as one character
    int Length = 0; // its length, a line break counted as one character
    friend bool operator==(const TextMatch&, const TextMatch&) = default;
};

// The form texts are compared in: lower-cased, every line break made one LF. Offsets into it
// are the TextMatch offsets.
std::string SearchForm(std::string_view text);
// The same into `form`, whose buffer is reused.
void SearchFormInto(std::string_view text, std::string& form);

// False when SearchForm(text) surely does not hold queryForm (a query in SearchForm): exact for
// a query without a line break, always true for one with it. Cheaper than making the form.
bool MayHoldForm(std::string_view text, std::string_view queryForm);

// How many matches FindMatchesInForm(SearchForm(text), queryForm, options) gives (queryForm in
// SearchForm). Without a line break in the query and without VocabularyOnly they are counted in
// the text itself, no form made; else `form` is the buffer the form is made in.
int CountMatches(std::string_view text, std::string_view queryForm, const SearchOptions& options,
                 std::string& form);

// A query in SearchForm made ready for many texts: MayHoldForm and CountMatches without working
// out again, for each text, what they need to know of the query.
class PreparedQuery {
public:
    PreparedQuery(std::string_view queryForm, const SearchOptions& options);
    bool MayHold(std::string_view text) const;                 // MayHoldForm
    int Count(std::string_view text, std::string& form) const; // CountMatches

private:
    template <typename Place> bool ForEachPlace(std::string_view text, Place&& place) const;

    std::string m_form;
    SearchOptions m_options;
    bool m_plain = false;    // no line break, no VocabularyOnly: counted in the text itself
    bool m_twoForms = false; // m_first and m_last hold every byte of the first and the last
    std::array<unsigned char, 2> m_first{}, m_last{};
};

// True for the bytes that count as part of a word: Latin and Cyrillic letters, digits, "_".
bool IsSearchWordChar(unsigned char byte);

// Every match of query in text, in order. An empty query matches nothing.
std::vector<TextMatch> FindMatches(std::string_view text, std::string_view query,
                                   const SearchOptions& options);

// The same over a text and a query already in SearchForm.
std::vector<TextMatch> FindMatchesInForm(std::string_view form, std::string_view queryForm,
                                         const SearchOptions& options);

// The lines of a text (line breaks dropped), as the matches' Line numbers count them.
std::vector<std::string_view> SplitLines(std::string_view text);

} // namespace store
