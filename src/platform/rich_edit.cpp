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

// The lines of a Windows-1251 text as the document holds them after FromAnsiText: each line's
// length in characters and its fingerprint, in one pass over the bytes, without the text itself.
void ShapeOf(std::string_view ansi, std::vector<TextMark::Fingerprint>& fingerprints,
             std::vector<int>& lengths) {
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
    if (IsLoading() && line >= document()->blockCount())
        EnsureLoaded();
}

void RichEdit::EnsurePosition(int position) const {
    if (IsLoading() && (position < 0 || position >= document()->characterCount()))
        EnsureLoaded();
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
    return {c.selectionStart(), c.selectionEnd()};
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
    const int end = document()->characterCount() - 1;
    if (cpMax < 0 || cpMax > end)
        cpMax = end;
    cpMin = std::min(cpMin, end);
    c.setPosition(cpMin);
    c.setPosition(cpMax, QTextCursor::KeepAnchor);
    setTextCursor(c);
}

int RichEdit::LineFromChar(int position) const {
    EnsurePosition(position);
    QTextBlock b = document()->findBlock(std::max(position, 0));
    if (!b.isValid())
        b = document()->lastBlock();
    return b.blockNumber();
}

int RichEdit::LineIndex(int line) const {
    if (line < 0)
        line = textCursor().blockNumber();
    EnsureLine(line);
    const QTextBlock b = document()->findBlockByNumber(line);
    return b.isValid() ? b.position() : -1;
}

int RichEdit::LineLength(int position) const {
    if (position < 0)
        return 0;
    EnsurePosition(position);
    QTextBlock b = document()->findBlock(position);
    if (!b.isValid())
        b = document()->lastBlock();
    return b.length() - 1;
}

int RichEdit::LineCount() const {
    return IsLoading() ? m_colours.LineCount() : document()->blockCount();
}

std::string RichEdit::GetLine(int line) const {
    EnsureLine(line);
    const QTextBlock b = document()->findBlockByNumber(line);
    return b.isValid() ? codepage::FromQString(b.text()) : std::string();
}

int RichEdit::TextLength() const {
    const QTextDocument* doc = document();
    return doc->characterCount() - 1 + (doc->blockCount() - 1) + m_pendingLength;
}

QString RichEdit::toPlainText() const {
    EnsureLoaded();
    return QPlainTextEdit::toPlainText();
}

std::string RichEdit::GetText() const {
    EnsureLoaded();
    // One pass over the document's raw text (its lines joined by U+2029) instead of one string
    // per line, as FromQString would convert each line.
    const QString raw = document()->toRawText();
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
    ShapeOf(ansi, fingerprints, lengths);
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
    document()->setUndoRedoEnabled(!IsLoading());
    setPlainText(text);
    m_applying = false;
    if (IsLoading()) {
        // What TextLength counts of the rest: its characters, and two for each line break.
        const int shownLines = document()->blockCount();
        long long rest = 0;
        for (size_t line = size_t(shownLines); line < lengths.size(); ++line)
            rest += lengths[line] + 2;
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

std::string RichEdit::SelectedText() const {
    return ToAnsiText(textCursor().selectedText());
}

void RichEdit::ReplaceSelection(std::string_view ansi) {
    EnsureLoaded();
    QTextCursor c = textCursor();
    c.insertText(FromAnsiText(ansi));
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
    if (!m_rule || line >= m_colours.LineCount() ||
        m_colours.StateOf(line) != LineColours::State::Ruled)
        return;
    thread_local std::vector<Colour> colours;
    m_rule(ColumnText(block), colours);
    if (int(colours.size()) == m_colours.Length(line))
        m_colours.Set(line, colours, false);
}

Colour RichEdit::ColourAt(int line, int column0) const {
    EnsureLine(line);
    if (line >= 0 && line < m_colours.LineCount())
        Resolve(document()->findBlockByNumber(line));
    return m_colours.At(line, column0);
}

std::vector<Colour> RichEdit::LineColours(int line) const {
    if (line < 0 || line >= m_colours.LineCount())
        return {};
    EnsureLine(line);
    Resolve(document()->findBlockByNumber(line));
    const std::span<const Colour> stored = m_colours.Stored(line);
    if (!stored.empty())
        return {stored.begin(), stored.end()};
    return std::vector<Colour>(size_t(m_colours.Length(line)), kAutoColour);
}

void RichEdit::SetLineColours(int line, const std::vector<Colour>& colours) {
    if (m_colours.Set(line, colours))
        ApplyFormats(line);
}

void RichEdit::SetLineRule(LineRule rule) {
    m_rule = std::move(rule);
}

void RichEdit::RuleLines(const std::vector<int>& lines) {
    for (int line : lines) {
        m_colours.Rule(line);
        ApplyFormats(line);
    }
}

void RichEdit::RuleAllLines() {
    m_colours.RuleAll();
    ForEachVisibleBlock([this](const QTextBlock& b) { ApplyFormats(b.blockNumber()); });
}

std::vector<int> RichEdit::TakeDirtyLines(bool* allLinesDirty) {
    return m_colours.TakeDirtyLines(allLinesDirty);
}

TextMark::Fingerprint RichEdit::FingerprintOf(int line) const {
    if (!m_setFingerprints.empty())
        return m_setFingerprints[size_t(line)];
    EnsureLine(line);
    const QString text = document()->findBlockByNumber(line).text();
    return TextMark::Of({reinterpret_cast<const char16_t*>(text.constData()), size_t(text.size())});
}

void RichEdit::RetakeMark(TextMark& mark) {
    mark.Retake(LineCount(), [this](int line) { return FingerprintOf(line); });
}

bool RichEdit::Differs(const TextMark& mark) const {
    return mark.Differs(LineCount(), [this](int line) { return FingerprintOf(line); });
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
void RichEdit::ApplyFormats(int line) {
    if (!m_redraw)
        return; // redraw coming back puts them in place
    QTextBlock block = document()->findBlockByNumber(line);
    if (block.isValid() && IsOnScreen(block))
        ApplyFormatsNow(block);
}

void RichEdit::ApplyFormatsNow(QTextBlock block) {
    const int line = block.blockNumber();
    if (line >= m_colours.LineCount())
        return;
    QList<QTextLayout::FormatRange> ranges;
    // A long line shows no colours: nothing to compute for it here (asked for, they still are).
    if (block.length() - 1 <= kLongLine) {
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
    const QTextCursor c = textCursor();
    if (!c.hasSelection())
        return false;
    clipboard::SetText(c.selectedText());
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
    c.insertText(text);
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
    else {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    event->accept();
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
    return clipboard::MimeDataFor(textCursor().selectedText());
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
