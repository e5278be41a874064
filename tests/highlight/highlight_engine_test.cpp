/*
 * Tests the vocabulary colouring by running lines through HighlightEngine and through ListByList,
 * a plain pass over the same word lists, and asking for equal colours. Hand-written lines are also
 * held to expected class letters, first with the real vocabulary and then with small made-up lists
 * that bring out single matching rules. The corpus and the random lines check only that the two
 * ways agree, so reference files pin down the colours themselves.
 */
#include "base/codepage.h"
#include "highlight/highlight_engine.h"
#include "support/colour_classes.h"
#include "support/random_lines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

using base::Colour;
using highlight::HighlightEngine;

namespace {

std::vector<Colour> Engine(const std::string& line) {
    std::vector<Colour> colours;
    HighlightEngine::Vocabulary().ColourLine(line, colours);
    return colours;
}

} // namespace

class HighlightEngineTest : public QObject {
    Q_OBJECT
private slots:
    void coloursPerCharacter_data();
    void coloursPerCharacter();
    void listSubtleties_data();
    void listSubtleties();
    void agreesWithListByListOnCorpus();
    void agreesWithListByListOnRandomLines();
    void coloursMatchReferenceFiles();
};

void HighlightEngineTest::coloursPerCharacter_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("classes");
    // In the expected letters g marks keywords and o commands; b covers constants, digits,
    // brackets and comparison signs, c Russian letters and some other signs. A full stop is a
    // character that no list has coloured.
    const auto row = [](const char* name, const QString& line, const char* classes) {
        QTest::newRow(name) << line << QString::fromLatin1(classes);
    };
    row("small delay is the keyword", QStringLiteral("delay"), "ggggg");
    row("Delay: the keyword list comes after the command list", QStringLiteral("Delay"), "ggggg");
    row("capital DELAY", QStringLiteral("DELAY"), "ggggg");
    row("letter before: MyDelay", QStringLiteral("MyDelay"), ".......");
    row("letter after: Delayed", QStringLiteral("Delayed"), ".......");
    row("capital letter after: DelayX", QStringLiteral("DelayX"), "......");
    // A digit is no word character for the keyword list, so Delay is found although the name goes
    // on; the digit then gets its own colour. The underscore in the next row behaves the same way.
    row("digit after: Delay2", QStringLiteral("Delay2"), "gggggb");
    row("underscore before: my_Delay", QStringLiteral("my_Delay"), "...ggggg");
    row("hash before: #Delay", QStringLiteral("#Delay"), ".ggggg");
    row("bracket after: Delay(", QStringLiteral("Delay("), "gggggb");
    row("indented call", QStringLiteral("  Delay(500)"), "..gggggbbbbb");
    row("Russian letters are no word characters", QStringLiteral("ДелайDelay"), "cccccggggg");
    row("constant over its command word", QStringLiteral("#PB_Particle_Box"), "bbbbbbbbbbbbbbbb");
    // The x in front rejects the whole constant, but the underscore before Box doesn't reject the
    // command: 14 characters stay plain and three are coloured.
    row("letter before the hash: only Box", QStringLiteral("x#PB_Particle_Box"),
        "..............ooo");
    // The command covers all 14 characters; the digits have a list of their own that wins over it,
    // so the 3 changes colour and the D stays as it was.
    row("digit inside a command", QStringLiteral("CreateSprite3D"), "oooooooooooobo");
    row("digits inside a command", QStringLiteral("Base64Decoder"), "oooobbooooooo");
    row("entry with one blank", QStringLiteral("float buffer"), "oooooooooooo");
    row("two blanks match nothing", QStringLiteral("float  buffer"), ".............");
    row("If", QStringLiteral("If"), "gg");
    row("IF", QStringLiteral("IF"), "gg");
    row("EndIf", QStringLiteral("EndIf"), "ggggg");
    row("CompilerIf", QStringLiteral("CompilerIf"), "gggggggggg");
    row("window call", QStringLiteral("OpenWindow(0, 10, 20, 300, 200, Title$)"),
        "oooooooooobb..bb..bb..bbb..bbb........b");
    // The semicolon is just a sign with a colour here. This engine knows no comments, as ";Delay"
    // further down shows with its keyword still coloured.
    row("comment in Russian", QStringLiteral("; Пауза"), "c.ccccc");
    // All 33 letters are tried because Ё and ё lie outside the unbroken run of the others in
    // Windows-1251.
    row("capital Russian alphabet", QStringLiteral("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"),
        "ccccccccccccccccccccccccccccccccc");
    row("small Russian alphabet", QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюя"),
        "ccccccccccccccccccccccccccccccccc");
    row("whole constant", QStringLiteral("#PB_Window_SystemMenu"), "bbbbbbbbbbbbbbbbbbbbb");
    row("constant that is no entry", QStringLiteral("#PB_Window_Foo"), "..............");
    row("entry with its full stop", QStringLiteral("#WS_ICONIC."), "bbbbbbbbbbb");
    row("without the full stop", QStringLiteral("#WS_ICONIC"), "..........");
    row("entry with its underscore", QStringLiteral("SendMessage_(0)"), "oooooooooooobbb");
    row("without the underscore", QStringLiteral("SendMessage(0)"), "...........bbb");
    row("words after a comment sign", QStringLiteral(";Delay"), "cggggg");
    row("minus and braces", QStringLiteral("a-{b}"), ".cc.c");
    row("comparison signs", QStringLiteral("If a<>b"), "gg..bb.");
    row("empty line", QString(), "");
}

