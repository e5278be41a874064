#pragma once

// The text of an edited document as it stood at a mark (when it was saved, when it was last
// coloured), kept as one fingerprint per line, so that "does the text still equal the text at
// the mark?" costs work in proportion to the lines edited since, not to the text.
//
// The owner reports every edit (which lines of the text before it were replaced, OnEdit); the
// mark then knows the one stretch of lines in which the text can differ: the lines before the
// first edited line and those after the last one are the marked lines themselves. Only that
// stretch is compared, by fingerprint, and only that stretch is taken again at the next mark.
//
// A fingerprint is a 64-bit hash of a line's UTF-16 text; two different lines could share one
// with a chance of about 2^-64 per compared line.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

namespace highlight {

class TextMark {
public:
    using Fingerprint = std::uint64_t;

    // Fingerprint of one line; Add() feeds one UTF-16 unit at a time, Value() ends the line.
    class Hasher {
    public:
        void Add(char16_t unit) { m_h = (m_h ^ unit) * 0x100000001b3ull; }
        Fingerprint Value() const;

    private:
        std::uint64_t m_h = 0xcbf29ce484222325ull;
    };
    static Fingerprint Of(std::u16string_view line);

    // The text at the mark is the given lines.
    void Take(std::vector<Fingerprint> lines);
    // Lines firstLine..oldLastLine of a text of oldLineCount lines were replaced (by any number
    // of lines, at least one).
    void OnEdit(int firstLine, int oldLastLine, int oldLineCount);

    // Whether a text of `lineCount` lines, whose line i has the fingerprint fingerprintOf(i),
    // differs from the text at the mark.
    template <typename FingerprintOf>
    bool Differs(int lineCount, FingerprintOf fingerprintOf) const;
    // The text of `lineCount` lines becomes the marked one; only the lines edited since the last
    // mark are asked for.
    template <typename FingerprintOf> void Retake(int lineCount, FingerprintOf fingerprintOf);

    // Whether any edit was reported since the mark (the text may still be the same).
    bool IsEdited() const { return m_head != kNone; }

private:
    static constexpr int kNone = std::numeric_limits<int>::max();
    std::vector<Fingerprint> m_lines{Of({})};
    int m_head = kNone; // lines before it are unchanged since the mark
    int m_tail = kNone; // so many lines at the end are unchanged since the mark
};

template <typename FingerprintOf>
bool TextMark::Differs(int lineCount, FingerprintOf fingerprintOf) const {
    if (lineCount != int(m_lines.size()))
        return true;
    if (m_head == kNone)
        return false;
    const int end = lineCount - m_tail;
    for (int line = m_head; line < end; ++line)
        if (fingerprintOf(line) != m_lines[size_t(line)])
            return true;
    return false;
}

template <typename FingerprintOf>
void TextMark::Retake(int lineCount, FingerprintOf fingerprintOf) {
    if (m_head != kNone) {
        const int marked = int(m_lines.size());
        const int head = std::min(m_head, lineCount);
        const int tail = std::min(m_tail, std::min(lineCount, marked) - head);
        const int oldEnd = marked - tail;
        const int newEnd = lineCount - tail;
        // Replaced in place as far as the counts allow.
        const int common = std::min(oldEnd, newEnd) - head;
        for (int i = 0; i < common; ++i)
            m_lines[size_t(head + i)] = fingerprintOf(head + i);
        if (newEnd > oldEnd) {
            std::vector<Fingerprint> more;
            more.reserve(size_t(newEnd - oldEnd));
            for (int line = oldEnd; line < newEnd; ++line)
                more.push_back(fingerprintOf(line));
            m_lines.insert(m_lines.begin() + oldEnd, more.begin(), more.end());
        } else if (oldEnd > newEnd) {
            m_lines.erase(m_lines.begin() + newEnd, m_lines.begin() + oldEnd);
        }
    }
    m_head = m_tail = kNone;
}

} // namespace highlight
