// The search's signatures on a notebook large enough that the pieces most bodies hold become
// common and are left out of the signatures made after that: every query still answers as a
// plain scan does (rare and common words, two letters, Cyrillic in either case, a line break,
// a word in a name only), in a cache just filled, after records are changed, created, renamed
// and removed, and at the next start, while the signatures are made again.

#include "store/search_index_fixture.h"
#include "store/search_index_pieces.h"

#include <QStandardPaths>

using namespace search_fixture;

class SearchIndexSignatureTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void answersAsAPlainScan() {
        const int count = 3 * int(store::search::kCommonAtLeast);
        std::vector<Record> records = Generate(21, count);
        for (int i = 0; i < count; ++i) {
            Record& r = records[size_t(i)];
            if (i % 3 != 0)
                r.body = "EndProcedure ; " + r.body + "\r\nProcedureReturn";
            if (i % 211 == 7)
                r.body += " Proc_" + std::to_string(i % 4);
            if (i == 1500)
                r.body = "zq" + r.body; // two letters in one body, at its start
            if (i == 2000)
                r.body += A(u8"\r\nЁлка"); // at its end
        }
        records[900].name += A(u8" Особая");
        Notebook notebook(records);
        const std::vector<std::string> queries = {
            "endprocedure", "ENDPROC",        "proc_3",     "Proc_1",      "zq",
            "qz",           A(u8"ЁЛКА"),      A(u8"ПАУЗА"), A(u8"особая"), A(u8"конец\nначало"),
            "openwindow(",  "procedurereturn"};
        auto agree = [&](SearchIndex& index, const char* when) {
            store::SearchIndexTesting::WaitUntilIdle(index);
            for (const std::string& q : queries) {
                const auto result = index.Find(q, {});
                QVERIFY(result.Complete);
                const QStringList expected = PlainScan(notebook.Records(), q, {});
                QVERIFY2(Describe(result) == expected,
                         qPrintable(QStringLiteral("%1, %2: %3 hits, %4 expected")
                                        .arg(QLatin1String(when), codepage::ToQString(q))
                                        .arg(result.Hits.size())
                                        .arg(expected.size())));
            }
        };
        {
            SearchIndex index(notebook.Cache());
            index.Open(notebook.List());
            agree(index, "indexed");

            // Rare words gained and lost, a record made, one renamed, one removed.
            auto save = [&](size_t i, std::string body) {
                Record& r = notebook.Records()[i];
                r.body = std::move(body);
                notebook.WriteBody(r.name, r.body);
                index.RecordChanged({r.group, r.name, notebook.Path(r.name).string()});
            };
            save(3, "Proc_3 zq " + A(u8"ёлка"));
            save(7, "none of them");
            save(1500, "EndProcedure");
            Record made{A(u8"Группа 1"), A(u8"Новая особая"), "ProcedureReturn Proc_1"};
            notebook.WriteBody(made.name, made.body);
            notebook.Records().push_back(made);
            index.RecordChanged({made.group, made.name, notebook.Path(made.name).string()});
            // A renamed record is a new one to the search, ranked after the others.
            Record renamed = notebook.Records()[218];
            notebook.Records().erase(notebook.Records().begin() + 218);
            const std::string oldName = renamed.name;
            renamed.name = A(u8"Переименованная особая");
            notebook.WriteBody(renamed.name, renamed.body);
            notebook.Records().push_back(renamed);
            index.RecordRenamed(
                renamed.group, oldName,
                {renamed.group, renamed.name, notebook.Path(renamed.name).string()});
            const Record gone = notebook.Records()[640];
            notebook.Records().erase(notebook.Records().begin() + 640);
            index.RecordRemoved(gone.group, gone.name);
            agree(index, "changed");
        }
        SearchIndex index(notebook.Cache());
        index.Open(notebook.List());
        // Asked at once, while the signatures are being made: no hit the scan lacks.
        for (const std::string& q : queries) {
            const QStringList all = PlainScan(notebook.Records(), q, {});
            for (const QString& hit : Describe(index.Find(q, {})))
                QVERIFY2(all.contains(hit), qPrintable(hit));
        }
        agree(index, "next start");
    }
};

QTEST_GUILESS_MAIN(SearchIndexSignatureTest)
#include "search_index_signature_test.moc"
