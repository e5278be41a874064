#pragma once

// The highlight cycle that the event loop runs after every event, over NoteEditor.
//
// When the editor's text differs from LastHighlightedText (or the program has set it since the
// last cycle, even to the same text), the cycle leaves exactly the colours of the reset pass and
// the 131 passes of the vocabulary, computed by the highlight engine for the lines that changed
// only; the caret is restored as a pass restores it, the keyboard focus goes to the editor and
// LastHighlightedText becomes the text. Otherwise the caret, the selection and the focus are not
// touched.

#include "editor/highlight_pass.h"

namespace editor {

// Costs two integer comparisons when the text has not been edited since the last cycle: the
// whole text is read and compared only after the document's revision moved.
void RunHighlightCycle(int editor);

// The same cycle the plain way: the reset pass and one HighlightPass per list of the
// VocabularyTable. Far slower; for tests and measurements.
void RunReferenceHighlightCycle(int editor);

// LastHighlightedText empty, TextChanged clear, no editor seen yet: the state at start-up.
void ResetHighlightState();

} // namespace editor
