// The Windows-1251 code page over all 256 bytes, held against an independent source: the
// system's own converter (ICU) for the characters, Unicode's case rules for the lower-casing.
// Notebooks made on Windows must read back byte for byte, and the highlighter's case-blind
// matching must fold exactly what CharLowerA folds, no more and no less.

#include "base/codepage.h"

#include <QMap>
#include <QStringDecoder>
#include <QTest>

#include <array>
#include <string>

namespace {

// Unicode of every byte, as the system's converter reads Windows-1251.
std::array<char16_t, 256> ReferenceTable() {
    std::array<char16_t, 256> table{};
    // One decoder can serve all bytes because Windows-1251 is a single-byte encoding: no byte
    // changes how the next is read.
    QStringDecoder decoder("windows-1251");
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        const QString s = decoder.decode(QByteArrayView(&byte, 1));
        // A byte that does not decode to exactly one UTF-16 unit is entered as U+FFFD, so every
        // slot holds a definite value.
        table[size_t(b)] = s.size() == 1 ? s.at(0).unicode() : char16_t(0xFFFD);
    }
    return table;
}

// Byte 0 comes first, and std::string keeps it because it stores its length. A function that
// treated the text as a C string would see nothing here.
std::string AllBytes() {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(char(b));
    return all;
}

} // namespace

class CodepageTest : public QObject {
    Q_OBJECT

private slots:
    // Without the system's converter there is nothing to compare with. A failure in initTestCase
    // makes Qt Test skip the remaining tests, rather than letting them run against a useless
    // table.
    void initTestCase() { QVERIFY(QStringDecoder("windows-1251").isValid()); }

    void everyByteMapsAsWindowsDoes() {
        const auto reference = ReferenceTable();
        for (int b = 0; b < 256; ++b) {
            // 0x98 is unassigned; it stands for U+0098 so that it survives a round trip.
            const char16_t expected = b == 0x98 ? char16_t(0x0098) : reference[size_t(b)];
            // Both sides are cast to int so that a mismatch is reported as numbers.
            QCOMPARE(int(codepage::ToUnicode(static_cast<unsigned char>(b))), int(expected));
        }
    }

    void everyByteSurvivesTheRoundTrip() {
        for (int b = 0; b < 256; ++b) {
            const char16_t u = codepage::ToUnicode(static_cast<unsigned char>(b));
            // Getting each byte back also proves that no two bytes share a character, 0x98 with
            // its U+0098 included.
            QCOMPARE(codepage::FromUnicode(u), b);
        }
        // The whole-string functions are tried apart from the single-byte ones. A length of 256
        // shows one UTF-16 unit for each byte, with nothing dropped at the zero byte or merged.
        const std::string all = AllBytes();
        const QString text = codepage::ToQString(all);
        QCOMPARE(text.size(), qsizetype(256));
        QCOMPARE(codepage::FromQString(text), all);
        QVERIFY(codepage::Unrepresentable(text).isEmpty());
    }

    void lowerCasingEqualsCharLowerA() {
        // The expected table from Unicode's lower-casing of each byte's character, mapped back
        // through the converter's table; a small letter outside the code page leaves the byte.
        const auto reference = ReferenceTable();
        // The reverse of the reference table, from character to byte. 0x98 is left out because it
        // has no character of its own there.
        QMap<char16_t, int> byteOf;
        for (int b = 0; b < 256; ++b)
            if (b != 0x98)
                byteOf.insert(reference[size_t(b)], b);
        std::array<int, 256> expected{};
        for (int b = 0; b < 256; ++b) {
            // Each byte starts as its own lower case and changes only if a small letter with a
            // byte of its own is found. 0xA8 is U+0401, whose small letter U+0451 sits at 0xB8;
            // 0xB9, the numero sign, has no small letter and stays.
            expected[size_t(b)] = b;
            if (b == 0x98)
                continue;
            const char16_t lower = QChar(reference[size_t(b)]).toLower().unicode();
            if (byteOf.contains(lower))
                expected[size_t(b)] = byteOf.value(lower);
        }

        // The same table written out: A-Z, А-Я, and the fifteen capitals outside the runs.
        std::array<int, 256> listed{};
        for (int b = 0; b < 256; ++b)
            listed[size_t(b)] = b;
        for (int b = 'A'; b <= 'Z'; ++b)
            listed[size_t(b)] = b + 32;
        for (int b = 0xC0; b <= 0xDF; ++b)
            listed[size_t(b)] = b + 32;
        // No single offset covers these pairs: 0xB2 moves by 1 and 0xA3 by 25, where the two runs
        // above move by 32.
        const int pairs[][2] = {{0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C},
                                {0x8D, 0x9D}, {0x8E, 0x9E}, {0x8F, 0x9F}, {0xA1, 0xA2},
                                {0xA3, 0xBC}, {0xA5, 0xB4}, {0xA8, 0xB8}, {0xAA, 0xBA},
                                {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE}};
        for (const auto& p : pairs)
            listed[size_t(p[0])] = p[1];
        // The derived and the written table must agree before the code is judged by them, so a
        // slip in either shows up here and not as a wrong LowerByte().
        QCOMPARE(expected, listed);

        // Compared byte by byte, so that a failure names the byte and both results.
        for (int b = 0; b < 256; ++b) {
            const auto byte = static_cast<unsigned char>(b);
            if (codepage::LowerByte(byte) != expected[size_t(b)])
                QFAIL(qPrintable(QStringLiteral("byte %1 lowers to %2, CharLowerA gives %3")
                                     .arg(b, 2, 16)
                                     .arg(int(codepage::LowerByte(byte)), 2, 16)
                                     .arg(expected[size_t(b)], 2, 16)));
        }
        // Lower() must give for a whole string what the table gives for its bytes, byte 0 and 0x98
        // included.
        std::string lowered;
        for (int b = 0; b < 256; ++b)
            lowered.push_back(char(expected[size_t(b)]));
        QCOMPARE(codepage::Lower(AllBytes()), lowered);
    }

