#include "editor/editor_menu.h"

#include "base/codepage.h"
#include "base/i18n.h"
#include "editor/editor_primitives.h"
#include "editor/rich_edit.h"
#include "toolkit/toolkit.h"

#include <QKeySequence>
#include <QPoint>

namespace editor {

bool CreateEditorMenu(int menu) {
    if (!tk::CreatePopupMenu(menu))
        return false;
    struct Item {
        EditorCommand command;
        const char* text; // Russian, UTF-8; shown in the program's language
        QKeySequence::StandardKey key;
        bool separatorAfter;
    };
    static constexpr Item kItems[] = {
        {EditorCommand::Undo, QT_TRANSLATE_NOOP("EditorMenu", "Отменить"), QKeySequence::Undo,
         false},
        {EditorCommand::Redo, QT_TRANSLATE_NOOP("EditorMenu", "Повторить"), QKeySequence::Redo,
         true},
        {EditorCommand::Cut, QT_TRANSLATE_NOOP("EditorMenu", "Вырезать"), QKeySequence::Cut, false},
        {EditorCommand::Copy, QT_TRANSLATE_NOOP("EditorMenu", "Копировать"), QKeySequence::Copy,
         false},
        {EditorCommand::Paste, QT_TRANSLATE_NOOP("EditorMenu", "Вставить"), QKeySequence::Paste,
         true},
        {EditorCommand::SelectAll, QT_TRANSLATE_NOOP("EditorMenu", "Выделить всё"),
         QKeySequence::SelectAll, false},
    };
    for (const Item& item : kItems) {
        // The key the editor takes for it, shown as the menu bar shows it: its first binding.
        const QKeySequence key(item.key);
        tk::MenuItem(int(item.command), i18n::Tr("EditorMenu", item.text),
                     codepage::FromQString(key.toString(QKeySequence::PortableText)));
        if (item.separatorAfter)
            tk::MenuBar();
    }
    return true;
}

void UpdateEditorMenu(int menu, int editorGadget) {
    const auto* note = qobject_cast<const editor::RichEdit*>(tk::GadgetID(editorGadget));
    const bool editable = note && !note->IsReadOnly();
    const bool selected = note && note->HasSelection();
    const auto disable = [menu](EditorCommand command, bool off) {
        tk::DisableMenuItem(menu, int(command), off);
    };
    disable(EditorCommand::Undo, !editable || !note->CanUndo());
    disable(EditorCommand::Redo, !editable || !note->CanRedo());
    disable(EditorCommand::Cut, !editable || !selected);
    disable(EditorCommand::Copy, !selected);
    disable(EditorCommand::Paste, !editable);
    disable(EditorCommand::SelectAll, !note || note->TextLength() == 0);
}

void ShowEditorMenu(const EditorMenuNumbers& numbers) {
    // By the cursor's position alone: the release may have gone to any window of the program.
    if (!IsMouseOver(tk::GadgetID(numbers.editor)))
        return;
    const QPoint cursor = tk::CursorPos();
    UpdateEditorMenu(numbers.menu, numbers.editor);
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