void HighlightEngineTest::coloursPerCharacter() {
    QFETCH(QString, line);
    QFETCH(QString, classes);
    const std::string ansi = codepage::FromQString(line);
    QCOMPARE(Classes(Engine(ansi)), classes);
    // ListByList is held to the letters as well, so the pass that judges the engine in the later
    // tests is itself tested.
    QCOMPARE(Classes(ListByList(highlight::VocabularyTable, ansi)), classes);
}

void HighlightEngineTest::listSubtleties_data() {
    // A list is a comma-separated text of words plus the characters that reject an occurrence when
    // they stand beside it. With no such characters a word is found inside other words too.
    QTest::addColumn<QString>("words1");
    QTest::addColumn<QString>("chars1");
    QTest::addColumn<QString>("words2");
    QTest::addColumn<QString>("chars2");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("classes");
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    // Colour 1 is 'o', colour 2 'g' below.
    QTest::newRow("empty entry ends the list")
        << QStringLiteral("ab,,cd") << letters << QString() << QString() << QStringLiteral("ab cd")
        << QStringLiteral("oo...");
    QTest::newRow("trailing comma ends the list")
        << QStringLiteral("ab,") << letters << QString() << QString() << QStringLiteral("ab")
        << QStringLiteral("oo");
    // The "aa" at 1 and the one at 2 share a character, so the search must go on one character
    // further and not behind the match.
    QTest::newRow("overlapping occurrences all count")
        << QStringLiteral("aa") << QString() << QString() << QString() << QStringLiteral("baaab")
        << QStringLiteral(".ooo.");
    // The occurrence at 1 has an x before it and is dropped; the one at 4 must still be found.
    QTest::newRow("rejected occurrence does not hide the next one")
        << QStringLiteral("ab") << letters << QString() << QString() << QStringLiteral("xab ab")
        << QStringLiteral("....oo");
    // Here bc is accepted between a and d and paints over the two middle letters. The next row
    // gives it letters as word characters, and then a and d reject it.
    QTest::newRow("later list wins where both match")
        << QStringLiteral("abcd") << letters << QStringLiteral("bc") << QString()
        << QStringLiteral("abcd") << QStringLiteral("oggo");
    QTest::newRow("earlier list keeps what the later one rejects")
        << QStringLiteral("abcd") << letters << QStringLiteral("bc") << letters
        << QStringLiteral("abcd") << QStringLiteral("oooo");
    // The set XYZ must reject both x and Y, so the set and the line are folded alike; only the
    // last ab, after a blank, is left.
    QTest::newRow("word characters are lower-cased")
        << QStringLiteral("ab") << QStringLiteral("XYZ") << QString() << QString()
        << QStringLiteral("xab Yab ab-") << QStringLiteral("........oo.");
    // One word under two rules: the first list colours both places, the second only the one after
    // the blank. Equal words of different lists therefore can't share one set of word characters.
    QTest::newRow("same entry in two lists of different classes")
        << QStringLiteral("ab") << QString() << QStringLiteral("ab") << letters
        << QStringLiteral("xab ab") << QStringLiteral(".oo.gg");
    QTest::newRow("Cyrillic capitals fold to small")
        << QStringLiteral("жук") << QString() << QString() << QString() << QStringLiteral("ЖУК Жук")
        << QStringLiteral("ooo.ooo");
}

