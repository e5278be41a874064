// The editor's loader without a document: a large text shaped in parts side by side has the very
// shape it has in one piece, wherever the parts are cut (inside CR LF breaks, in long lines held
// in rows, in groups of short lines, in runs of lines too long to share a block).

#include "editor/text_slices.h"

#include <QTest>
#include <random>
#include <string>

using editor::Grouping;
using editor::ShapeOf;
using editor::TextShape;

namespace {

// Lines of random lengths (now and then longer than kLongLine, or than a shared block takes),
// NULs and Cyrillic among their letters, joined by breaks of all three kinds.
std::string RandomText(unsigned seed, int lines, bool breakAtEnd) {
    std::mt19937 random(seed);
    const std::string letters = std::string("abc \0", 5) + "\xE0\xE1\xFF";
    const char* const breaks[] = {"\r\n", "\n", "\r"};
    std::string text;
    for (int i = 0; i < lines; ++i) {
        const unsigned kind = random() % 40;
        const int length = kind == 0  ? editor::kLongLine + int(random() % 9000)
                           : kind < 4 ? 257 + int(random() % 300)
                                      : int(random() % 60);
        for (int c = 0; c < length; ++c)
            text += letters[random() % letters.size()];
        if (i + 1 < lines || breakAtEnd)
            text += breaks[random() % 3];
    }
    return text;
}

} // namespace

class TextSlicesTest : public QObject {
    Q_OBJECT
private slots:
    void shapeInPartsIsTheShapeInOne_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("group");
        for (int group : {1, 3, 8}) {
            for (bool breakAtEnd : {false, true}) {
                const std::string text =
                    RandomText(unsigned(group * 2 + breakAtEnd), 3000, breakAtEnd);
                QTest::addRow("group %d, %s", group,
                              breakAtEnd ? "a break at the end" : "no break at the end")
                    << QByteArray::fromStdString(text) << group;
            }
            // Fewer lines than parts; lines far longer than a part.
            QTest::addRow("group %d, three lines", group) << QByteArray("a\r\nb\nc") << group;
            std::string lines(30000, 'x');
            lines += "\r\n";
            lines.append(25000, 'y');
            QTest::addRow("group %d, long lines", group)
                << QByteArray::fromStdString(lines) << group;
        }
        QTest::addRow("an empty text") << QByteArray() << 8;
        QTest::addRow("breaks alone") << QByteArray("\r\n\r\n\n\r\r\n\n") << 8;
    }
    void shapeInPartsIsTheShapeInOne() {
        QFETCH(QByteArray, text);
        QFETCH(int, group);
        const std::string_view ansi(text.constData(), size_t(text.size()));
        const TextShape one = ShapeOf(ansi, Grouping{0, 0, group}, 1);
        for (int parts : {2, 3, 4, 7, 64}) {
            const TextShape parted = ShapeOf(ansi, Grouping{0, 0, group}, parts);
            QCOMPARE(parted.lengths, one.lengths);
            QCOMPARE(parted.lineStarts, one.lineStarts);
            QCOMPARE(parted.rows, one.rows);
            QCOMPARE(parted.blockStarts, one.blockStarts);
            QCOMPARE(parted.fingerprints, one.fingerprints);
        }
    }
};

QTEST_GUILESS_MAIN(TextSlicesTest)
#include "text_slices_test.moc"
