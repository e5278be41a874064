#pragma once

// PureBasic's tokens on one line of Windows-1251 text: what the editor's code features (full
// colouring, indentation, brackets, comments, completion, folding) need to know about a line,
// and the one place where a string, a comment or a number is told apart.
//
// A line is read alone: PureBasic has no token that spans lines. The rules:
//   comment   ";" outside a string, to the end of the line
//   string    "..." (no escapes) or ~"..." (a backslash escapes the next character), and
//             '...' character constants; an unclosed one runs to the end of the line
//   constant  "#" followed by a name, with an optional "$" ("#PB_Any", "#MY_TEXT$")
//   number    decimal digits with an optional fraction and exponent ("12", "1.5", "2e-3"),
//             "$" with hexadecimal digits ("Data.l $FF"; the "$" of "a$" is the name's), and
//             "%" with binary digits where an operand may stand ("a % 10" is a remainder)
//   word      a letter or "_" (Latin or Russian letters), then letters, digits and "_", with an
//             optional "$" (a string name, "Name$")
//   other     any other character, one token each; blanks are no tokens

#include <cstdint>
#include <string_view>
#include <vector>

namespace highlight {

enum class TokenKind : std::uint8_t { Word, Constant, Number, String, Comment, Other };

struct Token {
    TokenKind Kind = TokenKind::Other;
    std::uint32_t Start = 0;
    std::uint32_t Length = 0;
};

// A letter of either alphabet, a digit or "_".
bool IsNameChar(unsigned char c);
bool IsNameStart(unsigned char c);

// The tokens of line, left to right. `out` is cleared first.
void Tokenize(std::string_view line, std::vector<Token>& out);

// Where the line's comment starts (its ";"), or the line's length when it has none.
std::size_t CommentStart(std::string_view line);

// The words that start the line's statements (the line's first token and every token after a
// lone ":"), with their columns; a statement that starts with anything but a word adds nothing.
// "Label:" and "Module::Name" start no new statement.
struct StatementWord {
    std::string_view Text;
    std::uint32_t Start = 0;
};
void StatementWords(std::string_view line, std::vector<StatementWord>& out);

// The leading blanks (spaces and tabs) of line.
std::string_view Indentation(std::string_view line);

} // namespace highlight
