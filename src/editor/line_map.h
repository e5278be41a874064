#pragma once

// The lines of the editor's text over the blocks of its document. Short lines share a block
// (joined by U+2028, one position as a block's break is); a line longer than RichEdit::kLongLine
// goes on in rows, blocks of their own, each after the first marked as the continuation of the
// block before. The map knows, for each block, how many lines begin in it and whether it is a
// row, and answers from that alone: which block a line begins in, which line a block begins
// with, where a line's blocks end. It never sees the document (or any widget): the control tells
// it what an edit made of the blocks.

#include <span>
#include <vector>

namespace editor {

class LineMap {
public:
    // A text of `lineStarts.size()` blocks, lineStarts[b] lines beginning in block b (a row's
    // count leaves out the line it continues), `rows` the row blocks, sorted.
    void Reset(std::vector<int> lineStarts, std::vector<int> rows);
    // After an edit replaced blocks first..oldLast by as many blocks as `starts` holds (each with
    // the lines that begin in it), of which `rows` (sorted block numbers) are rows.
    void Replace(int first, int oldLast, std::span<const int> starts, std::span<const int> rows);

    int BlockCount() const { return int(m_blockLines.size()); }
    int LineCount() const { return LinesBefore(BlockCount()); }
    bool HasRows() const { return !m_rows.empty(); }
    bool IsRow(int block) const;
    // Whether the block holds part of a line that goes on in rows.
    bool InLongLine(int block) const { return HasRows() && (IsRow(block) || IsRow(block + 1)); }
    int RowsUpTo(int block) const; // rows numbered <= block
    const std::vector<int>& Rows() const { return m_rows; }
    int StartsIn(int block) const { return m_blockLines[size_t(block)]; }
    // Lines that begin in the blocks before `block` (clamped to 0..BlockCount()).
    int LinesBefore(int block) const;
    // The line the block begins with (a row's is the line it continues).
    int LineOfBlock(int block) const { return LinesBefore(block) - (IsRow(block) ? 1 : 0); }
    // The block where `line` begins: BlockCount() past the last line.
    int BlockOfLine(int line) const;
    // The last block that holds part of `line`.
    int LastBlockOf(int line) const;

private:
    std::vector<int> m_rows;
    std::vector<int> m_blockLines{1};
    // The running sum of m_blockLines, valid up to m_prefixValid: a cache that a question fills
    // as far as it needs, so it changes under const.
    mutable std::vector<int> m_linePrefix{0};
    mutable int m_prefixValid = 0;
};

} // namespace editor
