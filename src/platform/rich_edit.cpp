#include "platform/rich_edit.h"

#include "platform/clipboard.h"
#include "platform/codepage.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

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
    const int end = document()->characterCount() - 1;
    if (cpMax < 0 || cpMax > end)
        cpMax = end;
    cpMin = std::min(cpMin, end);
    c.setPosition(cpMin);
    c.setPosition(cpMax, QTextCursor::KeepAnchor);
    setTextCursor(c);
}

int RichEdit::LineFromChar(int position) const {
    QTextBlock b = document()->findBlock(std::max(position, 0));
    if (!b.isValid())
        b = document()->lastBlock();
    return b.blockNumber();
}

int RichEdit::LineIndex(int line) const {
    if (line < 0)
        line = textCursor().blockNumber();
    const QTextBlock b = document()->findBlockByNumber(line);
    return b.isValid() ? b.position() : -1;
}

int RichEdit::LineLength(int position) const {
    if (position < 0)
        return 0;
    QTextBlock b = document()->findBlock(position);
    if (!b.isValid())
        b = document()->lastBlock();
    return b.length() - 1;
}

int RichEdit::LineCount() const {
    return document()->blockCount();
}

std::string RichEdit::GetLine(int line) const {
    const QTextBlock b = document()->findBlockByNumber(line);
    return b.isValid() ? codepage::FromQString(b.text()) : std::string();
}

int RichEdit::TextLength() const {
    const QTextDocument* doc = document();
    return doc->characterCount() - 1 + (doc->blockCount() - 1);
}

std::string RichEdit::GetText() const {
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
    const QString text = FromAnsiText(ansi);
    // The lines' fingerprints from the text in hand, in one pass without a string per line.
    std::vector<TextMark::Fingerprint> fingerprints;
    TextMark::Hasher h;
    for (QChar ch : text) {
        if (ch == QLatin1Char('\n')) {
            fingerprints.push_back(h.Value());
            h = {};
        } else {
            h.Add(ch.unicode());
        }
    }
    fingerprints.push_back(h.Value());
    m_setByProgram = true;
    ++m_revision;
    const int oldLines = m_colours.LineCount();
    m_saved.OnEdit(0, oldLines - 1, oldLines);
    m_coloured.OnEdit(0, oldLines - 1, oldLines);
    if (!m_setFingerprints.empty() && fingerprints == m_setFingerprints) {
        // The very text set last, not edited since (a click on a record opens it twice): the
        // document is not rebuilt, which for a large record costs seconds. What setting it does
        // is done all the same: the colours become automatic, the caret goes to the start, the
        // view to the top, and the text's listeners hear of a change.
        ResetColours();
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
    // The table is rebuilt whole below; following the change line by line would only cost.
    m_applying = true;
    setPlainText(text);
    m_applying = false;
    ResetColours();
    m_setFingerprints = std::move(fingerprints);
    if (int(m_setFingerprints.size()) != document()->blockCount())
        m_setFingerprints.clear(); // the document split the text otherwise: read it back instead
}

void RichEdit::ResetColours() {
    std::vector<int> lengths;
    lengths.reserve(size_t(document()->blockCount()));
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        lengths.push_back(b.length() - 1);
    m_colours.Reset(lengths);
}

std::string RichEdit::SelectedText() const {
    return ToAnsiText(textCursor().selectedText());
}

void RichEdit::ReplaceSelection(std::string_view ansi) {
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
    if (line >= 0 && line < m_colours.LineCount())
        Resolve(document()->findBlockByNumber(line));
    return m_colours.At(line, column0);
}

std::vector<Colour> RichEdit::LineColours(int line) const {
    if (line < 0 || line >= m_colours.LineCount())
        return {};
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
    Resolve(block);
    std::span<const Colour> colours = m_colours.Stored(line);
    // A line edited since the highlighter last looked is shown as the rule colours its text:
    // what the next cycle gives it. Its own table keeps what the edit left until then.
    thread_local std::vector<Colour> ruled;
    if (m_rule && m_colours.IsEdited(line)) {
        m_rule(ColumnText(block), ruled);
        if (int(ruled.size()) == m_colours.Length(line))
            colours = ruled;
    }
    QList<QTextLayout::FormatRange> ranges;
    if (block.length() - 1 <= kLongLine) {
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
    m_setFingerprints.clear();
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

void RichEdit::keyPressEvent(QKeyEvent* event) {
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

QMimeData* RichEdit::createMimeDataFromSelection() const {
    return clipboard::MimeDataFor(textCursor().selectedText());
}

bool RichEdit::canInsertFromMimeData(const QMimeData* source) const {
    return source && source->hasText();
}

void RichEdit::insertFromMimeData(const QMimeData* source) {
    const QString text = clipboard::TextOf(source);
    if (!isReadOnly() && !text.isEmpty())
        InsertAsOneStep(text);
}

} // namespace platform
