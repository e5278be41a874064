/*
 * Gathers names from two sources and ranks those that complete a prefix. The standard names are
 * built once into a sorted table and found by binary search; the record's names lie in a hash map
 * that AddLine fills and Matching walks in full. Complete merges both by lower-cased name, where
 * the smaller CandidateKind wins, so the order of that enum is also the order of the ranking.
 * WordBefore supplies the prefix from the line at the caret.
 */
#include "highlight/completion.h"

#include "base/codepage.h"
#include "highlight/pb_lexer.h"
#include "highlight/reserved_words.h"
#include "highlight/vocabulary.h"

#include <algorithm>

namespace highlight {
namespace {

struct Indexed {
    std::string Lower;
    Candidate Entry;
};

// An entry the user could type as a name: a name, or "#" and a name ("#WS_ICONIC." with its
// full stop and "float buffer" with its blank are entries of the colouring, no names).
bool IsName(std::string_view entry) {
    // A single character can complete nothing, since a candidate must be longer than a prefix of
    // at least one.
    if (entry.size() < 2)
        return false;
    size_t i = entry[0] == '#' ? 1 : 0;
    if (i >= entry.size() || !IsNameStart(static_cast<unsigned char>(entry[i])))
        return false;
    // A "$" is accepted as the last character only, as in the name of a function that returns a
    // string.
    for (; i < entry.size(); ++i)
        if (!IsNameChar(static_cast<unsigned char>(entry[i])) &&
            !(entry[i] == '$' && i + 1 == entry.size()))
            return false;
    return true;
}

// The reserved words and the vocabulary's names, sorted by their lower-cased form, each once.
const std::vector<Indexed>& StandardNames() {
    static const std::vector<Indexed> names = [] {
        std::vector<Indexed> all;
        for (std::string_view w : ReservedWords())
            all.push_back({codepage::Lower(w), {std::string(w), CandidateKind::Reserved}});
        for (const WordList& list : VocabularyTable) {
            size_t from = 0;
            // An empty entry is skipped by IsName and the walk goes on. After the last entry comma
            // is the list's size, so from becomes size + 1 and ends the loop.
            while (from <= list.Words.size()) {
                size_t comma = list.Words.find(',', from);
                if (comma == std::string_view::npos)
                    comma = list.Words.size();
                const std::string_view entry = list.Words.substr(from, comma - from);
                if (IsName(entry))
                    all.push_back(
                        {codepage::Lower(entry), {std::string(entry), CandidateKind::Vocabulary}});
                from = comma + 1;
            }
        }
        // Stable, so that a reserved word keeps its place before a vocabulary entry of the
        // same name and the first spelling of an entry is the one kept.
        std::stable_sort(all.begin(), all.end(),
                         [](const Indexed& a, const Indexed& b) { return a.Lower < b.Lower; });
        all.erase(
            std::unique(all.begin(), all.end(),
                        [](const Indexed& a, const Indexed& b) { return a.Lower == b.Lower; }),
            all.end());
        return all;
    }();
    return names;
}

bool IsDeclaring(std::string_view word) {
    static constexpr std::string_view kWords[] = {"Define",  "Global",   "Protected", "Static",
                                                  "Shared",  "Threaded", "Dim",       "ReDim",
                                                  "NewList", "NewMap"};
    return std::any_of(std::begin(kWords), std::end(kWords),
                       [&](std::string_view k) { return codepage::EqualFoldingAscii(k, word); });
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

} // namespace

// The first spelling stays, while the kind can only improve: "foo" met as a plain word and later
// as "Procedure Foo" is kept as "foo" of kind Procedure. The order in which lines are read
// therefore never lowers a name's rank.
void RecordNames::Note(std::string_view name, CandidateKind kind) {
    if (name.size() < 2)
        return;
    auto [it, added] =
        m_names.try_emplace(codepage::Lower(name), Candidate{std::string(name), kind});
    if (!added && kind < it->second.Kind)
        it->second.Kind = kind;
}

// Adds to the names already held; Clear starts afresh. Each line is read on its own, with no state
// carried over from the line before. In "Define.i a = f(1, 2), b" the type is skipped, a is a
// variable, the comma inside the brackets is passed over at depth 1, and the one at depth 0 makes
// b a variable too.
void RecordNames::AddLine(std::string_view line) {
    thread_local std::vector<Token> tokens;
    Tokenize(line, tokens);
    const auto text = [&](size_t k) { return line.substr(tokens[k].Start, tokens[k].Length); };
    const auto isSign = [&](size_t k, char c) {
        return k < tokens.size() && tokens[k].Kind == TokenKind::Other &&
               line[tokens[k].Start] == c;
    };
    // The token after a name's type (".s", ".Point"), or the one after the name itself.
    const auto afterType = [&](size_t k) {
        return isSign(k + 1, '.') && k + 2 < tokens.size() && tokens[k + 2].Kind == TokenKind::Word
                   ? k + 3
                   : k + 1;
    };
    bool statementStart = true;
    bool declaring = false;
    bool expectName = false;
    int depth = 0;
    for (size_t k = 0; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        const bool atStart = statementStart;
        statementStart = false;
        if (t.Kind == TokenKind::Other) {
            const char c = line[t.Start];
            // Neither colon of "::" ends a statement: the first sees a colon after it, the second
            // one before it. A single colon does, and drops whatever a declaration on its left had
            // set up.
            if (c == ':' && !isSign(k + 1, ':') && !(k > 0 && isSign(k - 1, ':'))) {
                statementStart = true;
                declaring = expectName = false;
                depth = 0;
            } else if (c == '(' || c == '[') {
                ++depth;
            } else if (c == ')' || c == ']') {
                depth = std::max(depth - 1, 0);
            } else if (c == ',' && declaring && depth == 0) {
                expectName = true;
            } else if (c == '*' && expectName) {
                continue; // a pointer: the name follows
            }
            // Any sign but a comma or "*" ends the wait for a name, so what follows "=" in a
            // declaration is not taken for a declared variable. Only a comma outside brackets
            // starts the wait again.
            if (c != '*')
                expectName = expectName && c == ',';
            continue;
        }
        if (t.Kind == TokenKind::Constant) {
            // Only "#Name =" at the start of a statement defines a constant; other uses count as
            // plain words until a definition is met.
            Note(text(k),
                 atStart && isSign(k + 1, '=') ? CandidateKind::Constant : CandidateKind::Word);
            continue;
        }
        if (t.Kind != TokenKind::Word)
            continue;
        const std::string_view word = text(k);
        if (IsReservedWord(word)) {
            const BlockWord b = ClassifyBlockWord(word);
            // Comparing families takes in the C and DLL forms of Procedure as well; the role keeps
            // out the closing word, which shares the family.
            const bool procedure =
                b.Role == BlockRole::Opener && b.Family == ClassifyBlockWord("Procedure").Family;
            const bool prototype = codepage::EqualFoldingAscii(word, "Prototype") ||
                                   codepage::EqualFoldingAscii(word, "PrototypeC");
            const bool structure = codepage::EqualFoldingAscii(word, "Structure") ||
                                   codepage::EqualFoldingAscii(word, "Interface");
            if (atStart && (procedure || prototype || structure)) {
                // For "Procedure.s Name" the tokens are Procedure, ".", s and Name, so the name is
                // at k + 3; without a type it is at k + 1.
                const size_t name = procedure || prototype ? afterType(k) : k + 1;
                if (name < tokens.size() && tokens[name].Kind == TokenKind::Word) {
                    Note(text(name),
                         structure ? CandidateKind::Structure : CandidateKind::Procedure);
                    k = name;
                }
            } else if (atStart && IsDeclaring(word)) {
                declaring = expectName = true;
                // "Define.i a, b": the type belongs to the keyword.
                if (isSign(k + 1, '.'))
                    k += 2;
            }
            continue;
        }
        // An assignment at the start of a statement also makes a variable, with or without a type:
        // "count = 1" and "count.i = 1" both do.
        if (expectName || (atStart && isSign(afterType(k), '='))) {
            Note(word, CandidateKind::Variable);
            expectName = false;
        } else {
            Note(word, CandidateKind::Word);
        }
    }
}

void RecordNames::AddText(int lineCount, const LineAt& lineAt) {
    for (int i = 0; i < lineCount; ++i)
        AddLine(lineAt(i));
}

std::vector<Candidate> RecordNames::Names() const {
    std::vector<Candidate> out;
    out.reserve(m_names.size());
    for (const auto& [lower, c] : m_names)
        out.push_back(c);
    return out;
}

// The result is a view into line and lives no longer than its text. For "x = #WS_" with the caret
// at the end it is "#WS_"; a lone "#" gives nothing, since a name character must precede the
// caret.
std::string_view WordBefore(std::string_view line, int column) {
    if (column <= 0 || size_t(column) > line.size())
        return {};
    size_t from = size_t(column);
    while (from > 0 && IsNameChar(static_cast<unsigned char>(line[from - 1])))
        --from;
    if (from == size_t(column))
        return {};
    if (from > 0 && line[from - 1] == '#')
        --from;
    return line.substr(from, size_t(column) - from);
}

std::vector<Candidate> Complete(std::string_view prefix, const RecordNames& record) {
    if (prefix.empty())
        return {};
    const std::string lower = codepage::Lower(prefix);
    std::unordered_map<std::string, Candidate> found;
    // The standard names are offered first, so a record's procedure replaces a vocabulary entry of
    // the same name, spelling included, while a plain word of the record leaves the standard
    // spelling in place. A name as long as the prefix is already typed in full and is dropped.
    const auto offer = [&](const std::string& key, const Candidate& c) {
        if (key.size() <= lower.size())
            return;
        auto [it, added] = found.try_emplace(key, c);
        if (!added && c.Kind < it->second.Kind)
            it->second = c;
    };
    const auto& standard = StandardNames();
    // The table is sorted by lower-cased name, so all names with the prefix stand together from
    // here on.
    auto it = std::lower_bound(standard.begin(), standard.end(), lower,
                               [](const Indexed& a, const std::string& p) { return a.Lower < p; });
    for (; it != standard.end() && StartsWith(it->Lower, lower); ++it)
        offer(it->Lower, it->Entry);
    record.Matching(lower, offer);
    std::vector<Candidate> out;
    out.reserve(found.size());
    for (auto& [key, c] : found)
        out.push_back(std::move(c));
    // The keys in found differ, so the last comparison never ties and the result does not depend
    // on the order of the hash map.
    std::sort(out.begin(), out.end(), [&](const Candidate& a, const Candidate& b) {
        if (a.Kind != b.Kind)
            return a.Kind < b.Kind;
        const bool aExact = StartsWith(a.Text, prefix), bExact = StartsWith(b.Text, prefix);
        if (aExact != bExact)
            return aExact;
        if (a.Text.size() != b.Text.size())
            return a.Text.size() < b.Text.size();
        return codepage::Lower(a.Text) < codepage::Lower(b.Text);
    });
    return out;
}

} // namespace highlight
