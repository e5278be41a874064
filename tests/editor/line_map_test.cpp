// The editor's line map without a document or a widget: after a text is set and after every
// edit of its blocks, each question (where a line begins and ends, which line a block begins
// with, how many rows come before a block) is answered as a count over the blocks themselves
// would answer it. The blocks are written as a string, one letter a block: a digit for a block
// where that many lines begin, 'r' for a row (a block that continues the line before it, with
// no line beginning in it), 'R' for a row where one more line begins.

#include "editor/line_map.h"

#include <QTest>
#include <random>
#include <string>
#include <vector>

using editor::LineMap;

namespace {

struct Block {
    int starts = 1;
    bool row = false;
};

std::vector<Block> Blocks(const std::string& shape) {
    std::vector<Block> blocks;
    for (char c : shape)
        blocks.push_back(c == 'r' ? Block{0, true} : c == 'R' ? Block{1, true} : Block{c - '0'});
    return blocks;
}

void Reset(LineMap& map, const std::vector<Block>& blocks) {
    std::vector<int> starts;
    std::vector<int> rows;
    for (size_t b = 0; b < blocks.size(); ++b) {
        starts.push_back(blocks[b].starts);
        if (blocks[b].row)
            rows.push_back(int(b));
    }
    map.Reset(starts, rows);
}

// Every answer of the map against a count over the blocks; the first wrong one, or empty.
QString Check(const LineMap& map, const std::vector<Block>& blocks) {
    const int n = int(blocks.size());
    if (map.BlockCount() != n)
        return QStringLiteral("block count %1, not %2").arg(map.BlockCount()).arg(n);
    int before = 0;
    int rows = 0;
    // The block each line begins in and the last block holding part of it.
    std::vector<int> firstOf;
    std::vector<int> lastOf;
    for (int b = 0; b < n; ++b) {
        if (map.LinesBefore(b) != before)
            return QStringLiteral("lines before block %1: %2, not %3")
                .arg(b)
                .arg(map.LinesBefore(b))
                .arg(before);
        rows += blocks[size_t(b)].row ? 1 : 0;
        if (map.IsRow(b) != blocks[size_t(b)].row || map.RowsUpTo(b) != rows)
            return QStringLiteral("rows at block %1").arg(b);
        const int first = before - (blocks[size_t(b)].row ? 1 : 0);
        if (map.LineOfBlock(b) != first)
            return QStringLiteral("line of block %1: %2, not %3")
                .arg(b)
                .arg(map.LineOfBlock(b))
                .arg(first);
        if (blocks[size_t(b)].row && !lastOf.empty())
            lastOf.back() = b; // the line before goes on here
        for (int k = 0; k < blocks[size_t(b)].starts; ++k) {
            firstOf.push_back(b);
            lastOf.push_back(b);
        }
        before += blocks[size_t(b)].starts;
    }
    if (map.LineCount() != before)
        return QStringLiteral("line count %1, not %2").arg(map.LineCount()).arg(before);
    for (int line = 0; line < before; ++line)
        if (map.BlockOfLine(line) != firstOf[size_t(line)] ||
            map.LastBlockOf(line) != lastOf[size_t(line)])
            return QStringLiteral("line %1 in blocks %2..%3, not %4..%5")
                .arg(line)
                .arg(map.BlockOfLine(line))
                .arg(map.LastBlockOf(line))
                .arg(firstOf[size_t(line)])
                .arg(lastOf[size_t(line)]);
    if (map.BlockOfLine(before) != n)
        return QStringLiteral("the line after the last begins in block %1")
            .arg(map.BlockOfLine(before));
    return {};
}

} // namespace

class LineMapTest : public QObject {
    Q_OBJECT
private slots:
    void set_data();
    void set();
    void edits();
};

void LineMapTest::set_data() {
    QTest::addColumn<QString>("shape");
    QTest::newRow("one empty line") << "1";
    QTest::newRow("grouped short lines") << "8883";
    QTest::newRow("long line in rows") << "1rrr";
    QTest::newRow("long lines after each other") << "1rr1r1";
    QTest::newRow("short lines around a long one") << "81rr8";
    QTest::newRow("a row where lines begin") << "3rR2";
    QTest::newRow("a row after a group") << "4r";
}

void LineMapTest::set() {
    QFETCH(QString, shape);
    LineMap map;
    const std::vector<Block> blocks = Blocks(shape.toStdString());
    Reset(map, blocks);
    const QString fault = Check(map, blocks);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// Random edits of random blocks: the map follows each as a recount would.
void LineMapTest::edits() {
    std::mt19937 random(21);
    for (int round = 0; round < 20; ++round) {
        std::vector<Block> blocks = Blocks("81rr8R3");
        LineMap map;
        Reset(map, blocks);
        for (int step = 0; step < 60; ++step) {
            const int n = int(blocks.size());
            const int first = int(random() % unsigned(n));
            const int oldLast = first + int(random() % unsigned(std::min(n - first, 4)));
            std::vector<Block> made;
            std::vector<int> starts;
            std::vector<int> rows;
            for (int k = 0, count = 1 + int(random() % 4); k < count; ++k) {
                const int at = first + k;
                const bool row = at > 0 && random() % 3 == 0;
                const Block b{row ? int(random() % 2) : 1 + int(random() % 8), row};
                made.push_back(b);
                starts.push_back(b.starts);
                if (row)
                    rows.push_back(at);
            }
            blocks.erase(blocks.begin() + first, blocks.begin() + oldLast + 1);
            blocks.insert(blocks.begin() + first, made.begin(), made.end());
            // Ask something first, so that the running counts are partly filled before the edit.
            map.LinesBefore(int(random() % unsigned(map.BlockCount() + 1)));
            map.Replace(first, oldLast, starts, rows);
            const QString fault = Check(map, blocks);
            QVERIFY2(
                fault.isEmpty(),
                qPrintable(QStringLiteral("round %1 step %2: %3").arg(round).arg(step).arg(fault)));
        }
    }
}

QTEST_GUILESS_MAIN(LineMapTest)
#include "line_map_test.moc"
