#pragma once

// One highlighting pass over NoteEditor, list by list through the editor primitives: the plain
// form of what the highlight engine computes at once. The cycle of the running program uses the
// engine (highlight_cycle.h); this pass is kept as the yardstick that the engine is tested and
// measured against.

#include "base/colour.h"

#include <string>
#include <string_view>

namespace editor {

// Set by the reset pass when the text differs from the text at the end of the last pass (or
// cycle) that ran (LastHighlightedText, highlight_cycle.h), cleared when it does not; every
// other pass runs only while it is set.
extern bool TextChanged;

// Colours every whole-word occurrence of the entries of `words` (joined by ",") in `colour`,
// ignoring case; `wordChars` are the characters that count as part of a word. Empty `words`
// is the reset pass: it compares the text with the text last highlighted and, when they
// differ, paints every line black. A pass that runs leaves no text selected, the caret where the
// selection ended (at the start of its first line when it spanned lines), the keyboard focus in
// the editor, and the text as the one last highlighted.
void HighlightPass(int editor, std::string_view words, std::string_view wordChars,
                   base::Colour colour);

} // namespace editor
