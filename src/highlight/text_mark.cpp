#include "highlight/text_mark.h"

#include <algorithm>

namespace highlight {

TextMark::Fingerprint TextMark::Hasher::Value() const {
    // A final mix, so that lines that differ only in their last units spread over all bits.
    std::uint64_t h = m_h;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

TextMark::Fingerprint TextMark::Of(std::u16string_view line) {
    Hasher h;
    for (char16_t u : line)
        h.Add(u);
    return h.Value();
}

void TextMark::Take(std::vector<Fingerprint> lines) {
    if (lines.empty())
        lines.push_back(Of({}));
    m_lines = std::move(lines);
    m_head = m_tail = kNone;
}

void TextMark::OnEdit(int firstLine, int oldLastLine, int oldLineCount) {
    m_head = std::min(m_head, std::max(firstLine, 0));
    m_tail = std::min(m_tail, std::max(oldLineCount - 1 - oldLastLine, 0));
}

} // namespace highlight
