#include "editor/rich_edit.h"

#include "base/codepage.h"
#include "editor/rich_edit_view.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace editor {
namespace {

// What marks a block as a row that continues the line of the block before it.
constexpr int kRowProperty = QTextFormat::UserProperty + 1;

bool IsRowBlock(const QTextBlock& block) {
    return block.blockFormat().boolProperty(kRowProperty);
}

// How many lines the block holds on screen: one more than its line separators.
int LinesShown(const QTextBlock& block) {
    return int(block.text().count(QChar::LineSeparator)) + 1;
}

// A block the layout has not laid out counts as one line to it, and the scroll bar is in lines:
// each block is told how many it holds (a hidden block none). True when that changed.
bool TellLineCount(QTextBlock& block, int lines) {
    if (!block.isVisible())
        lines = 0;
    if (block.lineCount() == lines)
        return false;
    block.setLineCount(lines);
    return true;
}

QTextBlockFormat RowFormat() {
    QTextBlockFormat format;
    format.setProperty(kRowProperty, true);
    return format;
}

// Lines follow each other at the font's line spacing within a block, but a block ends at its last
// line's full height, which with a font whose leading is negative (its lines overlap a little)
// leaves a gap after every block. A block here ends one line spacing after its last line
// begins, so that lines are evenly spaced whichever block holds them.
class EvenLineLayout : public QPlainTextDocumentLayout {
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;
    QRectF blockBoundingRect(const QTextBlock& block) const override {
        QRectF r = QPlainTextDocumentLayout::blockBoundingRect(block);
        if (const QTextLayout* layout = block.layout(); layout && layout->lineCount() > 0) {
            const qreal leading = layout->lineAt(layout->lineCount() - 1).leading();
            if (leading < 0)
                r.setHeight(r.height() + std::ceil(leading));
        }
        return r;
    }
    // The text's width in steps of kWidthStep pixels: each key in the widest line (or row) would
    // change the horizontal scroll bar's range and repaint it; so it does once a step. The view
    // scrolls at most a step past the widest line's end.
    QSizeF documentSize() const override {
        QSizeF size = QPlainTextDocumentLayout::documentSize();
        size.setWidth(std::ceil(size.width() / kWidthStep) * kWidthStep);
        return size;
    }

private:
    static constexpr qreal kWidthStep = 64;
};

} // namespace

RichEdit::RichEdit(QWidget* parent) : QWidget(parent), m_view(new TextView(this)) {
    // The view fills the control and takes its focus; the document the control made for itself
    // stays its child (and empty).
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->setSpacing(0);
    fill->addWidget(m_view);
    setFocusPolicy(m_view->focusPolicy());
    setFocusProxy(m_view);
    auto* doc = new QTextDocument(this);
    doc->setDocumentLayout(new EvenLineLayout(doc));
    m_view->setDocument(doc);
    m_view->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_view->setTabChangesFocus(false);
    // Answered by the control's ContextMenu: no menu of ours.
    m_view->setContextMenuPolicy(Qt::DefaultContextMenu);
    connect(document(), &QTextDocument::contentsChange, this, &RichEdit::OnContentsChange);
    connect(document(), &QTextDocument::undoCommandAdded, this, &RichEdit::OnUndoStepAdded);
    // Colours going onto a block's layout mark its contents dirty, which the document reports
    // as a change of them: no change of the text.
    connect(document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        if ((removed != 0 || added != 0) && !m_colouring)
            emit TextEdited();
    });
    // A block holds several lines: an edit in it repaints the lines it touched (see
    // RepaintEdited) instead of the whole block, as the text control would.
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    for (QObject* child : m_view->children())
        if (child->inherits("QWidgetTextControl"))
            QObject::disconnect(layout, SIGNAL(updateBlock(QTextBlock)), child, nullptr);
    connect(layout, &QAbstractTextDocumentLayout::updateBlock, this, &RichEdit::RepaintEdited);
    // Any other block update (a new font, say) repaints the whole block.
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        m_editFrom = -1;
        m_editTo = -1;
    });
    // Whatever puts the caret into folded lines shows them (keys step over them instead).
    connect(m_view, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (m_hasFolds && !m_keyMoving)
            ShowCaret();
    });
    connect(m_view, &QPlainTextEdit::cursorPositionChanged, this, &RichEdit::CaretMoved);
    connect(m_view, &QPlainTextEdit::selectionChanged, this, &RichEdit::SelectionChanged);
    connect(m_view, &QPlainTextEdit::updateRequest, this, &RichEdit::ViewUpdated);
    m_loader = new QTimer(this);
    m_loader->setInterval(0);
    connect(m_loader, &QTimer::timeout, this, &RichEdit::LoadSlice);
}

