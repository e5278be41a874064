#include "editor/rich_edit.h"

#include "editor/rich_edit_view.h"
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

namespace editor {

bool RichEdit::HiddenRun(int block, int* first, int* last) const {
    QTextBlock b = document()->findBlockByNumber(block);
    if (!b.isValid() || b.isVisible())
        return false;
    QTextBlock from = b;
    while (from.previous().isValid() && !from.previous().isVisible())
        from = from.previous();
    QTextBlock to = b;
    while (to.next().isValid() && !to.next().isVisible())
        to = to.next();
    *first = from.blockNumber();
    *last = to.blockNumber();
    return true;
}

void RichEdit::ShowBlocks(int first, int last, bool shown) {
    QTextBlock b = document()->findBlockByNumber(first);
    for (int n = first; b.isValid() && n <= last; b = b.next(), ++n)
        b.setVisible(shown);
    // The scroll bar counts the lines shown: a hidden block holds none.
    SetLayoutLineCounts(document()->findBlockByNumber(first), last);
    if (shown) {
        m_hasFolds = false;
        for (QTextBlock c = document()->begin(); c.isValid() && !m_hasFolds; c = c.next())
            m_hasFolds = !c.isVisible();
    } else {
        m_hasFolds = true;
    }
    viewport()->update();
    emit FoldsChanged();
}

// Each line ends its block: the line separator after it becomes a block's break. The text keeps
// every character (the two breaks are one position each), undo and redo pass the change with the
// user's step before it, and the marks that read the text as unchanged still do.
void RichEdit::SplitAfterLines(std::vector<int> lines) {
    std::vector<int> at; // document positions of the separators, from the last one back
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    for (int line : lines) {
        const std::vector<Part> parts = PartsOf(line);
        if (parts.empty())
            continue;
        const QTextBlock b = document()->findBlockByNumber(parts.back().block);
        if (parts.back().to < b.length() - 1)
            at.push_back(b.position() + parts.back().to);
    }
    if (at.empty())
        return;
    std::reverse(at.begin(), at.end());
    const bool saved = !IsModified();
    const bool coloured = !DiffersFromColoured();
    // One undo step of its own, which undo and redo pass with the user's step before it.
    const int before = document()->availableUndoSteps();
    m_splitting = true;
    QTextCursor c(document());
    c.beginEditBlock();
    for (int position : at) {
        c.setPosition(position);
        c.setPosition(position + 1, QTextCursor::KeepAnchor);
        c.insertBlock(QTextBlockFormat());
    }
    c.endEditBlock();
    m_splitting = false;
    const int after = document()->availableUndoSteps();
    if (after > before) {
        ForgetSplitsAbove(before);
        m_splitSteps.push_back({before, after});
    }
    if (saved)
        MarkUnmodified();
    if (coloured)
        MarkColoured();
}

void RichEdit::Fold(std::span<const highlight::FoldRange> ranges) {
    EnsureLoaded();
    std::vector<highlight::FoldRange> folds;
    std::vector<int> edges;
    for (const highlight::FoldRange& r : ranges) {
        if (r.First < 0 || r.Last <= r.First || r.Last >= LineCount())
            continue;
        folds.push_back(r);
        edges.push_back(r.First);
        edges.push_back(r.Last);
    }
    if (folds.empty())
        return;
    SplitAfterLines(std::move(edges));
    for (const highlight::FoldRange& r : folds) {
        // A caret or a selection's end in the lines to hide goes to the end of the line shown
        // before them.
        const CharRange caret = Caret();
        const auto inside = [&](int position) {
            const int line = LineFromChar(position);
            return line > r.First && line <= r.Last;
        };
        if (inside(caret.cpMin) || inside(caret.cpMax)) {
            const int head = LineIndex(r.First);
            m_keyMoving = true;
            SetSelection(head + LineLength(head), head + LineLength(head));
            m_keyMoving = false;
        }
        ShowBlocks(m_lines.BlockOfLine(r.First + 1), m_lines.LastBlockOf(r.Last), false);
    }
}

bool RichEdit::Unfold(int line) {
    if (!m_hasFolds || line < 0 || line >= LineCount())
        return false;
    int first = 0;
    int last = 0;
    if (!HiddenRun(m_lines.BlockOfLine(line), &first, &last) &&
        !HiddenRun(m_lines.LastBlockOf(line) + 1, &first, &last))
        return false;
    ShowBlocks(first, last, true);
    return true;
}

void RichEdit::UnfoldAll() {
    if (m_hasFolds)
        ShowBlocks(0, document()->blockCount() - 1, true);
}

bool RichEdit::IsLineHidden(int line) const {
    if (!m_hasFolds || line < 0 || line >= LineCount())
        return false;
    const QTextBlock b = document()->findBlockByNumber(m_lines.BlockOfLine(line));
    return b.isValid() && !b.isVisible();
}

bool RichEdit::IsFoldHead(int line) const {
    if (!m_hasFolds || IsLineHidden(line))
        return false;
    const QTextBlock b = document()->findBlockByNumber(m_lines.LastBlockOf(line));
    return b.isValid() && b.next().isValid() && !b.next().isVisible() &&
           LineOfBlock(b.blockNumber() + 1) == line + 1;
}

std::vector<highlight::FoldRange> RichEdit::Folds() const {
    std::vector<highlight::FoldRange> folds;
    if (!m_hasFolds)
        return folds;
    int n = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next(), ++n) {
        if (b.isVisible())
            continue;
        const int from = n;
        while (b.next().isValid() && !b.next().isVisible()) {
            b = b.next();
            ++n;
        }
        const int firstHidden = LineOfBlock(from);
        const int lastHidden = LinesBefore(n + 1) - 1;
        folds.push_back({firstHidden - 1, lastHidden});
    }
    return folds;
}

