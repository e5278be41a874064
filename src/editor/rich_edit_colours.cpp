#include "editor/rich_edit.h"

#include "editor/block_colourer.h"
#include "editor/rich_edit_view.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

namespace editor {
namespace {

// The line as one byte per character position: a character from outside the Basic Multilingual
// Plane takes two positions in the control, and both become "?", so that every colour after it
// stays on its own character.
std::string ColumnText(QStringView units) {
    std::string text(size_t(units.size()), '\0');
    for (qsizetype i = 0; i < units.size(); ++i)
        text[size_t(i)] = AnsiOfUnit(units.at(i).unicode());
    return text;
}

} // namespace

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
    const std::vector<Colour> colours = RuleBlock(block);
    if (int(colours.size()) == m_colours.Length(n))
        m_colours.Set(n, colours, false);
}

// Each line of the block is coloured by the rule whole; the line separators between them keep
// the automatic colour. A line that goes on in rows is coloured once for all of them.
std::vector<Colour> RichEdit::RuleBlock(const QTextBlock& block) const {
    const QString units = block.text();
    std::vector<Colour> colours(size_t(units.size()), kAutoColour);
    if (!m_rule)
        return colours;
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
        return colours;
    }
    std::string segment;
    std::vector<Colour> line;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= units.size(); ++i) {
        if (i < units.size() && units.at(i) != QChar::LineSeparator)
            continue;
        segment = ColumnText(units.sliced(start, i - start));
        line.clear();
        m_rule(segment, line);
        if (line.size() == segment.size())
            std::copy(line.begin(), line.end(), colours.begin() + start);
        start = i + 1;
    }
    return colours;
}

// The line's text over its parts: the rule sees the whole line.
std::string RichEdit::LineColumnText(int line) const {
    std::string text;
    for (const Part& part : PartsOf(line))
        text += ColumnText(document()
                               ->findBlockByNumber(part.block)
                               .text()
                               .sliced(part.from, part.to - part.from));
    return text;
}