int RichEdit::LineAt(int documentPosition) const {
    QTextBlock b = document()->findBlock(std::max(documentPosition, 0));
    if (!b.isValid())
        b = document()->lastBlock();
    const int n = b.blockNumber();
    int line = LineOfBlock(n);
    if (n < BlockCount() && m_lines.StartsIn(n) > (IsRow(n) ? 0 : 1)) {
        const QString text = b.text();
        const qsizetype end = std::min<qsizetype>(documentPosition - b.position(), text.size());
        for (qsizetype i = 0; i < end; ++i)
            if (text.at(i) == QChar::LineSeparator)
                ++line;
    }
    return line;
}

std::optional<RichEdit::Part> RichEdit::FirstPartOf(int line, bool* goesOn) const {
    if (line < 0 || line >= LineCount())
        return std::nullopt;
    const int first = m_lines.BlockOfLine(line);
    const QTextBlock b = document()->findBlockByNumber(first);
    if (!b.isValid())
        return std::nullopt;
    if (first < BlockCount() && m_lines.StartsIn(first) == (IsRow(first) ? 0 : 1)) {
        // The block holds this line alone: no need to read it.
        if (goesOn)
            *goesOn = true;
        return Part{first, 0, b.length() - 1};
    }
    const QString text = b.text();
    // Which of the block's lines: a row's first one began before it.
    const int k = line - LinesBefore(first) + (IsRow(first) ? 1 : 0);
    qsizetype from = 0;
    for (int seen = 0; seen < k && from < text.size(); ++from)
        if (text.at(from) == QChar::LineSeparator)
            ++seen;
    const qsizetype to = text.indexOf(QChar::LineSeparator, from);
    if (goesOn)
        *goesOn = to < 0;
    return Part{first, int(from), int(to < 0 ? text.size() : to)};
}

std::vector<RichEdit::Part> RichEdit::PartsOf(int line) const {
    std::vector<Part> parts;
    bool goesOn = false;
    const std::optional<Part> head = FirstPartOf(line, &goesOn);
    if (!head)
        return parts;
    parts.push_back(*head);
    if (!goesOn)
        return parts;
    const int first = head->block;
    QTextBlock b = document()->findBlockByNumber(first);
    // The rows after the block, in order: block numbers counted along, not asked for (each
    // answer is a search of the document, and a line of 10 MB has thousands of rows).
    const std::vector<int>& rows = m_lines.Rows();
    auto row = std::upper_bound(rows.begin(), rows.end(), first);
    int n = first + 1;
    for (b = b.next(); b.isValid() && row != rows.end() && *row == n; b = b.next(), ++row, ++n) {
        if (m_lines.StartsIn(n) == 0) {
            parts.push_back({n, 0, b.length() - 1}); // the line goes on through the whole row
            continue;
        }
        const QString text = b.text();
        const qsizetype to = text.indexOf(QChar::LineSeparator);
        parts.push_back({n, 0, int(to < 0 ? text.size() : to)});
        break;
    }
    return parts;
}

int RichEdit::PartsLength(const std::vector<Part>& parts) const {
    int length = 0;
    for (const Part& part : parts)
        length += part.to - part.from;
    return length;
}

int RichEdit::PositionOf(int documentPosition) const {
    if (!HasRows())
        return documentPosition;
    QTextBlock b = document()->findBlock(std::max(documentPosition, 0));
    if (!b.isValid())
        b = document()->lastBlock();
    return documentPosition - m_lines.RowsUpTo(b.blockNumber());
}

int RichEdit::DocumentPosition(int position) const {
    if (!HasRows() || position <= 0)
        return position;
    // The rows that begin at or before the position each add one (the break between rows).
    const QTextDocument* doc = document();
    int lo = 0;
    const std::vector<int>& rows = m_lines.Rows();
    int hi = int(rows.size());
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const QTextBlock b = doc->findBlockByNumber(rows[size_t(mid)]);
        if (b.isValid() && b.position() - (mid + 1) <= position)
            lo = mid + 1;
        else
            hi = mid;
    }
    return position + lo;
}

void RichEdit::UpdateBlocks(int first, int oldLast, int newLast) {
    std::vector<int> found;
    std::vector<int> starts;
    bool counted = false;
    QTextBlock b = document()->findBlockByNumber(first);
    for (int n = first; n <= newLast && b.isValid(); ++n, b = b.next()) {
        const bool row = IsRowBlock(b);
        if (row)
            found.push_back(n);
        const int shown = LinesShown(b);
        starts.push_back(shown - (row ? 1 : 0));
        counted = TellLineCount(b, shown) || counted;
    }
    m_lines.Replace(first, oldLast, starts, found);
    if (counted)
        LayoutResized();
}

void RichEdit::SetLayoutLineCounts(QTextBlock b, int last) {
    if (!TellLineCounts(b, last))
        return;
    LayoutResized();
}

