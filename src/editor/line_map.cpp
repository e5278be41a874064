/*
 * Keeps, per block, the number of lines that begin there, plus a sorted list of the row blocks,
 * and answers line and block questions by binary search. Reset and Replace change these two and
 * only lower m_prefixValid; LinesBefore then rebuilds the running sums as far as a question needs.
 */
#include "editor/line_map.h"

#include <algorithm>

namespace editor {

void LineMap::Reset(std::vector<int> lineStarts, std::vector<int> rows) {
    m_blockLines = std::move(lineStarts);
    if (m_blockLines.empty())
        m_blockLines.push_back(1);
    m_rows = std::move(rows);
    m_prefixValid = 0;
}

void LineMap::Replace(int first, int oldLast, std::span<const int> starts,
                      std::span<const int> rows) {
    const int newLast = first + int(starts.size()) - 1;
    if (HasRows() || !rows.empty()) {
        const auto from = std::lower_bound(m_rows.begin(), m_rows.end(), first);
        const auto to = std::upper_bound(from, m_rows.end(), oldLast);
        // Rows behind the edit move with their blocks: replacing blocks 2 to 3 by three makes
        // newLast 4, so row 5 becomes 6. The list stays sorted, as the searches require.
        for (auto it = to; it != m_rows.end(); ++it)
            *it += newLast - oldLast;
        const auto at = m_rows.erase(from, to);
        m_rows.insert(at, rows.begin(), rows.end());
    }
    const int at = std::min(first, BlockCount());
    m_blockLines.erase(m_blockLines.begin() + at,
                       m_blockLines.begin() + std::clamp(oldLast + 1, at, BlockCount()));
    m_blockLines.insert(m_blockLines.begin() + at, starts.begin(), starts.end());
    if (m_blockLines.empty())
        m_blockLines.push_back(1);
    // The sum at index `at` covers only blocks before the edit, so it still holds.
    m_prefixValid = std::min(m_prefixValid, at);
}

bool LineMap::IsRow(int block) const {
    return std::binary_search(m_rows.begin(), m_rows.end(), block);
}

int LineMap::RowsUpTo(int block) const {
    return int(std::upper_bound(m_rows.begin(), m_rows.end(), block) - m_rows.begin());
}

int LineMap::LinesBefore(int block) const {
    block = std::clamp(block, 0, BlockCount());
    // Only the size is checked here; after an edit that keeps the block count, m_prefixValid alone
    // marks the old sums as stale.
    if (m_linePrefix.size() != size_t(BlockCount()) + 1) {
        m_linePrefix.resize(size_t(BlockCount()) + 1);
        m_prefixValid = std::min(m_prefixValid, BlockCount());
    }
    for (; m_prefixValid < block; ++m_prefixValid)
        m_linePrefix[size_t(m_prefixValid) + 1] =
            m_linePrefix[size_t(m_prefixValid)] + m_blockLines[size_t(m_prefixValid)];
    return m_linePrefix[size_t(block)];
}

int LineMap::BlockOfLine(int line) const {
    const int blocks = BlockCount();
    if (line >= LinesBefore(blocks))
        return blocks;
    if (line <= 0)
        return 0;
    // The first block with more lines before it than `line`, less one: the line begins there.
    const auto end = m_linePrefix.begin() + blocks + 1;
    return int(std::upper_bound(m_linePrefix.begin(), end, line) - m_linePrefix.begin()) - 1;
}

int LineMap::LastBlockOf(int line) const {
    int b = BlockOfLine(line);
    if (b < BlockCount() && line == LinesBefore(b + 1) - 1) {
        // The last line that begins in the block goes on in its rows, up to one where another
        // line begins.
        while (IsRow(b + 1)) {
            ++b;
            if (StartsIn(b) > 0)
                break;
        }
    }
    return b;
}

} // namespace editor
