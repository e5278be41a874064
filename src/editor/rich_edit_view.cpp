#include "editor/rich_edit.h"

#include "toolkit/clipboard.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

namespace editor {

// The rectangle in the viewport of the block's lines that hold offsets from..to, the whole width.
QRect RichEdit::LinesRect(const QTextBlock& block, int from, int to) const {
    QRectF r = blockBoundingGeometry(block).translated(contentOffset());
    r.setLeft(0);
    r.setRight(viewport()->width());
    const QTextLayout* layout = block.layout();
    if (layout && layout->lineCount() > 1 && from <= to) {
        const QTextLine first =
            layout->lineForTextPosition(std::clamp(from, 0, block.length() - 1));
        const QTextLine last = layout->lineForTextPosition(std::clamp(to, 0, block.length() - 1));
        if (first.isValid() && last.isValid())
            r = QRectF(r.left(), r.top() + first.rect().top(), r.width(),
                       last.rect().bottom() - first.rect().top());
    }
    return r.toAlignedRect();
}

// What the document's layout asks to repaint after an edit within one block (the block's height
// unchanged): the lines the edit touched, not the whole block, which holds several lines.
void RichEdit::RepaintEdited(const QTextBlock& block) {
    const int at = block.position();
    int from = 0;
    int to = block.length();
    if (m_editFrom >= at && m_editFrom <= at + block.length()) {
        from = m_editFrom - at;
        to = std::clamp(m_editTo - at, from, block.length());
    }
    m_editFrom = -1;
    m_editTo = -1;
    viewport()->update(LinesRect(block, from, to));
}

QRect RichEdit::PositionRect(int position) {
    EnsurePosition(position);
    QTextCursor c(document());
    c.setPosition(DocumentPosition(position));
    return cursorRect(c);
}

int RichEdit::LineAtHeight(int y) {
    return LineAt(cursorForPosition(QPoint(0, y)).position());
}

void RichEdit::contextMenuEvent(QContextMenuEvent* event) {
    // The program shows its own menu on the button's release; the control's built-in one
    // (which Qt would open on the press) never appears.
    event->accept();
}

void RichEdit::changeEvent(QEvent* event) {
    // Whatever font the editor is given, its text is drawn glyph by glyph without shaping or
    // kerning: neither changes how the program's monospaced faces show Latin and Cyrillic, and
    // shaping is most of what laying out a long line costs.
    if (event->type() == QEvent::FontChange) {
        QFont f = font();
        if (!(f.styleStrategy() & QFont::PreferNoShaping) || f.kerning()) {
            f.setStyleStrategy(QFont::StyleStrategy(f.styleStrategy() | QFont::PreferNoShaping));
            f.setKerning(false);
            setFont(f);
            return;
        }
    }
    QPlainTextEdit::changeEvent(event);
}

void RichEdit::paintEvent(QPaintEvent* event) {
    if (!m_redraw) {
        m_paintSkipped = true;
        return;
    }
    // Lines that came into view get their colours now, in this very paint.
    m_inPaint = true;
    ForEachVisibleBlock([this](const QTextBlock& b) { ApplyFormatsNow(b); });
    m_inPaint = false;
    PaintMarks(); // under the text
    QPlainTextEdit::paintEvent(event);
    PaintFoldMarks();
}

// --- clipboard and editing keys -----------------------------------------------------------

bool RichEdit::CopyToClipboard() const {
    if (!textCursor().hasSelection())
        return false;
    clipboard::SetText(SelectionText());
    return true;
}

bool RichEdit::CutToClipboard() {
    if (isReadOnly() || !CopyToClipboard())
        return false;
    InsertAsOneStep(QString());
    return true;
}

void RichEdit::PasteFromClipboard() {
    if (!isReadOnly())
        InsertAsOneStep(clipboard::GetText());
}

namespace {

// Closes an undo step: the document merges what is typed next into an insertion that ends its
// step, so one undo would take the typing and the paste at once. A step that ends in this
// (which does nothing itself) takes nothing more.
class UndoStepEnd : public QAbstractUndoItem {
public:
    void undo() override {}
    void redo() override {}
};

} // namespace

void RichEdit::InsertAsOneStep(const QString& text) {
    EnsureLoaded();
    QTextCursor c = textCursor();
    if (text.isEmpty() && !c.hasSelection())
        return;
    // An edit block of its own: without it an insertion at the caret merges into the typing
    // before it.
    c.beginEditBlock();
    InsertText(c, text);
    document()->appendUndoItem(new UndoStepEnd);
    c.endEditBlock();
    setTextCursor(c);
    ensureCursorVisible();
}

// A key that only moves the caret (or stretches the selection) by lines, characters or a page,
// from far enough before the end of what is in, or a modifier pressed: it needs none of the
// rest.
bool RichEdit::MovesWithinLoaded(const QKeyEvent* event) const {
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
        return true; // a modifier alone does nothing yet
    default:
        break;
    }
    if ((event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) != Qt::NoModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        break;
    default:
        return false;
    }
    const int page = viewport()->height() / std::max(1, fontMetrics().lineSpacing()) + 2;
    return LineAt(textCursor().position()) + page < LinesBefore(document()->blockCount());
}

