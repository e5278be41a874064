/*
 * Turns line and column requests into character positions of a rich edit control, and positions
 * back into lines and columns. Each function that takes an editor number looks the control up
 * again through Control, so no pointer is kept between calls. When the number gives no RichEdit,
 * reads answer with a neutral value (1, 0 or an empty string) and writes do nothing.
 */
#include "editor/editor_primitives.h"

#include "editor/rich_edit.h"
#include "toolkit/toolkit.h"

#include <QWidget>

namespace editor {
namespace {

// qobject_cast gives null for a null pointer as well as for an object of another class, so one
// test in the caller covers both.
editor::RichEdit* Control(int editor) {
    return qobject_cast<editor::RichEdit*>(tk::GadgetID(editor));
}

} // namespace

int GetCaretColumn(int editor) {
    editor::RichEdit* e = Control(editor);
    if (!e)
        return 1;
    const auto sel = e->GetSelection();
    const int line = e->LineFromChar(sel.cpMin);
    // The line comes from the selection's start, the column from its end. For a selection 3 to 12
    // over lines that start at 0 and 8 this gives column 13, past the first line's end, and
    // SetCaret then falls back to that line's start.
    return sel.cpMax - e->LineIndex(line) + 1;
}

int GetCaretLine(int editor) {
    editor::RichEdit* e = Control(editor);
    if (!e)
        return 1;
    return e->LineFromChar(e->GetSelection().cpMin) + 1;
}

void SetCaret(int editor, int column, int line) {
    editor::RichEdit* e = Control(editor);
    if (!e)
        return;
    const int start = e->LineIndex(line - 1);
    if (start < 0)
        return;
    const int length = e->LineLength(start);
    // A column past the end of the line puts the caret at the line's start, not its end.
    const int position = length >= column - 1 ? start + column - 1 : start;
    e->SetSelection(position, position);
}

void SelectRange(int editor, int fromLine, int fromColumn, int toLine, int toColumn) {
    editor::RichEdit* e = Control(editor);
    if (!e)
        return;
    const int cpMin = e->LineIndex(fromLine) + fromColumn - 1;
    if (toLine == -1)
        toLine = e->LineCount() - 1;
    const int base = e->LineIndex(toLine);
    // toColumn is the column just after the last selected character: columns 2 to 5 of a line
    // starting at 10 give 11 to 14, three characters.
    const int cpMax = toColumn == -1 ? base + e->LineLength(base) : base + toColumn - 1;
    // (0, 0, 0, 0) gives cpMin = cpMax = -1: the request that drops the selection.
    if (cpMin < 0)
        e->SetSelection(-1, -1);
    else
        e->SetSelection(cpMin, cpMax);
}

void ColourSelection(int editor, base::Colour colour) {
    if (editor::RichEdit* e = Control(editor))
        e->SetSelectionColour(colour);
}

bool IsMouseOver(QWidget* window) {
    if (!window)
        return false;
    const QRect r = tk::WindowRect(window);
    const QPoint p = tk::CursorPos();
    // Left and top edges are inside, right and bottom edges outside.
    return p.x() >= r.left() && p.y() >= r.top() && p.x() < r.left() + r.width() &&
           p.y() < r.top() + r.height();
}

std::string GetEditorText(int editor) {
    editor::RichEdit* e = Control(editor);
    return e ? e->GetText() : std::string();
}

int GetLineCount(int editor) {
    editor::RichEdit* e = Control(editor);
    // An empty text counts as no lines, so a loop over the lines does not run.
    if (!e || e->TextLength() == 0)
        return 0;
    return e->LineCount();
}

std::string GetLineText(int editor, int line) {
    editor::RichEdit* e = Control(editor);
    return e ? e->GetLine(line) : std::string();
}

void SetEditorRedraw(int editor, bool on) {
    if (editor::RichEdit* e = Control(editor))
        e->SetRedraw(on);
}

} // namespace editor
