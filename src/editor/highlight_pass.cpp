#include "editor/highlight_pass.h"

#include "base/codepage.h"
#include "editor/editor_primitives.h"
#include "editor/highlight_cycle.h"
#include "toolkit/toolkit.h"

#include <vector>

namespace editor {

bool TextChanged = false;

namespace {

// find(haystack, needle, start) with 1-based positions: the first position not below start at
// which needle stands whole, 0 when there is none or either string is empty.
int Find(const std::string& haystack, const std::string& needle, int start) {
    if (haystack.empty() || needle.empty())
        return 0;
    if (start < 1)
        start = 1;
    if (size_t(start) > haystack.size())
        return 0;
    const size_t at = haystack.find(needle, size_t(start - 1));
    return at == std::string::npos ? 0 : int(at) + 1;
}

// The fields of words cut at every ",", up to (not including) the first empty one: an empty
// field ends the walk over the list for every line. Cut once per pass rather than once per line;
// the fields are the same for every line.
std::vector<std::string> FieldsUpToEmpty(const std::string& words) {
    std::vector<std::string> fields;
    size_t from = 0;
    while (true) {
        const size_t comma = words.find(',', from);
        std::string field = words.substr(from, comma == std::string::npos ? comma : comma - from);
        if (field.empty())
            return fields;
        fields.push_back(std::move(field));
        if (comma == std::string::npos)
            return fields;
        from = comma + 1;
    }
}

bool IsWordChar(const std::string& wordChars, char c) {
    return Find(wordChars, std::string(1, c), 1) != 0;
}

} // namespace

void HighlightPass(int editor, std::string_view words, std::string_view wordChars,
                   base::Colour colour) {
    const bool resetPass = words.empty();
    if (resetPass) {
        TextChanged = true;
        if (!TextDiffersFromLastHighlighted(editor)) {
            TextChanged = false;
            return;
        }
    } else if (!TextChanged) {
        return;
    }

    const std::string chars = codepage::Lower(wordChars);
    const std::vector<std::string> fields = FieldsUpToEmpty(codepage::Lower(words));

    const int column = GetCaretColumn(editor);
    const int caretLine = GetCaretLine(editor);

    // No repaint and no input while the selection runs over the text.
    SetEditorRedraw(editor, false);
    tk::DisableGadget(editor, true);

    const int count = GetLineCount(editor);
    for (int line = 0; line < count; ++line) {
        if (resetPass) {
            SelectRange(editor, line, 1, line, -1);
            ColourSelection(editor, 0);
            SelectRange(editor, 0, 0, 0, 0);
            continue;
        }
        const std::string text = codepage::Lower(GetLineText(editor, line));
        const int length = int(text.size());
        for (const std::string& w : fields) {
            const int n = int(w.size());
            // Every occurrence, the next one searched from one column after the start of the
            // last: occurrences may overlap, and a rejected one does not hide the next.
            for (int j = Find(text, w, 1); j != 0; j = Find(text, w, j + 1)) {
                const bool before = j == 1 || !IsWordChar(chars, text[size_t(j - 2)]);
                if (!before)
                    continue;
                const bool after =
                    j + n - 1 == length || !IsWordChar(chars, text[size_t(j + n - 1)]);
                if (!after)
                    continue;
                SelectRange(editor, line, j, line, j + n);
                ColourSelection(editor, colour);
                SelectRange(editor, 0, 0, 0, 0);
                ColourSelection(editor, 0);
            }
        }
    }

    SetEditorRedraw(editor, true);
    tk::DisableGadget(editor, false);
    tk::SetActiveGadget(editor);
    SetCaret(editor, column, caretLine);
    MarkTextHighlighted(editor);
}

} // namespace editor
