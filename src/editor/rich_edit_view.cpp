#include "editor/rich_edit_view.h"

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

// --- the view ---------------------------------------------------------------------------------

TextView::TextView(RichEdit* control) : QPlainTextEdit(control), m_control(control) {}

namespace {

bool IsKeyInput(const QEvent* event) {
    const QEvent::Type t = event->type();
    return t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::ShortcutOverride ||
           t == QEvent::InputMethod;
}

} // namespace

bool TextView::event(QEvent* event) {
    const bool done = QPlainTextEdit::event(event);
    if (!IsKeyInput(event) || (done && event->isAccepted()))
        return done;
    // A key that the view leaves goes on to its parent, the control, which passes it up; one
    // the control passed down goes up from the control (see RichEdit::event).
    if (m_control->m_passingToView) {
        m_control->m_viewLeft = true;
        event->accept();
        return true;
    }
    m_control->m_leftByView = event;
    return done;
}

void TextView::keyPressEvent(QKeyEvent* event) {
    m_control->KeyPress(event);
}

void TextView::inputMethodEvent(QInputMethodEvent* event) {
    m_control->InputMethod(event);
}

void TextView::mousePressEvent(QMouseEvent* event) {
    m_control->MousePress(event);
}

void TextView::mouseDoubleClickEvent(QMouseEvent* event) {
    m_control->MouseDoubleClick(event);
}

QMimeData* TextView::createMimeDataFromSelection() const {
    return m_control->MimeDataFromSelection();
}

bool TextView::canInsertFromMimeData(const QMimeData* source) const {
    return m_control->CanInsertFromMimeData(source);
}

void TextView::insertFromMimeData(const QMimeData* source) {
    m_control->InsertFromMimeData(source);
}

void TextView::contextMenuEvent(QContextMenuEvent* event) {
    m_control->ContextMenu(event);
}

void TextView::paintEvent(QPaintEvent* event) {
    m_control->Paint(event);
}

void TextView::changeEvent(QEvent* event) {
    if (m_control->TakesViewChange(event))
        QPlainTextEdit::changeEvent(event);
}

void TextView::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event); // lays the viewport out
    emit m_control->ViewResized();
}

// The view goes first, while the control it calls into is whole (as a child it would go only
// once the control's own members are gone).
RichEdit::~RichEdit() {
    m_view->disconnect(this);
    delete m_view;
}

// The keys go to the control's focus, the view; a key sent to the control itself (as a test or
// another widget may send it) goes there too. What the view leaves goes up from it, through the
// control, to the window.
bool RichEdit::event(QEvent* event) {
    if (!IsKeyInput(event))
        return QWidget::event(event);
    if (event == m_leftByView) {
        m_leftByView = nullptr;
        event->ignore();
        return false;
    }
    m_passingToView = true;
    m_viewLeft = false;
    QCoreApplication::sendEvent(m_view, event);
    m_passingToView = false;
    event->setAccepted(!m_viewLeft);
    return !m_viewLeft;
}

// --- the control's requests of its view -------------------------------------------------------

QTextDocument* RichEdit::document() const {
    return m_view->document();
}

QTextCursor RichEdit::textCursor() const {
    return m_view->textCursor();
}

void RichEdit::setTextCursor(const QTextCursor& cursor) {
    m_view->setTextCursor(cursor);
}

QWidget* RichEdit::viewport() const {
    return m_view->viewport();
}

void RichEdit::SetLeftMargin(int width) {
    m_view->setViewportMargins(width, 0, 0, 0);
}

