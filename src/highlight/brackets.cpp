/*
 * Finds the bracket at a caret and the one that closes or opens it, searching line by line within
 * a given range. Each line is tokenized on its own and reduced to its bracket tokens, so a bracket
 * inside a token of another kind is not counted. The search runs forward from an opening sign and
 * backward from a closing one, with one depth count carried across lines.
 */
#include "highlight/brackets.h"

#include "highlight/pb_lexer.h"

#include <vector>

namespace highlight {
namespace {

struct Bracket {
    int Column;
    char Sign;
};

bool IsOpening(char c) {
    return c == '(' || c == '[';
}

char PartnerOf(char c) {
    switch (c) {
    case '(':
        return ')';
    case ')':
        return '(';
    case '[':
        return ']';
    default:
        return '[';
    }
}

void BracketsOf(const std::string& line, std::vector<Bracket>& out) {
    thread_local std::vector<Token> tokens;
    Tokenize(line, tokens);
    out.clear();
    for (const Token& t : tokens)
        if (t.Kind == TokenKind::Other) {
            const char c = line[t.Start];
            if (c == '(' || c == ')' || c == '[' || c == ']')
                out.push_back({int(t.Start), c});
        }
}

} // namespace

std::optional<BracketPair> MatchBracket(TextPosition caret, int firstLine, int lastLine,
                                        const LineAt& lineAt) {
    // Checked first, so lineAt is asked only for lines within firstLine..lastLine.
    if (caret.Line < firstLine || caret.Line > lastLine)
        return std::nullopt;
    std::vector<Bracket> brackets;
    BracketsOf(lineAt(caret.Line), brackets);
    size_t at = brackets.size();
    // The bracket just after the caret wins over the one before it: in "()" with the caret at
    // column 1, the ")" is taken.
    for (int column : {caret.Column, caret.Column - 1}) {
        for (size_t i = 0; i < brackets.size() && at == brackets.size(); ++i)
            if (brackets[i].Column == column)
                at = i;
        if (at != brackets.size())
            break;
    }
    if (at == brackets.size())
        return std::nullopt;

    // Copied out here because the search refills `brackets` with each further line.
    const char sign = brackets[at].Sign;
    BracketPair pair{{caret.Line, brackets[at].Column}, std::nullopt, false};
    const bool forward = IsOpening(sign);
    // Brackets of either kind nest: "( [ ) ]" pairs the "(" with the ")" and calls it unmatched
    // in kind only where the count of brackets says so.
    int depth = 0;
    // Returns true once the partner is found. From the "(" in "(a[1])", "[" raises depth to 1, "]"
    // brings it back to 0, and ")" at column 5 is the partner.
    const auto visit = [&](int line, const Bracket& b) {
        if (IsOpening(b.Sign) == forward) {
            ++depth;
            return false;
        }
        if (depth > 0) {
            --depth;
            return false;
        }
        pair.Partner = TextPosition{line, b.Column};
        pair.Matches = b.Sign == PartnerOf(sign);
        return true;
    };
    if (forward) {
        for (size_t i = at + 1; i < brackets.size(); ++i)
            if (visit(caret.Line, brackets[i]))
                return pair;
        for (int line = caret.Line + 1; line <= lastLine; ++line) {
            BracketsOf(lineAt(line), brackets);
            for (const Bracket& b : brackets)
                if (visit(line, b))
                    return pair;
        }
    } else {
        for (size_t i = at; i-- > 0;)
            if (visit(caret.Line, brackets[i]))
                return pair;
        for (int line = caret.Line - 1; line >= firstLine; --line) {
            BracketsOf(lineAt(line), brackets);
            for (size_t i = brackets.size(); i-- > 0;)
                if (visit(line, brackets[i]))
                    return pair;
        }
    }
    // Range exhausted: Partner stays empty and Matches false.
    return pair;
}

} // namespace highlight
