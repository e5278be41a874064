#pragma once

// PureBasic's blocks as the editor indents them: which words open a block (If, For, Procedure,
// ...), which continue one (Else, Case, ...) and which close one (EndIf, Next, ...), how far the
// line after a line goes in, where a line that starts with a closing word belongs, and the
// record's own indentation step. Words count only where a statement starts (pb_lexer.h), in
// any case, never inside a string or a comment.
//
// Select's cases stand one step in from it and their bodies one step further:
//     Select x
//       Case 1
//         Debug 1
//     EndSelect
// (CompilerSelect alike); every other block's continuing words stand where its opener stands.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace highlight {

// The text of line i (Windows-1251) of a text of some number of lines.
using LineAt = std::function<std::string(int)>;

enum class BlockRole : std::uint8_t { None, Opener, Middle, Closer };

struct BlockWord {
    BlockRole Role = BlockRole::None;
    std::uint8_t Family =
        0;              // the words of one kind of block share it (Next closes For and ForEach)
    bool Inner = false; // a middle word that stands one step in from its opener (Case)
};
BlockWord ClassifyBlockWord(std::string_view word);

// One step of indentation: a tab, or so many spaces.
struct IndentStep {
    bool Tabs = false;
    int Spaces = 2;
    std::string Text() const {
        return Tabs ? std::string(1, '\t') : std::string(size_t(Spaces), ' ');
    }
    bool operator==(const IndentStep&) const = default;
};

// The record's step: tabs when more of its indented lines start with a tab than with a space;
// otherwise the number of spaces its lines most often go in by from the line above (the smaller
// where two are as common), or their smallest indentation; two spaces when no line is indented.
// Reads the lines from the top until it has seen kStepEvidence indented lines, which tells the
// habit of a record without reading all of a large one.
inline constexpr int kStepEvidence = 2000;
IndentStep DetectIndentStep(int lineCount, const LineAt& lineAt);

// The leading blanks of the line that Enter starts after `line`: the line's own, one step more
// when the line leaves a block open (an opener, or a middle word such as Else).
std::string IndentAfter(std::string_view line, const IndentStep& step);

// For a line whose first word closes or continues a block: the leading blanks it belongs at,
// those of the line that opened its block (one step more for Case, Default and their compiler
// forms). Nothing when the first word is no such word, or when no open block of its kind
// encloses the line.
std::optional<std::string> IndentOfCloser(int line, const LineAt& lineAt, const IndentStep& step);

// The line one step further in (a blank line is left alone) or one step further out (a leading
// tab goes, or up to a step of leading spaces; a line without indentation stays).
std::string IndentLine(std::string_view line, const IndentStep& step);
std::string OutdentLine(std::string_view line, const IndentStep& step);

} // namespace highlight