void RichEdit::keyPressEvent(QKeyEvent* event) {
    // Any other key may edit or go to the end: the whole text first.
    if (IsLoading() && !MovesWithinLoaded(event))
        EnsureLoaded();
    // Ctrl+Y is redo as on Windows, whatever the desktop's own binding (Ctrl+Shift+Z also works).
    const bool ctrlY = (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier &&
                       event->key() == Qt::Key_Y;
    if (event == QKeySequence::Copy)
        CopyToClipboard();
    else if (event == QKeySequence::Cut)
        CutToClipboard();
    else if (event == QKeySequence::Paste)
        PasteFromClipboard();
    else if (event == QKeySequence::Undo)
        UndoEdit();
    else if (ctrlY || event == QKeySequence::Redo)
        RedoEdit();
    else if (HasRows() && !isReadOnly() && StartsLineInRow(event))
        ; // done
    else {
        if (HasRows() && !isReadOnly())
            StepOverJoin(event);
        // A key that moves the caret into folded lines steps over them; one that edits shows
        // them.
        const quint64 revision = m_revision;
        const int from = textCursor().position();
        m_keyMoving = m_hasFolds;
        QPlainTextEdit::keyPressEvent(event);
        m_keyMoving = false;
        if (m_hasFolds) {
            if (m_revision == revision)
                StepOverFold(from);
            else
                ShowCaret();
        }
        return;
    }
    event->accept();
}

// Enter in a row: the new block is a line of its own (the document would make it another row).
bool RichEdit::StartsLineInRow(const QKeyEvent* event) {
    if ((event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) ||
        (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    QTextCursor c = textCursor();
    if (!IsRow(c.blockNumber()))
        return false;
    c.insertBlock(QTextBlockFormat());
    setTextCursor(c);
    ensureCursorVisible();
    return true;
}

// Backspace at the start of a row and Delete at the end of one take the character beyond the
// join between the rows, which is no character of the text.
void RichEdit::StepOverJoin(const QKeyEvent* event) {
    QTextCursor c = textCursor();
    if (c.hasSelection())
        return;
    if (event->key() == Qt::Key_Backspace && c.atBlockStart() && IsRow(c.blockNumber()))
        c.movePosition(QTextCursor::PreviousCharacter);
    else if (event->key() == Qt::Key_Delete && c.atBlockEnd() && IsRow(c.blockNumber() + 1))
        c.movePosition(QTextCursor::NextCharacter);
    else
        return;
    setTextCursor(c);
}

void RichEdit::inputMethodEvent(QInputMethodEvent* event) {
    EnsureLoaded();
    QPlainTextEdit::inputMethodEvent(event);
}

void RichEdit::mousePressEvent(QMouseEvent* event) {
    // A middle-button paste, or a press on the selection that may drag it away: edits.
    if (IsLoading() && (event->button() == Qt::MiddleButton || textCursor().hasSelection()))
        EnsureLoaded();
    const bool third = event->button() == Qt::LeftButton && m_doubleClick.isValid() &&
                       m_doubleClick.elapsed() < QApplication::doubleClickInterval() &&
                       (event->position().toPoint() - m_doubleClickAt).manhattanLength() <
                           QApplication::startDragDistance();
    m_doubleClick.invalidate();
    QPlainTextEdit::mousePressEvent(event);
    if (third) {
        // A third click selects the line with its break, as it would a block of its own (a
        // block may hold several lines).
        const int line = LineAt(cursorForPosition(event->position().toPoint()).position());
        const int from = LineIndex(line);
        const int next = LineIndex(line + 1);
        SetSelection(from, next < 0 ? PositionOf(document()->characterCount() - 1) : next);
    }
}

void RichEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) {
        m_doubleClick.start();
        m_doubleClickAt = event->position().toPoint();
    }
}

QMimeData* RichEdit::createMimeDataFromSelection() const {
    return clipboard::MimeDataFor(SelectionText());
}

bool RichEdit::canInsertFromMimeData(const QMimeData* source) const {
    return source && source->hasText();
}

void RichEdit::insertFromMimeData(const QMimeData* source) {
    EnsureLoaded();
    const QString text = clipboard::TextOf(source);
    if (!isReadOnly() && !text.isEmpty())
        InsertAsOneStep(text);
}

} // namespace editor
