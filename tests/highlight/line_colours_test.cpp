// The colour table beside an edited text: what an edit keeps, what it starts afresh, and which
// lines it reports as touched. Lines are written as one letter per character: r, g, b for
// three colours, '.' for the automatic colour; a ruled line that was never computed is "~".

#include "highlight/line_colours.h"
#include "highlight/text_mark.h"

#include <QTest>

#include <random>
#include <string>
#include <vector>

using base::Colour;
using highlight::LineColours;
using highlight::TextMark;

namespace {

Colour ColourOf(char c) {
    switch (c) {
    case 'r':
        return base::Rgb(255, 0, 0);
    case 'g':
        return base::Rgb(0, 255, 0);
    case 'b':
        return base::Rgb(0, 0, 255);
    default:
        return base::kAutoColour;
    }
}

// The reverse of ColourOf for the three colours; whatever else a table holds also comes out as a
// full stop.
char LetterOf(Colour c) {
    for (char l : {'r', 'g', 'b'})
        if (ColourOf(l) == c)
            return l;
    return '.';
}

// "rr.g|bb|~" -> a table of three lines, the last ruled (its length after the "~").
LineColours Table(const QString& picture) {
    // split keeps empty parts, so "rrgg||bb" has an empty line in the middle, and an empty picture
    // is one line of length 0, not a table without lines.
    const QStringList lines = picture.split(QLatin1Char('|'));
    std::vector<int> lengths;
    for (const QString& l : lines)
        lengths.push_back(l.startsWith(QLatin1Char('~')) ? l.mid(1).toInt() : int(l.size()));
    LineColours table;
    // The lengths go in first, as Set then gives a line its colours, one per character. "~4" has
    // no characters to count, so its length is read from the digits.
    table.Reset(lengths);
    for (int i = 0; i < int(lines.size()); ++i) {
        const QString& l = lines[i];
        if (l.startsWith(QLatin1Char('~'))) {
            table.Rule(i);
            continue;
        }
        std::vector<Colour> colours;
        for (QChar c : l)
            colours.push_back(ColourOf(char(c.unicode())));
        table.Set(i, colours);
    }
    return table;
}

QString Picture(const LineColours& table) {
    QStringList lines;
    for (int i = 0; i < table.LineCount(); ++i) {
        // A ruled line is shown by its length alone, so comparing pictures also checks which lines
        // are still ruled.
        if (table.StateOf(i) == LineColours::State::Ruled) {
            lines << QStringLiteral("~%1").arg(table.Length(i));
            continue;
        }
        QString l;
        for (int c = 0; c < table.Length(i); ++c)
            l += QLatin1Char(LetterOf(table.At(i, c)));
        lines << l;
    }
    return lines.join(QLatin1Char('|'));
}

} // namespace

class LineColoursTest : public QObject {
    Q_OBJECT
private slots:
    void splice_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        // A line break counts as one character: in "rrgg|bb|gggr" removing 6 from column 2 takes
        // gg, a break, bb and a break.
        QTest::addColumn<int>("removed");
        QTest::addColumn<QList<int>>("lengths"); // of the lines the edit left, from `line` on
        QTest::addColumn<QString>("after");
        QTest::addColumn<QList<int>>("edit"); // first line, old last line, new last line

