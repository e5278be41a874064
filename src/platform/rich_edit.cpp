#include "platform/rich_edit.h"

#include "platform/clipboard.h"
#include "platform/codepage.h"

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

// Line breaks in any of the three conventions become the document's own ('\n').
QString FromAnsiText(std::string_view ansi) {
    QString text = codepage::ToQString(ansi);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

std::string ToAnsiText(QString text) {
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return codepage::FromQString(text);
}

} // namespace

RichEdit::RichEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(false);
    setContextMenuPolicy(Qt::DefaultContextMenu); // answered by contextMenuEvent: no menu of ours
    m_colours.assign(1, {});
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
    // The highlighter reads the whole text after every edit: one pass over the document's raw
    // text (its lines joined by U+2029) instead of one string per line, as FromQString would
    // convert each line.
    const QString raw = document()->toRawText();
    std::string out(size_t(raw.size()) + size_t(document()->blockCount()), '\0');
    char* d = out.data();
    const char16_t* s = reinterpret_cast<const char16_t*>(raw.constData());
    const char16_t* const end = s + raw.size();
    for (; s < end; ++s) {
        const char16_t u = *s;
        if (u < 0x80) {
            *d++ = char(u);
        } else if (u == QChar::ParagraphSeparator) {
            *d++ = '\r';
            *d++ = '\n';
        } else if (QChar::isSurrogate(u)) {
            if (QChar::isHighSurrogate(u) && s + 1 < end && QChar::isLowSurrogate(s[1]))
                ++s; // one character outside the code page
            *d++ = '?';
        } else {
            const int b = codepage::FromUnicode(u);
            *d++ = b < 0 ? '?' : char(b);
        }
    }
    out.resize(size_t(d - out.data()));
    return out;
}

void RichEdit::SetText(std::string_view ansi) {
    // Like the control's own text request, the text ends at its first NUL.
    if (const auto nul = ansi.find('\0'); nul != std::string_view::npos)
        ansi = ansi.substr(0, nul);
    m_setByProgram = true;
    ++m_revision;
    // The shadow is rebuilt whole below; following the change line by line would only cost.
    m_applying = true;
    setPlainText(FromAnsiText(ansi));
    m_applying = false;
    m_colours.assign(size_t(document()->blockCount()), {});
    int line = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next(), ++line)
        m_colours[size_t(line)].assign(size_t(b.length() - 1), kAutoColour);
    m_dirty.clear();
    m_allDirty = true;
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
        auto& colours = m_colours[size_t(line)];
        const int start = std::max(from - b.position(), 0);
        const int end = std::min(to - b.position(), int(colours.size()));
        if (start >= end)
            continue;
        std::fill(colours.begin() + start, colours.begin() + end, colour);
        m_dirty.push_back(line);
        ApplyFormats(line);
    }
}

void RichEdit::SetRedraw(bool on) {
    if (m_redraw == on)
        return;
    m_redraw = on;
    if (on)
        viewport()->update(); // the paint puts the colours of the lines on screen in place
}

Colour RichEdit::ColourAt(int line, int column0) const {
    if (line < 0 || line >= int(m_colours.size()))
        return kAutoColour;
    const auto& colours = m_colours[size_t(line)];
    return column0 >= 0 && column0 < int(colours.size()) ? colours[size_t(column0)] : kAutoColour;
}

const std::vector<Colour>& RichEdit::LineColours(int line) const {
    static const std::vector<Colour> none;
    return line >= 0 && line < int(m_colours.size()) ? m_colours[size_t(line)] : none;
}

void RichEdit::SetLineColours(int line, const std::vector<Colour>& colours) {
    if (line < 0 || line >= int(m_colours.size()) ||
        colours.size() != m_colours[size_t(line)].size())
        return;
    if (m_colours[size_t(line)] == colours)
        return;
    m_colours[size_t(line)] = colours;
    ApplyFormats(line);
}

std::vector<int> RichEdit::TakeDirtyLines(bool* allLinesDirty) {
    if (allLinesDirty)
        *allLinesDirty = m_allDirty;
    std::vector<int> lines;
    lines.swap(m_dirty);
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    const int count = int(m_colours.size());
    while (!lines.empty() && lines.back() >= count)
        lines.pop_back();
    m_allDirty = false;
    return lines;
}

bool RichEdit::IsOnScreen(const QTextBlock& block) const {
    const QRectF r = blockBoundingGeometry(block).translated(contentOffset());
    return r.bottom() >= 0 && r.top() <= viewport()->height();
}

