// The comparison form of a text and the quick check that skips a text without the query, both
// against a byte-by-byte reference: random texts of letters of both cases (Latin and
// Cyrillic), CR, LF and CR LF at every place, long enough to cross many blocks of bytes.

#include "platform/codepage.h"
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
};

QTEST_GUILESS_MAIN(SearchMatchTest)
#include "search_match_test.moc"
