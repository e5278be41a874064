#include "editor/block_colourer.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <vector>

namespace editor {
namespace {

QList<QTextLayout::FormatRange> RangesOf(std::span<const base::Colour> colours) {
    QList<QTextLayout::FormatRange> ranges;
    for (size_t i = 0; i < colours.size();) {
        size_t j = i + 1;
        while (j < colours.size() && colours[j] == colours[i])
            ++j;
        if (colours[i] != base::kAutoColour) {
            QTextLayout::FormatRange r;
            r.start = int(i);
            r.length = int(j - i);
            r.format.setForeground(QColor(base::RedOf(colours[i]), base::GreenOf(colours[i]),
                                          base::BlueOf(colours[i])));
            ranges.append(r);
        }
        i = j;
    }
    return ranges;
}

// One colour per offset of `length`, 0 where a format gives none.
std::vector<QRgb> Painted(int length, const QList<QTextLayout::FormatRange>& list) {
    std::vector<QRgb> into(size_t(std::max(length, 0)), 0);
    for (const QTextLayout::FormatRange& r : list)
        for (int i = std::max(r.start, 0); i < r.start + r.length && i < length; ++i)
            into[size_t(i)] = r.format.foreground().color().rgb() | 0x1000000u;
    return into;
}

} // namespace

ColourChange ApplyColours(QTextDocument* document, QTextBlock block,
                          std::span<const base::Colour> colours) {
    const QList<QTextLayout::FormatRange> ranges = RangesOf(colours);
    const QList<QTextLayout::FormatRange> old = block.layout()->formats();
    if (old == ranges) {
        block.setUserState(block.length());
        return {};
    }
    // The lines whose colours changed are what needs painting again, not the whole block. The
    // old formats are of the text the block had when they were set (its length is kept as the
    // block's user state): what lies after an edit is compared from the end.
    ColourChange change{true, 0, block.length()};
    if (const int oldLength = block.userState(); oldLength >= 0) {
        const std::vector<QRgb> was = Painted(oldLength, old);
        const std::vector<QRgb> now = Painted(block.length(), ranges);
        const size_t common = std::min(was.size(), now.size());
        size_t head = 0;
        while (head < common && was[head] == now[head])
            ++head;
        size_t tail = 0;
        while (tail < common - head && was[was.size() - 1 - tail] == now[now.size() - 1 - tail])
            ++tail;
        change.from = int(head);
        change.to = int(now.size() - tail);
    }
    block.setUserState(block.length());
    // The line lays itself out again; the repaint it would ask for is the caller's to ask: the
    // document's layout would often ask for the whole view.
    const QSignalBlocker quiet(document->documentLayout());
    block.layout()->setFormats(ranges);
    document->markContentsDirty(block.position(), block.length());
    return change;
}

} // namespace editor
