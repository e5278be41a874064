#pragma once

// What completes the word before the caret: the names of the record itself (its procedures,
// structures, #constants, variables and other words), the reserved words and the entries of
// the vocabulary, each once (case ignored), best first:
//   1. the record's procedures, structures, #constants and variables, in that order
//   2. the reserved words, then the vocabulary's commands and constants
//   3. the record's other words
// and within each, those that start with the prefix as it is typed (case too) first, then the
// shorter, then in alphabetical order. Windows-1251 text throughout.

#include "highlight/indentation.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace highlight {

enum class CandidateKind : std::uint8_t {
    Procedure,
    Structure,
    Constant,
    Variable,
    Reserved,
    Vocabulary,
    Word,
};

struct Candidate {
    std::string Text; // as it is spelled where it was found
    CandidateKind Kind = CandidateKind::Word;
    bool operator==(const Candidate&) const = default;
};

// The names of one record, read line by line.
class RecordNames {
public:
    void Clear() { m_names.clear(); }
    void AddLine(std::string_view line);
    void AddText(int lineCount, const LineAt& lineAt);
    // The names seen, each with the best kind it had.
    std::vector<Candidate> Names() const;
    // Calls visit(lowerCased, candidate) for each name whose lower-cased form starts with
    // lowerPrefix.
    template <typename Visit> void Matching(std::string_view lowerPrefix, Visit&& visit) const {
        for (const auto& [lower, c] : m_names)
            if (lower.size() >= lowerPrefix.size() &&
                lower.compare(0, lowerPrefix.size(), lowerPrefix) == 0)
                visit(lower, c);
    }

private:
    void Note(std::string_view name, CandidateKind kind);
    std::unordered_map<std::string, Candidate> m_names; // lower-cased name -> first spelling
};

// The word that ends at `column` of line: a name, with its "#" for a constant; empty when the
// character before the column is no name character.
std::string_view WordBefore(std::string_view line, int column);

// The candidates that complete prefix (which must be at least one character): names that
// start with it, case ignored, and are longer than it.
std::vector<Candidate> Complete(std::string_view prefix, const RecordNames& record);

} // namespace highlight