int RichEdit::ShownLineFrom(int line) const {
    if (!m_hasFolds || line < 0 || line >= LineCount())
        return line;
    QTextBlock b = document()->findBlockByNumber(m_lines.BlockOfLine(line));
    if (!b.isValid() || b.isVisible())
        return line;
    while (b.isValid() && !b.isVisible())
        b = b.next();
    return b.isValid()
               ? std::max(line, LinesBefore(b.blockNumber()) - (IsRow(b.blockNumber()) ? 1 : 0))
               : LineCount();
}

bool RichEdit::IsHeldInRows(int line) const {
    if (!HasRows() || line < 0 || line >= LineCount())
        return false;
    // The last line that begins in its block, and a row after the block.
    const int block = m_lines.BlockOfLine(line);
    return line == LinesBefore(block + 1) - 1 && IsRow(block + 1);
}

// An edit of blocks first..last (as they are now) shows the hidden lines it touched, and those
// after a first line that a line break went into.
void RichEdit::ShowEdited(int first, int last, bool linesChanged) {
    int from = 0;
    int to = 0;
    for (int n = std::max(first, 0); n <= last + (linesChanged ? 1 : 0); ++n) {
        if (HiddenRun(n, &from, &to)) {
            ShowBlocks(from, to, true);
            n = to;
        }
    }
}

void RichEdit::ShowCaret() {
    const QTextCursor c = textCursor();
    int from = 0;
    int to = 0;
    for (int block : {c.block().blockNumber(), document()->findBlock(c.anchor()).blockNumber()})
        if (HiddenRun(block, &from, &to))
            ShowBlocks(from, to, true);
}

// A key moved the caret from document position `from` into hidden lines: on past them the way
// it went (to the start of the first line after them, or the end of the line before).
void RichEdit::StepOverFold(int from) {
    QTextCursor c = textCursor();
    int first = 0;
    int last = 0;
    if (!HiddenRun(c.blockNumber(), &first, &last))
        return;
    const QTextBlock after = document()->findBlockByNumber(last + 1);
    const QTextBlock before = document()->findBlockByNumber(first - 1);
    int to = -1;
    if (c.position() >= from && after.isValid())
        to = after.position();
    else if (before.isValid())
        to = before.position() + before.length() - 1;
    else if (after.isValid())
        to = after.position();
    if (to < 0) {
        ShowBlocks(first, last, true);
        return;
    }
    c.setPosition(to, c.hasSelection() ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(c);
}

// After each first line of folded lines, a boxed "…" that stands for them.
void RichEdit::PaintFoldMarks() {
    if (!m_hasFolds)
        return;
    QPainter p(viewport());
    const QFontMetrics metrics(font());
    const QString dots = QStringLiteral(" \u2026 ");
    QColor ink = palette().color(QPalette::Text);
    ink.setAlpha(160);
    ForEachVisibleBlock([&](const QTextBlock& b) {
        if (!b.next().isValid() || b.next().isVisible() || !b.layout() ||
            b.layout()->lineCount() == 0)
            return;
        const QTextLine line = b.layout()->lineAt(b.layout()->lineCount() - 1);
        const QRectF r = m_view->blockBoundingGeometry(b).translated(m_view->contentOffset());
        const QRectF box(r.left() + line.naturalTextWidth() + line.x() +
                             metrics.horizontalAdvance(QLatin1Char(' ')),
                         r.top() + line.y() + 1, metrics.horizontalAdvance(dots),
                         line.height() - 2);
        p.setPen(ink);
        p.drawRect(box);
        p.drawText(box, Qt::AlignCenter, dots);
    });
}

} // namespace editor
