// The records' signatures of their pieces, which tell a query the bodies to read: they may let
// a record that lacks a piece through, never stop one that holds it, whatever the pieces most
// records hold became meanwhile, and slots freed and used again forget what they held.

#include "store/search_index_pieces.h"
#include "store/search_match.h"

#include <QTest>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using store::search::CommonPieces;
using store::search::QueryBuckets;
using store::search::QueryPieces;
using store::search::SignatureOf;
using store::search::Signatures;

std::string RandomForm(std::mt19937& random, size_t size, int letters) {
    std::string form(size, ' ');
    for (char& c : form)
        c = char(letters == 256 ? random() % 256 : 'a' + random() % unsigned(letters));
    return form;
}

bool Holds(const std::vector<std::int64_t>& owners, std::int64_t owner) {
    return std::find(owners.begin(), owners.end(), owner) != owners.end();
}

} // namespace

class SearchSignatureTest : public QObject {
    Q_OBJECT
private slots:
    // Every piece of two and three characters of a record's name and body lets the record
    // through, whatever its size: empty, too short for a piece, a word, and large enough for the
    // largest signature; so does every query cut from them, up to the most pieces a query asks.
    void signatureHoldsEveryPiece_data() {
        QTest::addColumn<int>("size");
        for (const int size : {0, 1, 2, 3, 64, 65, 1000, 300000})
            QTest::newRow(qPrintable(QString::number(size))) << size;
    }
    void signatureHoldsEveryPiece() {
        QFETCH(int, size);
        std::mt19937 random{unsigned(size)};
        const std::string name = RandomForm(random, 7, 256);
        const std::string body = RandomForm(random, size_t(size), 256);
        CommonPieces common;
        Signatures signatures;
        const store::search::Signature signature = SignatureOf(name, body, common);
        // Pieces of its own, each once: no more than two bits a byte, the next size up.
        QVERIFY(store::search::SignatureBits(signature.Class) <=
                std::max(64.0, 2.4 * double(name.size() + body.size())));
        signatures.Add(signature, 42);
        for (const std::string& form : {name, body}) {
            for (size_t at = 0; at + 2 <= form.size(); ++at) {
                for (const size_t length : {size_t(2), size_t(3), size_t(40)}) {
                    if (at + length > form.size())
                        continue;
                    const auto owners = signatures.MayHold(
                        QueryBuckets(QueryPieces(form.substr(at, length)), common));
                    QVERIFY2(Holds(owners, 42), qPrintable(QStringLiteral("at %1").arg(at)));
                }
                if (at > 2000) // the rest of a large body as a few long queries
                    at += 997;
            }
        }
        // A query of no piece (one character) asks for nothing: every record.
        QCOMPARE(signatures.MayHold(QueryBuckets(QueryPieces("x"), common)),
                 std::vector<std::int64_t>{42});
    }

    // Many records, most holding the same few words: those words become common, and the records
    // made after that leave them out. Every record holding a query's text is let through,
    // made before or after, and queries of common pieces only, or of common and rare ones.
    void commonPiecesNeverHideARecord() {
        std::mt19937 random{3};
        CommonPieces common;
        Signatures signatures;
        std::vector<std::string> bodies;
        const std::vector<std::string> words = {"endprocedure", "openwindow", "proc_1",
                                                "proc_2",       "zz",         "пауза"};
        const int count = 3 * int(store::search::kCommonAtLeast);
        for (int i = 0; i < count; ++i) {
            std::string body = RandomForm(random, 20 + random() % 40, 12);
            if (i % 3 != 0)
                body += " endprocedure openwindow";
            if (i % 97 == 5)
                body += " proc_" + std::to_string(i % 2 + 1);
            if (i == count - 10)
                body += " zz";
            if (i % 500 == 1)
                body += " пауза";
            signatures.Add(SignatureOf("record " + std::to_string(i), body, common), i);
            bodies.push_back(std::move(body));
        }
        QVERIFY(common.IsCommon(store::search::PieceBucket(store::search::PieceKeyAt("end", 0))));
        for (const std::string& word : words) {
            const auto owners = signatures.MayHold(QueryBuckets(QueryPieces(word), common));
            int holding = 0;
            for (int i = 0; i < count; ++i)
                if (bodies[size_t(i)].find(word) != std::string::npos) {
                    ++holding;
                    QVERIFY2(Holds(owners, i), qPrintable(QString::fromStdString(word)));
                }
            QVERIFY(holding > 0);
            // Rare: a part of the others pass (these bodies of random letters hold mostly
            // pieces of their own, their signatures have two bits a byte).
            if (word.size() > 2 && word.rfind("proc_", 0) == 0)
                QVERIFY2(owners.size() < size_t(holding) + size_t(count) / 4,
                         qPrintable(QString::number(owners.size())));
        }
        // A name's pieces are held as the body's are.
        const auto named = signatures.MayHold(QueryBuckets(QueryPieces("record 2999"), common));
        QVERIFY(Holds(named, 2999));
    }

    // Slots removed and used again: a query gives the owners now held that hold its pieces,
    // never one removed, never a record's old pieces after it was replaced.
    void slotsRemovedAndReused() {
        std::mt19937 random{11};
        CommonPieces common;
        Signatures signatures;
        std::vector<Signatures::Slot> held(400, Signatures::kNoSlot);
        std::vector<std::string> bodies(held.size());
        for (int round = 0; round < 3; ++round) {
            for (size_t i = 0; i < held.size(); ++i) {
                if (random() % 3 == 0) {
                    signatures.Remove(held[i]);
                    held[i] = Signatures::kNoSlot;
                    bodies[i].clear();
                } else if (held[i] == Signatures::kNoSlot || random() % 2 == 0) {
                    signatures.Remove(held[i]);
                    // Sizes of every class in turn, a rare word in some.
                    bodies[i] = RandomForm(random, random() % (50 << (i % 8)), 20);
                    if (random() % 10 == 0)
                        bodies[i] += "needle";
                    held[i] = signatures.Add(SignatureOf({}, bodies[i], common), std::int64_t(i));
                }
            }
            signatures.Remove(Signatures::kNoSlot); // nothing
            const auto owners = signatures.MayHold(QueryBuckets(QueryPieces("needle"), common));
            const std::set<std::int64_t> found(owners.begin(), owners.end());
            QCOMPARE(found.size(), owners.size()); // each once
            for (size_t i = 0; i < held.size(); ++i) {
                if (bodies[i].find("needle") != std::string::npos)
                    QVERIFY(found.count(std::int64_t(i)) != 0);
                if (held[i] == Signatures::kNoSlot)
                    QVERIFY(found.count(std::int64_t(i)) == 0);
            }
            const auto all = signatures.MayHold({});
            QCOMPARE(all.size(), size_t(std::count_if(held.begin(), held.end(), [](auto s) {
                         return s != Signatures::kNoSlot;
                     })));
        }
        signatures.Clear();
        QVERIFY(signatures.MayHold({}).empty());
    }
};

QTEST_GUILESS_MAIN(SearchSignatureTest)
#include "search_signature_test.moc"