// The line map knows how many lines each block shows (the lines that begin in it, and the one a
// row continues): reading it spares a copy of every block's text.
bool RichEdit::TellLineCounts(QTextBlock b, int last) {
    bool changed = false;
    for (int n = b.isValid() ? b.blockNumber() : 0; b.isValid() && n <= last; b = b.next(), ++n) {
        const int shown =
            n < BlockCount() ? m_lines.StartsIn(n) + (IsRow(n) ? 1 : 0) : LinesShown(b);
        changed = TellLineCount(b, shown) || changed;
    }
    return changed;
}

void RichEdit::LayoutResized() {
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    emit layout->documentSizeChanged(layout->documentSize());
}

void RichEdit::FindAllBlocks() {
    std::vector<int> rows;
    std::vector<int> starts;
    int n = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next(), ++n) {
        const bool row = IsRowBlock(b);
        if (row)
            rows.push_back(n);
        starts.push_back(LinesShown(b) - (row ? 1 : 0));
    }
    m_lines.Reset(std::move(starts), std::move(rows));
    SetLayoutLineCounts(document()->begin(), n);
}

QString RichEdit::WithoutJoins(QString text, int from) const {
    if (!HasRows())
        return text;
    // The break before each row of the range goes; the rest close up behind it.
    const QTextDocument* doc = document();
    qsizetype write = 0;
    qsizetype read = 0;
    QChar* d = text.data();
    const std::vector<int>& rows = m_lines.Rows();
    for (auto it = std::upper_bound(rows.begin(), rows.end(),
                                    doc->findBlock(std::max(from, 0)).blockNumber());
         it != rows.end(); ++it) {
        const QTextBlock row = doc->findBlockByNumber(*it);
        if (!row.isValid())
            break;
        const qsizetype join = row.position() - 1 - from;
        if (join >= text.size())
            break;
        while (read < join)
            d[write++] = d[read++];
        ++read;
    }
    while (read < text.size())
        d[write++] = d[read++];
    text.truncate(write);
    return text;
}

void RichEdit::InsertLines(QTextCursor& cursor, QStringView text) {
    cursor.beginEditBlock();
    qsizetype at = 0;
    for (bool first = true;; first = false) {
        qsizetype end = text.indexOf(u'\n', at);
        if (end < 0)
            end = text.size();
        if (!first)
            cursor.insertBlock(QTextBlockFormat()); // a line of its own, whatever block it was in
        QStringView rest = text.sliced(at, end - at);
        const bool inRows = rest.size() > kLongLine;
        while (inRows && rest.size() > kRowLength) {
            qsizetype cut = kRowLength;
            if (QChar::isHighSurrogate(rest.at(cut - 1).unicode()))
                --cut; // never between the two halves of one character
            cursor.insertText(rest.first(cut).toString());
            cursor.insertBlock(RowFormat());
            rest = rest.sliced(cut);
        }
        if (!rest.isEmpty())
            cursor.insertText(rest.toString());
        if (end == text.size())
            break;
        at = end + 1;
    }
    cursor.endEditBlock();
}

void RichEdit::InsertText(QTextCursor& cursor, const QString& text) {
    // A break typed into a row must start a line, not another row; a long line goes in rows.
    if ((HasRows() && text.contains(QLatin1Char('\n'))) || HasLongLine(text)) {
        cursor.beginEditBlock();
        cursor.removeSelectedText();
        InsertLines(cursor, text);
        cursor.endEditBlock();
    } else {
        cursor.insertText(text);
    }
}

int RichEdit::EndPosition() {
    EnsureLoaded();
    return PositionOf(document()->characterCount() - 1);
}

int RichEdit::LineFromChar(int position) {
    EnsurePosition(position);
    return LineAt(DocumentPosition(std::max(position, 0)));
}

int RichEdit::LineIndex(int line) {
    if (line < 0)
        line = LineAt(textCursor().position());
    EnsureLine(line);
    // Where the line begins: its first part (a line in rows has thousands).
    const std::optional<Part> head = FirstPartOf(line);
    if (!head)
        return -1;
    return PositionOf(document()->findBlockByNumber(head->block).position() + head->from);
}

int RichEdit::LineLength(int position) {
    if (position < 0)
        return 0;
    EnsurePosition(position);
    return PartsLength(PartsOf(LineAt(DocumentPosition(position))));
}

int RichEdit::LineCount() const {
    return LinesBefore(BlockCount());
}

std::string RichEdit::GetLine(int line) {
    EnsureLine(line);
    QString text;
    for (const Part& part : PartsOf(line))
        text +=
            document()->findBlockByNumber(part.block).text().mid(part.from, part.to - part.from);
    return codepage::FromQString(text);
}

