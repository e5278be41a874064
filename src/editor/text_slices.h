#pragma once

// The editor's loader: a Windows-1251 text as the document holds it, found in one pass over the
// bytes, and the part of a large text still to go into the document, taken in slices.
//
// In the document, line breaks are '\n' (each a block's end) or U+2028 (short lines sharing a
// block, see GroupLines); a NUL byte is codepage::kNulPlaceholder; a line longer than kLongLine
// goes on in rows of kRowLength characters, blocks of their own.

#include "highlight/text_mark.h"

#include <QString>
#include <QStringView>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace editor {

// A line longer than kLongLine is held in rows of kRowLength characters (the last row takes the
// rest). The document lays a row out whole at each edit of it and each paint: a shorter row is a
// cheaper key.
inline constexpr int kLongLine = 10000;
inline constexpr int kRowLength = 2000;

// Line breaks in any of the three conventions become '\n'; a NUL byte the placeholder.
QString FromAnsiText(std::string_view ansi);
// The document's text back to Windows-1251, every line break (U+2029, U+2028) CR LF.
std::string ToAnsiText(QString text);
// One UTF-16 unit as one byte: '?' for what the code page cannot hold (each half of a character
// outside the Basic Multilingual Plane too, so that the text keeps one byte per position).
char AnsiOfUnit(char16_t u);
bool HasLongLine(QStringView text);

// Where a text that goes into the document in parts stands between them: the line the next part
// goes on with, and how long it is so far; and how many short lines share a block at the most.
struct Grouping {
    int line = 0;
    int length = 0;
    int lines = 8;
};

// The line breaks ('\n') between short lines that share a block become U+2028: the document
// keeps about 130 bytes for each block beside its text, more than a short line's text.
void GroupLines(QString& text, Grouping& at);

// The blocks of a text as the document holds it after FromAnsiText, GroupLines and the rows,
// without the text itself: each block's length in characters, its fingerprint and how many lines
// begin in it, the rows (blocks that continue a long line), and where each block after a line
// break begins in the bytes.
struct TextShape {
    std::vector<highlight::TextMark::Fingerprint> fingerprints;
    std::vector<int> lengths;
    std::vector<int> lineStarts;
    std::vector<int> rows;
    std::vector<size_t> blockStarts;
};
// A large text is shaped in `parts` pieces side by side (as many as suit the machine for 0), to
// the same shape as in one.
TextShape ShapeOf(std::string_view ansi, const Grouping& grouping, int parts = 0);

// Bytes from..to of `ansi` as the document holds them, in one pass: a line break becomes '\n'
// where a block begins after it (`blockStarts`, as TextShape has them, offsets into `ansi`) and
// U+2028 where the next line shares the block. `breaks` counts the line breaks.
QString DocumentText(std::string_view ansi, std::span<const size_t> blockStarts, size_t from,
                     size_t to, int* breaks = nullptr);

// Where a slice of the text that reaches at least to `from` ends: on the first line break at or
// after it that begins a block (never between the CR and the LF of one break), or at the end.
size_t SliceEnd(std::string_view ansi, const std::vector<size_t>& blockStarts, size_t from);

// The part of a text still to go into the document, and how it goes on. It keeps the whole text
// that was set, so that setting the same text again is known without a pass over its shape.
class PendingText {
public:
    bool IsEmpty() const { return m_at >= m_bytes.size(); }
    // What TextLength counts of the rest: its characters, and two for each line break.
    int Length() const { return m_length; }
    // The text `ansi`, in the document up to `from` (a line break between blocks), grouped
    // `lines` short lines a block at the most; its blocks after a line break begin at
    // `blockStarts` (TextShape's).
    void Start(std::string_view ansi, size_t from, int lines, std::vector<size_t> blockStarts);
    void SetLength(int length) { m_length = length; }
    void Clear();
    // Whether the text being loaded is `ansi`, grouped as `lines` would group it.
    bool Holds(std::string_view ansi, int lines) const {
        return !IsEmpty() && lines == m_lines && ansi == m_bytes;
    }
    // Where the next slice of about `size` bytes ends.
    size_t NextEnd(size_t size) const { return SliceEnd(m_bytes, m_blocks, m_at + size); }
    size_t End() const { return m_bytes.size(); }
    // The text up to `end` as the document takes it.
    QString Take(size_t end);

private:
    std::string m_bytes;
    size_t m_at = 0;
    int m_length = 0;
    int m_lines = 0;
    std::vector<size_t> m_blocks; // where the blocks after a line break begin
};

} // namespace editor
