#include "editor/text_slices.h"

#include "base/codepage.h"

#include <algorithm>
#include <array>
#include <system_error>
#include <thread>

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

namespace {

// The shape of a text that begins a block and whose first line is one that may begin a group,
// into `shape` (empty, perhaps with room reserved).
void ShapeOfPart(std::string_view ansi, const Grouping& grouping, TextShape& shape) {
    const std::array<char16_t, 256>& units = DocumentUnits();
    const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(ansi.data());
    const size_t n = ansi.size();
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
}

// Where the line after the one at `from` begins (the end if none does), and whether one does.
size_t NextLineStart(std::string_view ansi, size_t from, bool* found) {
    const size_t n = ansi.size();
    size_t at = from;
    while (at < n && ansi[at] != '\r' && ansi[at] != '\n')
        ++at;
    *found = at < n;
    if (at < n)
        at += ansi[at] == '\r' && at + 1 < n && ansi[at + 1] == '\n' ? 2 : 1;
    return at;
}

// The line breaks in ansi[from, to), where `from` begins a line and `to` begins one or is the
// end (a CR LF break is never cut).
int BreaksIn(std::string_view ansi, size_t from, size_t to) {
    int breaks = 0;
    for (size_t i = from; i < to; ++i) {
        const char c = ansi[i];
        if (c == '\n' || (c == '\r' && (i + 1 >= ansi.size() || ansi[i + 1] != '\n')))
            ++breaks;
    }
    return breaks;
}

// Runs work(k) for each k below `count`, side by side: each but the first on a thread of its own
// where one can be started, the rest here.
template <typename Work> void SideBySide(size_t count, const Work& work) {
    if (count == 0)
        return;
    std::vector<std::thread> threads;
    std::vector<size_t> here{0};
    for (size_t k = 1; k < count; ++k) {
        try {
            threads.emplace_back(work, k);
        } catch (const std::system_error&) {
            here.push_back(k);
        }
    }
    for (size_t k : here)
        work(k);
    for (std::thread& t : threads)
        t.join();
}

// Below this a text is shaped in one piece: threads would cost more than they save.
constexpr size_t kPartedShape = 2 * 1024 * 1024;

} // namespace

TextShape ShapeOf(std::string_view ansi, const Grouping& grouping, int parts) {
    if (parts <= 0)
        parts = ansi.size() < kPartedShape
                    ? 1
                    : int(std::clamp(std::thread::hardware_concurrency(), 1U, 4U));
    if (parts == 1) {
        TextShape shape;
        ShapeOfPart(ansi, grouping, shape);
        return shape;
    }
    // A line whose number is a multiple of the group's size always begins a block, and the shape
    // from it on is that of a text beginning there: the text is cut at such lines, one near each
    // share of the bytes, and the parts are shaped side by side. Cut near each share first (at a
    // line's start), the breaks before each cut counted side by side too; each cut then moves on
    // to the next line whose number is such a multiple.
    const size_t n = ansi.size();
    std::vector<size_t> cuts{0};
    for (int k = 1; k < parts; ++k) {
        bool found = false;
        const size_t at =
            NextLineStart(ansi, std::max(cuts.back(), n / size_t(parts) * size_t(k)), &found);
        if (!found)
            break;
        if (at > cuts.back() && at < n)
            cuts.push_back(at);
    }
    cuts.push_back(n);
    const size_t chunks = cuts.size() - 1;
    std::vector<int> breaks(chunks, 0);
    SideBySide(chunks, [&](size_t k) { breaks[k] = BreaksIn(ansi, cuts[k], cuts[k + 1]); });
    // Each cut on to the next line whose number is a multiple of the group's size; one that
    // finds none before the next cut goes, its part shaped with the one before.
    const int group = std::max(grouping.lines, 1);
    std::vector<size_t> starts{0};
    std::vector<int> lines{0}; // of each part: the breaks of the chunks it begins in
    int line = 0;              // the number of the line at cut k
    for (size_t k = 1; k < chunks; ++k) {
        line += breaks[k - 1];
        lines.back() += breaks[k - 1];
        size_t at = cuts[k];
        bool found = true;
        for (int l = line; found && l % group != 0 && at < cuts[k + 1]; ++l)
            at = NextLineStart(ansi, at, &found);
        if (found && at < cuts[k + 1]) {
            starts.push_back(at);
            lines.push_back(0);
        }
    }
    lines.back() += breaks.back();
    starts.push_back(n);
    cuts = std::move(starts);
    const size_t count = cuts.size() - 1;
    // Room for each part's blocks (its lines, a group's more from the next chunk, its rows) made
    // here: what a thread allocates comes from a heap arena of its own, and the allocator keeps
    // such an arena's freed top.
    std::vector<TextShape> shapes(count);
    for (size_t k = 0; k < count; ++k) {
        const size_t blocks =
            size_t(lines[k]) + size_t(group) + (cuts[k + 1] - cuts[k]) / kRowLength + 2;
        shapes[k].fingerprints.reserve(blocks);
        shapes[k].lengths.reserve(blocks);
        shapes[k].lineStarts.reserve(blocks);
        shapes[k].blockStarts.reserve(blocks);
    }
    SideBySide(count, [&](size_t k) {
        ShapeOfPart(ansi.substr(cuts[k], cuts[k + 1] - cuts[k]), grouping, shapes[k]);
    });
    // Each part but the last ends with a line break, after which it has an empty block of its
    // own: that block is the next part's first.
    TextShape shape = std::move(shapes[0]);
    for (size_t k = 1; k < count; ++k) {
        TextShape& part = shapes[k];
        shape.fingerprints.pop_back();
        shape.lengths.pop_back();
        shape.lineStarts.pop_back();
        const int blocks = int(shape.lengths.size());
        shape.fingerprints.insert(shape.fingerprints.end(), part.fingerprints.begin(),
                                  part.fingerprints.end());
        shape.lengths.insert(shape.lengths.end(), part.lengths.begin(), part.lengths.end());
        shape.lineStarts.insert(shape.lineStarts.end(), part.lineStarts.begin(),
                                part.lineStarts.end());
        for (int row : part.rows)
            shape.rows.push_back(row + blocks);
        for (size_t start : part.blockStarts)
            shape.blockStarts.push_back(start + cuts[k]);
    }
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
