#pragma once

// The editor gadget with the code features on it, as the code editor's widget tests open it: in
// a window of its own, the active gadget.

#include "editor/code_editor.h"
#include "editor/editor_gadget.h"
#include "editor/rich_edit.h"
#include "toolkit/toolkit.h"

#include <QTest>

namespace codetest {

constexpr int kEditor = 5;

inline editor::RichEdit* Editor() {
    return qobject_cast<editor::RichEdit*>(tk::GadgetID(kEditor));
}

inline editor::CodeEditor* Code() {
    return editor::CodeEditor::Of(Editor());
}

// A window of width x height with the gadget inside it, 20 pixels in and 30 down, as large as
// leaves 50 and 100 pixels of the window around it; false when the window is not shown.
inline bool OpenCodeEditor(int width, int height) {
    QWidget* window = tk::OpenWindow(0, 0, 0, width, height, "Editor");
    editor::EditorGadget(kEditor, 20, 30, width - 50, height - 100);
    new editor::CodeEditor(Editor());
    const bool shown = QTest::qWaitForWindowExposed(window);
    tk::SetActiveGadget(kEditor);
    return shown;
}

} // namespace codetest
