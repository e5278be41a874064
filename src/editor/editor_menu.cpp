#include "editor/editor_menu.h"

#include "base/i18n.h"
#include "editor/editor_primitives.h"
#include "editor/rich_edit.h"
#include "toolkit/toolkit.h"

#include <QPoint>

namespace editor {

bool CreateEditorMenu(int menu) {
    if (!tk::CreatePopupMenu(menu))
        return false;
    struct Item {
        EditorCommand command;
        const char* text; // Russian, UTF-8; shown in the program's language
        bool separatorAfter;
    };
    static constexpr Item kItems[] = {
        {EditorCommand::Undo, QT_TRANSLATE_NOOP("EditorMenu", "Отменить"), false},
        {EditorCommand::Redo, QT_TRANSLATE_NOOP("EditorMenu", "Повторить"), true},
        {EditorCommand::Cut, QT_TRANSLATE_NOOP("EditorMenu", "Вырезать"), false},
        {EditorCommand::Copy, QT_TRANSLATE_NOOP("EditorMenu", "Копировать"), false},
        {EditorCommand::Paste, QT_TRANSLATE_NOOP("EditorMenu", "Вставить"), true},
        {EditorCommand::SelectAll, QT_TRANSLATE_NOOP("EditorMenu", "Выделить всё"), false},
    };
    for (const Item& item : kItems) {
        tk::MenuItem(int(item.command), i18n::Tr("EditorMenu", item.text));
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
    auto* note = qobject_cast<editor::RichEdit*>(tk::GadgetID(editor));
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
