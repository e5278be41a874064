#pragma once

// NoteEditor as a code editor: the PureBasic features put on it (editor/code_editor.h), the
// remembered choices applied at start, and the items of Вид and Правка that run them.

namespace editor {
class CodeEditor;
}

namespace app {

// Puts the features on NoteEditor and applies the remembered choices (line numbers, full
// colouring, scheme, zoom, completion by itself) to it and to the menu's marks.
void SetUpCodeEditor();
editor::CodeEditor* NoteCodeEditor();

bool IsCodeViewItem(int item);
// Runs the item and remembers the choice it makes.
void RunCodeViewItem(int item);

} // namespace app
