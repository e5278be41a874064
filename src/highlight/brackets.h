#pragma once

// The partner of a bracket, ( ) and [ ], in PureBasic text: brackets inside strings and
// comments are no brackets, and a pair may span lines.

#include "highlight/indentation.h"

#include <optional>

namespace highlight {

struct TextPosition {
    int Line = 0;
    int Column = 0;
    bool operator==(const TextPosition&) const = default;
};

struct BracketPair {
    TextPosition Bracket;                // the bracket beside the caret
    std::optional<TextPosition> Partner; // none when it is unmatched
    bool Matches = false;                // the partner is of its kind: ( with ), [ with ]
};

// The bracket beside a caret at `caret` (the character after the caret first, else the one
// before it) and its partner, searched no further than lines firstLine..lastLine (the caller's
// bound on the work). Nothing when neither character beside the caret is a bracket of code.
std::optional<BracketPair> MatchBracket(TextPosition caret, int firstLine, int lastLine,
                                        const LineAt& lineAt);

} // namespace highlight