        // How many characters came in follows from the lengths: 5 in the new line, less 2 kept
        // before the column and 2 after it, leaves one, which gets the automatic colour.
        QTest::newRow("typed inside a line")
            << "rrgg|bb" << 0 << 2 << 0 << QList<int>{5} << "rr.gg|bb" << QList<int>{0, 0, 0};
        QTest::newRow("typed at a line's end")
            << "rrgg|bb" << 0 << 4 << 0 << QList<int>{5} << "rrgg.|bb" << QList<int>{0, 0, 0};
        QTest::newRow("typed at the start of the last line")
            << "rrgg|bb" << 1 << 0 << 0 << QList<int>{3} << "rrgg|.bb" << QList<int>{1, 1, 1};
        QTest::newRow("one character deleted")
            << "rgb" << 0 << 1 << 1 << QList<int>{2} << "rb" << QList<int>{0, 0, 0};
        QTest::newRow("line break deleted at a line's end: lines join")
            << "rr|gg|bb" << 0 << 2 << 1 << QList<int>{4} << "rrgg|bb" << QList<int>{0, 1, 0};
        QTest::newRow("line break typed at a line's end")
            << "rrgg|bb" << 0 << 4 << 0 << QList<int>{4, 0} << "rrgg||bb" << QList<int>{0, 0, 1};
        QTest::newRow("line break typed inside a line")
            << "rrgg" << 0 << 2 << 0 << QList<int>{2, 2} << "rr|gg" << QList<int>{0, 0, 1};
        QTest::newRow("delete over three lines") << "rrgg|bb|gggr|b" << 0 << 2 << 6 << QList<int>{6}
                                                 << "rrgggr|b" << QList<int>{0, 2, 0};
        // The head stays on the first new line and the tail moves to the last: rr and one new
        // character, a line that is all new, then one new character and gg.
        QTest::newRow("three lines pasted in a line")
            << "rrgg|b" << 0 << 2 << 0 << QList<int>{3, 1, 3} << "rr.|.|.gg|b"
            << QList<int>{0, 0, 2};
        QTest::newRow("selection over a break replaced by two lines")
            << "rrgg|bbbb" << 0 << 3 << 3 << QList<int>{4, 4} << "rrg.|.bbb" << QList<int>{0, 1, 1};
        QTest::newRow("all text removed")
            << "rg|b" << 0 << 0 << 4 << QList<int>{0} << "" << QList<int>{0, 1, 0};
        // A ruled line that was never computed has no colours to keep.
        QTest::newRow("edit in a ruled line")
            << "~4|rr" << 0 << 1 << 0 << QList<int>{5} << ".....|rr" << QList<int>{0, 0, 0};
        QTest::newRow("lines after an edit stay ruled")
            << "rr|~3" << 0 << 2 << 0 << QList<int>{3} << "rr.|~3" << QList<int>{0, 0, 0};
    }
    void splice() {
        QFETCH(QString, before);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(int, removed);
        QFETCH(QList<int>, lengths);
        QFETCH(QString, after);
        QFETCH(QList<int>, edit);
        LineColours table = Table(before);
        std::vector<int> newLengths(lengths.begin(), lengths.end());
        LineColours::Edit e;
        QVERIFY(table.Splice(line, column, removed, newLengths, &e));
        QCOMPARE(Picture(table), after);
        // The outer brackets keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((QList<int>{e.firstLine, e.oldLastLine, e.newLastLine}), edit);
        QCOMPARE(e.oldLineCount, int(before.count(QLatin1Char('|'))) + 1);
    }

    void spliceThatDoesNotFitChangesNothing_data() {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QList<int>>("lengths");
        QTest::newRow("line beyond the table") << 2 << 0 << 0 << QList<int>{1};
        // Column 4, the end of the line, would still be valid; 5 is the first that is not.
        QTest::newRow("column beyond the line") << 0 << 5 << 0 << QList<int>{5};
        QTest::newRow("removal past the end") << 1 << 0 << 3 << QList<int>{0};
        // Nothing is removed, so 2 + 2 characters are kept, and a length of 1 can't hold them.
        QTest::newRow("new line shorter than what was kept") << 0 << 2 << 0 << QList<int>{1};
        QTest::newRow("no new lines") << 0 << 0 << 0 << QList<int>{};
    }
    void spliceThatDoesNotFitChangesNothing() {
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(int, removed);
        QFETCH(QList<int>, lengths);
        LineColours table = Table(QStringLiteral("rrgg|bb"));
        std::vector<int> newLengths(lengths.begin(), lengths.end());
        // The edit report may be null. The unchanged picture shows that a refused edit leaves no
        // half-made change behind.
        QVERIFY(!table.Splice(line, column, removed, newLengths, nullptr));
        QCOMPARE(Picture(table), QStringLiteral("rrgg|bb"));
    }

    void dirtyLinesFollowTheEdits() {
        LineColours table = Table(QStringLiteral("r|g|b|r|g"));
        bool all = false;
        // A freshly filled table reports everything as touched. Taking the report clears it, so
        // the next call finds nothing.
        table.TakeDirtyLines(&all);
        QVERIFY(all);
        QVERIFY(table.TakeDirtyLines(&all).empty());
        QVERIFY(!all);

        const std::vector<Colour> blue(1, ColourOf('b'));
        table.Set(4, blue); // line 4 recoloured
        const int two[] = {1, 0};
        table.Splice(1, 1, 0, two, nullptr); // a break typed after line 1: lines 1, 2
        QVERIFY(table.IsEdited(1) && table.IsEdited(2) && !table.IsEdited(3));
        const int one[] = {1};
        table.Splice(0, 0, 1, one, nullptr); // a character replaced on line 0
        const std::vector<int> lines = table.TakeDirtyLines(&all);
        QVERIFY(!all);
        QCOMPARE(QList<int>(lines.begin(), lines.end()), (QList<int>{0, 1, 2, 5}));
        QVERIFY(!table.IsEdited(1));
        // Putting a ruled line's colours into store touches nothing.
        table.Rule(3);
        table.Set(3, blue, false);
        QVERIFY(table.TakeDirtyLines(&all).empty());
    }

    // The mark against a plain copy of the text under random edits: it must say "differs"
    // exactly when the lines differ, also when edits bring the text back.
    void markAgreesWithTheText() {
        // The standard fixes the sequence of mt19937 for a given seed, and taking a remainder
        // avoids the distributions, whose results may differ between libraries. A failing step can
        // thus be repeated.
        std::mt19937 random(5);
        const auto pick = [&](int n) { return int(random() % unsigned(std::max(n, 1))); };
        // Few and short words, so that random edits can easily restore the marked text, a case
        // that a mere "was edited" flag would get wrong.
        const std::vector<std::u16string> words = {u"", u"a", u"b", u"ab", u"Delay", u"ж"};
        std::vector<std::u16string> text = {u"a", u"b", u"ab", u"", u"Delay"};
        const auto fingerprints = [&] {
            std::vector<TextMark::Fingerprint> f;
            for (const auto& l : text)
                f.push_back(TextMark::Of(l));
            return f;
        };
        TextMark mark;
        mark.Take(fingerprints());
        std::vector<std::u16string> marked = text;
        for (int step = 0; step < 3000; ++step) {
            const int count = int(text.size());
            const int first = pick(count);
            const int last = std::min(count - 1, first + pick(3));
            std::vector<std::u16string> by;
            // The loop runs down to 0, so one to three lines come in. The text therefore keeps at
            // least one line, and pick(count) has something to choose from.
            for (int i = pick(3); i >= 0; --i)
                by.push_back(words[size_t(pick(int(words.size())))]);
            // OnEdit gets the line numbers and the count from before the edit, while Differs below
            // gets the new count.
            mark.OnEdit(first, last, count);
            text.erase(text.begin() + first, text.begin() + last + 1);
            text.insert(text.begin() + first, by.begin(), by.end());
            const auto fingerprintOf = [&](int line) { return TextMark::Of(text[size_t(line)]); };
            QCOMPARE(mark.Differs(int(text.size()), fingerprintOf), text != marked);
            // Now and then the present text becomes the marked one, so marks retaken after edits
            // are tested as well as the first.
            if (pick(5) == 0) {
                mark.Retake(int(text.size()), fingerprintOf);
                marked = text;
                QVERIFY(!mark.Differs(int(text.size()), fingerprintOf));
            }
        }
    }
};

// Runs the slots without a GUI application. The .moc include below is needed because a class with
// Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(LineColoursTest)
#include "line_colours_test.moc"
