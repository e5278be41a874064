#pragma once

// The blocks of PureBasic text that fold: Procedure (and its C and DLL forms), Macro, Module,
// DeclareModule, Structure, StructureUnion, Enumeration, Interface and DataSection up to their
// closing words, and the regions that a comment ";{" opens and a comment ";}" closes. Folding
// is the editor's view of the text; the text itself never changes.

#include "highlight/indentation.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace highlight {

struct FoldRange {
    int First = 0; // the line that opens it, shown while it is folded
    int Last = 0;  // the line that closes it
    bool operator==(const FoldRange&) const = default;
};

// What one line does to the foldable blocks, in the order of its words: +family opens, -family
// closes (the region of ";{ ... ;}" is family 1; a block's family is its word's).
void FoldEvents(std::string_view line, std::vector<int>& out);

// Whether a line opens a foldable block that it does not close itself (the gutter's marker).
bool OpensFold(std::string_view line);

// Every block of the text that spans more than its first line, ordered by First (an enclosing
// one before those inside it). A closing word closes the innermost open block of its kind
// (blocks opened inside it and never closed are dropped); one with no open block of its kind
// closes nothing.
std::vector<FoldRange> FoldRanges(int lineCount, const LineAt& lineAt);

// The innermost of `ranges` that holds line.
std::optional<FoldRange> InnermostFold(const std::vector<FoldRange>& ranges, int line);

} // namespace highlight