Colour RichEdit::ColourAt(int line, int column0) {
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

std::vector<Colour> RichEdit::LineColours(int line) {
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
            std::vector<Colour> ruled;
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
    // While a text loads, its fingerprints are those of the text set.
    if (!m_setFingerprints.empty())
        return m_setFingerprints[size_t(block)];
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
    const QRectF r = m_view->blockBoundingGeometry(block).translated(m_view->contentOffset());
    return r.bottom() >= 0 && r.top() <= viewport()->height();
}

void RichEdit::ForEachVisibleBlock(const std::function<void(const QTextBlock&)>& visit) const {
    if (!m_hasFolds) {
        for (QTextBlock b = m_view->firstVisibleBlock(); b.isValid() && IsOnScreen(b); b = b.next())
            visit(b);
        return;
    }
    // Folded lines' blocks are passed by: each shown block's place follows from the heights of
    // those shown before it.
    qreal top = m_view->contentOffset().y();
    for (QTextBlock b = m_view->firstVisibleBlock(); b.isValid() && top <= viewport()->height();
         b = b.next()) {
        if (!b.isVisible())
            continue;
        const qreal height = m_view->blockBoundingRect(b).height();
        if (top + height >= 0)
            visit(b);
        top += height;
    }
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

// What a block shows: the colours of each of its lines, the rule's for a line edited since the
// highlighter last looked (what the next cycle gives it; its own table keeps what the edit left
// until then). A line longer than kLongLine shows none (its colours are still kept, and given
// when asked for): the document lays a block out whole at every change of its formats. Whatever
// blocks hold a line of kLongLine characters or fewer, it shows its colours.
std::vector<Colour> RichEdit::ShownColours(const QTextBlock& block) const {
    const int n = block.blockNumber();
    const int length = block.length() - 1;
    if (length <= kLongLine && !InLongLine(n)) {
        // Every line of the block is short and in it alone.
        if (m_rule && m_colours.IsEdited(n)) {
            std::vector<Colour> ruled = RuleBlock(block);
            if (int(ruled.size()) == m_colours.Length(n))
                return ruled;
        }
        Resolve(block);
        const std::span<const Colour> stored = m_colours.Stored(n);
        return {stored.begin(), stored.end()};
    }
    std::vector<Colour> shown(size_t(std::max(length, 0)), kAutoColour);
    const std::span<const Colour> stored = m_colours.Stored(n);
    for (int l = LineOfBlock(n), last = LinesBefore(n + 1) - 1; l <= last; ++l) {
        // Every row on screen of a long line asks for its length: found once a revision.
        if (m_longLength.line == l && m_longLength.revision == m_revision)
            continue;
        const std::vector<Part> parts = PartsOf(l);
        const int lineLength = PartsLength(parts);
        if (lineLength > kLongLine) {
            m_longLength = {l, m_revision};
            continue;
        }
        // The rule's colours where the line was edited or its block follows the rule (a block
        // that also holds part of a long line is never put in store whole for a short line).
        bool ruled = false;
        for (const Part& part : parts)
            ruled = ruled || m_colours.IsEdited(part.block) ||
                    (part.block == n && m_colours.StateOf(n) == LineColours::State::Ruled);
        std::vector<Colour> colours;
        if (ruled && m_rule)
            m_rule(LineColumnText(l), colours);
        int at = 0; // where the part in this block begins in the line
        for (const Part& part : parts) {
            if (part.block == n) {
                for (int i = part.from; i < part.to; ++i) {
                    const size_t column = size_t(at + i - part.from);
                    if (int(colours.size()) == lineLength)
                        shown[size_t(i)] = colours[column];
                    else if (size_t(i) < stored.size())
                        shown[size_t(i)] = stored[size_t(i)];
                }
            }
            at += part.to - part.from;
        }
    }
    return shown;
}

void RichEdit::ApplyFormatsNow(QTextBlock block) {
    if (block.blockNumber() >= m_colours.LineCount())
        return;
    // Layout formats are what a syntax highlighter uses: they live beside the text, so the undo
    // history and the document's revision never see them. The repaint is the changed lines' own
    // rectangle, asked here (in a paint, the line is being painted anyway).
    m_applying = true;
    m_colouring = true;
    const ColourChange change = ApplyColours(document(), block, ShownColours(block));
    m_colouring = false;
    m_applying = false;
    if (change.changed && !m_inPaint)
        viewport()->update(LinesRect(block, change.from, change.to));
}

void RichEdit::MarkRanges(const std::vector<CharRange>& ranges, Colour background) {
    std::vector<CharRange> marks;
    marks.reserve(ranges.size());
    for (const CharRange& range : ranges)
        marks.push_back({DocumentPosition(range.cpMin), DocumentPosition(range.cpMax)});
    SetMarks(std::move(marks), background, false);
}

void RichEdit::MarkLines(const std::vector<int>& lines, Colour background) {
    std::vector<CharRange> ranges;
    for (int line : lines) {
        EnsureLine(line);
        for (const Part& part : PartsOf(line)) {
            const int at = document()->findBlockByNumber(part.block).position() + part.from;
            ranges.push_back({at, at}); // document positions
        }
    }
    SetMarks(std::move(ranges), background, true);
}

void RichEdit::SetMarks(std::vector<CharRange> ranges, Colour background, bool wholeLines) {
    std::sort(ranges.begin(), ranges.end(),
              [](const CharRange& a, const CharRange& b) { return a.cpMin < b.cpMin; });
    m_marks = std::move(ranges);
    m_marksBackground = background;
    m_marksWholeLines = wholeLines;
    viewport()->update();
}

std::vector<RichEdit::CharRange> RichEdit::Marks() const {
    std::vector<CharRange> marks;
    for (const CharRange& mark : m_marks)
        marks.push_back({PositionOf(mark.cpMin), PositionOf(mark.cpMax)});
    return marks;
}

void RichEdit::SetCodeMarks(Colour caretLine, const std::vector<RangeMark>& marks) {
    m_caretBand = caretLine;
    m_codeMarks.clear();
    for (const RangeMark& mark : marks)
        m_codeMarks.push_back(
            {{DocumentPosition(mark.range.cpMin), DocumentPosition(mark.range.cpMax)},
             mark.background});
    std::sort(m_codeMarks.begin(), m_codeMarks.end(),
              [](const RangeMark& a, const RangeMark& b) { return a.range.cpMin < b.range.cpMin; });
    viewport()->update();
}

std::vector<RichEdit::RangeMark> RichEdit::CodeMarks() const {
    std::vector<RangeMark> marks;
    for (const RangeMark& mark : m_codeMarks)
        marks.push_back(
            {{PositionOf(mark.range.cpMin), PositionOf(mark.range.cpMax)}, mark.background});
    return marks;
}

namespace {

QColor QColourOf(base::Colour c) {
    return QColor(base::RedOf(c), base::GreenOf(c), base::BlueOf(c));
}

// Backgrounds of sorted marks over one block on screen: a range over the rows it covers, from
// its first character to its last; a marked line (wholeLines) the whole width of its row.
// `longest` is the longest mark's length: those that begin that far before the block may reach
// into it.
template <class Mark, class RangeOf, class ColourOf>
void PaintBlockMarks(QPainter& painter, const QTextBlock& block, const QRectF& r, qreal x0,
                     qreal width, const std::vector<Mark>& marks, int longest, bool wholeLines,
                     RangeOf rangeOf, ColourOf colourOf) {
    const QTextLayout* layout = block.layout();
    const int start = block.position();
    const int end = start + block.length() - 1; // its break excluded
    auto it = std::lower_bound(marks.begin(), marks.end(), start - longest,
                               [&](const Mark& mark, int at) { return rangeOf(mark).cpMin < at; });
    for (; it != marks.end() && rangeOf(*it).cpMin <= end; ++it) {
        const RichEdit::CharRange range = rangeOf(*it);
        if (wholeLines) {
            if (range.cpMin < start)
                continue;
            const QTextLine line = layout->lineForTextPosition(range.cpMin - start);
            if (line.isValid())
                painter.fillRect(QRectF(0, r.top() + line.y(), width, line.height()),
                                 colourOf(*it));
            continue;
        }
        const int from = std::max(range.cpMin, start) - start;
        const int to = std::min(range.cpMax, end) - start;
        if (range.cpMax < start || from >= to)
            continue;
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int a = std::max(from, line.textStart());
            const int b = std::min(to, line.textStart() + line.textLength());
            if (a >= b)
                continue;
            const qreal x1 = line.cursorToX(a);
            const qreal x2 = line.cursorToX(b);
            painter.fillRect(QRectF(x0 + x1, r.top() + line.y(), x2 - x1, line.height()),
                             colourOf(*it));
        }
    }
}

} // namespace

// The caret row's band, the code editor's ranges over it, the found words or changed lines on
// top: each on screen as a background under the text.
void RichEdit::PaintMarks() {
    if (m_marks.empty() && m_codeMarks.empty() && m_caretBand == kAutoColour)
        return;
    QPainter painter(viewport());
    const QPointF offset = m_view->contentOffset();
    const qreal width = viewport()->width();
    if (m_caretBand != kAutoColour) {
        const QTextCursor caret = textCursor();
        const QTextBlock block = caret.block();
        const QTextLayout* layout = block.layout();
        if (block.isVisible() && layout && layout->lineCount() > 0) {
            const QTextLine line = layout->lineForTextPosition(caret.positionInBlock());
            const QRectF r = m_view->blockBoundingGeometry(block).translated(offset);
            if (line.isValid())
                painter.fillRect(QRectF(0, r.top() + line.y(), width, line.height()),
                                 QColourOf(m_caretBand));
        }
    }
    if (m_marks.empty() && m_codeMarks.empty())
        return;
    int longestCode = 0;
    for (const RangeMark& mark : m_codeMarks)
        longestCode = std::max(longestCode, mark.range.cpMax - mark.range.cpMin);
    int longest = 0;
    for (const CharRange& mark : m_marks)
        longest = std::max(longest, mark.cpMax - mark.cpMin);
    const QColor background = QColourOf(m_marksBackground);
    ForEachVisibleBlock([&](const QTextBlock& block) {
        const QTextLayout* layout = block.layout();
        if (!layout || layout->lineCount() == 0)
            return;
        const QRectF r = m_view->blockBoundingGeometry(block).translated(offset);
        PaintBlockMarks(
            painter, block, r, offset.x(), width, m_codeMarks, longestCode, false,
            [](const RangeMark& mark) { return mark.range; },
            [](const RangeMark& mark) { return QColourOf(mark.background); });
        PaintBlockMarks(
            painter, block, r, offset.x(), width, m_marks, longest, m_marksWholeLines,
            [](const CharRange& mark) { return mark; },
            [&](const CharRange&) { return background; });
    });
}

} // namespace editor
