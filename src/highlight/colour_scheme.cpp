/*
 * Holds the two colour tables and translates between them. The colouring works in light colours
 * alone, and Show takes such a colour as the key of its class and returns the chosen scheme's
 * entry for that class. SchemeOf hands out references to constants, so callers may keep them.
 * ContrastRatio stands apart from the tables and works on any two colours through Luminance.
 */
#include "highlight/colour_scheme.h"

#include "highlight/full_colouring.h"
#include "highlight/vocabulary.h"

#include <algorithm>
#include <cmath>

namespace highlight {
namespace {

using base::Rgb;

constexpr ColourScheme kLight = {
    .Background = Rgb(255, 255, 255),
    .Text = Rgb(0, 0, 0),
    .CurrentLine = Rgb(240, 244, 252),
    .GutterBackground = Rgb(242, 242, 242),
    .GutterText = Rgb(120, 120, 120),
    .GutterCurrentText = Rgb(0, 0, 0),
    .BracketMatch = Rgb(196, 226, 255),
    .BracketMismatch = Rgb(255, 190, 190),
    .Command = CommandColour,
    .Keyword = KeywordColour,
    .Constant = ConstantColour,
    .Cyrillic = CyrillicColour,
    .Comment = CommentColour,
    .String = StringColour,
    .Number = NumberColour,
};

constexpr ColourScheme kDark = {
    .Background = Rgb(30, 30, 30),
    .Text = Rgb(220, 220, 220),
    .CurrentLine = Rgb(44, 46, 56),
    .GutterBackground = Rgb(37, 37, 38),
    .GutterText = Rgb(150, 150, 150),
    .GutterCurrentText = Rgb(230, 230, 230),
    .BracketMatch = Rgb(35, 58, 90),
    .BracketMismatch = Rgb(120, 30, 30),
    .Command = Rgb(255, 158, 90),
    .Keyword = Rgb(134, 204, 112),
    .Constant = Rgb(130, 170, 255),
    .Cyrillic = Rgb(110, 200, 235),
    .Comment = Rgb(152, 152, 152),
    .String = Rgb(236, 148, 128),
    .Number = Rgb(206, 160, 240),
};

double Luminance(base::Colour c) {
    // Undoes the sRGB curve for one channel of 0 to 255: values up to 10 (10 / 255 = 0.0392) take
    // the straight part, 11 and above the power.
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(base::RedOf(c)) + 0.7152 * channel(base::GreenOf(c)) +
           0.0722 * channel(base::BlueOf(c));
}

} // namespace

base::Colour ColourScheme::Show(base::Colour computed) const {
    // The classes' light colours are case labels, so they must all differ: a new class that reused
    // one would not compile.
    switch (computed) {
    case base::kAutoColour:
    case 0:
        return Text;
    case CommandColour:
        return Command;
    case KeywordColour:
        return Keyword;
    case ConstantColour:
        return Constant;
    case CyrillicColour:
        return Cyrillic;
    case CommentColour:
        return Comment;
    case StringColour:
        return String;
    case NumberColour:
        return Number;
    default:
        return computed;
    }
}

const ColourScheme& SchemeOf(SchemeKind kind) {
    return kind == SchemeKind::Dark ? kDark : kLight;
}

// The order of the arguments does not matter: black and white give 1.05 / 0.05 = 21 either way,
// equal colours 1.
double ContrastRatio(base::Colour a, base::Colour b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace highlight
