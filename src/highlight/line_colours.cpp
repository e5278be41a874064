/*
 * Keeps a table of per-character colours in step with a text that is stored elsewhere. Reset sizes
 * the table, Splice carries it through an edit, and Set, Fill and Rule move single lines between
 * the three states. The methods share two rules: an explicit line owns a buffer of exactly
 * `length` colours and is never empty, and `m_dirty` is empty while `m_allDirty` is set. Changes
 * gather in the dirty list until TakeDirtyLines hands them out and clears the edited flags.
 */
#include "highlight/line_colours.h"

#include <algorithm>

namespace highlight {

LineColours::LineColours() {
    const int one[] = {0};
    Reset(one);
}

// Clearing before resizing makes every line a fresh one, with no old state or buffer. No lengths
// at all still give one empty line, and a negative length counts as 0.
void LineColours::Reset(std::span<const int> lengths) {
    m_lines.clear();
    m_lines.resize(std::max<size_t>(lengths.size(), 1));
    for (size_t i = 0; i < lengths.size(); ++i)
        m_lines[i].length = std::max(lengths[i], 0);
    m_dirty.clear();
    m_allDirty = true;
}

bool LineColours::Splice(int line, int column, int removed, std::span<const int> newLengths,
                         Edit* edit) {
    const int count = LineCount();
    if (line < 0 || line >= count || column < 0 || column > m_lines[size_t(line)].length ||
        removed < 0 || newLengths.empty())
        return false;
    // Where the removed text ended in the old lines: a line break counts one.
    int endLine = line;
    int remaining = column + removed;
    // A count that ends exactly at a line's end stays in that line; only one more character takes
    // the line break and goes on to the next line.
    while (remaining > m_lines[size_t(endLine)].length) {
        if (endLine + 1 >= count)
            return false;
        remaining -= m_lines[size_t(endLine)].length + 1;
        ++endLine;
    }
    const Line& oldStart = m_lines[size_t(line)];
    const Line& oldEnd = m_lines[size_t(endLine)];
    const int added = int(newLengths.size());
    const int suffix = oldEnd.length - remaining;
    // The new lines must hold what was kept of the old ones.
    if ((added == 1 && newLengths[0] < column + suffix) ||
        (added > 1 && (newLengths[0] < column || newLengths.back() < suffix)))
        return false;

    // Built apart from `m_lines`, because the old first and last lines are still read for their
    // colours and may be the same line.
    std::vector<Line> lines(static_cast<size_t>(added));
    for (int i = 0; i < added; ++i) {
        lines[size_t(i)].length = newLengths[size_t(i)];
        lines[size_t(i)].edited = true;
    }
    // Characters before the change keep their colours, and so do those after it; what was
    // typed or pasted starts in the automatic colour.
    const auto keep = [](const Line& from, int fromAt, Line& to, int toAt, int n) {
        if (n <= 0 || from.state != State::Explicit)
            return;
        // Allocated only once there is a colour to keep. When the edit ends up in one line, the
        // second call finds the buffer of the first and adds to it.
        if (!to.colours) {
            to.colours = std::make_unique<Colour[]>(size_t(to.length));
            std::fill_n(to.colours.get(), to.length, kAutoColour);
            to.state = State::Explicit;
        }
        std::copy_n(from.colours.get() + fromAt, n, to.colours.get() + toAt);
    };
    keep(oldStart, 0, lines.front(), 0, column);
    keep(oldEnd, remaining, lines.back(), lines.back().length - suffix, suffix);

    if (edit)
        *edit = {line, endLine, line + added - 1, count};
    // Replaced in place as far as the counts allow, so that typing within a line moves none of
    // the lines after it.
    const int replaced = endLine - line + 1;
    // With 1 line replaced by 3, one is overwritten and two are inserted; with 3 replaced by 1,
    // one is overwritten and two are erased. `oldStart` and `oldEnd` must not be used from here
    // on.
    const int common = std::min(replaced, added);
    std::move(lines.begin(), lines.begin() + common, m_lines.begin() + line);
    if (added > replaced)
        m_lines.insert(m_lines.begin() + line + common,
                       std::make_move_iterator(lines.begin() + common),
                       std::make_move_iterator(lines.end()));
    else if (replaced > added)
        m_lines.erase(m_lines.begin() + line + common, m_lines.begin() + endLine + 1);

    const int delta = added - replaced;
    const int newEndLine = line + added - 1;
    for (int& d : m_dirty) {
        if (d > endLine)
            d += delta;
        else if (d > newEndLine)
            d = newEndLine;
    }
    if (!m_allDirty)
        for (int l = line; l <= newEndLine; ++l)
            m_dirty.push_back(l);
    // Repeated typing adds the same line again and again; past this size the list gives way to the
    // flag that covers all lines.
    if (m_dirty.size() > m_lines.size() * 2 + 64) {
        m_dirty.clear();
        m_allDirty = true;
    }
    return true;
}

Colour LineColours::At(int line, int column) const {
    if (line < 0 || line >= LineCount())
        return kAutoColour;
    const Line& l = m_lines[size_t(line)];
    if (l.state != State::Explicit || column < 0 || column >= l.length)
        return kAutoColour;
    return l.colours[size_t(column)];
}

// The span points into the line's own buffer, so it must not be used after the line is spliced,
// ruled or made automatic.
std::span<const Colour> LineColours::Stored(int line) const {
    if (line < 0 || line >= LineCount() || m_lines[size_t(line)].state != State::Explicit)
        return {};
    const Line& l = m_lines[size_t(line)];
    return {l.colours.get(), size_t(l.length)};
}

bool LineColours::Set(int line, std::span<const Colour> colours, bool markDirty) {
    if (line < 0 || line >= LineCount())
        return false;
    Line& l = m_lines[size_t(line)];
    // Colours computed for an earlier length of the line are refused here. The false returned is
    // the same as for colours that changed nothing.
    if (colours.size() != size_t(l.length))
        return false;
    // An empty line passes this test as well, which keeps explicit lines from having no
    // characters.
    const bool automatic =
        std::all_of(colours.begin(), colours.end(), [](Colour c) { return c == kAutoColour; });
    if (automatic) {
        if (l.state == State::Automatic)
            return false;
        l.colours.reset();
        l.state = State::Automatic;
        if (markDirty)
            MarkDirty(line);
        return true;
    } else {
        if (l.state == State::Explicit &&
            std::equal(colours.begin(), colours.end(), l.colours.get()))
            return false;
        // An existing buffer has the right size, since a line's length changes only when Reset or
        // Splice replaces the line.
        if (!l.colours)
            l.colours = std::make_unique<Colour[]>(size_t(l.length));
        std::copy(colours.begin(), colours.end(), l.colours.get());
        l.state = State::Explicit;
    }
    if (markDirty)
        MarkDirty(line);
    return true;
}

// A ruled line is refused, as it has no stored colours around the range; Set has to store them
// first. Filling with the automatic colour leaves an explicit line explicit, even if no other
// colour remains.
bool LineColours::Fill(int line, int from, int to, Colour colour) {
    if (line < 0 || line >= LineCount())
        return false;
    Line& l = m_lines[size_t(line)];
    from = std::max(from, 0);
    to = std::min(to, l.length);
    if (from >= to || l.state == State::Ruled)
        return false;
    if (l.state == State::Automatic) {
        if (colour == kAutoColour)
            return false;
        l.colours = std::make_unique<Colour[]>(size_t(l.length));
        std::fill_n(l.colours.get(), l.length, kAutoColour);
        l.state = State::Explicit;
    }
    std::fill(l.colours.get() + from, l.colours.get() + to, colour);
    MarkDirty(line);
    return true;
}

// Does not mark the line dirty, and neither does RuleAll.
void LineColours::Rule(int line) {
    if (line < 0 || line >= LineCount())
        return;
    Line& l = m_lines[size_t(line)];
    l.colours.reset();
    l.state = State::Ruled;
}

void LineColours::RuleAll() {
    for (Line& l : m_lines) {
        l.colours.reset();
        l.state = State::Ruled;
    }
}

void LineColours::MarkDirty(int line) {
    if (!m_allDirty)
        m_dirty.push_back(line);
}

// When all lines are dirty the returned list is empty and only *allLines tells so; a caller
// passing null cannot tell this from no change.
std::vector<int> LineColours::TakeDirtyLines(bool* allLines) {
    if (allLines)
        *allLines = m_allDirty;
    std::vector<int> lines;
    lines.swap(m_dirty);
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    while (!lines.empty() && lines.back() >= LineCount())
        lines.pop_back();
    // An edited line is either in the list or covered by the flag, so these two branches reach
    // every edited mark.
    if (m_allDirty) {
        for (Line& l : m_lines)
            l.edited = false;
    } else {
        for (int line : lines)
            m_lines[size_t(line)].edited = false;
    }
    m_allDirty = false;
    return lines;
}

} // namespace highlight
