#pragma once

// The full colouring of PureBasic, a choice beside the vocabulary's colouring (which stays the
// default and is left exactly as it is): the vocabulary's colours first, then, token by token
// (pb_lexer.h),
//   a comment          whole, in CommentColour (the vocabulary's colours inside it go)
//   a string           whole, in StringColour
//   a number           whole, in NumberColour ("$FF00", "%101", "1.5e3")
//   a "#" constant     whole, in the vocabulary's ConstantColour, the user's own too
//   a reserved word    in the vocabulary's KeywordColour where the vocabulary left it black
// and every other character as the vocabulary coloured it (commands, keywords and constants of
// the vocabulary, brackets and signs, Russian letters).

#include "base/colour.h"

#include <string_view>
#include <vector>

namespace highlight {

constexpr base::Colour CommentColour = base::Rgb(112, 112, 112); // grey
constexpr base::Colour StringColour = base::Rgb(163, 21, 21);    // dark red
constexpr base::Colour NumberColour = base::Rgb(128, 0, 128);    // purple

// The colours of line in the full colouring; `colours` is resized to the line's length.
void FullColourLine(std::string_view line, std::vector<base::Colour>& colours);

} // namespace highlight