// Colours reach the layout of a line only while the line is on screen (or when it comes into
// view, see paintEvent): every change of a layout's formats lays the line out again, which on
// a long record would cost far more than finding the colours.
void RichEdit::ApplyFormats(int line) {
    if (!m_redraw)
        return; // the paint after redraw comes back puts them in place
    QTextBlock block = document()->findBlockByNumber(line);
    if (block.isValid() && IsOnScreen(block))
        ApplyFormatsNow(block);
}

void RichEdit::ApplyFormatsNow(QTextBlock block) {
    const int line = block.blockNumber();
    if (line >= int(m_colours.size()))
        return;
    const auto& colours = m_colours[size_t(line)];
    QList<QTextLayout::FormatRange> ranges;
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
    if (block.layout()->formats() == ranges)
        return;
    // Layout formats are what a syntax highlighter uses: they live beside the text, so the undo
    // history and the document's revision never see them.
    m_applying = true;
    block.layout()->setFormats(ranges);
    document()->markContentsDirty(block.position(), block.length());
    m_applying = false;
}

void RichEdit::OnContentsChange(int position, int removed, int added) {
    if (m_applying || (removed == 0 && added == 0))
        return;
    ++m_revision;
    const QTextDocument* doc = document();
    const QTextBlock startBlock = doc->findBlock(position);
    if (!startBlock.isValid()) {
        m_colours.assign(size_t(doc->blockCount()), {});
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            m_colours[size_t(b.blockNumber())].assign(size_t(b.length() - 1), kAutoColour);
        m_allDirty = true;
        return;
    }
    const int startLine = startBlock.blockNumber();
    const int column = position - startBlock.position();

    // Where the removed text ended in the old lines: walk the shadow, a break counting one.
    int endLine = std::min(startLine, int(m_colours.size()) - 1);
    int remaining = column + removed;
    while (endLine < int(m_colours.size()) - 1 &&
           remaining > int(m_colours[size_t(endLine)].size())) {
        remaining -= int(m_colours[size_t(endLine)].size()) + 1;
        ++endLine;
    }
    const auto& oldStart = m_colours[size_t(std::min(startLine, int(m_colours.size()) - 1))];
    const auto& oldEnd = m_colours[size_t(endLine)];
    const int prefix = std::clamp(column, 0, int(oldStart.size()));
    const int suffixFrom = std::clamp(remaining, 0, int(oldEnd.size()));

    QTextBlock newEnd = doc->findBlock(position + added);
    if (!newEnd.isValid())
        newEnd = doc->lastBlock();
    const int newEndLine = newEnd.blockNumber();

    std::vector<std::vector<Colour>> lines;
    lines.reserve(size_t(newEndLine - startLine + 1));
    for (QTextBlock b = startBlock; b.isValid() && b.blockNumber() <= newEndLine; b = b.next())
        lines.emplace_back(size_t(b.length() - 1), kAutoColour);
    // Characters before the change keep their colours, and so do those after it; what was
    // typed or pasted starts in the automatic colour.
    auto& first = lines.front();
    std::copy_n(oldStart.begin(), std::min(prefix, int(first.size())), first.begin());
    auto& last = lines.back();
    const int suffix = int(oldEnd.size()) - suffixFrom;
    const int lastFloor = lines.size() == 1 ? prefix : 0;
    if (suffix > 0 && int(last.size()) - suffix >= lastFloor)
        std::copy(oldEnd.begin() + suffixFrom, oldEnd.end(), last.end() - suffix);

    const int delta = int(lines.size()) - (endLine - startLine + 1);
    m_colours.erase(m_colours.begin() + startLine, m_colours.begin() + endLine + 1);
    m_colours.insert(m_colours.begin() + startLine, std::make_move_iterator(lines.begin()),
                     std::make_move_iterator(lines.end()));

    for (int& d : m_dirty) {
        if (d > endLine)
            d += delta;
        else if (d > newEndLine)
            d = newEndLine;
    }
    for (int l = startLine; l <= newEndLine; ++l)
        m_dirty.push_back(l);
    if (m_dirty.size() > m_colours.size() * 2 + 64) {
        m_dirty.clear();
        m_allDirty = true;
    }
    for (int l = startLine; l <= newEndLine; ++l)
        ApplyFormats(l);
}

void RichEdit::contextMenuEvent(QContextMenuEvent* event) {
    // The program shows its own menu on the button's release; the control's built-in one
    // (which Qt would open on the press) never appears.
    event->accept();
}

void RichEdit::paintEvent(QPaintEvent* event) {
    if (!m_redraw)
        return;
    for (QTextBlock b = firstVisibleBlock(); b.isValid() && IsOnScreen(b); b = b.next())
        ApplyFormatsNow(b);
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