int RichEdit::TextLength() const {
    const QTextDocument* doc = document();
    // Every line break counts two; a break between two rows of a line is none.
    const int blocks = doc->blockCount();
    return doc->characterCount() - 1 - m_lines.RowsUpTo(blocks - 1) + (LinesBefore(blocks) - 1) +
           m_pending.Length();
}

QString RichEdit::toPlainText() {
    EnsureLoaded();
    return WithoutJoins(m_view->toPlainText(), 0);
}

QString RichEdit::RawText() {
    EnsureLoaded();
    return WithoutJoins(document()->toRawText(), 0);
}

std::string RichEdit::GetText() {
    EnsureLoaded();
    // One pass over the document's raw text (its lines joined by U+2029) instead of one string
    // per line, as FromQString would convert each line.
    const QString raw = RawText();
    // Each line break becomes two bytes.
    std::string out(size_t(raw.size()) + size_t(document()->blockCount()) +
                        size_t(raw.count(QChar::LineSeparator)),
                    '\0');
    char* d = out.data();
    const char16_t* s = reinterpret_cast<const char16_t*>(raw.constData());
    const char16_t* const end = s + raw.size();
    for (; s < end; ++s) {
        const char16_t u = *s;
        if (u == QChar::ParagraphSeparator || u == QChar::LineSeparator) {
            *d++ = '\r';
            *d++ = '\n';
            continue;
        }
        if (QChar::isHighSurrogate(u) && s + 1 < end && QChar::isLowSurrogate(s[1]))
            ++s; // one character outside the code page
        *d++ = AnsiOfUnit(u);
    }
    out.resize(size_t(d - out.data()));
    return out;
}

void RichEdit::ResetColours() {
    std::vector<int> lengths;
    lengths.reserve(size_t(document()->blockCount()));
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        lengths.push_back(b.length() - 1);
    m_colours.Reset(lengths);
}

void RichEdit::OnContentsChange(int position, int removed, int added) {
    if (m_applying || (removed == 0 && added == 0))
        return;
    // The marks move as a cursor would: what the edit took collapses to where it was.
    const auto move = [&](CharRange& mark) {
        for (int* at : {&mark.cpMin, &mark.cpMax})
            *at = *at >= position + removed ? *at + added - removed : std::min(*at, position);
    };
    for (CharRange& mark : m_marks)
        move(mark);
    for (RangeMark& mark : m_codeMarks)
        move(mark.range);
    // The layout's block update that follows this change (when it stays within one block)
    // repaints what it touched; the document's contentsChanged, which comes after, forgets it.
    m_editFrom = position;
    m_editTo = position + added;
    ++m_revision;
    std::vector<TextMark::Fingerprint>().swap(m_setFingerprints);
    const QTextDocument* doc = document();
    const int oldLines = m_colours.LineCount();
    const QTextBlock startBlock = doc->findBlock(position);
    QTextBlock newEnd = doc->findBlock(position + added);
    if (!newEnd.isValid())
        newEnd = doc->lastBlock();
    LineColours::Edit edit;
    bool spliced = false;
    bool linesChanged = true; // whether lines began or ended, as far as folded lines care
    if (startBlock.isValid()) {
        std::vector<int> lengths;
        for (QTextBlock b = startBlock; b.isValid() && b.blockNumber() <= newEnd.blockNumber();
             b = b.next())
            lengths.push_back(b.length() - 1);
        spliced = m_colours.Splice(startBlock.blockNumber(), position - startBlock.position(),
                                   removed, lengths, &edit);
    }
    if (!spliced) {
        ResetColours();
        edit = {0, oldLines - 1, m_colours.LineCount() - 1, oldLines};
        FindAllBlocks();
    } else {
        // With lines folded: how many lines begin in the edited blocks, before and after.
        const auto linesIn = [this](int first, int last) {
            int lines = 0;
            for (int b = first; m_hasFolds && b <= last; ++b)
                lines += m_lines.StartsIn(b);
            return lines;
        };
        const int before = linesIn(edit.firstLine, edit.oldLastLine);
        UpdateBlocks(edit.firstLine, edit.oldLastLine, edit.newLastLine);
        linesChanged = before != linesIn(edit.firstLine, edit.newLastLine);
    }
    if (m_hasFolds && startBlock.isValid())
        ShowEdited(startBlock.blockNumber(), newEnd.blockNumber(), linesChanged);
    m_saved.OnEdit(edit.firstLine, edit.oldLastLine, edit.oldLineCount);
    m_coloured.OnEdit(edit.firstLine, edit.oldLastLine, edit.oldLineCount);
    // The edited lines get their formats when they are painted next (the edit asked for that
    // paint): formats set from here, in the middle of the document's change, would be taken
    // for part of the change, and the whole view repainted.
}

} // namespace editor
