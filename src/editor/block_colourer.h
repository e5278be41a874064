#pragma once

// The editor's colourer: one colour per character of a block put onto the block's layout as
// its formats, as a syntax highlighter does. Formats live beside the text, so the undo history
// and the document's revision never see them; the automatic colour is no format at all.

#include "base/colour.h"

#include <QTextBlock>
#include <span>

class QTextDocument;

namespace editor {

// Which offsets of the block changed colour (from..to, to not included); none when the block
// already showed these colours.
struct ColourChange {
    bool changed = false;
    int from = 0;
    int to = 0;
};

// `colours` holds one colour per character of the block (fewer leave the rest automatic). The
// block lays itself out again, with the document's layout told nothing: the caller repaints
// what changed.
ColourChange ApplyColours(QTextDocument* document, QTextBlock block,
                          std::span<const base::Colour> colours);

} // namespace editor
