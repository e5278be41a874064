#include "platform/rich_edit.h"

#include "platform/clipboard.h"
#include "platform/codepage.h"

#include <QAbstractTextDocumentLayout>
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
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace platform {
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
void ShapeOf(std::string_view ansi, std::vector<TextMark::Fingerprint>& fingerprints,
             std::vector<int>& lengths, std::vector<int>& rows) {
    TextMark::Hasher h;
    int length = 0;
    for (size_t i = 0; i < ansi.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(ansi[i]);
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < ansi.size() && ansi[i + 1] == '\n')
                ++i;
            fingerprints.push_back(h.Value());
            lengths.push_back(length);
            h = {};
            length = 0;
        } else {
            if (length == RichEdit::kLongLine) {
                // The line goes on: a row of its own from here.
                fingerprints.push_back(h.Value());
                lengths.push_back(length);
                h = {};
                length = 0;
                rows.push_back(int(lengths.size()));
            }
            h.Add(c == 0 ? codepage::kNulPlaceholder : codepage::ToUnicode(c));
            ++length;
        }
    }
    fingerprints.push_back(h.Value());
    lengths.push_back(length);
}

// Where a slice of the text that reaches at least to `from` ends: on the first line break at or
// after it (never between the CR and the LF of one break), or at the end.
size_t SliceEnd(std::string_view ansi, size_t from) {
    if (from >= ansi.size())
        return ansi.size();
    const size_t at = ansi.find_first_of("\r\n", from);
    if (at == std::string_view::npos)
        return ansi.size();
    return at > 0 && ansi[at] == '\n' && ansi[at - 1] == '\r' ? at - 1 : at;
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

} // namespace

RichEdit::RichEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(false);
    setContextMenuPolicy(Qt::DefaultContextMenu); // answered by contextMenuEvent: no menu of ours
    connect(document(), &QTextDocument::contentsChange, this, &RichEdit::OnContentsChange);
    m_loader = new QTimer(this);
    m_loader->setInterval(0);
    connect(m_loader, &QTimer::timeout, this, &RichEdit::LoadSlice);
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

int RichEdit::FirstBlockOf(int line) const {
    // Row i continues line m_rows[i] - (i + 1): the rows of the lines before `line` come first.
    int lo = 0;
    int hi = int(m_rows.size());
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (m_rows[size_t(mid)] - (mid + 1) < line)
            lo = mid + 1;
        else
            hi = mid;
    }
    return line + lo;
}

int RichEdit::BlockCount() const {
    return IsLoading() ? m_colours.LineCount() : document()->blockCount();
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

void RichEdit::UpdateRows(int first, int oldLast, int newLast) {
    std::vector<int> found;
    QTextBlock b = document()->findBlockByNumber(first);
    for (int n = first; n <= newLast && b.isValid(); ++n, b = b.next())
        if (IsRowBlock(b))
            found.push_back(n);
    if (!HasRows() && found.empty())
        return;
    const auto from = std::lower_bound(m_rows.begin(), m_rows.end(), first);
    const auto to = std::upper_bound(from, m_rows.end(), oldLast);
    for (auto it = to; it != m_rows.end(); ++it)
        *it += newLast - oldLast;
    const auto at = m_rows.erase(from, to);
    m_rows.insert(at, found.begin(), found.end());
}

void RichEdit::FindAllRows() {
    m_rows.clear();
    int n = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next(), ++n)
        if (IsRowBlock(b))
            m_rows.push_back(n);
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
        AppendToDocument(SliceEnd(m_pending, m_pendingAt + m_slice));
}

// The pending text up to `end` goes in after the last line. It is the text that was set, which
// the line table and the marks already hold: only the document is told. Nothing of it enters the
// undo history (edits put the whole text in before they are made, so the history is empty
// while a text loads), and the caret and the view stay where they are.
void RichEdit::AppendToDocument(std::size_t end) {
    const QString slice =
        FromAnsiText(std::string_view(m_pending).substr(m_pendingAt, end - m_pendingAt));
    m_pendingLength -= int(slice.size() + slice.count(QLatin1Char('\n')));
    m_pendingAt = end;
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
    QTextBlock b = document()->findBlock(DocumentPosition(std::max(position, 0)));
    if (!b.isValid())
        b = document()->lastBlock();
    return LineOfBlock(b.blockNumber());
}

int RichEdit::LineIndex(int line) const {
    if (line < 0)
        line = LineOfBlock(textCursor().blockNumber());
    EnsureLine(line);
    const QTextBlock b = document()->findBlockByNumber(FirstBlockOf(line));
    return b.isValid() ? PositionOf(b.position()) : -1;
}

