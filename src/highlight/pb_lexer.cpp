/*
 * Cuts one line of PureBasic into tokens and finds the words that start its statements. A table
 * built at compile time gives each byte its character classes, Tokenize walks the line once with
 * it, and StatementWords picks words from the tokens by the colons between them. CommentStart
 * walks the line by itself without making tokens, so its string rules have to stay the same as
 * Tokenize's. Each line is read alone: a string left open ends with its line.
 */
#include "highlight/pb_lexer.h"

#include <array>

namespace highlight {
namespace {

enum : std::uint8_t { kName = 1, kStart = 2, kDigit = 4, kHex = 8 };

// The order matters: the letters are assigned first and the hexadecimal bit is then added to a to
// f; the other way round the assignment would wipe it out.
constexpr std::array<std::uint8_t, 256> MakeTable() {
    std::array<std::uint8_t, 256> t{};
    for (int c = 'a'; c <= 'z'; ++c)
        t[size_t(c)] = kName | kStart;
    for (int c = 'A'; c <= 'Z'; ++c)
        t[size_t(c)] = kName | kStart;
    // Russian letters of Windows-1251: А to я, Ё and ё.
    for (int c = 0xC0; c <= 0xFF; ++c)
        t[size_t(c)] = kName | kStart;
    t[0xA8] = t[0xB8] = kName | kStart;
    t['_'] = kName | kStart;
    for (int c = '0'; c <= '9'; ++c)
        t[size_t(c)] = kName | kDigit | kHex;
    for (int c = 'a'; c <= 'f'; ++c)
        t[size_t(c)] |= kHex;
    for (int c = 'A'; c <= 'F'; ++c)
        t[size_t(c)] |= kHex;
    return t;
}
constexpr std::array<std::uint8_t, 256> kClass = MakeTable();

// Takes an unsigned char because the bytes from 0x80 up, Russian letters among them, would be
// negative indices as signed ones.
bool Has(unsigned char c, std::uint8_t what) {
    return (kClass[c] & what) != 0;
}

// Whether the token before a "%" ends an operand, so that the sign is the remainder and no
// number starts there. ("$" needs no such test: a name's "$" belongs to the name.)
bool EndsOperand(const std::vector<Token>& tokens, std::string_view line) {
    if (tokens.empty())
        return false;
    const Token& t = tokens.back();
    // A word, constant, number or string ends an operand: in `a%10` the sign is an Other token and
    // 10 a number, while in `a = %101` the "=" comes before it and `%101` is one number.
    if (t.Kind != TokenKind::Other)
        return t.Kind != TokenKind::Comment;
    const char c = line[t.Start];
    return c == ')' || c == ']';
}

} // namespace

bool IsNameChar(unsigned char c) {
    return Has(c, kName);
}

bool IsNameStart(unsigned char c) {
    return Has(c, kStart);
}

// Every branch moves `i` forward, so the walk ends. Tokens come in line order without overlapping,
// and each character but the blanks between tokens lies in exactly one.
void Tokenize(std::string_view line, std::vector<Token>& out) {
    out.clear();
    const auto* s = reinterpret_cast<const unsigned char*>(line.data());
    const size_t n = line.size();
    size_t i = 0;
    const auto add = [&](TokenKind kind, size_t from, size_t to) {
        out.push_back({kind, std::uint32_t(from), std::uint32_t(to - from)});
    };
    while (i < n) {
        const unsigned char c = s[i];
        const size_t from = i;
        if (c == ' ' || c == '\t') {
            ++i;
        } else if (c == ';') {
            add(TokenKind::Comment, from, n);
            i = n;
        } else if (c == '"' || c == '\'') {
            // Plain strings know no escapes: a backslash is an ordinary character, and the next
            // quote of the same kind closes.
            size_t j = i + 1;
            while (j < n && s[j] != c)
                ++j;
            i = j < n ? j + 1 : n;
            add(TokenKind::String, from, i);
        } else if (c == '~' && i + 1 < n && s[i + 1] == '"') {
            size_t j = i + 2;
            // A backslash takes the next character with it, so `\"` does not close the string. As
            // the line's last character it counts alone, which keeps `j` from passing `n`.
            while (j < n && s[j] != '"')
                j += s[j] == '\\' && j + 1 < n ? 2 : 1;
            i = j < n ? j + 1 : n;
            add(TokenKind::String, from, i);
        } else if (Has(c, kStart)) {
            while (i < n && Has(s[i], kName))
                ++i;
            // The "$" becomes part of the word, so a variable named `If$` is not taken for the
            // keyword.
            if (i < n && s[i] == '$')
                ++i;
            add(TokenKind::Word, from, i);
        } else if (c == '#' && i + 1 < n && Has(s[i + 1], kStart)) {
            ++i;
            while (i < n && Has(s[i], kName))
                ++i;
            if (i < n && s[i] == '$')
                ++i;
            add(TokenKind::Constant, from, i);
        } else if (Has(c, kDigit)) {
            while (i < n && Has(s[i], kDigit))
                ++i;
            // The point needs a digit after it: `1.5` is one number, but `1.` is a number and an
            // Other token.
            if (i + 1 < n && s[i] == '.' && Has(s[i + 1], kDigit)) {
                ++i;
                while (i < n && Has(s[i], kDigit))
                    ++i;
            }
            if (i < n && (s[i] == 'e' || s[i] == 'E')) {
                // Looks ahead with `j`, so that `i` moves only when digits follow: `1e-3` is one
                // number, while `2e` gives the number 2 and the word e.
                size_t j = i + 1;
                if (j < n && (s[j] == '+' || s[j] == '-'))
                    ++j;
                if (j < n && Has(s[j], kDigit)) {
                    i = j;
                    while (i < n && Has(s[i], kDigit))
                        ++i;
                }
            }
            add(TokenKind::Number, from, i);
        } else if (c == '$' && i + 1 < n && Has(s[i + 1], kHex)) {
            ++i;
            while (i < n && Has(s[i], kHex))
                ++i;
            add(TokenKind::Number, from, i);
        } else if (c == '%' && i + 1 < n && (s[i + 1] == '0' || s[i + 1] == '1') &&
                   !EndsOperand(out, line)) {
            ++i;
            // Stops at the first other digit: `%102` becomes the numbers `%10` and `2`.
            while (i < n && (s[i] == '0' || s[i] == '1'))
                ++i;
            add(TokenKind::Number, from, i);
        } else {
            // One token for each character, so "::" arrives as two; StatementWords depends on
            // that.
            ++i;
            add(TokenKind::Other, from, i);
        }
    }
}

// Returns the line's length when there is no comment, so the result can cut the line in either
// case. In `Debug ";" ; x` the semicolon at 7 is inside the string and the result is 10.
std::size_t CommentStart(std::string_view line) {
    const size_t n = line.size();
    size_t i = 0;
    while (i < n) {
        const char c = line[i];
        if (c == ';')
            return i;
        if (c == '"' || c == '\'') {
            const size_t close = line.find(c, i + 1);
            i = close == std::string_view::npos ? n : close + 1;
        } else if (c == '~' && i + 1 < n && line[i + 1] == '"') {
            size_t j = i + 2;
            while (j < n && line[j] != '"')
                j += line[j] == '\\' && j + 1 < n ? 2 : 1;
            i = j < n ? j + 1 : n;
        } else {
            ++i;
        }
    }
    return n;
}

// The results are views into `line` and last only as long as its text.
void StatementWords(std::string_view line, std::vector<StatementWord>& out) {
    out.clear();
    thread_local std::vector<Token> tokens;
    Tokenize(line, tokens);
    bool atStart = true;
    for (size_t k = 0; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        if (atStart && t.Kind == TokenKind::Word)
            out.push_back({line.substr(t.Start, t.Length), t.Start});
        // Only the token right after the start or a colon qualifies, so in `x = If` nothing but
        // `x` is reported.
        atStart = false;
        if (t.Kind == TokenKind::Other && line[t.Start] == ':') {
            // Each colon looks at both neighbours, so neither half of the "::" in `Module::Name`
            // starts a statement. The positions must touch: in `a : : b` both colons are single
            // and `b` counts.
            const bool doubled = (k + 1 < tokens.size() && tokens[k + 1].Kind == TokenKind::Other &&
                                  tokens[k + 1].Start == t.Start + 1 && line[t.Start + 1] == ':') ||
                                 (k > 0 && tokens[k - 1].Kind == TokenKind::Other &&
                                  tokens[k - 1].Start + 1 == t.Start && line[t.Start - 1] == ':');
            atStart = !doubled;
        }
    }
}

// For a blank line this is the whole line; callers compare the two sizes to recognise one.
std::string_view Indentation(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    return line.substr(0, i);
}

} // namespace highlight
