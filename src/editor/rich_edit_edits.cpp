#include "editor/rich_edit.h"

#include "base/codepage.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace editor {

RichEdit::CharRange RichEdit::GetSelection() const {
    const QTextCursor c = textCursor();
    return {PositionOf(c.selectionStart()), PositionOf(c.selectionEnd())};
}

RichEdit::CharRange RichEdit::Caret() const {
    const QTextCursor c = textCursor();
    return {PositionOf(c.anchor()), PositionOf(c.position())};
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

void RichEdit::UndoEdit() {
    EnsureLoaded();
    undo();
}

void RichEdit::RedoEdit() {
    EnsureLoaded();
    redo();
}

QString RichEdit::SelectionText() const {
    const QTextCursor c = textCursor();
    return WithoutJoins(c.selectedText(), c.selectionStart());
}

bool RichEdit::CanUndo() const {
    return document()->isUndoAvailable();
}

bool RichEdit::CanRedo() const {
    return document()->isRedoAvailable();
}

std::string RichEdit::SelectedText() const {
    return ToAnsiText(SelectionText());
}

void RichEdit::ReplaceSelection(std::string_view ansi) {
    ReplaceSelectionText(FromAnsiText(ansi));
}

void RichEdit::ReplaceSelectionText(const QString& text) {
    EnsureLoaded();
    QTextCursor c = textCursor();
    InsertText(c, text);
    setTextCursor(c);
}

// The span from the first range to the last goes out and its text with the replacements comes
// in, in one edit: the document, its layout and the control's tables hear of one change, and the
// undo history keeps one removal and one insertion, however many ranges there are (an edit per
// range would cost each of them a pass over what the document tracks).
void RichEdit::ReplaceRanges(const std::vector<CharRange>& ranges, const QString& text) {
    if (ranges.empty())
        return;
    EnsureLoaded();
    const int from = ranges.front().cpMin;
    const int to = ranges.back().cpMax;
    QTextCursor c(document());
    c.setPosition(DocumentPosition(from));
    c.setPosition(DocumentPosition(to), QTextCursor::KeepAnchor);
    const QString old = WithoutJoins(c.selectedText(), c.selectionStart());
    QString replaced;
    replaced.reserve(old.size() + qsizetype(ranges.size()) * text.size());
    int at = from;
    for (const CharRange& range : ranges) {
        replaced += QStringView(old).sliced(at - from, range.cpMin - at);
        replaced += text;
        at = range.cpMax;
    }
    // The text as it would be typed: its breaks '\n' (selectedText gives U+2029 and U+2028);
    // short lines share blocks again as a text that is set does.
    for (QChar& ch : replaced)
        if (ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator)
            ch = QLatin1Char('\n');
    if (!HasRows() && !HasLongLine(replaced)) {
        Grouping grouping{0, 0, m_linesPerBlock};
        GroupLines(replaced, grouping);
    }
    c.beginEditBlock();
    InsertText(c, replaced);
    c.endEditBlock();
    c.setPosition(DocumentPosition(from + int(text.size())));
    setTextCursor(c);
}

} // namespace editor
