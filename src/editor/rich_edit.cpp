#include "editor/rich_edit.h"

#include "base/codepage.h"
#include "toolkit/clipboard.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace editor {
namespace {

// Line breaks in any of the three conventions become the document's own ('\n'); a NUL byte
// becomes the placeholder that shows it. One pass: QString::replace on a large record with a
// line break every few dozen characters costs far more than the conversion itself.
QString FromAnsiText(std::string_view ansi) {
    QString text(qsizetype(ansi.size()), Qt::Uninitialized);
    QChar* d = text.data();
    for (size_t i = 0; i < ansi.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(ansi[i]);
        if (c == '\r') {
            if (i + 1 < ansi.size() && ansi[i + 1] == '\n')
                ++i;
            *d++ = QLatin1Char('\n');
        } else if (c == 0) {
            *d++ = QChar(codepage::kNulPlaceholder);
        } else {
            *d++ = QChar(codepage::ToUnicode(c));
        }
    }
    text.truncate(d - text.constData());
    return text;
}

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
// each block is told how many it holds. True when that changed.
bool TellLineCount(QTextBlock& block, int lines) {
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

bool HasLongLine(QStringView text) {
    qsizetype start = 0;
    for (qsizetype at = text.indexOf(u'\n'); at >= 0; at = text.indexOf(u'\n', start)) {
        if (at - start > RichEdit::kLongLine)
            return true;
        start = at + 1;
    }
    return text.size() - start > RichEdit::kLongLine;
}

// The blocks of a Windows-1251 text as the document holds them after FromAnsiText and
// InsertLines: each block's length in characters and its fingerprint, and the rows (blocks that
// continue a long line), in one pass over the bytes, without the text itself.
// Short lines share a block, kGroupLines of them at the most, joined by U+2028: the document
// keeps about 130 bytes for each block beside its text, which for lines of a few dozen characters
// is more than the text. A line longer than kGroupLineLength has a block of its own: an edit lays
// its whole block out again.
constexpr int kGroupLineLength = 256;

// Where a text that goes into the document in parts stands between them: the line the next
// part goes on with, and how long it is so far; and how many lines a block takes.
struct Grouping {
    int line = 0;
    int length = 0;
    int lines = 8;
};

// Whether the line break before line `next` (of nextLength characters, after a line of
// previousLength) joins the two lines in one block.
bool JoinsLines(const Grouping& g, int next, int previousLength, int nextLength) {
    return next % g.lines != 0 && previousLength <= kGroupLineLength &&
           nextLength <= kGroupLineLength;
}

// The line breaks ('\n') of a text for the document that JoinsLines joins become U+2028.
void GroupLines(QString& text, Grouping& at) {
    QChar* d = text.data();
    const qsizetype n = text.size();
    int length = at.length;
    for (qsizetype i = 0; i < n; ++i) {
        if (d[i] != QLatin1Char('\n')) {
            ++length;
            continue;
        }
        qsizetype end = i + 1;
        while (end < n && d[end] != QLatin1Char('\n'))
            ++end;
        ++at.line;
        if (JoinsLines(at, at.line, length, int(end - i - 1)))
            d[i] = QChar(QChar::LineSeparator);
        length = 0;
    }
    at.length = length;
}

// The length of the line that starts at `from`.
int LineLengthAt(std::string_view ansi, size_t from) {
    size_t end = from;
    while (end < ansi.size() && ansi[end] != '\r' && ansi[end] != '\n')
        ++end;
    return int(end - from);
}

// The blocks of a Windows-1251 text as the document holds them after FromAnsiText, GroupLines
// and InsertLines, in one pass over the bytes, without the text itself: each block's length in
// characters, its fingerprint and how many lines begin in it, and the rows (blocks that continue
// a long line).
struct TextShape {
    std::vector<TextMark::Fingerprint> fingerprints;
    std::vector<int> lengths;
    std::vector<int> lineStarts;
    std::vector<int> rows;
    std::vector<size_t> blockStarts; // where each block after a line break begins
};

TextShape ShapeOf(std::string_view ansi, const Grouping& grouping) {
    TextShape shape;
    TextMark::Hasher h;
    int length = 0;     // of the block so far
    int lineLength = 0; // of the line so far
    int starts = 1;     // lines that begin in the block
    int line = 0;
    auto endBlock = [&] {
        shape.fingerprints.push_back(h.Value());
        shape.lengths.push_back(length);
        shape.lineStarts.push_back(starts);
        h = {};
        length = 0;
    };
    for (size_t i = 0; i < ansi.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(ansi[i]);
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < ansi.size() && ansi[i + 1] == '\n')
                ++i;
            ++line;
            if (JoinsLines(grouping, line, lineLength, LineLengthAt(ansi, i + 1))) {
                h.Add(char16_t(QChar::LineSeparator));
                ++length;
                ++starts;
            } else {
                endBlock();
                starts = 1;
                shape.blockStarts.push_back(i + 1);
            }
            lineLength = 0;
        } else {
            if (length == RichEdit::kLongLine) {
                // The line goes on: a row of its own from here.
                endBlock();
                starts = 0;
                shape.rows.push_back(int(shape.lengths.size()));
            }
            h.Add(c == 0 ? codepage::kNulPlaceholder : codepage::ToUnicode(c));
            ++length;
            ++lineLength;
        }
    }
    endBlock();
    return shape;
}