    void charactersOutsideTheCodePage_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("ansi");
        // What FromQString() must return: one question mark stands in for each character the code
        // page lacks. The third column is what Unrepresentable() must report.
        QTest::addColumn<QString>("unrepresentable");

        QTest::newRow("nominal: ASCII and Cyrillic only")
            << QStringLiteral("If x = 1 ; Привет")
            << QByteArray("If x = 1 ; \xCF\xF0\xE8\xE2\xE5\xF2") << QString();
        QTest::newRow("nominal: the euro sign and the numero sign are in it")
            << QStringLiteral("€№") << QByteArray("\x88\xB9") << QString();
        QTest::newRow("robustness: a Latin letter with accent")
            << QStringLiteral("café") << QByteArray("caf?") << QStringLiteral("é");
        // The ideograph occurs twice, so it costs two question marks but is listed once.
        QTest::newRow("robustness: each character listed once, in order")
            << QStringLiteral("中é中a") << QByteArray("???a") << QStringLiteral("中é");
        // Two UTF-16 units make up this one character; handling the units singly would give two
        // question marks.
        QTest::newRow("robustness: a character outside the BMP is one question mark")
            << QString::fromUtf8("a\xF0\x9F\x98\x80z") << QByteArray("a?z")
            << QString::fromUtf8("\xF0\x9F\x98\x80");
        // Joined from QChar pieces because a string literal cannot name half of a surrogate pair.
        QTest::newRow("robustness: a lone surrogate")
            << (QStringLiteral("a") + QChar(0xDC00) + QStringLiteral("b")) << QByteArray("a?b")
            << QString(QChar(0xDC00));
        // The half pair must not swallow the letter after it: the b has to survive.
        QTest::newRow("robustness: a lone high surrogate before a letter")
            << (QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b")) << QByteArray("a?b")
            << QString(QChar(0xD800));
    }

    void charactersOutsideTheCodePage() {
        QFETCH(QString, text);
        QFETCH(QByteArray, ansi);
        QFETCH(QString, unrepresentable);
        QCOMPARE(QByteArray::fromStdString(codepage::FromQString(text)), ansi);
        QCOMPARE(codepage::Unrepresentable(text), unrepresentable);
    }

    void fromUnicodeRefusesWhatTheCodePageCannotHold_data() {
        // A full code point, since 0x1F600 does not fit into 16 bits.
        QTest::addColumn<uint>("character");
        QTest::newRow("Latin small e with acute") << uint(0x00E9);
        QTest::newRow("Greek capital sigma") << uint(0x03A3);
        QTest::newRow("CJK ideograph") << uint(0x4E2D);
        QTest::newRow("replacement character") << uint(0xFFFD);
        QTest::newRow("outside the BMP") << uint(0x1F600);
        // The exception for 0x98 covers that one code point. Byte 0x99 is the trade mark sign,
        // U+2122, so U+0099 has no byte.
        QTest::newRow("the 0x98 stand-in's neighbour U+0099") << uint(0x0099);
    }

    void fromUnicodeRefusesWhatTheCodePageCannotHold() {
        QFETCH(uint, character);
        // The result is wider than a byte, which keeps -1 apart from all values from 0 to 255.
        QCOMPARE(codepage::FromUnicode(char32_t(character)), -1);
    }

    // The expected bytes are written as escapes. In such a literal the character after an escape
    // must not be a hex digit, or it would be read as part of it; the colon and the full stop here
    // end it.
    void ansiLiteralsAndFileNames() {
        QCOMPARE(QByteArray::fromStdString(codepage::Ansi(u8"Темы:")),
                 QByteArray("\xD2\xE5\xEC\xFB:"));
        QCOMPARE(QString::fromStdString(codepage::AnsiToUtf8("\xD2\xE5\xEC\xFB.txt")),
                 QStringLiteral("Темы.txt"));
    }
};

QTEST_GUILESS_MAIN(CodepageTest)
#include "codepage_test.moc"
