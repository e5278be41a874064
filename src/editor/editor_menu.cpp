#include "editor/editor_menu.h"

#include "app/main_window.h"
#include "editor/editor_primitives.h"
#include "platform/rich_edit.h"
#include "platform/toolkit.h"

#include <QPoint>

namespace editor {
namespace {

platform::RichEdit* NoteEditor() {
    return qobject_cast<platform::RichEdit*>(tk::GadgetID(app::NoteEditor));
}

} // namespace

void ShowEditorMenu() {
    // By the cursor's position alone: the release may have gone to any window of the program.
    if (!IsMouseOver(tk::GadgetID(app::NoteEditor)))
        return;
    const QPoint cursor = tk::CursorPos();
    // Brings MainWindow to the front first; shows nothing when the menu was never made.
    tk::DisplayPopupMenu(app::EditorMenu, tk::WindowID(app::MainWindow), cursor - QPoint(1, 1));
}

void RunEditorCommand(int item) {
    platform::RichEdit* note = NoteEditor();
    if (!note)
        return;
    // The same operations the editor's keys run, so the menu and the keyboard cannot drift apart.
    switch (item) {
    case 1:
        note->UndoEdit();
        break;
    case 2:
        note->RedoEdit();
        break;
    case 3:
        note->CutToClipboard();
        break;
    case 4:
        note->CopyToClipboard();
        break;
    case 5:
        note->PasteFromClipboard();
        break;
    case 6:
        note->SetSelection(0, -1);
        break;
    default:
        break;
    }
}

} // namespace editor