// Where a slice of the text that reaches at least to `from` ends: on the first line break at or
// after it that begins a block (never between the CR and the LF of one break), or at the end.
// `blockStarts` holds where each block that begins a line begins, after its line break.
size_t SliceEnd(std::string_view ansi, const std::vector<size_t>& blockStarts, size_t from) {
    if (from >= ansi.size())
        return ansi.size();
    for (auto it = std::upper_bound(blockStarts.begin(), blockStarts.end(), from);
         it != blockStarts.end(); ++it) {
        const size_t s = *it;
        const size_t at = s >= 2 && ansi[s - 2] == '\r' && ansi[s - 1] == '\n' ? s - 2 : s - 1;
        if (at >= from)
            return at;
    }
    return ansi.size();
}

std::string ToAnsiText(QString text) {
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return codepage::FromQString(text);
}

char AnsiOfUnit(char16_t u) {
    if (u < 0x80)
        return char(u);
    if (QChar::isSurrogate(u))
        return '?';
    const int b = codepage::FromUnicode(u);
    return b < 0 ? '?' : char(b);
}

// The line as one byte per character position: a character from outside the Basic Multilingual
// Plane takes two positions in the control, and both become "?", so that every colour after it
// stays on its own character.
std::string ColumnText(const QTextBlock& block) {
    const QString units = block.text();
    std::string text(size_t(units.size()), '\0');
    for (qsizetype i = 0; i < units.size(); ++i)
        text[size_t(i)] = AnsiOfUnit(units.at(i).unicode());
    return text;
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
};

} // namespace

RichEdit::RichEdit(QWidget* parent) : QPlainTextEdit(parent) {
    // The document the control made for itself stays its child (and empty).
    auto* doc = new QTextDocument(this);
    doc->setDocumentLayout(new EvenLineLayout(doc));
    setDocument(doc);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(false);
    setContextMenuPolicy(Qt::DefaultContextMenu); // answered by contextMenuEvent: no menu of ours
    connect(document(), &QTextDocument::contentsChange, this, &RichEdit::OnContentsChange);
    // A block holds several lines: an edit in it repaints the lines it touched (see
    // RepaintEdited) instead of the whole block, as the text control would.
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    for (QObject* child : children())
        if (child->inherits("QWidgetTextControl"))
            QObject::disconnect(layout, SIGNAL(updateBlock(QTextBlock)), child, nullptr);
    connect(layout, &QAbstractTextDocumentLayout::updateBlock, this, &RichEdit::RepaintEdited);
    // Any other block update (a new font, say) repaints the whole block.
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        m_editFrom = -1;
        m_editTo = -1;
    });
    m_loader = new QTimer(this);
    m_loader->setInterval(0);
    connect(m_loader, &QTimer::timeout, this, &RichEdit::LoadSlice);
}

void RichEdit::SetLinesPerBlock(int lines) {
    m_linesPerBlock = std::max(lines, 1);
}

void RichEdit::SetLoadSlices(std::size_t first, std::size_t each) {
    m_firstSlice = std::max<std::size_t>(first, 2);
    m_slice = std::max<std::size_t>(each, 2);
}

void RichEdit::EnsureLoaded() const {
    if (IsLoading())
        const_cast<RichEdit*>(this)->FinishLoading();
}

void RichEdit::EnsureLine(int line) const {
    if (IsLoading())
        EnsureBlock(LastBlockOf(line));
}

void RichEdit::EnsureBlock(int block) const {
    if (IsLoading() && block >= document()->blockCount())
        EnsureLoaded();
}

void RichEdit::EnsurePosition(int position) const {
    if (IsLoading() &&
        (position < 0 || position >= PositionOf(document()->characterCount() - 1) + 1))
        EnsureLoaded();
}

// --- rows of long lines ------------------------------------------------------------------

bool RichEdit::IsRow(int block) const {
    return std::binary_search(m_rows.begin(), m_rows.end(), block);
}

int RichEdit::RowsUpTo(int block) const {
    return int(std::upper_bound(m_rows.begin(), m_rows.end(), block) - m_rows.begin());
}

