#pragma once

// The vocabulary that the highlighter colours: 131 word lists, applied in this order, so that
// where two lists match the same characters the later one decides their colour.

#include "base/colour.h"

#include <array>
#include <string_view>

namespace highlight {

struct WordList {
    // The entries joined by ",", Windows-1251. An entry may hold a blank ("float buffer") or any
    // character but ","; an empty entry ends the list.
    std::string_view Words;
    // The characters that count as part of a word for the boundary test; empty: none do, and
    // every occurrence counts.
    std::string_view WordChars;
    base::Colour Colour;
};

constexpr base::Colour CommandColour = base::Rgb(251, 87, 2);    // orange
constexpr base::Colour KeywordColour = base::Rgb(62, 118, 56);   // green
constexpr base::Colour ConstantColour = base::Rgb(0, 0, 255);    // blue
constexpr base::Colour CyrillicColour = base::Rgb(29, 111, 196); // light blue

// The word characters of every list that has any.
constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz";

constexpr int kWordListCount = 131;

// Lists 1 to 93 command names, 94 keywords, 95 to 129 keywords and named constants, 130
// brackets, comparison signs and digits, 131 the comment sign, "-", braces and the Russian
// letters. Element i is list i + 1.
extern const std::array<WordList, kWordListCount> VocabularyTable;

} // namespace highlight
