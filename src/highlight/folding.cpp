/*
 * Turns each line into a list of signed events and pairs them over the text with a stack.
 * FoldEvents is the only place that reads the words and the comment; OpensFold and FoldRanges work
 * on its numbers alone. The ranges come out sorted, and InnermostFold searches them for one line.
 */
#include "highlight/folding.h"

#include "highlight/pb_lexer.h"

#include <algorithm>

namespace highlight {
namespace {

// Blocks are numbered Family + 1, which keeps every event off zero so that its sign can tell
// opening from closing. A block family of 0 would get this same number and pair with regions.
constexpr int kRegion = 1;

// The families of ClassifyBlockWord whose blocks fold, found through one of their opening words.
bool Folds(const BlockWord& b) {
    static const std::uint8_t families[] = {
        ClassifyBlockWord("Procedure").Family,   ClassifyBlockWord("Macro").Family,
        ClassifyBlockWord("Module").Family,      ClassifyBlockWord("DeclareModule").Family,
        ClassifyBlockWord("Structure").Family,   ClassifyBlockWord("StructureUnion").Family,
        ClassifyBlockWord("Enumeration").Family, ClassifyBlockWord("Interface").Family,
        ClassifyBlockWord("DataSection").Family,
    };
    return b.Role != BlockRole::Middle && b.Role != BlockRole::None &&
           std::find(std::begin(families), std::end(families), b.Family) != std::end(families);
}

} // namespace

void FoldEvents(std::string_view line, std::vector<int>& out) {
    out.clear();
    thread_local std::vector<StatementWord> words;
    StatementWords(line, words);
    for (const StatementWord& w : words) {
        const BlockWord b = ClassifyBlockWord(w.Text);
        if (Folds(b))
            out.push_back(b.Role == BlockRole::Opener ? b.Family + 1 : -(b.Family + 1));
    }
    // A comment runs to the end of the line, so its event comes after those of the words. The
    // brace must follow the ";" directly.
    const size_t comment = CommentStart(line);
    if (comment + 1 < line.size()) {
        if (line[comment + 1] == '{')
            out.push_back(kRegion);
        else if (line[comment + 1] == '}')
            out.push_back(-kRegion);
    }
}

bool OpensFold(std::string_view line) {
    thread_local std::vector<int> events;
    FoldEvents(line, events);
    int open = 0;
    // The count stops at zero because a closing word may belong to a block from an earlier line:
    // "EndProcedure : Procedure B()" goes 0, 1 and opens a fold, where a count of -1, 0 would hide
    // it.
    for (int e : events)
        open = e > 0 ? open + 1 : std::max(open - 1, 0);
    return open > 0;
}

std::vector<FoldRange> FoldRanges(int lineCount, const LineAt& lineAt) {
    struct Open {
        int Family;
        int Line;
    };
    std::vector<Open> open;
    std::vector<FoldRange> ranges;
    std::vector<int> events;
    for (int line = 0; line < lineCount; ++line) {
        FoldEvents(lineAt(line), events);
        for (int e : events) {
            if (e > 0) {
                open.push_back({e, line});
                continue;
            }
            const auto it = std::find_if(open.rbegin(), open.rend(),
                                         [&](const Open& o) { return o.Family == -e; });
            if (it == open.rend())
                continue;
            if (line > it->Line)
                ranges.push_back({it->Line, line});
            open.erase(std::next(it).base(), open.end());
        }
    }
    // Ranges were added in the order they closed, inner ones first. For equal first lines the
    // longer comes first.
    std::sort(ranges.begin(), ranges.end(), [](const FoldRange& a, const FoldRange& b) {
        return a.First != b.First ? a.First < b.First : a.Last > b.Last;
    });
    return ranges;
}

std::optional<FoldRange> InnermostFold(const std::vector<FoldRange>& ranges, int line) {
    std::optional<FoldRange> best;
    // Both end lines count as inside, and the shortest range that holds the line wins.
    for (const FoldRange& r : ranges)
        if (r.First <= line && line <= r.Last &&
            (!best || r.Last - r.First < best->Last - best->First))
            best = r;
    return best;
}

} // namespace highlight
