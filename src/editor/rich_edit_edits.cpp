#include "editor/rich_edit.h"

#include "base/codepage.h"
#include "editor/rich_edit_view.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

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
    // Folded lines that either end went into are shown (the caret's move alone tells of it).
    if (m_hasFolds && !m_keyMoving)
        ShowCaret();
}

// The steps that only split blocks at folded lines' edges (see SplitAfterLines) are no steps of
// the user's: undo takes them back together with the user's step before them, redo does them
// again after it, and neither counts them as a step to take. The document counts its history
// in commands, and a step takes back or does again all commands of its edit block.
int RichEdit::BelowSplits(int done) const {
    for (auto it = m_splitSteps.rbegin(); it != m_splitSteps.rend(); ++it)
        if (it->after == done)
            done = it->before;
    return done;
}

int RichEdit::AboveSplits(int done) const {
    for (const SplitStep& s : m_splitSteps)
        if (s.before == done)
            done = s.after;
    return done;
}

void RichEdit::ForgetSplitsAbove(int done) {
    std::erase_if(m_splitSteps, [done](const SplitStep& s) { return s.after > done; });
}

void RichEdit::OnUndoStepAdded() {
    // A step added where steps had been undone takes the place of those after it.
    if (!m_splitting)
        ForgetSplitsAbove(document()->availableUndoSteps() - 1);
}

void RichEdit::UndoEdit() {
    EnsureLoaded();
    if (!CanUndo())
        return;
    while (BelowSplits(document()->availableUndoSteps()) != document()->availableUndoSteps())
        m_view->undo();
    m_view->undo();
}

void RichEdit::RedoEdit() {
    EnsureLoaded();
    if (!CanRedo())
        return;
    const auto redoSplits = [this] {
        while (document()->isRedoAvailable() &&
               AboveSplits(document()->availableUndoSteps()) != document()->availableUndoSteps())
            m_view->redo();
    };
    redoSplits();
    m_view->redo();
    redoSplits();
}

bool RichEdit::CanUndo() const {
    return BelowSplits(document()->availableUndoSteps()) > 0;
}

bool RichEdit::CanRedo() const {
    // What is left to redo begins with a step of the user's: undo takes split steps back only
    // with the step below them.
    return document()->isRedoAvailable();
}

QString RichEdit::SelectionText() const {
    const QTextCursor c = textCursor();
    return WithoutJoins(c.selectedText(), c.selectionStart());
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
