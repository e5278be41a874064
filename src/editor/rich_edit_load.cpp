#include "editor/rich_edit.h"

#include "editor/rich_edit_view.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif

// The editor control's loader: a text set is shown at once with its first lines, and the rest
// goes into the document in idle slices (see SetText in rich_edit.h); whatever needs a part not
// yet in puts the rest in first.

namespace editor {

void RichEdit::SetLinesPerBlock(int lines) {
    m_linesPerBlock = std::max(lines, 1);
}

void RichEdit::SetLoadSlices(std::size_t first, std::size_t each) {
    m_firstSlice = std::max<std::size_t>(first, 2);
    m_slice = std::max<std::size_t>(each, 2);
}

void RichEdit::EnsureLoaded() {
    FinishLoading();
}

void RichEdit::EnsureLine(int line) {
    if (IsLoading())
        EnsureBlock(m_lines.LastBlockOf(line));
}

void RichEdit::EnsureBlock(int block) {
    if (IsLoading() && block >= document()->blockCount())
        EnsureLoaded();
}

void RichEdit::EnsurePosition(int position) {
    if (IsLoading() &&
        (position < 0 || position >= PositionOf(document()->characterCount() - 1) + 1))
        EnsureLoaded();
}

void RichEdit::FinishLoading() {
    if (IsLoading())
        AppendToDocument(m_pending.End());
}

void RichEdit::LoadSlice() {
    if (IsLoading())
        AppendToDocument(m_pending.NextEnd(m_slice));
}

// The pending text up to `end` goes in after the last line. It is the text that was set, which
// the line table and the marks already hold: only the document is told. Nothing of it enters the
// undo history (edits put the whole text in before they are made, so the history is empty
// while a text loads), and the caret and the view stay where they are.
void RichEdit::AppendToDocument(std::size_t end) {
    const QString slice = m_pending.Take(end);
    const int lastBefore = document()->blockCount() - 1;
    // The caret's place as numbers: a cursor kept here would be one more that the document
    // moves at every block put in.
    int anchor = 0;
    int position = 0;
    {
        const QTextCursor caret = textCursor();
        anchor = caret.anchor();
        position = caret.position();
    }
    const QTextBlock last = document()->findBlockByNumber(lastBefore);
    // Text put in below the view repaints nothing, and the scroll bar hears of the new lines a
    // few times a second (see below): the layout would repaint the whole view and the scroll bar
    // at every slice.
    const bool shown = IsOnScreen(last);
    // The document's listeners hear of the load once, at its end: to them the text is the one
    // that was set, and a slice is no change of it.
    m_applying = true;
    {
        const QSignalBlocker quiet(document());
        const QSignalBlocker still(document()->documentLayout());
        QTextCursor c(document());
        c.movePosition(QTextCursor::End);
        // Inside an edit block the cursor does not lay out the block it ends in to find its x.
        c.beginEditBlock();
        if (HasLongLine(slice))
            InsertLines(c, slice);
        else
            c.insertText(slice);
        c.endEditBlock();
        TellLineCounts(last, document()->blockCount());
    }
    m_applying = false;
    // The new blocks, whatever their line counts, reach the scroll bar.
    if (!IsLoading() || !m_linesTold.isValid() || m_linesTold.elapsed() >= kScrollBarInterval) {
        m_linesTold.start();
        LayoutResized();
    }
    if (shown)
        viewport()->update();
    QTextCursor moved = textCursor();
    if (moved.anchor() != anchor || moved.position() != position) {
        // A caret at the end moved with the text put in after it: back, and the view with it.
        const int top = m_view->verticalScrollBar()->value();
        const int left = m_view->horizontalScrollBar()->value();
        moved.setPosition(anchor);
        moved.setPosition(position, QTextCursor::KeepAnchor);
        setTextCursor(moved);
        m_view->verticalScrollBar()->setValue(top);
        m_view->horizontalScrollBar()->setValue(left);
    }
    if (IsLoading())
        return;
    m_loader->stop();
    m_pending.Clear();
    document()->setUndoRedoEnabled(true);
    // The marks hold what they need of the fingerprints; the document answers for the rest.
    std::vector<TextMark::Fingerprint>().swap(m_setFingerprints);
    emit document()->contentsChanged();
#ifdef __GLIBC__
    // The slices' conversions leave freed heap behind them; the allocator keeps it otherwise.
    malloc_trim(0);
#endif
}

void RichEdit::SetText(std::string_view ansi) {
    // A click on a record opens it twice: the text still loading is known again by its bytes.
    const bool again = m_pending.Holds(ansi, m_linesPerBlock);
    // Else the blocks' lengths, fingerprints and lines from the bytes in hand, in one pass.
    TextShape shape;
    if (!again)
        shape = ShapeOf(ansi, Grouping{0, 0, m_linesPerBlock});
    m_setByProgram = true;
    ++m_revision;
    m_marks.clear();      // of another text
    m_splitSteps.clear(); // the undo history goes
    UnfoldAll();          // a new text shows all its lines
    m_codeMarks.clear();
    const int oldLines = m_colours.LineCount();
    m_saved.OnEdit(0, oldLines - 1, oldLines);
    m_coloured.OnEdit(0, oldLines - 1, oldLines);
    if (again || (!m_setFingerprints.empty() && shape.fingerprints == m_setFingerprints)) {
        // The very text set last, not edited since (a click on a record opens it twice): the
        // document is not rebuilt, which for a large record costs seconds (one still loading
        // goes on loading). What setting it does is done all the same: the colours become
        // automatic, the caret goes to the start, the view to the top, and the text's listeners
        // hear of a change.
        if (again) {
            shape.lengths.resize(size_t(m_colours.LineCount()));
            for (int block = 0; block < m_colours.LineCount(); ++block)
                shape.lengths[size_t(block)] = m_colours.Length(block);
        }
        m_colours.Reset(shape.lengths);
        setTextCursor(QTextCursor(document()));
        m_view->verticalScrollBar()->setValue(0);
        m_view->horizontalScrollBar()->setValue(0);
        const int length = document()->characterCount();
        m_applying = true;
        emit document()->contentsChange(0, length, length);
        m_applying = false;
        viewport()->update();
        return;
    }
    // What is shown at once ends on a line break between blocks; the rest follows in idle
    // slices.
    m_loader->stop();
    const size_t first = SliceEnd(ansi, shape.blockStarts, m_firstSlice);
    QString text = DocumentText(ansi, shape.blockStarts, 0, first);
    m_pending.Start(ansi, first, m_linesPerBlock, std::move(shape.blockStarts));
    // The table is rebuilt whole below; following the change line by line would only cost.
    m_applying = true;
    m_lines.Reset(std::move(shape.lineStarts), std::move(shape.rows));
    if (HasLongLine(text)) {
        document()->setUndoRedoEnabled(false);
        m_view->setPlainText(QString());
        QTextCursor c(document());
        InsertLines(c, text);
        setTextCursor(QTextCursor(document()));
    } else {
        m_view->setPlainText(text);
    }
    document()->setUndoRedoEnabled(!IsLoading());
    m_applying = false;
    SetLayoutLineCounts(document()->begin(), document()->blockCount());
    if (IsLoading()) {
        // What TextLength counts of the rest: its characters, and two for each line break.
        long long rest = 0;
        for (int block = document()->blockCount(); block < BlockCount(); ++block)
            rest += shape.lengths[size_t(block)] + m_lines.StartsIn(block) + (IsRow(block) ? 0 : 1);
        m_pending.SetLength(int(rest));
        m_linesTold.start();
        m_loader->start();
    }
    m_colours.Reset(shape.lengths);
    m_setFingerprints = std::move(shape.fingerprints);
    if (!IsLoading() && int(m_setFingerprints.size()) != document()->blockCount()) {
        m_setFingerprints.clear(); // the document split the text otherwise: read it back instead
        FindAllBlocks();
        ResetColours();
    }
}

} // namespace editor
