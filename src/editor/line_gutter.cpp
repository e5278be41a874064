/*
 * Paints line numbers and fold markers in a strip beside the text of a RichEdit and reports clicks
 * on lines that have a marker. The control's signals drive it: a view update repaints the strip or
 * the part that changed, and a caret move repaints it when the line differs. Painting and clicks
 * both take their lines from NumbersBetween and their markers from MarkerOf, so what is drawn and
 * what can be clicked agree. UpdatePlace reserves the strip's width as the control's left margin.
 */
#include "editor/line_gutter.h"

#include "editor/rich_edit.h"
#include "highlight/folding.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>

namespace editor {
namespace {

QColor ToQColor(base::Colour c) {
    return QColor(base::RedOf(c), base::GreenOf(c), base::BlueOf(c));
}

int DigitsOf(int n) {
    int digits = 1;
    while (n >= 10) {
        n /= 10;
        ++digits;
    }
    return digits;
}

} // namespace

LineGutter::LineGutter(RichEdit* edit)
    : QWidget(edit), m_edit(edit), m_scheme(highlight::SchemeOf(highlight::SchemeKind::Light)) {
    // Qt does not clear the background of an opaque widget, so paintEvent has to fill the whole
    // rectangle it is given.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(edit, &RichEdit::ViewUpdated, this, [this](const QRect& rect, int dy) {
        if (!isVisible())
            return;
        if (dy != 0)
            update();
        else
            update(0, rect.y(), width(), rect.height());
        // m_digits starts at 0, which DigitsOf never returns, so the first update while visible
        // sets the place if nothing has done so yet. Later only a change in digits does, such as
        // from 99 to 100 lines.
        if (DigitsOf(m_edit->LineCount()) != m_digits)
            UpdatePlace();
    });
    // The caret's number is marked: only a move to another line repaints the numbers.
    connect(edit, &RichEdit::CaretMoved, this, [this] {
        const int line = m_edit->LineFromChar(m_edit->Caret().cpMax);
        if (line != m_caretLine && isVisible())
            update();
        // Stored even while hidden, so the next move is compared with the caret's real last line.
        m_caretLine = line;
    });
}

void LineGutter::SetScheme(const highlight::ColourScheme& scheme) {
    m_scheme = scheme;
    update();
}

int LineGutter::NeededWidth() const {
    // Measured with the control's font, because UpdatePlace gives the gutter that font only after
    // asking for the width. With digits 7 wide, spaces 3 and a height of 16, 120 lines need 21 + 9
    // + 8 + 2 = 40.
    const QFontMetrics metrics(m_edit->font());
    // The numbers, then a space, the marker's column and a space.
    return metrics.horizontalAdvance(QLatin1Char('9')) * DigitsOf(m_edit->LineCount()) +
           metrics.horizontalAdvance(QLatin1Char(' ')) * 3 + metrics.height() / 2 + 2;
}

QRect LineGutter::MarkerRect(int top) const {
    const QFontMetrics metrics(font());
    const int side = (metrics.height() / 2) | 1; // odd: the sign sits on a middle pixel
    const int right = width() - metrics.horizontalAdvance(QLatin1Char(' '));
    return QRect(right - side, top + (metrics.height() - side) / 2, side, side);
}

LineGutter::Marker LineGutter::MarkerOf(int line) const {
    // Asked first, so a folded line gets its marker without its text being read.
    if (m_edit->IsFoldHead(line))
        return Marker::Folded;
    // A line held in rows gets none: reading it at every repaint would cost as much as a key.
    if (m_edit->IsHeldInRows(line))
        return Marker::None;
    return highlight::OpensFold(m_edit->GetLine(line)) ? Marker::Open : Marker::None;
}

void LineGutter::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const int spacing = QFontMetrics(font()).lineSpacing();
    // A band one pixel high finds the line under the pointer. The test below then accepts only the
    // first row of a line that takes several, at any x, not just on the box.
    for (const Shown& s : NumbersBetween(at.y(), at.y() + 1)) {
        if (at.y() >= s.Top && at.y() < s.Top + spacing && MarkerOf(s.Line) != Marker::None) {
            emit MarkerClicked(s.Line);
            event->accept();
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void LineGutter::UpdatePlace() {
    m_digits = DigitsOf(m_edit->LineCount());
    // isHidden is true only when the gutter itself was hidden, so the width is already reserved
    // while the parent is not yet shown.
    const int w = isHidden() ? 0 : NeededWidth();
    m_edit->SetLeftMargin(w);
    // Read after the margin is set, since the gutter goes into the space that the margin frees to
    // the left of the viewport.
    const QRect viewport = m_edit->ViewportRect();
    setGeometry(viewport.left() - w, viewport.top(), w, viewport.height());
    setFont(m_edit->font());
    update();
}

std::vector<LineGutter::Shown> LineGutter::ShownNumbers() const {
    return NumbersBetween(0, m_edit->ViewportRect().height());
}

std::vector<LineGutter::Shown> LineGutter::NumbersBetween(int top, int bottom) const {
    std::vector<Shown> shown;
    const int count = m_edit->LineCount();
    for (int line = m_edit->LineAtHeight(std::max(top, 0)); line < count; ++line) {
        line = m_edit->ShownLineFrom(line); // folded lines have no number shown
        if (line >= count)
            break;
        // Heights of the viewport serve as heights of the gutter because UpdatePlace gives both
        // the same top.
        const QRect r = m_edit->PositionRect(m_edit->LineIndex(line));
        if (r.top() >= bottom)
            break;
        if (r.bottom() >= top)
            shown.push_back({line, r.top()});
    }
    return shown;
}

void LineGutter::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(event->rect(), ToQColor(m_scheme.GutterBackground));
    const int caretLine = m_edit->LineFromChar(m_edit->Caret().cpMax);
    const QFontMetrics metrics(font());
    const int marker = MarkerRect(0).width();
    // Leaves a space, the marker and another space to the right of the numbers: at width 40, with
    // spaces 3 wide and a marker of 9, they end at 25.
    const int right = width() - metrics.horizontalAdvance(QLatin1Char(' ')) * 2 - marker;
    QFont bold = font();
    bold.setBold(true);
    // Only the lines of the part to paint: a key repaints the numbers of its own line.
    for (const Shown& s : NumbersBetween(event->rect().top(), event->rect().bottom() + 1)) {
        const bool current = s.Line == caretLine;
        p.setFont(current ? bold : font());
        p.setPen(ToQColor(current ? m_scheme.GutterCurrentText : m_scheme.GutterText));
        p.drawText(QRect(0, s.Top, right, metrics.height()), Qt::AlignRight | Qt::AlignTop,
                   QString::number(s.Line + 1));
        const Marker m = MarkerOf(s.Line);
        if (m == Marker::None)
            continue;
        // A box with a minus (the block can be folded) or a plus (it is folded).
        const QRect box = MarkerRect(s.Top);
        p.setPen(ToQColor(m_scheme.GutterText));
        // A one-pixel pen draws a rectangle's outline one pixel beyond its width and height, so
        // the box is shrunk by one to stay inside MarkerRect.
        p.drawRect(box.adjusted(0, 0, -1, -1));
        const int mid = box.top() + box.height() / 2;
        const int centre = box.left() + box.width() / 2;
        p.drawLine(box.left() + 2, mid, box.right() - 2, mid);
        if (m == Marker::Folded)
            p.drawLine(centre, box.top() + 2, centre, box.bottom() - 2);
    }
}

} // namespace editor
