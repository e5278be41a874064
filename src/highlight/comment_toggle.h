#pragma once

// Commenting lines out and back in: ";" inserted where each line's text starts (after its
// leading blanks), and removed from there again, so that a toggle and a second toggle give the
// lines back byte for byte.

#include <string>
#include <vector>

namespace highlight {

// When every line with text starts (after its blanks) with ";", that ";" goes from each;
// otherwise every line with text gains one. Lines without text stay as they are, unless no line
// has text: then they all gain one. True when the lines were commented, false when uncommented.
bool ToggleComment(std::vector<std::string>& lines);

} // namespace highlight
