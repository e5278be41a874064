#pragma once

// The editor's context menu: undo, redo, cut, copy, paste and select all. The caller names the
// window, the editor gadget and the menu by their numbers.

namespace editor {

// The menu's items by their menu item numbers, in the order the menu shows them.
enum class EditorCommand { Undo = 1, Redo = 2, Cut = 3, Copy = 4, Paste = 5, SelectAll = 6 };

// Which window, editor gadget and popup menu the context menu belongs to.
struct EditorMenuNumbers {
    int window = 0;
    int editor = 0;
    int menu = 0;
};

// Makes the popup menu of that number with its six items, each showing the editor's key for it,
// a separator after Redo and after Paste. False when the menu could not be made.
bool CreateEditorMenu(int menu);

// Enables the items that can act on the editor now: undo and redo when there is something to
// take back or do again, cut and copy over a selection, nothing that edits a read-only editor.
void UpdateEditorMenu(int menu, int editorGadget);

// Run by the event loop for every right-button release, before the highlight cycle. Shows the
// menu with its top-left corner one pixel above and left of the cursor when the cursor lies in
// the editor's rectangle, and returns when the menu closes; either mouse button chooses an item,
// which comes back to the loop as a menu event. Anywhere else it does nothing.
void ShowEditorMenu(const EditorMenuNumbers& numbers);

// Carries out the menu's item (an EditorCommand's number) on that editor gadget. Other numbers
// do nothing. Copy and cut leave the clipboard and the text alone when nothing is selected;
// paste replaces the selection by the clipboard's text (so with an empty clipboard it removes
// the selection). Cut and paste can be undone like typing.
void RunEditorCommand(int editor, int item);

} // namespace editor
