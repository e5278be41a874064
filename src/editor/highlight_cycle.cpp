#include "editor/highlight_cycle.h"

#include "base/codepage.h"
#include "editor/editor_primitives.h"
#include "editor/rich_edit.h"
#include "highlight/full_colouring.h"
#include "highlight/highlight_engine.h"
#include "highlight/vocabulary.h"
#include "toolkit/toolkit.h"

#include <QApplication>
#include <QPointer>
#include <QTextBlock>
#include <optional>
#include <vector>

namespace editor {
namespace {} // namespace

// What the cycle keeps of an editor, owned by the editor itself: it goes with it, and a new
// editor starts as at program start.
class CycleState : public QObject {
    Q_OBJECT

public:
    explicit CycleState(QObject* editor) : QObject(editor) {}

    // The revision of the editor's document when its text was last compared with the text last
    // coloured. While it has not moved and the program has not set the text, the text is the
    // one compared: no need to look again.
    bool seen = false;
    quint64 revision = 0;
    // Since ResetHighlightState no text has been coloured: the text last coloured is the empty
    // one, whatever the editor's mark says.
    bool forgotten = true;
};

namespace {

editor::RichEdit* Control(int editor) {
    return qobject_cast<editor::RichEdit*>(tk::GadgetID(editor));
}

bool g_full = false;
highlight::SchemeKind g_scheme = highlight::SchemeKind::Light;

CycleState* StateOf(editor::RichEdit* e) {
    auto* state = e->findChild<CycleState*>(QString(), Qt::FindDirectChildrenOnly);
    return state ? state : new CycleState(e);
}

void UseEngine(editor::RichEdit* e) {
    if (!g_full && g_scheme == highlight::SchemeKind::Light) {
        e->SetLineRule([](std::string_view line, std::vector<base::Colour>& colours) {
            highlight::HighlightEngine::Vocabulary().ColourLine(line, colours);
        });
        return;
    }
    const highlight::ColourScheme* shown =
        g_scheme == highlight::SchemeKind::Light ? nullptr : &highlight::SchemeOf(g_scheme);
    const bool full = g_full;
    e->SetLineRule([shown, full](std::string_view line, std::vector<base::Colour>& colours) {
        if (full)
            highlight::FullColourLine(line, colours);
        else
            highlight::HighlightEngine::Vocabulary().ColourLine(line, colours);
        if (shown)
            for (base::Colour& c : colours)
                c = shown->Show(c);
    });
}

// The lines the engine colours from now on; each is computed when it is shown or read.
void ColourLines(editor::RichEdit* e, int editor, bool allLines, const std::vector<int>& lines) {
    if (!allLines && lines.empty())
        return;
    SetEditorRedraw(editor, false);
    if (allLines)
        e->RuleAllLines();
    else
        e->RuleLines(lines);
    SetEditorRedraw(editor, true);
}

void MarkColoured(editor::RichEdit* e) {
    e->MarkColoured();
    StateOf(e)->forgotten = false;
}

bool DiffersFromColoured(editor::RichEdit* e) {
    return StateOf(e)->forgotten ? e->TextLength() != 0 : e->DiffersFromColoured();
}

} // namespace

void RunHighlightCycle(int editor) {
    editor::RichEdit* e = Control(editor);
    if (!e) {
        // No editor: no text, and nothing that changed.
        TextChanged = false;
        return;
    }
    CycleState* state = StateOf(e);
    const bool setByProgram = e->TextSetByProgram();
    if (!setByProgram && state->seen && state->revision == e->Revision()) {
        TextChanged = false;
        return;
    }
    UseEngine(e);
    state->seen = true;
    state->revision = e->Revision();
    e->ClearTextSetByProgram();
    bool allLines = false;
    const std::vector<int> lines = e->TakeDirtyLines(&allLines);

    // The comparison with the text last coloured looks only at the lines edited since.
    if (!setByProgram && !DiffersFromColoured(e)) {
        // The text came back to what was coloured (a word pasted over itself, typing undone
        // before a cycle ran): the edited characters lost their colours, so those lines get them
        // back. Caret, selection and focus stay as the user left them.
        TextChanged = false;
        ColourLines(e, editor, allLines, lines);
        return;
    }

    // Text the program has set is coloured even when it equals the text last coloured: setting
    // it gave every character the automatic colour.
    TextChanged = true;
    const editor::RichEdit::CharRange selection = e->GetSelection();
    const int column = GetCaretColumn(editor);
    const int line = GetCaretLine(editor);
    ColourLines(e, editor, allLines || setByProgram, lines);
    tk::SetActiveGadget(editor);
    // A selection becomes a caret at its end, or at the start of its first line when it spans
    // lines. A plain caret stays where it is; setting it again would only cost a scroll check.
    if (selection.cpMin != selection.cpMax)
        SetCaret(editor, column, line);
    MarkColoured(e);
}

void RunReferenceHighlightCycle(int editor) {
    // The passes colour through the selection and keep the mark themselves; the next engine
    // cycle looks at the text again instead of trusting an old revision.
    if (editor::RichEdit* e = Control(editor))
        StateOf(e)->seen = false;
    HighlightPass(editor, {}, {}, 0);
    for (const highlight::WordList& list : highlight::VocabularyTable)
        HighlightPass(editor, list.Words, list.WordChars, list.Colour);
}

bool TextDiffersFromLastHighlighted(int editor) {
    editor::RichEdit* e = Control(editor);
    return e && DiffersFromColoured(e);
}

void MarkTextHighlighted(int editor) {
    if (editor::RichEdit* e = Control(editor))
        MarkColoured(e);
}

std::optional<std::string> LastHighlightedText(int editor) {
    editor::RichEdit* e = Control(editor);
    if (!e)
        return std::string();
    if (DiffersFromColoured(e))
        return std::nullopt;
    return e->GetText();
}

void SetColouring(int editor, bool full, highlight::SchemeKind scheme) {
    if (full == g_full && scheme == g_scheme)
        return;
    g_full = full;
    g_scheme = scheme;
    if (editor::RichEdit* e = Control(editor)) {
        UseEngine(e);
        e->RuleAllLines();
        e->RepaintText();
    }
}

bool FullColouringOn() {
    return g_full;
}

void ResetHighlightState() {
    TextChanged = false;
    // Every editor's state: each begins again as a new editor does.
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* e = qobject_cast<editor::RichEdit*>(widget))
            delete e->findChild<CycleState*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace editor

#include "highlight_cycle.moc"
