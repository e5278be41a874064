#pragma once

// The line-and-column primitives over an editor gadget. The editor is named by the gadget number
// its caller passes and looked up through the toolkit before every request, like every gadget.
//
// Numbering: GetCaretLine and SetCaret count lines from 1, SelectRange and GetLineText from 0;
// columns always count from 1.

#include "base/colour.h"

#include <string>

class QWidget;

namespace editor {

int GetCaretColumn(int editor);
int GetCaretLine(int editor);
void SetCaret(int editor, int column, int line);
void SelectRange(int editor, int fromLine, int fromColumn, int toLine, int toColumn);
void ColourSelection(int editor, base::Colour colour);
bool IsMouseOver(QWidget* window);
std::string GetEditorText(int editor);
int GetLineCount(int editor);
std::string GetLineText(int editor, int line);
void SetEditorRedraw(int editor, bool on);

} // namespace editor
