/*
 * Finds all entries of all word lists in one pass over a line, with an Aho-Corasick automaton. The
 * constructor builds a trie, turns it into a full transition table and is the only code here that
 * changes the engine. ForEachAccepted runs the table and checks the characters around each hit;
 * MatchLine, Occurrences and ColourLine are built on it. A list is known by its index plus one, so
 * 0 means no list, and where hits overlap the higher number wins.
 */
#include "highlight/highlight_engine.h"

#include "base/codepage.h"

#include <QtGlobal>
#include <algorithm>
#include <limits>
#include <map>
#include <string>

namespace highlight {
namespace {

// The entries of one list, lower-cased, up to its first empty entry: "a,,b" and "a," hold only
// "a", since the walk over a list's entries stops at the first empty one.
std::vector<std::string> EntriesOf(std::string_view words) {
    std::vector<std::string> entries;
    const std::string lower = codepage::Lower(words);
    size_t from = 0;
    while (true) {
        const size_t comma = lower.find(',', from);
        // After a trailing comma from equals the length, which substr allows and answers with an
        // empty entry, ending the walk.
        std::string entry = lower.substr(from, comma == std::string::npos ? comma : comma - from);
        if (entry.empty())
            break;
        entries.push_back(std::move(entry));
        if (comma == std::string::npos)
            break;
        from = comma + 1;
    }
    return entries;
}

} // namespace

HighlightEngine::HighlightEngine(std::span<const WordList> lists) {
    // Keeps index plus one within 16 bits.
    if (lists.size() >= std::numeric_limits<std::uint16_t>::max())
        qFatal("highlight engine: too many word lists");

    // Word-character classes: the lists share two (letters, none), so each occurrence is
    // tested once per class instead of once per list.
    std::map<std::string, std::uint16_t> classOf;
    std::map<std::string, std::map<std::uint16_t, std::uint16_t>> listsOf; // entry -> class -> list
    for (size_t i = 0; i < lists.size(); ++i) {
        m_listColours.push_back(lists[i].Colour);
        const std::string chars = codepage::Lower(lists[i].WordChars);
        auto [klass, added] = classOf.try_emplace(chars, std::uint16_t(m_wordChar.size()));
        if (added) {
            std::array<bool, 256> isWordChar{};
            // Tested by lower-cased byte, so a capital counts as a word character whenever its
            // small letter is listed.
            for (int b = 0; b < 256; ++b)
                isWordChar[size_t(b)] =
                    chars.find(char(codepage::LowerByte(std::uint8_t(b)))) != std::string::npos;
            m_wordChar.push_back(isWordChar);
        }
        for (std::string& entry : EntriesOf(lists[i].Words)) {
            // An entry in lists 2 and 5 of the same class keeps only 5, which would win anyway.
            // Lists of different classes are kept apart, because the characters around a hit may
            // suit one and not the other.
            std::uint16_t& highest = listsOf[std::move(entry)][klass->second];
            highest = std::max(highest, std::uint16_t(i + 1));
        }
    }

    // The alphabet: the bytes that occur in some entry, each with one symbol; every other byte
    // is symbol 0, which leads back to the root from every state.
    size_t totalLength = 0;
    for (const auto& [entry, byClass] : listsOf) {
        totalLength += entry.size();
        for (unsigned char c : entry)
            if (m_symbolOf[c] == 0)
                m_symbolOf[c] = std::uint8_t(m_symbolCount++);
    }
    // Capitals take the symbol of their small letter, so a line is scanned without making a
    // lower-cased copy.
    for (int b = 0; b < 256; ++b)
        m_symbolOf[size_t(b)] = m_symbolOf[codepage::LowerByte(std::uint8_t(b))];
    // The trie has at most one state per byte of the entries plus the root, so this bound covers
    // each cast of a state to 16 bits below.
    if (totalLength + 1 > std::numeric_limits<std::uint16_t>::max())
        qFatal("highlight engine: vocabulary too large for 16-bit states");

    // The trie of all entries; node 0 is the root, and 0 as a child means "none".
    const size_t symbols = size_t(m_symbolCount);
    m_next.assign(symbols, 0);
    m_patternOf.assign(1, -1);
    for (const auto& [entry, byClass] : listsOf) {
        size_t state = 0;
        for (unsigned char c : entry) {
            std::uint16_t& child = m_next[state * symbols + m_symbolOf[c]];
            if (child == 0) {
                child = std::uint16_t(m_stateCount++);
                m_next.resize(size_t(m_stateCount) * symbols, 0);
                m_patternOf.push_back(-1);
            }
            // Read afresh from the table: the resize above may have moved it and left child
            // dangling.
            state = m_next[state * symbols + m_symbolOf[c]];
        }
        Pattern pattern{std::uint32_t(entry.size()), std::uint32_t(m_acceptances.size()),
                        std::uint32_t(byClass.size())};
        for (auto [klass, list] : byClass)
            m_acceptances.push_back({list, klass});
        // Highest list first, so the scan can stop at the first one whose surroundings fit.
        std::sort(m_acceptances.begin() + pattern.firstAcceptance, m_acceptances.end(),
                  [](const Acceptance& a, const Acceptance& b) { return a.list > b.list; });
        m_patternOf[state] = std::int32_t(m_patterns.size());
        m_patterns.push_back(pattern);
    }

    // Failure links, breadth first, folded into a complete transition table; each state's
    // outputs are chained through the failure links to the longest proper suffix with one.
    std::vector<std::uint16_t> fail(size_t(m_stateCount), 0);
    m_firstOutput.assign(size_t(m_stateCount), 0);
    m_nextOutput.assign(size_t(m_stateCount), 0);
    std::vector<std::uint16_t> queue;
    queue.reserve(size_t(m_stateCount));
    for (size_t c = 0; c < symbols; ++c)
        if (const std::uint16_t child = m_next[c]; child != 0)
            queue.push_back(child);
    // Breadth first matters: a state's suffix is shorter, so its row and outputs are complete
    // before they are copied here. With "she" and "he", the state for "she" has the one for "he"
    // as its next output. Output 0 can end a chain because the root is never an entry, as
    // EntriesOf returns no empty ones.
    for (size_t head = 0; head < queue.size(); ++head) {
        const std::uint16_t state = queue[head];
        const std::uint16_t suffix = fail[state];
        m_nextOutput[state] = m_firstOutput[suffix];
        m_firstOutput[state] = m_patternOf[state] >= 0 ? state : m_firstOutput[suffix];
        for (size_t c = 0; c < symbols; ++c) {
            std::uint16_t& child = m_next[state * symbols + c];
            const std::uint16_t viaSuffix = m_next[suffix * symbols + c];
            if (child == 0) {
                child = viaSuffix;
            } else {
                fail[child] = viaSuffix;
                queue.push_back(child);
            }
        }
    }
}

const HighlightEngine& HighlightEngine::Vocabulary() {
    static const HighlightEngine engine(VocabularyTable);
    return engine;
}

// Calls visit once for each accepted occurrence, with the highest list that fits. Occurrences come
// by the position of their end, and at the same end the longer first.
template <typename Visit>
void HighlightEngine::ForEachAccepted(std::string_view line, Visit&& visit) const {
    const size_t symbols = size_t(m_symbolCount);
    const size_t n = line.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
    size_t state = 0;
    for (size_t end = 0; end < n; ++end) {
        state = m_next[state * symbols + m_symbolOf[bytes[end]]];
        for (std::uint16_t out = m_firstOutput[state]; out != 0; out = m_nextOutput[out]) {
            const Pattern& p = m_patterns[size_t(m_patternOf[out])];
            const size_t start = end + 1 - p.length;
            for (std::uint32_t a = 0; a < p.acceptanceCount; ++a) {
                const Acceptance& acc = m_acceptances[p.firstAcceptance + a];
                const auto& isWordChar = m_wordChar[acc.klass];
                // The line's edges count as boundaries. A class without word characters accepts a
                // hit anywhere, even inside a longer word.
                if ((start == 0 || !isWordChar[bytes[start - 1]]) &&
                    (end + 1 == n || !isWordChar[bytes[end + 1]])) {
                    visit(start, size_t(p.length), acc.list);
                    break;
                }
            }
        }
    }
}

void HighlightEngine::MatchLine(std::string_view line, std::vector<std::uint16_t>& winners) const {
    winners.assign(line.size(), 0);
    ForEachAccepted(line, [&](size_t start, size_t length, std::uint16_t list) {
        // Decided per character, not per hit: if list 3 has "float buffer" and list 7 has "float",
        // the first five characters get 7 and the rest 3.
        for (size_t i = start; i < start + length; ++i)
            winners[i] = std::max(winners[i], list);
    });
}

void HighlightEngine::Occurrences(std::string_view line, std::vector<Occurrence>& out) const {
    out.clear();
    ForEachAccepted(line, [&](size_t start, size_t length, std::uint16_t list) {
        out.push_back({std::uint32_t(start), std::uint32_t(length), list});
    });
}

void HighlightEngine::ColourLine(std::string_view line, std::vector<base::Colour>& colours) const {
    thread_local std::vector<std::uint16_t> winners;
    MatchLine(line, winners);
    colours.resize(winners.size());
    // Undoes the plus one of the list number; characters without a list turn black.
    for (size_t i = 0; i < winners.size(); ++i)
        colours[i] = winners[i] == 0 ? base::Colour(0) : m_listColours[winners[i] - 1u];
}

} // namespace highlight
