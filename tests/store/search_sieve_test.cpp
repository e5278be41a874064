// A body's sieve of its three-character pieces, which tells a query the bodies to read: it may
// let a piece the body lacks through, never stop one the body holds.

#include "store/search_index_pieces.h"

#include <QTest>

#include <cstring>
#include <random>
#include <string>
#include <vector>

class SearchSieveTest : public QObject {
    Q_OBJECT
private slots:
    // A body's sieve lets every piece the body holds through, whatever its size: an empty body,
    // one too short for a piece, one of a word, and one large enough for the largest sieve.
    void sieveHoldsEveryPiece_data() {
        QTest::addColumn<int>("size");
        for (const int size : {0, 2, 3, 64, 65, 1000, 2000000})
            QTest::newRow(qPrintable(QString::number(size))) << size;
    }
    void sieveHoldsEveryPiece() {
        QFETCH(int, size);
        std::mt19937 random{unsigned(size)};
        std::string form(size_t(size), ' ');
        for (char& c : form)
            c = char(random() % 256);
        const std::string sieve = store::search::SieveOf(form);
        const size_t words = sieve.size() / 8;
        QCOMPARE(words, store::search::SieveWords(form.size()));
        std::vector<std::uint64_t> bits(words);
        std::memcpy(bits.data(), sieve.data(), sieve.size());
        const auto pieces = store::search::PiecesOf(form);
        QCOMPARE(pieces.empty(), size < 3);
        for (const auto piece : pieces)
            QVERIFY(store::search::SieveMayHold(bits.data(), words, {piece}));
        QVERIFY(store::search::SieveMayHold(bits.data(), words, pieces));
        QVERIFY(store::search::SieveMayHold(nullptr, 0, pieces)); // no sieve: anything
    }

    // A walk over many sieves, which reorders the pieces as it learns which are missing most,
    // answers for each sieve as SieveMayHold does.
    void walkAnswersAsEachSieve() {
        std::mt19937 random{7};
        std::vector<std::string> sieves;
        for (int i = 0; i < 300; ++i) {
            std::string form(size_t(random() % 400), ' ');
            for (char& c : form)
                c = char('a' + random() % 6);
            sieves.push_back(store::search::SieveOf(form));
        }
        const std::vector<store::search::PieceKey> pieces =
            store::search::PiecesOf("abcdefedcbaffa");
        store::search::SieveWalk walk(pieces);
        int held = 0;
        for (int round = 0; round < 3; ++round)
            for (const std::string& sieve : sieves) {
                std::vector<std::uint64_t> bits(sieve.size() / 8);
                std::memcpy(bits.data(), sieve.data(), sieve.size());
                const bool expected = store::search::SieveMayHold(bits.data(), bits.size(), pieces);
                QCOMPARE(walk.MayHold(bits.data(), bits.size()), expected);
                held += expected;
            }
        QVERIFY(held > 0 && held < 900); // both answers were given
    }
};

QTEST_GUILESS_MAIN(SearchSieveTest)
#include "search_sieve_test.moc"
