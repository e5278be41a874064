#pragma once

// EditorMenu, NoteEditor's context menu: undo, redo, cut, copy, paste and select all.

namespace editor {

// Run by the event loop for every right-button release, before the highlight cycle. Shows
// EditorMenu with its top-left corner one pixel above and left of the cursor when the cursor lies
// in NoteEditor's rectangle, and returns when the menu closes; either mouse button chooses an
// item, which comes back to the loop as a menu event. Anywhere else it does nothing.
void ShowEditorMenu();

// Carries out EditorMenu's item: 1 undo, 2 redo, 3 cut, 4 copy, 5 paste, 6 select all. Other
// numbers do nothing. Copy and cut leave the clipboard and the text alone when nothing is
// selected; paste replaces the selection by the clipboard's text (so with an empty clipboard it
// removes the selection). Cut and paste can be undone like typing.
void RunEditorCommand(int item);

} // namespace editor
