/*
 * Turns lines of PureBasic into indentation decisions by classifying the words that start
 * statements. A line goes through StatementWords, and BlockWordsOf keeps those words that
 * kBlockWords knows, as role and family in line order. IndentAfter then counts depth from left to
 * right within one line, while IndentOfCloser counts from right to left and upwards through the
 * earlier lines. DetectIndentStep looks only at leading blanks. Nothing is kept between calls but
 * per-thread scratch vectors, which are refilled before they are read.
 */
#include "highlight/indentation.h"

#include "base/codepage.h"
#include "highlight/pb_lexer.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace highlight {
namespace {

// IndentOfCloser compares families only for equality, so the order of the values carries no
// meaning. Zero is what a default BlockWord holds, so no block may take it.
enum Family : std::uint8_t {
    kNoFamily,
    kIf,
    kFor,
    kWhile,
    kRepeat,
    kSelect,
    kProcedure,
    kMacro,
    kStructure,
    kStructureUnion,
    kEnumeration,
    kInterface,
    kWith,
    kModule,
    kDeclareModule,
    kDataSection,
    kImport,
    kCompilerIf,
    kCompilerSelect,
};

struct Entry {
    std::string_view Word;
    BlockWord What;
};

constexpr BlockWord Open(Family f) {
    return {BlockRole::Opener, f, false};
}
constexpr BlockWord Middle(Family f, bool inner = false) {
    return {BlockRole::Middle, f, inner};
}
constexpr BlockWord Close(Family f) {
    return {BlockRole::Closer, f, false};
}

// The size must follow the entries: one entry too many does not compile, one too few leaves an
// empty Word, which ClassifyBlockWord cannot match because it drops words under two letters.
constexpr std::array<Entry, 51> kBlockWords = {{
    {"If", Open(kIf)},
    {"Else", Middle(kIf)},
    {"ElseIf", Middle(kIf)},
    {"EndIf", Close(kIf)},
    {"For", Open(kFor)},
    {"ForEach", Open(kFor)},
    {"Next", Close(kFor)},
    {"While", Open(kWhile)},
    {"Wend", Close(kWhile)},
    {"Repeat", Open(kRepeat)},
    {"Until", Close(kRepeat)},
    {"ForEver", Close(kRepeat)},
    {"Select", Open(kSelect)},
    {"Case", Middle(kSelect, true)},
    {"Default", Middle(kSelect, true)},
    {"EndSelect", Close(kSelect)},
    {"Procedure", Open(kProcedure)},
    {"ProcedureC", Open(kProcedure)},
    {"ProcedureDLL", Open(kProcedure)},
    {"ProcedureCDLL", Open(kProcedure)},
    {"EndProcedure", Close(kProcedure)},
    {"Macro", Open(kMacro)},
    {"EndMacro", Close(kMacro)},
    {"Structure", Open(kStructure)},
    {"EndStructure", Close(kStructure)},
    {"StructureUnion", Open(kStructureUnion)},
    {"EndStructureUnion", Close(kStructureUnion)},
    {"Enumeration", Open(kEnumeration)},
    {"EnumerationBinary", Open(kEnumeration)},
    {"EndEnumeration", Close(kEnumeration)},
    {"Interface", Open(kInterface)},
    {"EndInterface", Close(kInterface)},
    {"With", Open(kWith)},
    {"EndWith", Close(kWith)},
    {"Module", Open(kModule)},
    {"EndModule", Close(kModule)},
    {"DeclareModule", Open(kDeclareModule)},
    {"EndDeclareModule", Close(kDeclareModule)},
    {"DataSection", Open(kDataSection)},
    {"EndDataSection", Close(kDataSection)},
    {"Import", Open(kImport)},
    {"ImportC", Open(kImport)},
    {"EndImport", Close(kImport)},
    {"CompilerIf", Open(kCompilerIf)},
    {"CompilerElse", Middle(kCompilerIf)},
    {"CompilerElseIf", Middle(kCompilerIf)},
    {"CompilerEndIf", Close(kCompilerIf)},
    {"CompilerSelect", Open(kCompilerSelect)},
    {"CompilerCase", Middle(kCompilerSelect, true)},
    {"CompilerDefault", Middle(kCompilerSelect, true)},
    {"CompilerEndSelect", Close(kCompilerSelect)},
}};

// `words` holds views into `line` and is stale once this returns; `out` holds plain values, so it
// may outlive the line's text.
void BlockWordsOf(std::string_view line, std::vector<BlockWord>& out) {
    thread_local std::vector<StatementWord> words;
    StatementWords(line, words);
    out.clear();
    for (const StatementWord& w : words)
        if (const BlockWord b = ClassifyBlockWord(w.Text); b.Role != BlockRole::None)
            out.push_back(b);
}

} // namespace

BlockWord ClassifyBlockWord(std::string_view word) {
    // The longest block word has 17 letters; most words are no block words, and most of those
    // fail on the length or the first letter.
    if (word.size() < 2 || word.size() > 17)
        return {};
    // The whole word must match, a name's "$" included: `Next$` has five characters and finds
    // nothing.
    for (const Entry& e : kBlockWords)
        if (e.Word.size() == word.size() && codepage::EqualFoldingAscii(e.Word, word))
            return e.What;
    return {};
}

