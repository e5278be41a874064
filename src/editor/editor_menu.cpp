#include "editor/editor_menu.h"

#include "editor/editor_primitives.h"
#include "platform/codepage.h"
#include "platform/rich_edit.h"
#include "platform/toolkit.h"

#include <QPoint>

using codepage::Ansi;

namespace editor {

bool CreateEditorMenu(int menu) {
    if (!tk::CreatePopupMenu(menu))
        return false;
    struct Item {
        EditorCommand command;
        const char8_t* text;
        bool separatorAfter;
    };
    static constexpr Item kItems[] = {
        {EditorCommand::Undo, u8"Отменить", false},
        {EditorCommand::Redo, u8"Повторить", true},
        {EditorCommand::Cut, u8"Вырезать", false},
        {EditorCommand::Copy, u8"Копировать", false},
        {EditorCommand::Paste, u8"Вставить", true},
        {EditorCommand::SelectAll, u8"Выделить всё", false},
    };
    for (const Item& item : kItems) {
        tk::MenuItem(int(item.command), Ansi(item.text));
        if (item.separatorAfter)
            tk::MenuBar();
    }
    return true;
}

void ShowEditorMenu(const EditorMenuNumbers& numbers) {
    // By the cursor's position alone: the release may have gone to any window of the program.
    if (!IsMouseOver(tk::GadgetID(numbers.editor)))
        return;
    const QPoint cursor = tk::CursorPos();
    // Brings the window to the front first; shows nothing when the menu was never made.
    tk::DisplayPopupMenu(numbers.menu, tk::WindowID(numbers.window), cursor - QPoint(1, 1));
}

void RunEditorCommand(int editor, int item) {
    auto* note = qobject_cast<platform::RichEdit*>(tk::GadgetID(editor));
    if (!note)
        return;
    // The same operations the editor's keys run, so the menu and the keyboard cannot drift apart.
    switch (EditorCommand(item)) {
    case EditorCommand::Undo:
        note->UndoEdit();
        break;
    case EditorCommand::Redo:
        note->RedoEdit();
        break;
    case EditorCommand::Cut:
        note->CutToClipboard();
        break;
    case EditorCommand::Copy:
        note->CopyToClipboard();
        break;
    case EditorCommand::Paste:
        note->PasteFromClipboard();
        break;
    case EditorCommand::SelectAll:
        note->SetSelection(0, -1);
        break;
    default:
        break;
    }
}

} // namespace editor
