#pragma once

// What the editor control keeps to itself, for tests that look at how it holds the text: its
// text view (the QPlainTextEdit that shows the text and takes the keys), its document (blocks,
// rows, layouts, the undo history), positions in the document, and the colours a block shows.

#include "editor/rich_edit.h"
#include "editor/rich_edit_view.h"

#include <QTextBlock>
#include <QTextDocument>
#include <vector>

namespace editor {

struct RichEditProbe {
    static QPlainTextEdit* View(const RichEdit* e) { return e->m_view; }
    static QWidget* Viewport(const RichEdit* e) { return e->m_view->viewport(); }
    static QTextDocument* Document(const RichEdit* e) { return e->document(); }
    static int DocumentPosition(const RichEdit* e, int position) {
        return e->DocumentPosition(position);
    }
    static int PositionOf(const RichEdit* e, int documentPosition) {
        return e->PositionOf(documentPosition);
    }
    // The colours the line shows on screen (one per character, automatic where none), over
    // whatever blocks hold it.
    static std::vector<base::Colour> ShownColours(RichEdit* e, int line) {
        std::vector<base::Colour> colours;
        for (const RichEdit::Part& part : e->PartsOf(line)) {
            const std::vector<base::Colour> block =
                e->ShownColours(e->document()->findBlockByNumber(part.block));
            for (int i = part.from; i < part.to; ++i)
                colours.push_back(size_t(i) < block.size() ? block[size_t(i)] : base::kAutoColour);
        }
        return colours;
    }
};

} // namespace editor