// Counting tab-led and space-led lines decides the kind of step, the rises between lines its
// width. Indentations of 0, 2, 4, 2, 4 and 8 spaces rise by 2, 2, 2 and 4, so `deltas` holds 2
// three times and 4 once, and the step is two spaces.
IndentStep DetectIndentStep(int lineCount, const LineAt& lineAt) {
    int tabLines = 0, spaceLines = 0, seen = 0;
    std::map<int, int> deltas;
    int smallest = 0;
    int previous = 0; // the spaces of the last line with text
    for (int i = 0; i < lineCount && seen < kStepEvidence; ++i) {
        const std::string line = lineAt(i);
        const std::string_view lead = Indentation(line);
        if (lead.size() == line.size())
            continue; // blank lines tell nothing
        if (!lead.empty()) {
            ++seen;
            if (lead[0] == '\t') {
                ++tabLines;
                // `previous` stays as it was, so the next line is measured against the last one
                // whose width in spaces was known.
                continue;
            }
            ++spaceLines;
        }
        // Spaces followed by a tab have no width countable in spaces; the line still counts as
        // space-led but gives no delta.
        if (lead.find('\t') != std::string_view::npos)
            continue;
        const int spaces = int(lead.size());
        if (spaces > 0 && (smallest == 0 || spaces < smallest))
            smallest = spaces;
        if (spaces > previous)
            ++deltas[spaces - previous];
        previous = spaces;
    }
    if (tabLines > spaceLines)
        return {true, 4};
    // No tab-led line exists here either, since even one would have outnumbered the space-led
    // lines above.
    if (spaceLines == 0)
        return {false, 2};
    int best = smallest, bestCount = 0;
    // The map runs from the smallest delta up and the comparison is strict, so on a tie the
    // smaller delta stays.
    for (auto [delta, count] : deltas)
        if (count > bestCount) {
            best = delta;
            bestCount = count;
        }
    // `best` is still 0 when every space-led indentation also held a tab; a step of no spaces
    // would make IndentLine do nothing.
    return {false, std::max(best, 1)};
}

std::string IndentAfter(std::string_view line, const IndentStep& step) {
    thread_local std::vector<BlockWord> words;
    BlockWordsOf(line, words);
    int depth = 0;
    // A closer at depth 0 belongs to a block of an earlier line and is ignored: `EndIf : If b`
    // ends at 1, `If a : EndIf` at 0.
    for (const BlockWord& b : words) {
        if (b.Role == BlockRole::Opener)
            ++depth;
        else if (b.Role == BlockRole::Middle && depth == 0)
            depth = 1;
        else if (b.Role == BlockRole::Closer && depth > 0)
            --depth;
    }
    std::string indent(Indentation(line));
    for (int i = 0; i < depth; ++i)
        indent += step.Text();
    return indent;
}

std::optional<std::string> IndentOfCloser(int line, const LineAt& lineAt, const IndentStep& step) {
    const std::string own = lineAt(line);
    std::vector<BlockWord> words;
    BlockWordsOf(own, words);
    thread_local std::vector<StatementWord> first;
    StatementWords(own, first);
    // Only a word that starts the line moves it.
    if (words.empty() || first.empty() || ClassifyBlockWord(first[0].Text).Role == BlockRole::None)
        return std::nullopt;
    // Copied, because the scan below refills `words`. The test above ensures that this is also the
    // line's first statement word.
    const BlockWord target = words.front();
    if (target.Role == BlockRole::Opener)
        return std::nullopt;
    int depth = 0;
    for (int i = line - 1; i >= 0; --i) {
        const std::string text = lineAt(i);
        BlockWordsOf(text, words);
        // Backwards within the line too: in `If a : EndIf` the closer must be met first, so that
        // it cancels its own opener.
        for (auto it = words.rbegin(); it != words.rend(); ++it) {
            if (it->Role == BlockRole::Closer) {
                ++depth;
            } else if (it->Role == BlockRole::Opener) {
                if (depth > 0) {
                    // Openers and closers cancel by count, whatever their families. Going up from
                    // an `EndIf` over `Next`, `For` and `If`, the depth runs 1, 0, and the `If` is
                    // the opener left over.
                    --depth;
                    continue;
                }
                // Only the innermost open block is considered: an `EndIf` directly inside an open
                // `For` gets nothing, even with an `If` further up.
                if (it->Family != target.Family)
                    return std::nullopt;
                std::string indent(Indentation(text));
                if (target.Inner)
                    indent += step.Text();
                return indent;
            }
        }
    }
    return std::nullopt;
}

std::string IndentLine(std::string_view line, const IndentStep& step) {
    if (Indentation(line).size() == line.size())
        return std::string(line);
    return step.Text() + std::string(line);
}

// The line's own first character decides, not step.Tabs. A tab step from DetectIndentStep carries
// 4 in Spaces, so up to four leading spaces go under it as well; with a step of two, three leading
// spaces leave one.
std::string OutdentLine(std::string_view line, const IndentStep& step) {
    if (!line.empty() && line[0] == '\t')
        return std::string(line.substr(1));
    size_t spaces = 0;
    while (spaces < line.size() && spaces < size_t(step.Spaces) && line[spaces] == ' ')
        ++spaces;
    return std::string(line.substr(spaces));
}

} // namespace highlight
