#pragma once

// The editor control as a numbered gadget of the toolkit: its items are its lines, its text is
// the whole text, and every change of the text is a change event of the gadget.

namespace editor {

class RichEdit;

RichEdit* EditorGadget(int number, int x, int y, int width, int height);

} // namespace editor
