#include "editor/text_slices.h"

#include "base/codepage.h"

#include <algorithm>
#include <array>

namespace editor {

using highlight::TextMark;

namespace {

// A line longer than this has a block of its own: an edit lays its whole block out again.
constexpr int kGroupLineLength = 256;

// Whether the line break before line `next` (of nextLength characters, after a line of
// previousLength) joins the two lines in one block.
bool JoinsLines(const Grouping& g, int next, int previousLength, int nextLength) {
    return next % g.lines != 0 && previousLength <= kGroupLineLength &&
           nextLength <= kGroupLineLength;
}

// The length of the line that starts at `from`.
int LineLengthAt(std::string_view ansi, size_t from) {
    size_t end = from;
    while (end < ansi.size() && ansi[end] != '\r' && ansi[end] != '\n')
        ++end;
    return int(end - from);
}

// What the document holds for each byte: the code page's character, the placeholder for NUL.
// A table, one load a character.
const std::array<char16_t, 256>& DocumentUnits() {
    static const std::array<char16_t, 256> units = [] {
        std::array<char16_t, 256> table{};
        for (int b = 0; b < 256; ++b)
            table[size_t(b)] = b == 0 ? codepage::kNulPlaceholder
                                      : codepage::ToUnicode(static_cast<unsigned char>(b));
        return table;
    }();
    return units;
}

} // namespace

// Line breaks in any of the three conventions become the document's own ('\n'); a NUL byte
// becomes the placeholder that shows it. One pass: QString::replace on a large record with a
// line break every few dozen characters costs far more than the conversion itself.
QString FromAnsiText(std::string_view ansi) {
    const std::array<char16_t, 256>& units = DocumentUnits();
    QString text(qsizetype(ansi.size()), Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(text.data());
    char16_t* const start = d;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(ansi.data());
    const unsigned char* const end = s + ansi.size();
    for (; s < end; ++s) {
        if (*s == '\r') {
            if (s + 1 < end && s[1] == '\n')
                ++s;
            *d++ = u'\n';
        } else {
            *d++ = units[*s];
        }
    }
    text.truncate(d - start);
    return text;
}

bool HasLongLine(QStringView text) {
    qsizetype start = 0;
    for (qsizetype at = text.indexOf(u'\n'); at >= 0; at = text.indexOf(u'\n', start)) {
        if (at - start > kLongLine)
            return true;
        start = at + 1;
    }
    return text.size() - start > kLongLine;
}

void GroupLines(QString& text, Grouping& at) {
    // One pass: a break is settled once the line after it has ended (or the text has), when the
    // lengths of the lines on both sides of it are known.
    QChar* d = text.data();
    const qsizetype n = text.size();
    qsizetype pending = -1; // the break not settled yet
    int before = 0;         // the length of the line before it
    int length = at.length; // of the line so far
    auto settle = [&] {
        if (pending >= 0 && JoinsLines(at, at.line, before, length))
            d[pending] = QChar(QChar::LineSeparator);
    };
    for (qsizetype i = 0; i < n; ++i) {
        if (d[i] != QLatin1Char('\n')) {
            ++length;
            continue;
        }
        settle();
        pending = i;
        before = length;
        length = 0;
        ++at.line;
    }
    settle();
    at.length = length;
}

TextShape ShapeOf(std::string_view ansi, const Grouping& grouping) {
    const std::array<char16_t, 256>& units = DocumentUnits();
    const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(ansi.data());
    const size_t n = ansi.size();
    TextShape shape;
    TextMark::Hasher h;
    int length = 0; // of the block so far
    int starts = 1; // lines that begin in the block
    int line = 0;
    auto endBlock = [&] {
        shape.fingerprints.push_back(h.Value());
        shape.lengths.push_back(length);
        shape.lineStarts.push_back(starts);
        h = {};
        length = 0;
    };
    // A line at a time: its length is known before its characters are read (the grouping needs
    // it), so they go into the fingerprint without a test each.
    size_t at = 0; // where the line begins
    int lineLength = LineLengthAt(ansi, 0);
    for (;;) {
        const unsigned char* s = bytes + at;
        const unsigned char* const end = s + lineLength;
        if (lineLength > kLongLine) {
            // In rows: each after the first a block of its own.
            while (s < end) {
                if (length >= kRowLength) {
                    endBlock();
                    starts = 0;
                    shape.rows.push_back(int(shape.lengths.size()));
                }
                const int take = int(std::min<std::ptrdiff_t>(kRowLength - length, end - s));
                for (const unsigned char* const stop = s + take; s < stop; ++s)
                    h.Add(units[*s]);
                length += take;
            }
        } else {
            for (; s < end; ++s)
                h.Add(units[*s]);
            length += lineLength;
        }
        at += size_t(lineLength);
        if (at >= n)
            break;
        // The line break: CR LF, CR or LF.
        at += bytes[at] == '\r' && at + 1 < n && bytes[at + 1] == '\n' ? 2 : 1;
        ++line;
        const int nextLength = LineLengthAt(ansi, at);
        if (JoinsLines(grouping, line, lineLength, nextLength)) {
            h.Add(char16_t(QChar::LineSeparator));
            ++length;
            ++starts;
        } else {
            endBlock();
            starts = 1;
            shape.blockStarts.push_back(at);
        }
        lineLength = nextLength;
    }
    endBlock();
    return shape;
}

QString DocumentText(std::string_view ansi, std::span<const size_t> blockStarts, size_t from,
                     size_t to, int* breaks) {
    const std::array<char16_t, 256>& units = DocumentUnits();
    to = std::min(to, ansi.size());
    from = std::min(from, to);
    QString text(qsizetype(to - from), Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(text.data());
    char16_t* const start = d;
    const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(ansi.data());
    auto block = std::upper_bound(blockStarts.begin(), blockStarts.end(), from);
    int count = 0;
    for (size_t i = from; i < to; ++i) {
        const unsigned char c = bytes[i];
        if (c != '\r' && c != '\n') {
            *d++ = units[c];
            continue;
        }
        if (c == '\r' && i + 1 < to && bytes[i + 1] == '\n')
            ++i;
        // The next line begins at i + 1: in a block of its own, or in this one.
        while (block != blockStarts.end() && *block <= i)
            ++block;
        const bool ends = block != blockStarts.end() && *block == i + 1;
        *d++ = ends ? u'\n' : char16_t(QChar::LineSeparator);
        ++count;
    }
    text.truncate(d - start);
    if (breaks)
        *breaks = count;
    return text;
}

size_t SliceEnd(std::string_view ansi, const std::vector<size_t>& blockStarts, size_t from) {
    if (from >= ansi.size())
        return ansi.size();
    for (auto it = std::upper_bound(blockStarts.begin(), blockStarts.end(), from);
         it != blockStarts.end(); ++it) {
        const size_t s = *it;
        const size_t at = s >= 2 && ansi[s - 2] == '\r' && ansi[s - 1] == '\n' ? s - 2 : s - 1;
        if (at >= from)
            return at;
    }
    return ansi.size();
}

std::string ToAnsiText(QString text) {
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return codepage::FromQString(text);
}

char AnsiOfUnit(char16_t u) {
    if (u < 0x80)
        return char(u);
    if (QChar::isSurrogate(u))
        return '?';
    const int b = codepage::FromUnicode(u);
    return b < 0 ? '?' : char(b);
}

void PendingText::Start(std::string_view ansi, size_t from, int lines,
                        std::vector<size_t> blockStarts) {
    Clear();
    if (from >= ansi.size())
        return;
    m_bytes.assign(ansi);
    m_blocks = std::move(blockStarts);
    m_at = from;
    m_lines = lines;
}

void PendingText::Clear() {
    std::string().swap(m_bytes);
    std::vector<size_t>().swap(m_blocks);
    m_at = 0;
    m_length = 0;
}

QString PendingText::Take(size_t end) {
    end = std::min(end, m_bytes.size());
    int breaks = 0;
    QString slice = DocumentText(m_bytes, m_blocks, m_at, end, &breaks);
    m_length -= int(slice.size()) + breaks;
    m_at = end;
    return slice;
}

} // namespace editor