int RichEdit::LinesBefore(int block) const {
    block = std::clamp(block, 0, BlockCount());
    if (m_linePrefix.size() != size_t(BlockCount()) + 1) {
        m_linePrefix.resize(size_t(BlockCount()) + 1);
        m_prefixValid = std::min(m_prefixValid, BlockCount());
    }
    for (; m_prefixValid < block; ++m_prefixValid)
        m_linePrefix[size_t(m_prefixValid) + 1] =
            m_linePrefix[size_t(m_prefixValid)] + m_blockLines[size_t(m_prefixValid)];
    return m_linePrefix[size_t(block)];
}

int RichEdit::BlockOfLine(int line) const {
    const int blocks = BlockCount();
    if (line >= LinesBefore(blocks))
        return blocks;
    if (line <= 0)
        return 0;
    // The first block with more lines before it than `line`, less one: the line begins there.
    const auto end = m_linePrefix.begin() + blocks + 1;
    return int(std::upper_bound(m_linePrefix.begin(), end, line) - m_linePrefix.begin()) - 1;
}

int RichEdit::LineAt(int documentPosition) const {
    QTextBlock b = document()->findBlock(std::max(documentPosition, 0));
    if (!b.isValid())
        b = document()->lastBlock();
    const int n = b.blockNumber();
    int line = LineOfBlock(n);
    if (n < BlockCount() && m_blockLines[size_t(n)] > (IsRow(n) ? 0 : 1)) {
        const QString text = b.text();
        const qsizetype end = std::min<qsizetype>(documentPosition - b.position(), text.size());
        for (qsizetype i = 0; i < end; ++i)
            if (text.at(i) == QChar::LineSeparator)
                ++line;
    }
    return line;
}

int RichEdit::LastBlockOf(int line) const {
    int b = BlockOfLine(line);
    if (b < BlockCount() && line == LinesBefore(b + 1) - 1)
        while (IsRow(b + 1))
            ++b; // the last line that begins in the block goes on in its rows
    return b;
}

std::vector<RichEdit::Part> RichEdit::PartsOf(int line) const {
    std::vector<Part> parts;
    if (line < 0 || line >= LineCount())
        return parts;
    const int first = BlockOfLine(line);
    QTextBlock b = document()->findBlockByNumber(first);
    if (!b.isValid())
        return parts;
    QString text = b.text();
    // Which of the block's lines: a row's first one began before it.
    const int k = line - LinesBefore(first) + (IsRow(first) ? 1 : 0);
    qsizetype from = 0;
    for (int seen = 0; seen < k && from < text.size(); ++from)
        if (text.at(from) == QChar::LineSeparator)
            ++seen;
    qsizetype to = text.indexOf(QChar::LineSeparator, from);
    parts.push_back({first, int(from), int(to < 0 ? text.size() : to)});
    if (to >= 0)
        return parts;
    for (b = b.next(); b.isValid() && IsRow(b.blockNumber()); b = b.next()) {
        text = b.text();
        to = text.indexOf(QChar::LineSeparator);
        parts.push_back({b.blockNumber(), 0, int(to < 0 ? text.size() : to)});
        if (to >= 0)
            break;
    }
    return parts;
}

int RichEdit::PositionOf(int documentPosition) const {
    if (!HasRows())
        return documentPosition;
    QTextBlock b = document()->findBlock(std::max(documentPosition, 0));
    if (!b.isValid())
        b = document()->lastBlock();
    return documentPosition - RowsUpTo(b.blockNumber());
}

int RichEdit::DocumentPosition(int position) const {
    if (!HasRows() || position <= 0)
        return position;
    // The rows that begin at or before the position each add one (the break between rows).
    const QTextDocument* doc = document();
    int lo = 0;
    int hi = int(m_rows.size());
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const QTextBlock b = doc->findBlockByNumber(m_rows[size_t(mid)]);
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
    if (HasRows() || !found.empty()) {
        const auto from = std::lower_bound(m_rows.begin(), m_rows.end(), first);
        const auto to = std::upper_bound(from, m_rows.end(), oldLast);
        for (auto it = to; it != m_rows.end(); ++it)
            *it += newLast - oldLast;
        const auto at = m_rows.erase(from, to);
        m_rows.insert(at, found.begin(), found.end());
    }
    const auto at = m_blockLines.begin() + std::min(first, BlockCount());
    m_blockLines.erase(at, m_blockLines.begin() + std::min(oldLast + 1, BlockCount()));
    m_blockLines.insert(m_blockLines.begin() + std::min(first, BlockCount()), starts.begin(),
                        starts.end());
    m_prefixValid = std::min(m_prefixValid, first);
    if (counted)
        LayoutResized();
}

void RichEdit::SetLayoutLineCounts(QTextBlock b, int last) {
    bool changed = false;
    for (; b.isValid() && b.blockNumber() <= last; b = b.next())
        changed = TellLineCount(b, LinesShown(b)) || changed;
    if (changed)
        LayoutResized();
}

