#pragma once

// The highlight cycle that the event loop runs after every event, over NoteEditor.
//
// When the editor's text differs from the text last highlighted (or the program has set it since
// the last cycle, even to the same text), the cycle leaves exactly the colours of the reset pass
// and the 131 passes of the vocabulary, computed by the highlight engine for the lines that
// changed only; the caret is restored as a pass restores it, the keyboard focus goes to the
// editor and the text becomes the one last highlighted. Otherwise the caret, the selection and
// the focus are not touched.
//
// The text last highlighted is not kept as a string: the editor keeps a mark on its text (one
// fingerprint per line, RichEdit::MarkColoured), and the comparison looks only at the lines
// edited since the mark. So a cycle after a key costs in proportion to the lines the key
// changed, whatever the size of the record. The engine's colours are computed for a line when
// the line is shown or its colours are read.

#include "editor/highlight_pass.h"
#include "highlight/colour_scheme.h"

#include <optional>
#include <string>

namespace editor {

// Costs two integer comparisons when the text has not been edited since the last cycle; after
// an edit, a comparison of the edited lines.
void RunHighlightCycle(int editor);

// The same cycle the plain way: the reset pass and one HighlightPass per list of the
// VocabularyTable. Far slower; for tests and measurements.
void RunReferenceHighlightCycle(int editor);

// The gate that the passes share: whether the editor's text differs from the text at the end of
// the last pass or cycle that ran, and the mark that makes the current text that text.
bool TextDiffersFromLastHighlighted(int editor);
void MarkTextHighlighted(int editor);

// The text at the end of the last pass or cycle that ran, materialised when read: read from the
// editor while its text is still that one. Once the text was edited away from it, only the
// lines' fingerprints are kept, and the answer is empty (nullopt).
std::optional<std::string> LastHighlightedText(int editor);

// Which colouring the cycle gives from now on: the vocabulary's (the default, exactly the passes')
// or the full one (full_colouring.h), shown in the light scheme (the colours as computed) or the
// dark one (each class in its dark colour, black text in the dark scheme's text colour). The
// editor's lines are coloured anew at once; nothing of the text or its undo history changes.
void SetColouring(int editor, bool full, highlight::SchemeKind scheme);
bool FullColouringOn();

// The text last highlighted empty and TextChanged clear for every editor: the state at start-up.
void ResetHighlightState();

} // namespace editor
