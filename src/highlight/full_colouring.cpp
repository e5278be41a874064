/*
 * Lays a second pass of colours over the vocabulary's, one token at a time, with the later pass
 * overwriting the earlier.
 */
#include "highlight/full_colouring.h"

#include "highlight/highlight_engine.h"
#include "highlight/pb_lexer.h"
#include "highlight/reserved_words.h"
#include "highlight/vocabulary.h"

#include <algorithm>

namespace highlight {

void FullColourLine(std::string_view line, std::vector<base::Colour>& colours) {
    // This must come first: it sizes colours to the line, which the iterators below rely on, and
    // leaves black where no entry matched.
    HighlightEngine::Vocabulary().ColourLine(line, colours);
    thread_local std::vector<Token> tokens;
    Tokenize(line, tokens);
    for (const Token& t : tokens) {
        const auto from = colours.begin() + t.Start;
        const auto to = from + t.Length;
        switch (t.Kind) {
        case TokenKind::Comment:
            std::fill(from, to, CommentColour);
            break;
        case TokenKind::String:
            std::fill(from, to, StringColour);
            break;
        case TokenKind::Number:
            std::fill(from, to, NumberColour);
            break;
        case TokenKind::Constant:
            std::fill(from, to, ConstantColour);
            break;
        case TokenKind::Word:
            // Only black characters change, so a reserved word that the vocabulary coloured keeps
            // that colour, even where it covers just part of the word.
            if (IsReservedWord(line.substr(t.Start, t.Length)))
                std::replace(from, to, base::Colour(0), KeywordColour);
            break;
        case TokenKind::Other:
            break;
        }
    }
}

} // namespace highlight