void RichEdit::LayoutResized() {
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    emit layout->documentSizeChanged(layout->documentSize());
}

void RichEdit::FindAllBlocks() {
    m_rows.clear();
    m_blockLines.clear();
    int n = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next(), ++n) {
        const bool row = IsRowBlock(b);
        if (row)
            m_rows.push_back(n);
        m_blockLines.push_back(LinesShown(b) - (row ? 1 : 0));
    }
    m_prefixValid = 0;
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
    for (auto it = std::upper_bound(m_rows.begin(), m_rows.end(),
                                    doc->findBlock(std::max(from, 0)).blockNumber());
         it != m_rows.end(); ++it) {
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
        while (rest.size() > kLongLine) {
            qsizetype cut = kLongLine;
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

void RichEdit::FinishLoading() {
    if (IsLoading())
        AppendToDocument(m_pending.size());
}

void RichEdit::LoadSlice() {
    if (IsLoading())
        AppendToDocument(SliceEnd(m_pending, m_pendingBlocks, m_pendingAt + m_slice));
}

// The pending text up to `end` goes in after the last line. It is the text that was set, which
// the line table and the marks already hold: only the document is told. Nothing of it enters the
// undo history (edits put the whole text in before they are made, so the history is empty
// while a text loads), and the caret and the view stay where they are.
void RichEdit::AppendToDocument(std::size_t end) {
    QString slice =
        FromAnsiText(std::string_view(m_pending).substr(m_pendingAt, end - m_pendingAt));
    m_pendingLength -= int(slice.size() + slice.count(QLatin1Char('\n')));
    m_pendingAt = end;
    Grouping grouping{m_pendingLine, m_pendingLineLength, m_linesPerBlock};
    GroupLines(slice, grouping);
    m_pendingLine = grouping.line;
    m_pendingLineLength = grouping.length;
    const int lastBefore = document()->blockCount() - 1;
    const QTextCursor caret = textCursor();
    const int anchor = caret.anchor();
    const int position = caret.position();
    // The document's listeners hear of the load once, at its end: to them the text is the one
    // that was set, and a slice is no change of it.
    m_applying = true;
    {
        const QSignalBlocker quiet(document());
        QTextCursor c(document());
        c.movePosition(QTextCursor::End);
        if (HasLongLine(slice))
            InsertLines(c, slice);
        else
            c.insertText(slice);
    }
    m_applying = false;
    SetLayoutLineCounts(document()->findBlockByNumber(lastBefore), document()->blockCount());
    QTextCursor moved = textCursor();
    if (moved.anchor() != anchor || moved.position() != position) {
        // A caret at the end moved with the text put in after it: back, and the view with it.
        const int top = verticalScrollBar()->value();
        const int left = horizontalScrollBar()->value();
        moved.setPosition(anchor);
        moved.setPosition(position, QTextCursor::KeepAnchor);
        setTextCursor(moved);
        verticalScrollBar()->setValue(top);
        horizontalScrollBar()->setValue(left);
    }
    if (IsLoading())
        return;
    m_loader->stop();
    std::string().swap(m_pending);
    std::vector<size_t>().swap(m_pendingBlocks);
    m_pendingAt = 0;
    m_pendingLength = 0;
    document()->setUndoRedoEnabled(true);
    // The marks hold what they need of the fingerprints; the document answers for the rest.
    std::vector<TextMark::Fingerprint>().swap(m_setFingerprints);
    emit document()->contentsChanged();
#ifdef __GLIBC__
    // The slices' conversions leave freed heap behind them; the allocator keeps it otherwise.
    malloc_trim(0);
#endif
}

RichEdit::CharRange RichEdit::GetSelection() const {
    const QTextCursor c = textCursor();
    return {PositionOf(c.selectionStart()), PositionOf(c.selectionEnd())};
}

void RichEdit::SetSelection(int cpMin, int cpMax) {
    QTextCursor c = textCursor();
    if (cpMin < 0) {
        c.clearSelection();
        setTextCursor(c);
        return;
    }
    EnsurePosition(std::max(cpMin, cpMax));
    if (cpMax < 0)
        EnsureLoaded();
    const int end = PositionOf(document()->characterCount() - 1);
    if (cpMax < 0 || cpMax > end)
        cpMax = end;
    cpMin = std::min(cpMin, end);
    c.setPosition(DocumentPosition(cpMin));
    c.setPosition(DocumentPosition(cpMax), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

int RichEdit::LineFromChar(int position) const {
    EnsurePosition(position);
    return LineAt(DocumentPosition(std::max(position, 0)));
}

int RichEdit::LineIndex(int line) const {
    if (line < 0)
        line = LineAt(textCursor().position());
    EnsureLine(line);
    const std::vector<Part> parts = PartsOf(line);
    if (parts.empty())
        return -1;
    return PositionOf(document()->findBlockByNumber(parts[0].block).position() + parts[0].from);
}

int RichEdit::LineLength(int position) const {
    if (position < 0)
        return 0;
    EnsurePosition(position);
    int length = 0;
    for (const Part& part : PartsOf(LineAt(DocumentPosition(position))))
        length += part.to - part.from;
    return length;
}

int RichEdit::LineCount() const {
    return LinesBefore(BlockCount());
}

std::string RichEdit::GetLine(int line) const {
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
    return doc->characterCount() - 1 - RowsUpTo(blocks - 1) + (LinesBefore(blocks) - 1) +
           m_pendingLength;
}

QString RichEdit::toPlainText() const {
    EnsureLoaded();
    return WithoutJoins(QPlainTextEdit::toPlainText(), 0);
}

QString RichEdit::RawText() const {
    EnsureLoaded();
    return WithoutJoins(document()->toRawText(), 0);
}

std::string RichEdit::GetText() const {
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

void RichEdit::SetText(std::string_view ansi) {
    // The blocks' lengths, fingerprints and lines from the bytes in hand, in one pass.
    TextShape shape = ShapeOf(ansi, Grouping{0, 0, m_linesPerBlock});
    m_setByProgram = true;
    ++m_revision;
    const int oldLines = m_colours.LineCount();
    m_saved.OnEdit(0, oldLines - 1, oldLines);
    m_coloured.OnEdit(0, oldLines - 1, oldLines);
    if (!m_setFingerprints.empty() && shape.fingerprints == m_setFingerprints) {
        // The very text set last, not edited since (a click on a record opens it twice): the
        // document is not rebuilt, which for a large record costs seconds (one still loading
        // goes on loading). What setting it does is done all the same: the colours become
        // automatic, the caret goes to the start, the view to the top, and the text's listeners
        // hear of a change.
        ResetColours(shape.lengths);
        setTextCursor(QTextCursor(document()));
        verticalScrollBar()->setValue(0);
        horizontalScrollBar()->setValue(0);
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
    std::string().swap(m_pending);
    m_pendingBlocks.clear();
    m_pendingAt = 0;
    m_pendingLength = 0;
    if (first < ansi.size()) {
        m_pending.assign(ansi.substr(first));
        for (size_t s : shape.blockStarts)
            if (s > first)
                m_pendingBlocks.push_back(s - first);
    }
    QString text = FromAnsiText(ansi.substr(0, first));
    Grouping grouping{0, 0, m_linesPerBlock};
    GroupLines(text, grouping);
    m_pendingLine = grouping.line;
    m_pendingLineLength = grouping.length;
    // The table is rebuilt whole below; following the change line by line would only cost.
    m_applying = true;
    m_rows = std::move(shape.rows);
    m_blockLines = std::move(shape.lineStarts);
    m_prefixValid = 0;
    if (HasLongLine(text)) {
        document()->setUndoRedoEnabled(false);
        setPlainText(QString());
        QTextCursor c(document());
        InsertLines(c, text);
        setTextCursor(QTextCursor(document()));
    } else {
        setPlainText(text);
    }
    document()->setUndoRedoEnabled(!IsLoading());
    m_applying = false;
    SetLayoutLineCounts(document()->begin(), document()->blockCount());
    if (IsLoading()) {
        // What TextLength counts of the rest: its characters, and two for each line break.
        long long rest = 0;
        for (int block = document()->blockCount(); block < BlockCount(); ++block)
            rest +=
                shape.lengths[size_t(block)] + m_blockLines[size_t(block)] + (IsRow(block) ? 0 : 1);
        m_pendingLength = int(rest);
        m_loader->start();
    }
    ResetColours(shape.lengths);
    m_setFingerprints = std::move(shape.fingerprints);
    if (!IsLoading() && int(m_setFingerprints.size()) != document()->blockCount()) {
        m_setFingerprints.clear(); // the document split the text otherwise: read it back instead
        FindAllBlocks();
        ResetColours();
    }
}

void RichEdit::ResetColours() {
    std::vector<int> lengths;
    lengths.reserve(size_t(document()->blockCount()));
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        lengths.push_back(b.length() - 1);
    ResetColours(lengths);
}

void RichEdit::ResetColours(std::span<const int> lengths) {
    m_colours.Reset(lengths);
}

QString RichEdit::SelectionText() const {
    const QTextCursor c = textCursor();
    return WithoutJoins(c.selectedText(), c.selectionStart());
}

std::string RichEdit::SelectedText() const {
    return ToAnsiText(SelectionText());
}

void RichEdit::ReplaceSelection(std::string_view ansi) {
    EnsureLoaded();
    QTextCursor c = textCursor();
    InsertText(c, FromAnsiText(ansi));
    setTextCursor(c);
}

void RichEdit::SetSelectionColour(Colour colour) {
    const QTextCursor c = textCursor();
    if (c.hasSelection())
        ColourRange(c.selectionStart(), c.selectionEnd(), colour);
}

void RichEdit::ColourRange(int from, int to, Colour colour) {
    const QTextDocument* doc = document();
    for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
        const int line = b.blockNumber();
        Resolve(b);
        if (m_colours.Fill(line, from - b.position(), to - b.position(), colour))
            ApplyFormats(line);
    }
}

void RichEdit::SetRedraw(bool on) {
    if (m_redraw == on)
        return;
    m_redraw = on;
    if (!on)
        return;
    // The lines on screen get the colours they were given meanwhile; each changed line repaints
    // itself. Only a paint that was refused while redrawing was off repaints everything.
    ForEachVisibleBlock([this](const QTextBlock& b) { ApplyFormatsNow(b); });
    if (m_paintSkipped) {
        m_paintSkipped = false;
        viewport()->update();
    }
}

void RichEdit::Resolve(const QTextBlock& block) const {
    const int n = block.blockNumber();
    if (!m_rule || n < 0 || n >= m_colours.LineCount() ||
        m_colours.StateOf(n) != LineColours::State::Ruled)
        return;
    thread_local std::vector<Colour> colours;
    RuleBlock(block, colours);
    if (int(colours.size()) == m_colours.Length(n))
        m_colours.Set(n, colours, false);
}

// Each line of the block is coloured by the rule whole; the line separators between them keep
// the automatic colour. A line that goes on in rows is coloured once for all of them.
void RichEdit::RuleBlock(const QTextBlock& block, std::vector<Colour>& colours) const {
    const QString units = block.text();
    colours.assign(size_t(units.size()), kAutoColour);
    if (!m_rule)
        return;
    thread_local std::vector<Colour> line;
    const int n = block.blockNumber();
    if (InLongLine(n)) {
        for (int l = LineOfBlock(n), last = LinesBefore(n + 1) - 1; l <= last; ++l) {
            const std::vector<Part> parts = PartsOf(l);
            size_t at = 0; // where the part in this block begins in the line
            for (const Part& part : parts) {
                if (part.block != n) {
                    at += size_t(part.to - part.from);
                    continue;
                }
                if (m_longLine != l || m_longLineRevision != m_revision) {
                    m_rule(LineColumnText(l), m_longLineColours);
                    m_longLine = l;
                    m_longLineRevision = m_revision;
                }
                for (int i = part.from;
                     i < part.to && at + size_t(i - part.from) < m_longLineColours.size(); ++i)
                    colours[size_t(i)] = m_longLineColours[at + size_t(i - part.from)];
                break;
            }
        }
        return;
    }
    std::string segment;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= units.size(); ++i) {
        if (i < units.size() && units.at(i) != QChar::LineSeparator)
            continue;
        segment.resize(size_t(i - start));
        for (qsizetype j = start; j < i; ++j)
            segment[size_t(j - start)] = AnsiOfUnit(units.at(j).unicode());
        m_rule(segment, line);
        if (line.size() == segment.size())
            std::copy(line.begin(), line.end(), colours.begin() + start);
        start = i + 1;
    }
}

// The line's text over its parts: the rule sees the whole line.
std::string RichEdit::LineColumnText(int line) const {
    std::string text;
    for (const Part& part : PartsOf(line))
        text += ColumnText(document()->findBlockByNumber(part.block))
                    .substr(size_t(part.from), size_t(part.to - part.from));
    return text;
}

Colour RichEdit::ColourAt(int line, int column0) const {
    EnsureLine(line);
    for (const Part& part : PartsOf(line)) {
        if (column0 < part.to - part.from) {
            Resolve(document()->findBlockByNumber(part.block));
            return column0 < 0 ? kAutoColour : m_colours.At(part.block, part.from + column0);
        }
        column0 -= part.to - part.from;
    }
    return kAutoColour;
}

// The colours of a block as they are now (the rule's put in store first).
std::vector<Colour> RichEdit::BlockColours(int block) const {
    Resolve(document()->findBlockByNumber(block));
    const std::span<const Colour> stored = m_colours.Stored(block);
    if (!stored.empty())
        return {stored.begin(), stored.end()};
    return std::vector<Colour>(size_t(m_colours.Length(block)), kAutoColour);
}

std::vector<Colour> RichEdit::LineColours(int line) const {
    if (line < 0 || line >= LineCount())
        return {};
    EnsureLine(line);
    std::vector<Colour> colours;
    for (const Part& part : PartsOf(line)) {
        const std::vector<Colour> block = BlockColours(part.block);
        colours.insert(colours.end(), block.begin() + part.from, block.begin() + part.to);
    }
    return colours;
}

void RichEdit::SetLineColours(int line, const std::vector<Colour>& colours) {
    if (line < 0 || line >= LineCount())
        return;
    const std::vector<Part> parts = PartsOf(line);
    size_t length = 0;
    for (const Part& part : parts)
        length += size_t(part.to - part.from);
    if (colours.size() != length)
        return;
    size_t at = 0;
    for (const Part& part : parts) {
        const size_t n = size_t(part.to - part.from);
        const std::span<const Colour> mine = std::span<const Colour>(colours).subspan(at, n);
        at += n;
        bool changed;
        if (part.from == 0 && part.to == m_colours.Length(part.block)) {
            changed = m_colours.Set(part.block, mine);
        } else {
            // The block holds other lines too: theirs stay.
            std::vector<Colour> block = BlockColours(part.block);
            std::copy(mine.begin(), mine.end(), block.begin() + part.from);
            changed = m_colours.Set(part.block, block);
        }
        if (changed)
            ApplyFormats(part.block);
    }
}

void RichEdit::SetLineRule(LineRule rule) {
    m_rule = std::move(rule);
}

void RichEdit::RuleLines(const std::vector<int>& lines) {
    std::vector<int> sorted(lines);
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    auto listed = [&](int from, int to) {
        const auto a = std::lower_bound(sorted.begin(), sorted.end(), from);
        const auto b = std::upper_bound(a, sorted.end(), to);
        return b - a == to - from + 1;
    };
    for (int line : sorted) {
        for (const Part& part : PartsOf(line)) {
            const int block = part.block;
            if (m_colours.StateOf(block) == LineColours::State::Ruled)
                continue;
            if (listed(LineOfBlock(block), LinesBefore(block + 1) - 1)) {
                // Every line of the block follows the rule: the block does.
                m_colours.Rule(block);
                ApplyFormats(block);
                continue;
            }
            // The block's other lines keep their colours; this one takes the rule's.
            std::vector<Colour> colours = BlockColours(block);
            thread_local std::vector<Colour> ruled;
            ruled.clear();
            if (m_rule)
                m_rule(LineColumnText(line), ruled);
            int at = 0;
            for (const Part& p : PartsOf(line)) {
                if (p.block == block)
                    for (int i = p.from; i < p.to && size_t(at + i - p.from) < ruled.size(); ++i)
                        colours[size_t(i)] = ruled[size_t(at + i - p.from)];
                at += p.to - p.from;
            }
            if (m_colours.Set(block, colours))
                ApplyFormats(block);
        }
    }
}

void RichEdit::RuleAllLines() {
    m_colours.RuleAll();
    ForEachVisibleBlock([this](const QTextBlock& b) { ApplyFormats(b.blockNumber()); });
}

std::vector<int> RichEdit::TakeDirtyLines(bool* allLinesDirty) {
    const std::vector<int> blocks = m_colours.TakeDirtyLines(allLinesDirty);
    // The table's lines are blocks: each dirty block makes the lines in it dirty.
    std::vector<int> lines;
    lines.reserve(blocks.size());
    for (int block : blocks)
        for (int line = LineOfBlock(block), last = LinesBefore(block + 1) - 1; line <= last; ++line)
            lines.push_back(line);
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

// The marks compare block by block: the rows of the text set, or of the text they were taken of,
// are the rows an undo brings back.
TextMark::Fingerprint RichEdit::FingerprintOf(int block) const {
    if (!m_setFingerprints.empty())
        return m_setFingerprints[size_t(block)];
    EnsureBlock(block);
    const QString text = document()->findBlockByNumber(block).text();
    return TextMark::Of({reinterpret_cast<const char16_t*>(text.constData()), size_t(text.size())});
}

void RichEdit::RetakeMark(TextMark& mark) {
    mark.Retake(BlockCount(), [this](int block) { return FingerprintOf(block); });
}

bool RichEdit::Differs(const TextMark& mark) const {
    return mark.Differs(BlockCount(), [this](int block) { return FingerprintOf(block); });
}

void RichEdit::MarkUnmodified() {
    RetakeMark(m_saved);
}

bool RichEdit::IsModified() const {
    return Differs(m_saved);
}

void RichEdit::MarkColoured() {
    RetakeMark(m_coloured);
}

bool RichEdit::DiffersFromColoured() const {
    return Differs(m_coloured);
}

bool RichEdit::IsOnScreen(const QTextBlock& block) const {
    const QRectF r = blockBoundingGeometry(block).translated(contentOffset());
    return r.bottom() >= 0 && r.top() <= viewport()->height();
}

void RichEdit::ForEachVisibleBlock(const std::function<void(const QTextBlock&)>& visit) const {
    for (QTextBlock b = firstVisibleBlock(); b.isValid() && IsOnScreen(b); b = b.next())
        visit(b);
}

// Colours reach the layout of a line only while the line is on screen (or when it comes into
// view, see paintEvent): every change of a layout's formats lays the line out again, which on
// a long record would cost far more than finding the colours.
void RichEdit::ApplyFormats(int blockNumber) {
    if (!m_redraw)
        return; // redraw coming back puts them in place
    QTextBlock block = document()->findBlockByNumber(blockNumber);
    if (block.isValid() && IsOnScreen(block))
        ApplyFormatsNow(block);
}

void RichEdit::ApplyFormatsNow(QTextBlock block) {
    const int line = block.blockNumber();
    if (line >= m_colours.LineCount())
        return;
    QList<QTextLayout::FormatRange> ranges;
    // A long line shows no colours: nothing to compute for it here (asked for, they still are).
    if (block.length() - 1 <= kLongLine && !InLongLine(line)) {
        Resolve(block);
        std::span<const Colour> colours = m_colours.Stored(line);
        // A line edited since the highlighter last looked is shown as the rule colours its
        // text: what the next cycle gives it. Its own table keeps what the edit left until then.
        thread_local std::vector<Colour> ruled;
        if (m_rule && m_colours.IsEdited(line)) {
            RuleBlock(block, ruled);
            if (int(ruled.size()) == m_colours.Length(line))
                colours = ruled;
        }
        for (size_t i = 0; i < colours.size();) {
            size_t j = i + 1;
            while (j < colours.size() && colours[j] == colours[i])
                ++j;
            if (colours[i] != kAutoColour) {
                QTextLayout::FormatRange r;
                r.start = int(i);
                r.length = int(j - i);
                r.format.setForeground(QColor(base::RedOf(colours[i]), base::GreenOf(colours[i]),
                                              base::BlueOf(colours[i])));
                ranges.append(r);
            }
            i = j;
        }
    }
    const QList<QTextLayout::FormatRange> old = block.layout()->formats();
    if (old == ranges) {
        block.setUserState(block.length());
        return;
    }
    // The lines whose colours changed are what needs painting again, not the whole block. The
    // old formats are of the text the block had when they were set (its length is kept as the
    // block's user state): what lies after an edit is compared from the end.
    int from = 0;
    int to = block.length();
    if (const int oldLength = block.userState(); oldLength >= 0) {
        auto fill = [](int length, const QList<QTextLayout::FormatRange>& list) {
            std::vector<QRgb> into(size_t(length), 0);
            for (const QTextLayout::FormatRange& r : list)
                for (int i = std::max(r.start, 0); i < r.start + r.length && i < length; ++i)
                    into[size_t(i)] = r.format.foreground().color().rgb() | 0x1000000u;
            return into;
        };
        const std::vector<QRgb> was = fill(oldLength, old);
        const std::vector<QRgb> now = fill(block.length(), ranges);
        const size_t common = std::min(was.size(), now.size());
        size_t head = 0;
        while (head < common && was[head] == now[head])
            ++head;
        size_t tail = 0;
        while (tail < common - head && was[was.size() - 1 - tail] == now[now.size() - 1 - tail])
            ++tail;
        from = int(head);
        to = int(now.size() - tail);
    }
    block.setUserState(block.length());
    // Layout formats are what a syntax highlighter uses: they live beside the text, so the undo
    // history and the document's revision never see them. The line lays itself out again; the
    // repaint it asks for is the line's own rectangle, asked here: the document's layout would
    // often ask for the whole view. In a paint, the line is being painted anyway.
    m_applying = true;
    {
        const QSignalBlocker quiet(document()->documentLayout());
        block.layout()->setFormats(ranges);
        document()->markContentsDirty(block.position(), block.length());
    }
    m_applying = false;
    if (!m_inPaint)
        viewport()->update(LinesRect(block, from, to));
}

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

void RichEdit::OnContentsChange(int position, int removed, int added) {
    if (m_applying || (removed == 0 && added == 0))
        return;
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
        UpdateBlocks(edit.firstLine, edit.oldLastLine, edit.newLastLine);
    }
    m_saved.OnEdit(edit.firstLine, edit.oldLastLine, edit.oldLineCount);
    m_coloured.OnEdit(edit.firstLine, edit.oldLastLine, edit.oldLineCount);
    // The edited lines get their formats when they are painted next (the edit asked for that
    // paint): formats set from here, in the middle of the document's change, would be taken
    // for part of the change, and the whole view repainted.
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
    QPlainTextEdit::paintEvent(event);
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
    else if (ctrlY || event == QKeySequence::Redo)
        RedoEdit();
    else if (HasRows() && !isReadOnly() && StartsLineInRow(event))
        ; // done
    else {
        if (HasRows() && !isReadOnly())
            StepOverJoin(event);
        QPlainTextEdit::keyPressEvent(event);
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
