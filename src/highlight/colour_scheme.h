#pragma once

// The editor's two schemes of colours. The light one is the colouring as it always was: the
// vocabulary's colours (vocabulary.h) and those of the full colouring (full_colouring.h) on
// white, black text. The dark one gives every class of the colouring a colour of its own that
// stands out from its background, the current line's band and the gutter by a contrast of at
// least 4.5 : 1 (the test computes each). The colouring always computes the light colours; the
// editor shows them through Show().

#include "base/colour.h"

namespace highlight {

enum class SchemeKind : std::uint8_t { Light, Dark };

struct ColourScheme {
    base::Colour Background;
    base::Colour Text; // the automatic colour (black in the light scheme)
    base::Colour CurrentLine;
    base::Colour GutterBackground;
    base::Colour GutterText;
    base::Colour GutterCurrentText;
    base::Colour BracketMatch;    // background of a bracket and its partner
    base::Colour BracketMismatch; // background of an unmatched bracket
    base::Colour Command;
    base::Colour Keyword;
    base::Colour Constant;
    base::Colour Cyrillic;
    base::Colour Comment;
    base::Colour String;
    base::Colour Number;

    // The colour to show for a colour the colouring computed (its light form); black and the
    // automatic colour become the scheme's text colour, colours of no class stay as they are.
    base::Colour Show(base::Colour computed) const;
};

const ColourScheme& SchemeOf(SchemeKind kind);

// The contrast ratio of two colours, 1 to 21, from their relative luminance (sRGB).
double ContrastRatio(base::Colour a, base::Colour b);

} // namespace highlight
