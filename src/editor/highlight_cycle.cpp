#include "editor/highlight_cycle.h"

#include "editor/editor_primitives.h"
#include "editor/highlight_engine.h"
#include "editor/vocabulary.h"
#include "platform/codepage.h"
#include "platform/rich_edit.h"
#include "platform/toolkit.h"

#include <QPointer>
#include <QTextBlock>
#include <vector>

namespace editor {
namespace {

// The revision of the editor's document when its text was last compared with
// LastHighlightedText. While it has not moved and the program has not set the text, the text
// is the one compared: no need to read it again.
struct SeenText {
    QPointer<platform::RichEdit> editor;
    quint64 revision = 0;
};
SeenText g_seen;

platform::RichEdit* Control(int editor) {
    return qobject_cast<platform::RichEdit*>(tk::GadgetID(editor));
}

// The line as one byte per character position. GetLine gives that for every text the code page
// holds; a character from outside the Basic Multilingual Plane takes two positions in the
// control but would come out as one "?", and every colour after it would land one column off.
std::string LineForColumns(const platform::RichEdit* e, int line, size_t positions) {
    std::string text = e->GetLine(line);
    if (text.size() == positions)
        return text;
    const QString units = e->document()->findBlockByNumber(line).text();
    text.clear();
    for (QChar u : units) {
        const int b = u.isSurrogate() ? -1 : codepage::FromUnicode(u.unicode());
        text.push_back(b < 0 ? '?' : char(b));
    }
    return text;
}

void ColourLine(platform::RichEdit* e, int line, std::string_view text,
                std::vector<platform::Colour>& colours) {
    const size_t positions = e->LineColours(line).size();
    if (text.size() == positions)
        HighlightEngine::Vocabulary().ColourLine(text, colours);
    else
        HighlightEngine::Vocabulary().ColourLine(LineForColumns(e, line, positions), colours);
    e->SetLineColours(line, colours);
}

// Every line, cut from the whole text that the cycle has read anyway (the control's lines
// joined by CR LF; a line itself never holds a line break).
void ColourAllLines(platform::RichEdit* e, std::string_view text) {
    std::vector<platform::Colour> colours;
    const int count = e->LineCount();
    size_t from = 0;
    for (int line = 0; line < count; ++line) {
        std::string_view rest = from <= text.size() ? text.substr(from) : std::string_view();
        const size_t end = rest.find("\r\n");
        ColourLine(e, line, rest.substr(0, end), colours);
        from = end == std::string_view::npos ? text.size() + 1 : from + end + 2;
    }
}

void ColourLines(platform::RichEdit* e, const std::vector<int>& lines) {
    std::vector<platform::Colour> colours;
    for (int line : lines)
        ColourLine(e, line, e->GetLine(line), colours);
}

} // namespace

void RunHighlightCycle(int editor) {
    platform::RichEdit* e = Control(editor);
    if (!e) {
        // No editor reads as an empty text.
        TextChanged = !LastHighlightedText.empty();
        LastHighlightedText.clear();
        return;
    }
    const bool setByProgram = e->TextSetByProgram();
    if (!setByProgram && g_seen.editor == e && g_seen.revision == e->Revision()) {
        TextChanged = false;
        return;
    }

    std::string text = GetEditorText(editor);
    g_seen = {e, e->Revision()};
    e->ClearTextSetByProgram();
    bool allLines = false;

    if (!setByProgram && text == LastHighlightedText) {
        // The text came back to what was coloured (a word pasted over itself, typing undone
        // before a cycle ran): the edited characters lost their colours, so those lines get them
        // back. Caret, selection and focus stay as the user left them.
        TextChanged = false;
        const std::vector<int> lines = e->TakeDirtyLines(&allLines);
        if (allLines || !lines.empty()) {
            SetEditorRedraw(editor, false);
            if (allLines)
                ColourAllLines(e, text);
            else
                ColourLines(e, lines);
            SetEditorRedraw(editor, true);
        }
        return;
    }

    // Text the program has set is coloured even when it equals the text last coloured: setting
    // it gave every character the automatic colour.
    TextChanged = true;
    const platform::RichEdit::CharRange selection = e->GetSelection();
    const int column = GetCaretColumn(editor);
    const int line = GetCaretLine(editor);
    SetEditorRedraw(editor, false);
    const std::vector<int> lines = e->TakeDirtyLines(&allLines);
    if (allLines || setByProgram)
        ColourAllLines(e, text);
    else
        ColourLines(e, lines);
    SetEditorRedraw(editor, true);
    tk::SetActiveGadget(editor);
    // A selection becomes a caret at its end, or at the start of its first line when it spans
    // lines. A plain caret stays where it is; setting it again would only cost a scroll check.
    if (selection.cpMin != selection.cpMax)
        SetCaret(editor, column, line);
    LastHighlightedText = std::move(text);
}

void RunReferenceHighlightCycle(int editor) {
    // The passes colour through the selection and keep LastHighlightedText themselves; the
    // next engine cycle reads the text again instead of trusting an old revision.
    g_seen = {};
    HighlightPass(editor, {}, {}, 0);
    for (const WordList& list : VocabularyTable)
        HighlightPass(editor, list.Words, list.WordChars, list.Colour);
}

void ResetHighlightState() {
    LastHighlightedText.clear();
    TextChanged = false;
    g_seen = {};
}

} // namespace editor