void HighlightEngineTest::listSubtleties() {
    QFETCH(QString, words1);
    QFETCH(QString, chars1);
    QFETCH(QString, words2);
    QFETCH(QString, chars2);
    QFETCH(QString, line);
    QFETCH(QString, classes);
    const std::string w1 = codepage::FromQString(words1), c1 = codepage::FromQString(chars1);
    const std::string w2 = codepage::FromQString(words2), c2 = codepage::FromQString(chars2);
    // The order of the lists is their precedence: the second paints over the first.
    const std::vector<highlight::WordList> lists = {{w1, c1, highlight::CommandColour},
                                                    {w2, c2, highlight::KeywordColour}};
    const HighlightEngine engine(lists);
    const std::string ansi = codepage::FromQString(line);
    std::vector<Colour> colours;
    engine.ColourLine(ansi, colours);
    QCOMPARE(Classes(colours), classes);
    QCOMPARE(Classes(ListByList(lists, ansi)), classes);
}

void HighlightEngineTest::agreesWithListByListOnCorpus() {
    const QList<CorpusFile> corpus = Corpus();
    QVERIFY(!corpus.isEmpty());
    for (const CorpusFile& file : corpus) {
        // An empty file would pass the loop without checking a single line, just as an empty
        // corpus would pass the loop around it.
        QVERIFY2(!file.lines.isEmpty(), qPrintable(file.name));
        for (qsizetype i = 0; i < file.lines.size(); ++i) {
            const std::string& line = file.lines[i];
            QVERIFY2(Engine(line) == ListByList(highlight::VocabularyTable, line),
                     qPrintable(QStringLiteral("%1 line %2").arg(file.name).arg(i + 1)));
        }
    }
}

void HighlightEngineTest::agreesWithListByListOnRandomLines() {
    constexpr unsigned kSeed = 20240605;
    RandomLines maker(kSeed);
    for (int i = 0; i < 20000; ++i) {
        const std::string line = maker.Line();
        const auto expected = ListByList(highlight::VocabularyTable, line);
        const auto actual = Engine(line);
        // The message puts both colourings under each other; QFAIL ends the slot at the first
        // difference.
        if (actual != expected)
            QFAIL(qPrintable(
                QStringLiteral("line %1 \"%2\":\n  engine %3\n  lists  %4")
                    .arg(i)
                    .arg(codepage::ToQString(line), Classes(actual), Classes(expected))));
    }
}

// The colours of the corpus against reference files: the engine and the list-by-list pass above
// read the same VocabularyTable, so a wrong entry there passes both; it shows here as a changed
// class letter in data/<name>.ref.
void HighlightEngineTest::coloursMatchReferenceFiles() {
    CompareWithReferenceFiles(QStringLiteral(".ref"), [](const std::string& line, auto& colours) {
        HighlightEngine::Vocabulary().ColourLine(line, colours);
    });
}

QTEST_GUILESS_MAIN(HighlightEngineTest)
#include "highlight_engine_test.moc"
