#pragma once

// The highlighter's matcher: every list of a vocabulary compiled into one automaton over the
// lower-cased Windows-1251 bytes, which colours a line in one left-to-right walk.
//
// The answer is exactly what applying the lists one by one leaves: every occurrence of an entry
// counts (overlapping ones too), an occurrence is accepted when the characters on both sides of
// it are no word characters of its list (the line's ends always count as boundaries), and each
// character ends in the colour of the highest-numbered list with an accepted occurrence over it.
// Case is ignored as far as codepage::LowerByte (Windows' CharLowerA for 1251) reaches; the
// lower-casing keeps every character in its column. Lines never share an occurrence, so each
// line can be coloured on its own.

#include "highlight/vocabulary.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace highlight {

class HighlightEngine {
public:
    // Compiles the lists (element i is list i + 1). An empty entry ends its list, as it ends
    // the walk over the list's entries.
    explicit HighlightEngine(std::span<const WordList> lists);

    // The engine of the VocabularyTable, compiled on first use.
    static const HighlightEngine& Vocabulary();

    // For every character of line, the number of the list that colours it (1 to the number of
    // lists), or 0 where none does. `winners` is resized to the line's length.
    void MatchLine(std::string_view line, std::vector<std::uint16_t>& winners) const;

    // The colours that a cycle leaves on line: the winning list's colour, black (0) elsewhere.
    void ColourLine(std::string_view line, std::vector<base::Colour>& colours) const;

    // One accepted occurrence of an entry, with the highest-numbered list that accepts it there.
    struct Occurrence {
        std::uint32_t Start = 0;
        std::uint32_t Length = 0;
        std::uint16_t List = 0;
    };
    // Every accepted occurrence in line, in the order of their ends (the longer first where two
    // end together). The search uses it to tell a whole entry from a piece of one.
    void Occurrences(std::string_view line, std::vector<Occurrence>& out) const;

private:
    struct Acceptance {
        std::uint16_t list;  // the highest-numbered list of this word-character class
        std::uint16_t klass; // index into m_wordChar
    };
    struct Pattern {
        std::uint32_t length;
        std::uint32_t firstAcceptance; // into m_acceptances, highest list first
        std::uint32_t acceptanceCount;
    };

    template <typename Visit> void ForEachAccepted(std::string_view line, Visit&& visit) const;

    int m_symbolCount = 1;
    int m_stateCount = 1;
    std::array<std::uint8_t, 256> m_symbolOf{}; // byte -> symbol of its lower-cased form
    std::vector<std::uint16_t> m_next;          // state * m_symbolCount + symbol -> state
    std::vector<std::uint16_t> m_firstOutput;   // state -> first state of its output chain
    std::vector<std::uint16_t> m_nextOutput;    // output state -> next shorter one, 0 ends
    std::vector<std::int32_t> m_patternOf;      // output state -> pattern
    std::vector<Pattern> m_patterns;
    std::vector<Acceptance> m_acceptances;
    std::vector<std::array<bool, 256>> m_wordChar; // per class: is the byte a word character
    std::vector<base::Colour> m_listColours;       // list number - 1 -> colour
};

} // namespace highlight
