// The search across a notebook: its answers against a plain scan of every name and body on
// generated notebooks (Cyrillic, CR LF, CR and LF, matches at a body's start and end,
// overlapping matches, queries with a line break), and its cache: checked against the files,
// kept up to date by the program's calls, rebuilt when damaged.

#include "store/search_index_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using store::SearchIndex;
using store::SearchOptions;
using store::SearchRecord;
using namespace search_fixture;

class SearchIndexTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void agreesWithPlainScan_data() {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<bool>("vocabulary");
        auto row = [](const char* name, std::string query, bool whole = false, bool vocab = false) {
            QTest::newRow(name) << QByteArray::fromStdString(query) << whole << vocab;
        };
        row("Latin, other case", "OPENWINDOW");
        row("Latin, lower case", "openwindow");
        row("Cyrillic, other case", A(u8"ПАУЗА"));
        row("Cyrillic small and capital yo", A(u8"ё"));
        row("Cyrillic capital yo, two letters", A(u8"ЁЛ"));
        row("whole word, Cyrillic", A(u8"пауза"), true);
        row("whole word, Latin", "openwindow", true);
        row("whole word, with a blank", "float buffer", true);
        row("vocabulary: keyword, not inside CompilerIf", "if", false, true);
        row("vocabulary: command name", "OpenWindow", false, true);
        row("vocabulary: constant", "#pb_window_systemmenu", false, true);
        row("vocabulary: entry with a blank", "FLOAT BUFFER", false, true);
        row("no hit: a piece of an entry is no entry", "Window", false, true);
        row("vocabulary: Cyrillic letter", A(u8"П"), false, true);
        row("vocabulary and whole word", "delay", true, true);
        row("overlapping, three letters", "aaa");
        row("overlapping, two letters (scan)", "aa");
        row("one letter (scan)", "x");
        row("one Cyrillic letter, whole word (scan)", A(u8"ж"), true);
        row("blank run", "  ");
        row("line break LF against every break", A(u8"конец\nначало"));
        row("line break CR LF against every break", A(u8"конец\r\nначало"));
        row("line break alone", "\n");
        row("two line breaks", "\r\n\r\n");
        row("line break, whole word", A(u8"конец\nначало"), true);
        row("NUL in the query", std::string("l\0b", 3));
        row("quotes in the query", "= \"q\"");
        row("every record: in the name", A(u8"ЗАПИСЬ"));
        row("no hit", "zzqqzz");
        row("no hit, short", "zq");
        row("empty query", "");
    }
    void agreesWithPlainScan() {
        QFETCH(QByteArray, query);
        QFETCH(bool, wholeWord);
        QFETCH(bool, vocabulary);
        const SearchOptions options{wholeWord, vocabulary};
        for (const unsigned seed : {1u, 2u}) {
            Notebook notebook(Generate(seed, 120));
            SearchIndex index(notebook.Cache());
            index.Open(notebook.List());
            const auto result = FindWhenIndexed(index, query.toStdString(), options);
            QVERIFY(result.Complete);
            const QStringList expected =
                PlainScan(notebook.Records(), query.toStdString(), options);
            QCOMPARE(Describe(result), expected);
            QCOMPARE(result.TotalHits, size_t(expected.size()));
            // The best few alone: the same first rows, all of them counted.
            const auto few = index.Find(query.toStdString(), options, {}, 3);
            QCOMPARE(Describe(few), expected.mid(0, 3));
            QCOMPARE(few.TotalHits, size_t(expected.size()));
            for (size_t i = 0; i < few.Hits.size(); ++i)
                QCOMPARE(few.Hits[i].Lines.size(), result.Hits[i].Lines.size());
            // The row tests what it says: every generated notebook has hits, but for the rows
            // that must have none.
            QCOMPARE(expected.isEmpty(), query.isEmpty() || QTest::currentDataTag()[0] == 'n');
        }
    }

    // A query most bodies hold has its bodies scanned, a rarer one is narrowed down by the index
    // with its rarest pieces: both answer as the plain scan does, in a cache just filled, in one
    // read again at the next start, and after saves and removals.
    void commonAndRareQueries_data() {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<bool>("wholeWord");
        QTest::newRow("in most bodies") << QByteArray("endprocedure") << false;
        QTest::newRow("in most bodies, a piece of it") << QByteArray("ENDPROC") << false;
        QTest::newRow("in most bodies, whole word") << QByteArray("procedure") << true;
        QTest::newRow("rare piece among common ones") << QByteArray("proc_1") << false;
        QTest::newRow("rare, whole word") << QByteArray("proc_2") << true;
        QTest::newRow("common pieces, rare together") << QByteArray("procedureend") << false;
        QTest::newRow("none of the pieces anywhere") << QByteArray("qqzzqq") << false;
    }
    void commonAndRareQueries() {
        QFETCH(QByteArray, query);
        QFETCH(bool, wholeWord);
        const SearchOptions options{wholeWord, false};
        std::vector<Record> records = Generate(6, 160);
        for (size_t i = 0; i < records.size(); ++i) {
            if (i % 4 != 0)
                records[i].body += "\r\nEndProcedure ; procedure";
            if (i % 10 == 3)
                records[i].body += " Proc_" + std::to_string(i % 3) + "(x)";
            if (i == 40)
                records[i].body += " ProcedureEnd";
        }
        Notebook notebook(records);
        const std::string q = query.toStdString();
        auto agree = [&](SearchIndex& index) {
            const auto result = FindWhenIndexed(index, q, options);
            QVERIFY(result.Complete);
            QCOMPARE(Describe(result), PlainScan(notebook.Records(), q, options));
            QCOMPARE(Describe(index.Find(q, options, {}, 5)),
                     PlainScan(notebook.Records(), q, options).mid(0, 5));
        };
        {
            SearchIndex index(notebook.Cache());
            index.Open(notebook.List());
            agree(index);
        }
        SearchIndex index(notebook.Cache());
        index.Open(notebook.List());
        // Asked at once, before the bodies are checked and their signatures made: no hit the scan
        // lacks, and all of them once it says it is complete.
        const auto early = index.Find(q, options);
        const QStringList all = PlainScan(notebook.Records(), q, options);
        for (const QString& hit : Describe(early))
            QVERIFY2(all.contains(hit), qPrintable(hit));
        if (early.Complete)
            QCOMPARE(Describe(early), all);
        agree(index);
        // Bodies gaining and losing the common word and the rare one.
        for (const size_t i : {size_t(0), size_t(1), size_t(13), size_t(23)}) {
            Record& r = notebook.Records()[i];
            r.body = i % 2 == 0 ? "EndProcedure Proc_1 Proc_2" : "none of them";
            notebook.WriteBody(r.name, r.body);
            index.RecordChanged({r.group, r.name, notebook.Path(r.name).string()});
        }
        const Record gone = notebook.Records()[5];
        notebook.Records().erase(notebook.Records().begin() + 5);
        index.RecordRemoved(gone.group, gone.name);
        agree(index);
    }

    // The lines handed out with a hit: the line's own bytes, without its break, and each match
    // marked in it, cut at the line's end when it runs over a break.
    void hitLines() {
        Notebook notebook({{"G", "first", A(u8"Пауза 1\r\nаа ПАУЗА, пауза\rend\nпауза")},
                           {"G", A(u8"пауза в имени"), "none"}});
        SearchIndex index(notebook.Cache());
        index.Open(notebook.List());
        auto result = FindWhenIndexed(index, A(u8"пауза"));
        QCOMPARE(result.Hits.size(), size_t(2));
        QCOMPARE(result.Hits[0].Name, A(u8"пауза в имени"));
        QCOMPARE(result.Hits[0].NameMarks, (std::vector<store::LineMark>{{0, 5}}));
        const auto& lines = result.Hits[1].Lines;
        QCOMPARE(lines.size(), size_t(3));
        QCOMPARE(lines[0].Line, 1);
        QCOMPARE(lines[0].Text, A(u8"Пауза 1"));
        QCOMPARE(lines[1].Line, 2);
        QCOMPARE(lines[1].Text, A(u8"аа ПАУЗА, пауза"));
        QCOMPARE(lines[1].Marks, (std::vector<store::LineMark>{{3, 5}, {10, 5}}));
        QCOMPARE(lines[2].Line, 4);
        QCOMPARE(result.Hits[1].Matches.back().Offset, 28); // a line break counts one

        result = FindWhenIndexed(index, "1\nAA");
        QCOMPARE(result.Hits.size(), size_t(0)); // "аа" is Cyrillic
        result = FindWhenIndexed(index, A(u8"1\nАА п"));
        QCOMPARE(result.Hits.size(), size_t(1));
        QCOMPARE(result.Hits[0].Lines[0].Marks, (std::vector<store::LineMark>{{6, 1}}));
    }

    // Saves, creations, deletions and renames reach the index.
    void changesReachTheIndex() {
        Notebook notebook({{"G", "one", "alpha beta"}, {"G", "two", "gamma"}});
        SearchIndex index(notebook.Cache());
        index.Open(notebook.List());
        QCOMPARE(FindWhenIndexed(index, "alpha").Hits.size(), size_t(1));

        notebook.WriteBody("one", "delta");
        index.RecordChanged({"G", "one", notebook.Path("one").string()});
        QCOMPARE(FindWhenIndexed(index, "alpha").Hits.size(), size_t(0));
        QCOMPARE(FindWhenIndexed(index, "delta").Hits.size(), size_t(1));

        notebook.WriteBody("three", "delta delta");
        index.RecordChanged({"H", "three", notebook.Path("three").string()});
        auto hits = FindWhenIndexed(index, "delta").Hits;
        QCOMPARE(hits.size(), size_t(2));
        QCOMPARE(hits[0].Name, std::string("three")); // two matches before one

        index.RecordRemoved("G", "one");
        QCOMPARE(FindWhenIndexed(index, "delta").Hits.size(), size_t(1));

        std::filesystem::rename(notebook.Path("two"), notebook.Path("zwei"));
        index.RecordRenamed("G", "two", {"K", "zwei", notebook.Path("zwei").string()});
        hits = FindWhenIndexed(index, "gamma").Hits;
        QCOMPARE(hits.size(), size_t(1));
        QCOMPARE(hits[0].Group, std::string("K"));
        QCOMPARE(hits[0].Name, std::string("zwei"));
        QCOMPARE(FindWhenIndexed(index, "two").Hits.size(), size_t(0));

        index.RecordRemoved("nowhere", "nothing"); // unknown: nothing happens
        QCOMPARE(FindWhenIndexed(index, "a").Hits.size(), size_t(2));
    }

    // A body file belongs to its name: saved, it is read again for every group holding a record
    // of that name.
    void savedBodyOfEveryGroup() {
        Notebook notebook({{"G", "same", "alpha"}, {"H", "same", "alpha"}, {"G", "other", "x"}});
        SearchIndex index(notebook.Cache());
        index.Open(notebook.List());
        QCOMPARE(FindWhenIndexed(index, "alpha").Hits.size(), size_t(2));
        notebook.WriteBody("same", "beta");
        index.BodySaved("same", notebook.Path("same").string());
        QCOMPARE(FindWhenIndexed(index, "alpha").Hits.size(), size_t(0));
        QCOMPARE(FindWhenIndexed(index, "beta").Hits.size(), size_t(2));
        index.RecordRemoved("H", "same");
        notebook.WriteBody("same", "gamma");
        index.BodySaved("same", notebook.Path("same").string());
        const auto hits = FindWhenIndexed(index, "gamma").Hits;
        QCOMPARE(hits.size(), size_t(1));
        QCOMPARE(hits[0].Group, std::string("G"));
        index.BodySaved("nobody", notebook.Path("nobody").string()); // no record: nothing
        QCOMPARE(FindWhenIndexed(index, "x").Hits.size(), size_t(1));
    }

    // The records may come in after the program's first changes, the list read before them or
    // after them: a record removed or renamed meanwhile is not brought back, one created or
    // saved is in the index, in a new cache as in one filled before.
    void changesWhileTheRecordsComeIn_data() {
        QTest::addColumn<bool>("listBefore");
        QTest::addColumn<bool>("cacheFilled");
        QTest::newRow("list read before the changes, new cache") << true << false;
        QTest::newRow("list read after the changes, new cache") << false << false;
        QTest::newRow("list read before the changes, cache filled") << true << true;
        QTest::newRow("list read after the changes, cache filled") << false << true;
    }
    void changesWhileTheRecordsComeIn() {
        QFETCH(bool, listBefore);
        QFETCH(bool, cacheFilled);
        Notebook notebook({{"G", "one", "alpha"},
                           {"G", "two", "beta"},
                           {"G", "three", "gamma"},
                           {"H", "three", "gamma"}});
        const std::vector<SearchRecord> before = notebook.List();
        if (cacheFilled) {
            SearchIndex index(notebook.Cache());
            index.Open(before);
            store::SearchIndexTesting::WaitUntilIdle(index);
        }
        SearchIndex index(notebook.Cache());
        std::promise<void> listRead;
        std::shared_future<void> go = listRead.get_future().share();
        std::vector<SearchRecord> after;
        index.Open([&] {
            go.wait();
            return listBefore ? before : after;
        });
        index.RecordRemoved("G", "one");
        std::filesystem::rename(notebook.Path("two"), notebook.Path("zwei"));
        index.RecordRenamed("G", "two", {"K", "zwei", notebook.Path("zwei").string()});
        notebook.WriteBody("four", "epsilon");
        index.RecordChanged({"G", "four", notebook.Path("four").string()});
        notebook.WriteBody("three", "delta");
        index.BodySaved("three", notebook.Path("three").string());
        const std::vector<Record> now = {{"G", "three", "delta"},
                                         {"H", "three", "delta"},
                                         {"K", "zwei", "beta"},
                                         {"G", "four", "epsilon"}};
        for (const Record& r : now)
            after.push_back({r.group, r.name, notebook.Path(r.name).string()});
        listRead.set_value();
        for (const char* query :
             {"alpha", "beta", "gamma", "delta", "epsilon", "e", "one", "two"}) {
            QStringList found = Describe(FindWhenIndexed(index, query));
            QStringList expected = PlainScan(now, query, {});
            found.sort();
            expected.sort();
            QCOMPARE(found, expected);
        }
    }

    // A first indexing reads bodies ahead of writing them, a few hundred at a time: changes
    // handed over meanwhile come first, and neither the bodies read ahead of a changed record
    // nor the records left waiting behind the change are lost or wrong.
    void changesDuringAFirstIndexing() {
        Notebook notebook(Generate(11, 2000));
        SearchIndex index(notebook.Cache());
        index.Open(notebook.List());
        std::vector<Record>& records = notebook.Records();
        for (int step = 0; step < 40; ++step) {
            Record& r = records[size_t(step * 47 % records.size())];
            if (step % 4 == 3) { // moved to another file, the old one gone
                std::filesystem::remove(notebook.Path(r.name));
                const std::string oldName = r.name;
                r.name += " moved";
                notebook.WriteBody(r.name, r.body);
                index.RecordRenamed(r.group, oldName, {r.group, r.name, notebook.Path(r.name)});
            } else {
                r.body = "Changed_" + std::to_string(step) + "_" + r.body;
                notebook.WriteBody(r.name, r.body);
                index.BodySaved(r.name, notebook.Path(r.name).string());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        for (const std::string& query :
             {std::string("changed_"), std::string("changed_7_"), std::string("moved"),
              std::string("openwindow"), A(u8"пауза"), std::string("aa")}) {
            QStringList found = Describe(FindWhenIndexed(index, query));
            QStringList expected = PlainScan(records, query, {});
            found.sort();
            expected.sort();
            QCOMPARE(found, expected);
        }
    }

    // At start the cache is compared with the files: what changed while the program was not
    // running is indexed again, and only that; records no longer named are dropped.
    void cacheCheckedAtStart() {
        Notebook notebook(Generate(3, 60));
        {
            SearchIndex index(notebook.Cache());
            index.Open(notebook.List());
            store::SearchIndexTesting::WaitUntilIdle(index);
            QCOMPARE(index.Progress().Total, 60);
        }
        notebook.WriteBody(notebook.Records()[5].name, "changed outside, longer than before...");
        notebook.Records()[5].body = "changed outside, longer than before...";
        notebook.Records().pop_back();
        {
            SearchIndex index(notebook.Cache());
            index.Open(notebook.List());
            QCOMPARE(FindWhenIndexed(index, "outside").Hits.size(), size_t(1));
            QCOMPARE(index.Progress().Total, 1);
            QCOMPARE(index.RebuildCount(), 0);
            QCOMPARE(Describe(FindWhenIndexed(index, A(u8"запись"))),
                     PlainScan(notebook.Records(), A(u8"запись"), {}));
            QCOMPARE(Describe(FindWhenIndexed(index, "OpenWindow")),
                     PlainScan(notebook.Records(), "OpenWindow", {}));
        }
    }

    // A body changed with its size and modification time kept (a tool that keeps times), or with
    // every stamp the file system gives kept (a coarse clock, as FAT's two seconds, here made by
    // setting the cache's stamps to the file's): the next start finds the change.
    void changeWithStampsKept_data() {
        QTest::addColumn<bool>("everyStamp");
        QTest::newRow("size and modification time kept") << false;
        QTest::newRow("every stamp kept") << true;
    }
    void changeWithStampsKept() {
        QFETCH(bool, everyStamp);
        Notebook notebook({{"G", "one", "alpha beta"}, {"G", "two", "gamma delta"}});
        {
            SearchIndex index(notebook.Cache());
            index.Open(notebook.List());
            store::SearchIndexTesting::WaitUntilIdle(index);
        }
        RewriteKeepingTimes(notebook.Path("one"), "omega beta");
        if (everyStamp) {
            struct stat st {};
            QCOMPARE(::stat(notebook.Path("one").c_str(), &st), 0);
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(notebook.Cache().c_str(), &db), SQLITE_OK);
            const std::string sql =
                "UPDATE records SET size=" + std::to_string(st.st_size) +
                ", mtime=" + std::to_string(st.st_mtim.tv_sec * 1000000000 + st.st_mtim.tv_nsec) +
                ", ctime=" + std::to_string(st.st_ctim.tv_sec * 1000000000 + st.st_ctim.tv_nsec) +
                ", inode=" + std::to_string(st.st_ino) + " WHERE name=x'6f6e65'";
            QCOMPARE(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
            QCOMPARE(sqlite3_changes(db), 1);
            sqlite3_close(db);
        }
        SearchIndex index(notebook.Cache());
        index.Open(notebook.List());
        const auto early = index.Find("alpha", {});
        QVERIFY(!early.Complete || early.Hits.empty()); // never stale and complete
        auto result = FindWhenIndexed(index, "omega");
        QVERIFY(result.Complete);
        QCOMPARE(result.Hits.size(), size_t(1));
        QCOMPARE(FindWhenIndexed(index, "alpha").Hits.size(), size_t(0));
        QCOMPARE(FindWhenIndexed(index, "gamma").Hits.size(), size_t(1));
        QCOMPARE(index.RebuildCount(), 0);
        QCOMPARE(index.Progress().Total, 1); // the changed body alone was indexed again
    }

    // A cache another program holds (a second Codalune on the notebook) is left alone: this one
    // keeps a copy of its own beside it, and each answers from what it indexed itself. Once the
    // other is gone, its cache is used again and brought up to date.
    void cacheHeldByAnotherProgram() {
        Notebook notebook({{"G", "one", "alpha"}, {"G", "two", "beta"}});
        {
            SearchIndex index(notebook.Cache());
            index.Open(notebook.List());
            store::SearchIndexTesting::WaitUntilIdle(index);
        }
        const std::string lockName = notebook.Cache().string() + ".lock";
        const int other = ::open(lockName.c_str(), O_RDWR | O_CLOEXEC);
        QVERIFY(other >= 0);
        QCOMPARE(::flock(other, LOCK_EX | LOCK_NB), 0);
        const QByteArray othersCache = [&] {
            QFile f(QString::fromStdString(notebook.Cache().string()));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        QVERIFY(!othersCache.isEmpty());
        {
            SearchIndex index(notebook.Cache());
            index.Open(notebook.List());
            notebook.WriteBody("one", "gamma");
            index.BodySaved("one", notebook.Path("one").string());
            auto result = FindWhenIndexed(index, "gamma");
            QVERIFY(result.Complete);
            QVERIFY(result.CacheProblem.empty());
            QCOMPARE(result.Hits.size(), size_t(1));
            QCOMPARE(FindWhenIndexed(index, "alpha").Hits.size(), size_t(0));
        }
        QFile f(QString::fromStdString(notebook.Cache().string()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), othersCache);
        f.close();
        ::close(other);
        SearchIndex index(notebook.Cache());
        index.Open(notebook.List());
        QCOMPARE(FindWhenIndexed(index, "gamma").Hits.size(), size_t(1));
        QCOMPARE(FindWhenIndexed(index, "alpha").Hits.size(), size_t(0));
    }

    // A cache folder that takes no file: the search works in memory, says why in its answers,
    // idles when nothing is to do, and its end returns.
    void cacheFolderUnusable_data() {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("the cache folder is a file") << QStringLiteral("folder");
        QTest::newRow("the cache file is a folder holding a file") << QStringLiteral("file");
    }
    void cacheFolderUnusable() {
        QFETCH(QString, obstacle);
        Notebook notebook(Generate(8, 80));
        const std::filesystem::path in = obstacle == QStringLiteral("folder")
                                             ? notebook.Cache().parent_path()
                                             : notebook.Cache();
        if (obstacle == QStringLiteral("folder")) {
            QFile f(QString::fromStdString(in.string()));
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else {
            std::filesystem::create_directories(in);
            QFile f(QString::fromStdString((in / "x").string()));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        auto index = std::make_unique<SearchIndex>(notebook.Cache());
        index->Open(notebook.List());
        for (const std::string& query : {std::string("openwindow"), std::string("aa")}) {
            const auto result = FindWhenIndexed(*index, query);
            QVERIFY(result.Complete);
            QVERIFY(!result.CacheProblem.empty());
            QCOMPARE(Describe(result), PlainScan(notebook.Records(), query, {}));
        }
        notebook.WriteBody(notebook.Records()[0].name, "saved in memory");
        index->BodySaved(notebook.Records()[0].name,
                         notebook.Path(notebook.Records()[0].name).string());
        QCOMPARE(FindWhenIndexed(*index, "in memory").Hits.size(), size_t(1));

        const double busy = ProcessSeconds();
        QTest::qWait(500);
        QVERIFY2(ProcessSeconds() - busy < 0.1, "the search works while nothing is to do");
        DestroyOrDie(std::move(index));
        QVERIFY(std::filesystem::exists(in)); // left as it was
    }

    // A cache that is gone or damaged is built anew, and the answers stay those of the scan.
    void cacheRebuilt_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("rebuilt");
        QTest::newRow("missing") << QStringLiteral("delete") << false;
        QTest::newRow("garbage over the header") << QStringLiteral("header") << true;
        QTest::newRow("cut in half") << QStringLiteral("truncate") << true;
        QTest::newRow("garbage over the pages") << QStringLiteral("pages") << true;
        QTest::newRow("another program's database") << QStringLiteral("foreign") << true;
        QTest::newRow("an older layout of ours") << QStringLiteral("older") << true;
    }
    void cacheRebuilt() {
        QFETCH(QString, damage);
        QFETCH(bool, rebuilt);
        Notebook notebook(Generate(4, 150));
        {
            SearchIndex index(notebook.Cache());
            index.Open(notebook.List());
            store::SearchIndexTesting::WaitUntilIdle(index);
        }
        const QString file = QString::fromStdString(notebook.Cache().string());
        QFile::remove(file + QStringLiteral("-wal"));
        QFile::remove(file + QStringLiteral("-shm"));
        QFile f(file);
        if (damage == QStringLiteral("delete")) {
            QVERIFY(f.remove());
        } else if (damage == QStringLiteral("older")) {
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(notebook.Cache().c_str(), &db), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, "PRAGMA user_version=1", nullptr, nullptr, nullptr),
                     SQLITE_OK);
            sqlite3_close(db);
        } else if (damage == QStringLiteral("foreign")) {
            QVERIFY(f.remove());
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(notebook.Cache().c_str(), &db), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, "CREATE TABLE records(x); INSERT INTO records VALUES(1)",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
            sqlite3_close(db);
        } else {
            QVERIFY(f.open(QIODevice::ReadWrite));
            const qint64 size = f.size();
            if (damage == QStringLiteral("truncate")) {
                QVERIFY(f.resize(size / 2));
            } else {
                const qint64 from = damage == QStringLiteral("header") ? 0 : 4096;
                const qint64 to = damage == QStringLiteral("header") ? 100 : size;
                f.seek(from);
                std::mt19937 random(7);
                QByteArray junk(int(to - from), Qt::Uninitialized);
                for (char& c : junk)
                    c = char(random());
                f.write(junk);
            }
        }
        f.close();

        SearchIndex index(notebook.Cache());
        index.Open(notebook.List());
        for (const std::string& query :
             {std::string("openwindow"), A(u8"пауза"), std::string("aa")}) {
            auto result = FindWhenIndexed(index, query);
            if (!result.Complete) // the damage showed only now; the rebuild follows
                result = FindWhenIndexed(index, query);
            QVERIFY(result.Complete);
            QCOMPARE(Describe(result), PlainScan(notebook.Records(), query, {}));
        }
        QCOMPARE(index.RebuildCount() > 0, rebuilt);
    }

    // One cache per notebook, in the cache folder, never inside the notebook; the same folder
    // however it is spelt.
    void cacheFilePerNotebook() {
        QTemporaryDir a, b;
        const auto fileA = SearchIndex::CacheFileFor(a.path().toStdString());
        const QString cacheRoot = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        QVERIFY(QString::fromStdString(fileA.string()).startsWith(cacheRoot + u'/'));
        QVERIFY(!QString::fromStdString(fileA.string()).startsWith(a.path()));
        QCOMPARE(SearchIndex::CacheFileFor((a.path() + QStringLiteral("/./")).toStdString()),
                 fileA);
        QVERIFY(QFile::link(a.path(), b.path() + QStringLiteral("/link")));
        QCOMPARE(SearchIndex::CacheFileFor((b.path() + QStringLiteral("/link")).toStdString()),
                 fileA);
        QVERIFY(SearchIndex::CacheFileFor(b.path().toStdString()) != fileA);
        const QString old = QDir::currentPath();
        QVERIFY(QDir::setCurrent(a.path()));
        const auto fromHere = SearchIndex::CacheFileFor({});
        QDir::setCurrent(old);
        QCOMPARE(fromHere, fileA);
    }

    // A notebook folder as the Notebook lists it: every section's records, found by their
    // group and name, with their bodies.
    void fromANotebook() {
        QTemporaryDir dir;
        const QString root = dir.path();
        auto put = [&](const QString& path, const std::string& bytes) {
            QDir().mkpath(QFileInfo(root + u'/' + path).path());
            QFile f(root + u'/' + path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes.data(), qint64(bytes.size()));
        };
        put(QStringLiteral("codalune.cdl"),
            A(u8"top = Верх\r\n[Звук]\r\nb = Beep\r\n[Время]\r\np = Пауза\r\n"));
        put(QStringLiteral("files/Beep.txt"), "Beep_(440, 100)");
        put(QString::fromUtf8(u8"files/Пауза.txt"), "Delay(10)");
        put(QString::fromUtf8(u8"files/Верх.txt"), "Delay(1) : Beep_(1, 1)");
        store::Notebook notebook(root.toStdString());
        const auto all = notebook.AllRecords();
        QVERIFY(all.ok());
        SearchIndex index((root + QStringLiteral("/cache/search.sqlite")).toStdString());
        index.Open(store::SearchRecordsOf(all.value()));
        const auto hits = FindWhenIndexed(index, "delay").Hits;
        QCOMPARE(hits.size(), size_t(2));
        QCOMPARE(hits[0].Group, std::string());
        QCOMPARE(hits[0].Name, A(u8"Верх"));
        QCOMPARE(hits[1].Group, A(u8"Время"));
        QCOMPARE(hits[1].Name, A(u8"Пауза"));
        QCOMPARE(FindWhenIndexed(index, "beep_(").Hits.size(), size_t(2));
    }

    // A query is given up when asked to; one before Open answers incomplete.
    void cancelledAndUnopened() {
        Notebook notebook(Generate(5, 300));
        SearchIndex index(notebook.Cache());
        QVERIFY(!index.Find("a", {}).Complete);
        index.Open(notebook.List());
        store::SearchIndexTesting::WaitUntilIdle(index);
        const auto result = index.Find("a", {}, [] { return true; });
        QVERIFY(result.Cancelled);
    }
};

QTEST_GUILESS_MAIN(SearchIndexTest)
#include "search_index_test.moc"
