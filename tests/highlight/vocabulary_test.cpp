/*
 * Pins down the vocabulary table: the number of lists and entries, the colour and word characters
 * that belong to each list number, and the exact spelling of selected entries. List numbers in the
 * tests count from 1 while the table is indexed from 0, hence the repeated "n - 1". Apart from the
 * colour check, the tests split the comma-separated Words of a list with Entries and compare bytes
 * of the 8-bit code page.
 */
#include "base/codepage.h"
#include "highlight/vocabulary.h"

#include <QTest>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

using highlight::VocabularyTable;

namespace {

// Splits at every comma and keeps empty pieces: "a,,b" gives "a", "" and "b", and a trailing comma
// gives an empty last piece. noEmptyEntry depends on this to notice a doubled or stray comma.
std::vector<std::string> Entries(std::string_view words) {
    std::vector<std::string> out;
    size_t from = 0;
    while (true) {
        const size_t comma = words.find(',', from);
        // When no comma is left, npos itself is passed as the count, which makes substr take the
        // rest of the text.
        out.emplace_back(
            words.substr(from, comma == std::string_view::npos ? comma : comma - from));
        if (comma == std::string_view::npos)
            return out;
        from = comma + 1;
    }
}

// Compares whole entries byte for byte, so letter case and trailing signs matter. The list number
// must lie between 1 and the table size; 0 would wrap round to a huge index.
bool Holds(int list, std::string_view entry) {
    const auto entries = Entries(VocabularyTable[size_t(list - 1)].Words);
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

} // namespace

class VocabularyTest : public QObject {
    Q_OBJECT
private slots:
    void countsOfEntries();
    void classesByListNumber();
    void noEmptyEntry();
    void entriesKeptAsWritten_data();
    void entriesKeptAsWritten();
    void russianLettersInWindows1251();
};

void VocabularyTest::countsOfEntries() {
    QCOMPARE(VocabularyTable.size(), size_t(131));
    int total = 0;
    std::set<std::string> different;
    std::map<base::Colour, int> perClass;
    for (const auto& list : VocabularyTable) {
        for (const std::string& entry : Entries(list.Words)) {
            ++total;
            // Lowered, so spellings that differ only in case count as one. "Delay", held by lists
            // 22 and 94, adds two to the total but one to this set; such repeats make up the 148
            // between 1670 and 1522.
            different.insert(codepage::Lower(entry));
            ++perClass[list.Colour];
        }
    }
    QCOMPARE(total, 1670);
    QCOMPARE(int(different.size()), 1522);
    // The four classes add up to the total: 1220 + 24 + 388 + 38 = 1670.
    QCOMPARE(perClass[highlight::CommandColour], 1220);
    QCOMPARE(perClass[highlight::KeywordColour], 24);
    QCOMPARE(perClass[highlight::ConstantColour], 388);
    QCOMPARE(perClass[highlight::CyrillicColour], 38);
    // A list in some fifth colour would raise this to 5.
    QCOMPARE(perClass.size(), size_t(4));
}

void VocabularyTest::classesByListNumber() {
    QCOMPARE(highlight::CommandColour, base::Rgb(251, 87, 2));
    QCOMPARE(highlight::KeywordColour, base::Rgb(62, 118, 56));
    QCOMPARE(highlight::ConstantColour, base::Rgb(0, 0, 255));
    QCOMPARE(highlight::CyrillicColour, base::Rgb(29, 111, 196));
    for (int n = 1; n <= 131; ++n) {
        const auto& list = VocabularyTable[size_t(n - 1)];
        const base::Colour expected = n <= 93    ? highlight::CommandColour
                                      : n == 94  ? highlight::KeywordColour
                                      : n <= 130 ? highlight::ConstantColour
                                                 : highlight::CyrillicColour;
        QVERIFY2(list.Colour == expected, qPrintable(QStringLiteral("list %1").arg(n)));
        // The limit here is 129, not 130: list 130 shares the colour of the constants but not the
        // word characters of the lists before it.
        const std::string_view chars = n <= 129 ? "abcdefghijklmnopqrstuvwxyz" : "";
        QVERIFY2(list.WordChars == chars, qPrintable(QStringLiteral("list %1").arg(n)));
    }
}

void VocabularyTest::noEmptyEntry() {
    // An empty entry would silently end its list for every line.
    for (int n = 1; n <= 131; ++n)
        for (const std::string& entry : Entries(VocabularyTable[size_t(n - 1)].Words))
            QVERIFY2(!entry.empty(), qPrintable(QStringLiteral("list %1").arg(n)));
}

void VocabularyTest::entriesKeptAsWritten_data() {
    QTest::addColumn<int>("list");
    QTest::addColumn<QString>("entry");
    QTest::newRow("multi-word entry with one blank") << 1 << QStringLiteral("float buffer");
    QTest::newRow("trailing underscore") << 5 << QStringLiteral("SendMessage_");
    QTest::newRow("trailing full stop") << 97 << QStringLiteral("#WS_ICONIC.");
    QTest::newRow("Delay as a command") << 22 << QStringLiteral("Delay");
    // The same word sits in a command list and in the keyword list, and both copies have to stay;
    // "Box" below is likewise held by two lists.
    QTest::newRow("Delay as a keyword") << 94 << QStringLiteral("Delay");
    QTest::newRow("keyword written small") << 94 << QStringLiteral("if");
    QTest::newRow("first of the initial groups") << 7 << QStringLiteral("ACos");
    QTest::newRow("last of the initial groups") << 93 << QStringLiteral("ZoomSprite3D");
    QTest::newRow("Box in the mixed lists") << 6 << QStringLiteral("Box");
    QTest::newRow("Box among the B names") << 11 << QStringLiteral("Box");
    QTest::newRow("constant with its #") << 126 << QStringLiteral("#PB_Particle_Box");
    QTest::newRow("digit") << 130 << QStringLiteral("0");
    QTest::newRow("comment sign") << 131 << QStringLiteral(";");
}

void VocabularyTest::entriesKeptAsWritten() {
    QFETCH(int, list);
    QFETCH(QString, entry);
    QVERIFY(Holds(list, codepage::FromQString(entry)));
}

void VocabularyTest::russianLettersInWindows1251() {
    // Index 130 is list 131, the last one. Its size is checked before anything else, so the fixed
    // offsets below stay inside it.
    const auto entries = Entries(VocabularyTable[130].Words);
    QCOMPARE(entries.size(), size_t(38));
    const std::vector<std::string> signs = {";", "-", "{", "}"};
    QVERIFY(std::equal(signs.begin(), signs.end(), entries.begin()));
    // Skipping the four signs leaves 34 entries, and the set folds the repeated letter, which
    // gives 33.
    std::set<std::string> letters(entries.begin() + 4, entries.end());
    // The 33 small letters, "с" written twice.
    QCOMPARE(letters.size(), size_t(33));
    QCOMPARE(std::count(entries.begin(), entries.end(), codepage::Ansi(u8"с")), 2);
    // This range holds 32 letters, because "ё" lies outside it in Unicode and needs the check of
    // its own that follows.
    for (char32_t ch = U'а'; ch <= U'я'; ++ch)
        QVERIFY(letters.count(std::string(1, char(codepage::FromUnicode(ch)))));
    QVERIFY(letters.count(codepage::Ansi(u8"ё")));
    // One byte each proves the code page; in UTF-8 every one of these letters would take two.
    for (const std::string& letter : letters)
        QCOMPARE(letter.size(), size_t(1));
}

QTEST_GUILESS_MAIN(VocabularyTest)
#include "vocabulary_test.moc"