void RichEdit::SetReadOnly(bool readOnly) {
    m_view->setReadOnly(readOnly);
    // Read-only, its text can still be selected and copied by the keyboard.
    if (readOnly)
        m_view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

bool RichEdit::IsReadOnly() const {
    return m_view->isReadOnly();
}

void RichEdit::EnsureCaretVisible() {
    m_view->ensureCursorVisible();
}

void RichEdit::CentreCaret() {
    m_view->centerCursor();
}

void RichEdit::RepaintText() {
    viewport()->update();
}

QRect RichEdit::ViewportRect() const {
    return QRect(m_view->mapTo(this, viewport()->geometry().topLeft()), viewport()->size());
}

int RichEdit::CaretRow() const {
    if (!HasRows())
        return 0;
    const QTextCursor c = textCursor();
    return c.blockNumber() - m_lines.BlockOfLine(LineAt(c.position()));
}

void RichEdit::FilterInput(QObject* filter) {
    m_view->installEventFilter(filter);
    viewport()->installEventFilter(filter);
}

// The rectangle in the viewport of the block's lines that hold offsets from..to, the whole width.
QRect RichEdit::LinesRect(const QTextBlock& block, int from, int to) const {
    QRectF r = m_view->blockBoundingGeometry(block).translated(m_view->contentOffset());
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
    return m_view->cursorRect(c);
}

int RichEdit::LineAtHeight(int y) {
    return LineAt(m_view->cursorForPosition(QPoint(0, y)).position());
}

void RichEdit::ContextMenu(QContextMenuEvent* event) {
    // The program shows its own menu on the button's release; the control's built-in one
    // (which Qt would open on the press) never appears.
    event->accept();
}

namespace {

// Whatever font the editor is given, its text is drawn glyph by glyph without shaping or kerning:
// neither changes how the program's monospaced faces show Latin and Cyrillic, and shaping is most
// of what laying out a long line costs.
bool IsUnshaped(const QFont& f) {
    return (f.styleStrategy() & QFont::PreferNoShaping) && !f.kerning();
}

} // namespace

void RichEdit::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange && !IsUnshaped(font())) {
        QFont f = font();
        f.setStyleStrategy(QFont::StyleStrategy(f.styleStrategy() | QFont::PreferNoShaping));
        f.setKerning(false);
        setFont(f); // the view takes it from the control
        return;
    }
    QWidget::changeEvent(event);
}

// The view takes its font from the control, which gives it the font unshaped (see changeEvent)
// right after the font it was given: the view lays its text out once, with that.
bool RichEdit::TakesViewChange(const QEvent* event) const {
    return event->type() != QEvent::FontChange || IsUnshaped(m_view->font());
}

void RichEdit::Paint(QPaintEvent* event) {
    if (!m_redraw) {
        m_paintSkipped = true;
        return;
    }
    // Lines that came into view get their colours now, in this very paint.
    m_inPaint = true;
    ForEachVisibleBlock([this](const QTextBlock& b) { ApplyFormatsNow(b); });
    m_inPaint = false;
    PaintMarks(); // under the text
    m_view->DefaultPaint(event);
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
    if (IsReadOnly() || !CopyToClipboard())
        return false;
    InsertAsOneStep(QString());
    return true;
}

void RichEdit::PasteFromClipboard() {
    if (!IsReadOnly())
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
    EnsureCaretVisible();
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

void RichEdit::KeyPress(QKeyEvent* event) {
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
    else if (HasRows() && !IsReadOnly() && StartsLineInRow(event))
        ; // done
    else {
        if (HasRows() && !IsReadOnly())
            StepOverJoin(event);
        // A key that moves the caret into folded lines steps over them; one that edits shows
        // them.
        const quint64 revision = m_revision;
        const int from = textCursor().position();
        m_keyMoving = m_hasFolds;
        m_view->DefaultKeyPress(event);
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
    EnsureCaretVisible();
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

void RichEdit::InputMethod(QInputMethodEvent* event) {
    EnsureLoaded();
    m_view->DefaultInputMethod(event);
}

void RichEdit::MousePress(QMouseEvent* event) {
    // A middle-button paste, or a press on the selection that may drag it away: edits.
    if (IsLoading() && (event->button() == Qt::MiddleButton || textCursor().hasSelection()))
        EnsureLoaded();
    const bool third = event->button() == Qt::LeftButton && m_doubleClick.isValid() &&
                       m_doubleClick.elapsed() < QApplication::doubleClickInterval() &&
                       (event->position().toPoint() - m_doubleClickAt).manhattanLength() <
                           QApplication::startDragDistance();
    m_doubleClick.invalidate();
    m_view->DefaultMousePress(event);
    if (third) {
        // A third click selects the line with its break, as it would a block of its own (a
        // block may hold several lines).
        const int line = LineAt(m_view->cursorForPosition(event->position().toPoint()).position());
        const int from = LineIndex(line);
        const int next = LineIndex(line + 1);
        SetSelection(from, next < 0 ? PositionOf(document()->characterCount() - 1) : next);
    }
}

void RichEdit::MouseDoubleClick(QMouseEvent* event) {
    m_view->DefaultMouseDoubleClick(event);
    if (event->button() == Qt::LeftButton) {
        m_doubleClick.start();
        m_doubleClickAt = event->position().toPoint();
    }
}

QMimeData* RichEdit::MimeDataFromSelection() const {
    return clipboard::MimeDataFor(SelectionText());
}

bool RichEdit::CanInsertFromMimeData(const QMimeData* source) const {
    return source && source->hasText();
}

void RichEdit::InsertFromMimeData(const QMimeData* source) {
    EnsureLoaded();
    const QString text = clipboard::TextOf(source);
    if (!IsReadOnly() && !text.isEmpty())
        InsertAsOneStep(text);
}

} // namespace editor
