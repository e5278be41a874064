// The comparison form of a text and the quick check that skips a text without the query, both
// against a byte-by-byte reference: random texts of letters of both cases (Latin and
// Cyrillic), CR, LF and CR LF at every place, long enough to cross many blocks of bytes. And the
// count of matches made without the form, against the matches found in it.

#include "base/codepage.h"
#include "store/search_match.h"

#include <QTest>

#include <random>
#include <string>

namespace {

std::string Reference(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += char(codepage::LowerByte(static_cast<unsigned char>(text[i])));
        }
    }
    return out;
}

std::string RandomText(std::mt19937& random, std::string_view alphabet, size_t size) {
    std::string text;
    for (size_t i = 0; i < size; ++i)
        text += alphabet[random() % alphabet.size()];
    return text;
}

} // namespace

class SearchMatchTest : public QObject {
    Q_OBJECT

private slots:
    void formAndQuickCheck_data() {
        QTest::addColumn<QByteArray>("alphabet");
        auto row = [](const char* name, std::string alphabet) {
            QTest::newRow(name) << QByteArray::fromStdString(alphabet);
        };
        row("Latin of both cases", "aAbB");
        row("Latin with line breaks", "aAbB\r\n");
        row("Cyrillic of both cases, yo", codepage::Ansi(u8"аАбБёЁ"));
        row("mixed, every kind of byte", codepage::Ansi(u8"aZ@[`{ яЯёЁ\r\n_0\x7f"));
        row("mostly ASCII, a rare Cyrillic letter",
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ  ;" + codepage::Ansi(u8"Ж"));
    }
    void formAndQuickCheck() {
        QFETCH(QByteArray, alphabet);
        const std::string letters = alphabet.toStdString();
        std::mt19937 random(7);
        for (int round = 0; round < 300; ++round) {
            const std::string text = RandomText(random, letters, random() % 90);
            const std::string form = Reference(text);
            QCOMPARE(store::SearchForm(text), form);
            std::string reused = "left over from another text, longer than this one";
            store::SearchFormInto(text, reused);
            QCOMPARE(reused, form);
            for (int q = 0; q < 8; ++q) {
                const std::string query = Reference(RandomText(random, letters, 1 + random() % 4));
                const bool holds = form.find(query) != std::string::npos;
                if (query.find('\n') == std::string::npos)
                    QCOMPARE(store::MayHoldForm(text, query), holds);
                else if (holds)
                    QVERIFY(store::MayHoldForm(text, query));
            }
            // A piece of the text itself is always found, also at its very end.
            if (!form.empty() && form.find('\n') == std::string::npos) {
                const size_t from = random() % form.size();
                QVERIFY(store::MayHoldForm(text, form.substr(from)));
            }
        }
    }

    // Counted in the text itself, a match is one of the form's: next to a line break of each
    // kind, at both ends, overlapping, case ignored, whole words told apart as in the form.
    void countWithoutForm_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<bool>("vocabulary");
        auto row = [](const char* name, std::string text, std::string query, bool whole = false,
                      bool vocab = false) {
            QTest::newRow(name) << QByteArray::fromStdString(text)
                                << QByteArray::fromStdString(query) << whole << vocab;
        };
        const std::string a = codepage::Ansi(u8"ПАУЗА пауза\r\nПауза\rпаузами\nx_пауза");
        row("Cyrillic, every case", a, codepage::Ansi(u8"пауза"));
        row("Cyrillic, whole word beside breaks", a, codepage::Ansi(u8"пауза"), true);
        row("whole word, word characters around", "_if if1 (if) if", "if", true);
        row("overlapping", "aaaaaa", "aaa");
        row("overlapping, whole word", "aaa aaaa aaa", "aaa", true);
        row("at both ends", "EndIf x EndIf", "endif");
        row("longer than the text", "End", "endif");
        row("query with a line break", "a\r\nb a\rb a\nb ab", "a\nb");
        row("query with a line break, whole word", "xa\r\nb a\rb", "a\nb", true);
        row("vocabulary only", "If x : CompilerIf y : EndIf", "if", false, true);
        row("NUL bytes", std::string("a\0b a\0B", 7), std::string("a\0b", 3));
        row("one byte", "xXx", "x");
        row("no match", "OpenWindow", "window(");
    }
    void countWithoutForm() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, query);
        QFETCH(bool, wholeWord);
        QFETCH(bool, vocabulary);
        const store::SearchOptions options{wholeWord, vocabulary};
        const std::string queryForm = store::SearchForm(query.toStdString());
        std::string buffer = "left over";
        const auto found = store::FindMatches(text.toStdString(), query.toStdString(), options);
        QCOMPARE(store::CountMatches(text.toStdString(), queryForm, options, buffer),
                 int(found.size()));
        // The same over random texts of the row's bytes, long enough for many blocks.
        std::mt19937 random(11);
        const std::string bytes = text.toStdString() + query.toStdString();
        for (int round = 0; round < 200; ++round) {
            std::string t = RandomText(random, bytes, random() % 80);
            if (round % 3 == 0)
                t += query.toStdString();
            QCOMPARE(store::CountMatches(t, queryForm, options, buffer),
                     int(store::FindMatches(t, query.toStdString(), options).size()));
        }
    }
};

QTEST_GUILESS_MAIN(SearchMatchTest)
#include "search_match_test.moc"