int RichEdit::LineLength(int position) const {
    if (position < 0)
        return 0;
    EnsurePosition(position);
    QTextBlock b = document()->findBlock(DocumentPosition(position));
    if (!b.isValid())
        b = document()->lastBlock();
    if (!HasRows())
        return b.length() - 1;
    b = document()->findBlockByNumber(FirstBlockOf(LineOfBlock(b.blockNumber())));
    int length = b.length() - 1;
    for (b = b.next(); b.isValid() && IsRow(b.blockNumber()); b = b.next())
        length += b.length() - 1;
    return length;
}

int RichEdit::LineCount() const {
    return BlockCount() - int(m_rows.size());
}

std::string RichEdit::GetLine(int line) const {
    EnsureLine(line);
    QTextBlock b = document()->findBlockByNumber(FirstBlockOf(line));
    if (!b.isValid())
        return {};
    QString text = b.text();
    for (b = b.next(); HasRows() && b.isValid() && IsRow(b.blockNumber()); b = b.next())
        text += b.text();
    return codepage::FromQString(text);
}

int RichEdit::TextLength() const {
    const QTextDocument* doc = document();
    // A break between two rows is in the document, not in the text.
    return doc->characterCount() - 1 + (doc->blockCount() - 1) -
           2 * RowsUpTo(doc->blockCount() - 1) + m_pendingLength;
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
    std::string out(size_t(raw.size()) + size_t(document()->blockCount()), '\0');
    char* d = out.data();
    const char16_t* s = reinterpret_cast<const char16_t*>(raw.constData());
    const char16_t* const end = s + raw.size();
    for (; s < end; ++s) {
        const char16_t u = *s;
        if (u == QChar::ParagraphSeparator) {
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
    // The lines' lengths and fingerprints from the bytes in hand, in one pass.
    std::vector<TextMark::Fingerprint> fingerprints;
    std::vector<int> lengths;
    std::vector<int> rows;
    ShapeOf(ansi, fingerprints, lengths, rows);
    m_setByProgram = true;
    ++m_revision;
    const int oldLines = m_colours.LineCount();
    m_saved.OnEdit(0, oldLines - 1, oldLines);
    m_coloured.OnEdit(0, oldLines - 1, oldLines);
    if (!m_setFingerprints.empty() && fingerprints == m_setFingerprints) {
        // The very text set last, not edited since (a click on a record opens it twice): the
        // document is not rebuilt, which for a large record costs seconds (one still loading
        // goes on loading). What setting it does is done all the same: the colours become
        // automatic, the caret goes to the start, the view to the top, and the text's listeners
        // hear of a change.
        ResetColours(lengths);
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
    // What is shown at once ends on a line break; the rest follows in idle slices.
    m_loader->stop();
    const size_t first = SliceEnd(ansi, m_firstSlice);
    std::string().swap(m_pending);
    m_pendingAt = 0;
    m_pendingLength = 0;
    if (first < ansi.size())
        m_pending.assign(ansi.substr(first));
    const QString text = FromAnsiText(ansi.substr(0, first));
    // The table is rebuilt whole below; following the change line by line would only cost.
    m_applying = true;
    m_rows = std::move(rows);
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
    if (IsLoading()) {
        // What TextLength counts of the rest: its characters, and two for each line break.
        const int shownBlocks = document()->blockCount();
        long long rest = 0;
        for (size_t block = size_t(shownBlocks); block < lengths.size(); ++block)
            rest += lengths[block] + (IsRow(int(block)) ? 0 : 2);
        m_pendingLength = int(rest);
        m_loader->start();
    }
    ResetColours(lengths);
    m_setFingerprints = std::move(fingerprints);
    if (!IsLoading() && int(m_setFingerprints.size()) != document()->blockCount())
        m_setFingerprints.clear(); // the document split the text otherwise: read it back instead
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
    const int line = block.blockNumber();
    if (InLongLine(line))
        return ResolveLine(LineOfBlock(line));
    if (!m_rule || line >= m_colours.LineCount() ||
        m_colours.StateOf(line) != LineColours::State::Ruled)
        return;
    thread_local std::vector<Colour> colours;
    m_rule(ColumnText(block), colours);
    if (int(colours.size()) == m_colours.Length(line))
        m_colours.Set(line, colours, false);
}

// The line's text and colours over its rows: the rule sees the whole line.
std::string RichEdit::LineColumnText(int line) const {
    std::string text;
    QTextBlock b = document()->findBlockByNumber(FirstBlockOf(line));
    for (int n = b.blockNumber(), last = LastBlockOf(line); b.isValid() && n <= last;
         b = b.next(), ++n)
        text += ColumnText(b);
    return text;
}

void RichEdit::ResolveLine(int line) const {
    const int first = FirstBlockOf(line);
    const int last = std::min(LastBlockOf(line), m_colours.LineCount() - 1);
    bool ruled = false;
    size_t length = 0;
    for (int b = first; b <= last; ++b) {
        ruled = ruled || m_colours.StateOf(b) == LineColours::State::Ruled;
        length += size_t(m_colours.Length(b));
    }
    if (!m_rule || !ruled)
        return;
    thread_local std::vector<Colour> colours;
    m_rule(LineColumnText(line), colours);
    if (colours.size() != length)
        return;
    size_t at = 0;
    for (int b = first; b <= last; ++b) {
        const size_t n = size_t(m_colours.Length(b));
        if (m_colours.StateOf(b) == LineColours::State::Ruled)
            m_colours.Set(b, std::span<const Colour>(colours).subspan(at, n), false);
        at += n;
    }
}

Colour RichEdit::ColourAt(int line, int column0) const {
    EnsureLine(line);
    if (line < 0 || line >= LineCount())
        return kAutoColour;
    int block = FirstBlockOf(line);
    Resolve(document()->findBlockByNumber(block));
    for (const int last = LastBlockOf(line); block < last && column0 >= m_colours.Length(block);
         ++block)
        column0 -= m_colours.Length(block);
    return m_colours.At(block, column0);
}

std::vector<Colour> RichEdit::LineColours(int line) const {
    if (line < 0 || line >= LineCount())
        return {};
    EnsureLine(line);
    const int first = FirstBlockOf(line);
    Resolve(document()->findBlockByNumber(first));
    std::vector<Colour> colours;
    for (int block = first, last = LastBlockOf(line); block <= last; ++block) {
        const std::span<const Colour> stored = m_colours.Stored(block);
        if (stored.empty())
            colours.insert(colours.end(), size_t(m_colours.Length(block)), kAutoColour);
        else
            colours.insert(colours.end(), stored.begin(), stored.end());
    }
    return colours;
}

void RichEdit::SetLineColours(int line, const std::vector<Colour>& colours) {
    const int first = FirstBlockOf(line);
    const int last = LastBlockOf(line);
    if (first == last || line < 0 || line >= LineCount()) {
        if (m_colours.Set(first, colours))
            ApplyFormats(first);
        return;
    }
    size_t length = 0;
    for (int block = first; block <= last; ++block)
        length += size_t(m_colours.Length(block));
    if (colours.size() != length)
        return;
    size_t at = 0;
    for (int block = first; block <= last; ++block) {
        const size_t n = size_t(m_colours.Length(block));
        m_colours.Set(block, std::span<const Colour>(colours).subspan(at, n));
        at += n;
    }
}

void RichEdit::SetLineRule(LineRule rule) {
    m_rule = std::move(rule);
}

void RichEdit::RuleLines(const std::vector<int>& lines) {
    for (int line : lines) {
        for (int block = FirstBlockOf(line), last = LastBlockOf(line); block <= last; ++block) {
            m_colours.Rule(block);
            ApplyFormats(block);
        }
    }
}

void RichEdit::RuleAllLines() {
    m_colours.RuleAll();
    ForEachVisibleBlock([this](const QTextBlock& b) { ApplyFormats(b.blockNumber()); });
}

std::vector<int> RichEdit::TakeDirtyLines(bool* allLinesDirty) {
    std::vector<int> lines = m_colours.TakeDirtyLines(allLinesDirty);
    if (HasRows()) {
        // The table's lines are blocks: each dirty row makes its line dirty.
        for (int& line : lines)
            line = LineOfBlock(line);
        lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    }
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
            m_rule(ColumnText(block), ruled);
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
                r.format.setForeground(
                    QColor(RedOf(colours[i]), GreenOf(colours[i]), BlueOf(colours[i])));
                ranges.append(r);
            }
            i = j;
        }
    }
    if (block.layout()->formats() == ranges)
        return;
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
        viewport()->update(
            blockBoundingGeometry(block).translated(contentOffset()).toAlignedRect());
}

void RichEdit::OnContentsChange(int position, int removed, int added) {
    if (m_applying || (removed == 0 && added == 0))
        return;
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
        FindAllRows();
    } else {
        UpdateRows(edit.firstLine, edit.oldLastLine, edit.newLastLine);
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
    return textCursor().blockNumber() + page < document()->blockCount();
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
    QPlainTextEdit::mousePressEvent(event);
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

} // namespace platform
