/*
 * Connects the note editor with the remembered view choices, the menu marks and the status bar.
 * SetUpCodeEditor attaches a CodeEditor to the RichEdit behind NoteEditor, wires its signals and
 * applies the settings. After that, RunCodeViewItem carries out menu items: a choice is written to
 * the settings first, then read back and handed to the editor. The settings are therefore the one
 * source of state, and UpdateMarks redraws the menu from them alone.
 */
#include "app/code_view.h"

#include "app/main_window.h"
#include "app/menu_bar.h"
#include "base/i18n.h"
#include "editor/code_editor.h"
#include "editor/highlight_cycle.h"
#include "editor/rich_edit.h"
#include "session/settings.h"
#include "toolkit/toolkit.h"

#include <QApplication>
#include <QPalette>

namespace app {
namespace {

using i18n::Tr;

using settings::Scheme;

// Turns the remembered choice into one of the two schemes that can be drawn. Light, and a value
// outside the enumeration, both end at the last return. The palette is read at the time of the
// call, so a desktop that changes later shows at the next ApplyColouring. Lightness runs from 0 to
// 255: 127 gives Dark, 128 gives Light.
highlight::SchemeKind ShownScheme(Scheme scheme) {
    switch (scheme) {
    case Scheme::Dark:
        return highlight::SchemeKind::Dark;
    case Scheme::System:
        // The desktop's own: a dark window colour means a dark desktop.
        return QApplication::palette().color(QPalette::Window).lightness() < 128
                   ? highlight::SchemeKind::Dark
                   : highlight::SchemeKind::Light;
    case Scheme::Light:
        break;
    }
    return highlight::SchemeKind::Light;
}

// The three scheme marks are compared with one value, so no two of them can be set together.
void UpdateMarks() {
    tk::SetMenuItemState(MainMenuBar, LineNumbersItem, settings::LineNumbersShown());
    tk::SetMenuItemState(MainMenuBar, FullColouringItem, settings::FullColouring());
    tk::SetMenuItemState(MainMenuBar, AutoCompletionItem, settings::AutoCompletion());
    const Scheme scheme = settings::EditorScheme();
    tk::SetMenuItemState(MainMenuBar, SchemeLightItem, scheme == Scheme::Light);
    tk::SetMenuItemState(MainMenuBar, SchemeDarkItem, scheme == Scheme::Dark);
    tk::SetMenuItemState(MainMenuBar, SchemeSystemItem, scheme == Scheme::System);
}

// Both calls get the same resolved scheme, so the colouring and the CodeEditor agree. The
// CodeEditor may not exist yet, hence the test.
void ApplyColouring() {
    const highlight::SchemeKind scheme = ShownScheme(settings::EditorScheme());
    editor::SetColouring(NoteEditor, settings::FullColouring(), scheme);
    if (editor::CodeEditor* code = NoteCodeEditor())
        code->SetScheme(scheme);
}

// Replaces the first "%1" with a and the first "%2" with b; a mark that is absent is skipped, so a
// text with one number can leave b out. The 2 is the length of a mark.
std::string Filled(std::string text, int a, int b = 0) {
    for (auto [mark, value] : {std::pair{"%1", a}, std::pair{"%2", b}})
        if (const size_t at = text.find(mark); at != std::string::npos)
            text.replace(at, 2, std::to_string(value));
    return text;
}

// "Строка 12, столбец 5" under the window's area, and the size of the selection while there
// is one.
void UpdateStatus(editor::RichEdit* edit) {
    const int caret = edit->Caret().cpMax;
    const int line = edit->LineFromChar(caret);
    std::string text = Filled(Tr("CodeView", "Строка %1, столбец %2"), line + 1,
                              caret - edit->LineIndex(line) + 1);
    const editor::RichEdit::CharRange selection = edit->GetSelection();
    if (selection.cpMax > selection.cpMin)
        text += Filled(Tr("CodeView", ", выделено знаков: %1"), selection.cpMax - selection.cpMin);
    tk::SetStatusBarText(MainWindow, text);
}

// The choice is stored even when there is no CodeEditor. The editor gets the value read back from
// the settings, so it shows what was kept.
void Zoom(int points) {
    settings::SetEditorZoom(points);
    if (editor::CodeEditor* code = NoteCodeEditor())
        code->SetZoom(settings::EditorZoom());
}

} // namespace

// Looked up afresh on each call rather than cached. Callers must be ready for nullptr.
editor::CodeEditor* NoteCodeEditor() {
    return editor::CodeEditor::Of(qobject_cast<editor::RichEdit*>(tk::GadgetID(NoteEditor)));
}

void SetUpCodeEditor() {
    auto* edit = qobject_cast<editor::RichEdit*>(tk::GadgetID(NoteEditor));
    if (!edit)
        return;
    editor::CodeEditor* code = editor::CodeEditor::Of(edit);
    // The connections, the status bar and its first text are made only when no CodeEditor is
    // found, so a repeated call does not double them; the settings below are applied each time.
    if (!code) {
        code = new editor::CodeEditor(edit);
        // Covers a zoom that changes inside the editor, without a menu item: it is remembered too.
        QObject::connect(code, &editor::CodeEditor::ZoomChanged,
                         [](int points) { settings::SetEditorZoom(points); });
        tk::CreateStatusBar(MainWindow);
        // With code as the context object, these connections end when it is destroyed.
        QObject::connect(edit, &editor::RichEdit::CaretMoved, code, [edit] { UpdateStatus(edit); });
        QObject::connect(edit, &editor::RichEdit::SelectionChanged, code,
                         [edit] { UpdateStatus(edit); });
        UpdateStatus(edit);
    }
    code->SetLineNumbers(settings::LineNumbersShown());
    code->SetZoom(settings::EditorZoom());
    code->SetAutoCompletion(settings::AutoCompletion());
    ApplyColouring();
    UpdateMarks();
}

// Must name the same items as the switch in RunCodeViewItem: an item listed only here would do
// nothing there but refresh the marks.
bool IsCodeViewItem(int item) {
    switch (item) {
    case LineNumbersItem:
    case FullColouringItem:
    case SchemeLightItem:
    case SchemeDarkItem:
    case SchemeSystemItem:
    case ZoomInItem:
    case ZoomOutItem:
    case ZoomResetItem:
    case AutoCompletionItem:
    case CommentItem:
    case MatchingBracketItem:
    case CompleteItem:
    case FoldItem:
    case FoldAllItem:
    case UnfoldAllItem:
        return true;
    default:
        return false;
    }
}

void RunCodeViewItem(int item) {
    // Without a CodeEditor the item is dropped whole: no setting changes and no mark is redrawn.
    editor::CodeEditor* code = NoteCodeEditor();
    if (!code)
        return;
    switch (item) {
    case LineNumbersItem:
        settings::SetLineNumbersShown(!settings::LineNumbersShown());
        code->SetLineNumbers(settings::LineNumbersShown());
        break;
    case FullColouringItem:
        settings::SetFullColouring(!settings::FullColouring());
        ApplyColouring();
        break;
    case SchemeLightItem:
    case SchemeDarkItem:
    case SchemeSystemItem:
        settings::SetEditorScheme(item == SchemeLightItem  ? Scheme::Light
                                  : item == SchemeDarkItem ? Scheme::Dark
                                                           : Scheme::System);
        ApplyColouring();
        break;
    case ZoomInItem:
        // The step counts from the editor's present zoom, not from the stored one.
        Zoom(code->Zoom() + 1);
        break;
    case ZoomOutItem:
        Zoom(code->Zoom() - 1);
        break;
    case ZoomResetItem:
        Zoom(0);
        break;
    case AutoCompletionItem:
        settings::SetAutoCompletion(!settings::AutoCompletion());
        code->SetAutoCompletion(settings::AutoCompletion());
        break;
    case CommentItem:
        code->ToggleComment();
        break;
    case MatchingBracketItem:
        code->GoToMatchingBracket();
        break;
    case CompleteItem:
        code->OpenCompletion();
        break;
    case FoldItem:
        code->ToggleFoldAtCaret();
        break;
    case FoldAllItem:
        code->FoldAll();
        break;
    case UnfoldAllItem:
        code->UnfoldAll();
        break;
    default:
        break;
    }
    // A chosen item flips its own mark: the marks follow the choices again.
    UpdateMarks();
}

} // namespace app
