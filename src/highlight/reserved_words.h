#pragma once

// The reserved words of PureBasic: its keywords and compiler directives, as its language
// reference names them, spelled as the reference spells them.

#include <span>
#include <string_view>

namespace highlight {

// Sorted by their lower-cased form.
std::span<const std::string_view> ReservedWords();

// Whether word (any case) is one of them; "$"-suffixed names never are.
bool IsReservedWord(std::string_view word);

} // namespace highlight
