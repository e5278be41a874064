#pragma once

// The colours of an edited text, one per character, kept line by line beside the text (which
// lives elsewhere: the editor's document). GUI-free; the editor control shows the colours.
//
// A line is in one of three states:
//   automatic  every character in the automatic colour; nothing stored (newly set text)
//   ruled      the colours are a function of the line's current text (the highlighter's); they
//              are not stored until somebody asks for them, so a large text is "coloured" at
//              the cost of one flag per line and each line is computed when it is shown
//   explicit   one stored colour per character
//
// Edits splice the table: the characters before and after an edit keep their colours and what
// was typed or pasted starts in the automatic colour. A ruled line that was never computed has
// no colours to keep, so an edit in it leaves it automatic (its text changed: the highlighter
// gives it its colours again).
//
// The table also keeps the lines touched since the last TakeDirtyLines(): by an edit of their
// text or by a change of their colours.

#include "base/colour.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace highlight {

using base::Colour;
using base::kAutoColour;

class LineColours {
public:
    enum class State : std::uint8_t { Automatic, Ruled, Explicit };

    // What an edit replaced: lines firstLine..oldLastLine of the text before it became lines
    // firstLine..newLastLine.
    struct Edit {
        int firstLine = 0;
        int oldLastLine = 0;
        int newLastLine = 0;
        int oldLineCount = 0;
    };

    LineColours();

    // A text of lengths.size() lines (at least one), every character automatic; all lines dirty.
    void Reset(std::span<const int> lengths);

    // At `column` of `line`, `removed` characters (a line break counts one) were replaced by
    // text that now fills the lines from `line` on with the given lengths (one per line, at
    // least one). False, with the table unchanged, when the edit does not fit the table: the
    // caller then resets it.
    bool Splice(int line, int column, int removed, std::span<const int> newLengths, Edit* edit);

    int LineCount() const { return int(m_lines.size()); }
    int Length(int line) const { return m_lines[size_t(line)].length; }
    State StateOf(int line) const { return m_lines[size_t(line)].state; }
    // The text of the line changed since the line was last handed out by TakeDirtyLines().
    bool IsEdited(int line) const { return m_lines[size_t(line)].edited; }

    // The colour of one character; for a ruled line, the automatic colour (ask the rule).
    Colour At(int line, int column) const;
    // The stored colours of an explicit line, else empty.
    std::span<const Colour> Stored(int line) const;

    // The line's colours (exactly Length(line) of them) become explicit; all automatic makes
    // the line automatic. True when they changed; the line is then dirty, unless the colours
    // only put a ruled line's rule into store (`markDirty` false).
    bool Set(int line, std::span<const Colour> colours, bool markDirty = true);
    // Characters from..to (exclusive) of an automatic or explicit line take one colour.
    bool Fill(int line, int from, int to, Colour colour);
    // The line, or every line, follows the rule from now on (their stored colours are dropped).
    void Rule(int line);
    void RuleAll();

    // The lines touched since the last call, sorted, each once; *allLines says that every line
    // was (after Reset). The lines handed out are no longer edited.
    std::vector<int> TakeDirtyLines(bool* allLines);

private:
    struct Line {
        int length = 0;
        State state = State::Automatic;
        bool edited = false;
        std::unique_ptr<Colour[]> colours; // explicit lines only
    };
    void MarkDirty(int line);

    std::vector<Line> m_lines;
    std::vector<int> m_dirty;
    bool m_allDirty = true;
};

} // namespace highlight
