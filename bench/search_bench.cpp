// The search across a notebook of 100,000 records with 100 MB of bodies, beside a plain scan
// that reads and searches every body file for each query.
//
//   Indexing         a first indexing of the whole notebook into an empty cache (one run)
//   Query/<q>        a query once the notebook is indexed: the search's answer, hits and lines
//   QueryBest2000/<q> the same, the best 2,000 records handed out with their lines (as the
//                    search window shows them); hits counts all
//   PlainScan/<q>    the same answer by reading and searching every body file
//   WindowAnswer/<q> the search window (offscreen) over the index: from the query put into its
//                    field to its rows shown and painted, as a user waits for them after the
//                    last key
//   Ripgrep/<q>      the peer: one `rg -F -i -l` process over the same body files (the records
//                    whose body holds the word, names aside); skipped when rg is not installed
//   FirstQuery/<q>   a SearchIndex made on the existing cache, opened on the notebook's records
//                    and asked one query: what the first query after start costs (the check of
//                    the files against the cache runs meanwhile in the worker); checked_s is
//                    the time from the start until that check has ended
//   Save             a record's body rewritten, then the index brought up to date with it
//                    (RecordChanged until WaitUntilIdle; the file's write is not timed)
//
// The queries: "rare" is a word in one record, "some" a word in about 1 % of them, "many" a
// word in about half of them, "two" a query of two letters (no trigram: the cached bodies are
// scanned). hits is the number of records found. rss_MB is the process's resident set after
// the run (the notebook indexed, the cache open), rss_index_MB how much of it came with the
// search (the rest is the benchmark's own list of records and bodies made); maxrss_MB the peak
// so far. cache_MB is the size of the cache file.
//
// CODALUNE_BENCH_RECORDS sets another number of records (the bodies keep their mean size).

#include "app/search_panel.h"
#include "app/search_rows.h"
#include "base/codepage.h"
#include "store/search_index.h"
#include "store/search_index_testing.h"

#include <QApplication>
#include <QLineEdit>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

int RecordCount() {
    const char* n = std::getenv("CODALUNE_BENCH_RECORDS");
    return n ? std::max(1, std::atoi(n)) : 100000;
}

constexpr size_t kMeanBody = 1000; // bytes: 100,000 records make 100 MB

struct Bench {
    fs::path dir;
    fs::path cache;
    std::vector<store::SearchRecord> records;
    double bodyBytes = 0;
    std::unique_ptr<store::SearchIndex> index;
    double indexSeconds = 0;
    double rssBefore = 0; // the process with the notebook made, before any index
};

std::string A(std::u8string_view s) {
    return codepage::Ansi(s);
}

// Bodies that look like the snippets of a notebook: PureBasic lines with Russian comments, a
// few thousand made-up names spread over them, CR LF line ends.
void MakeNotebook(Bench& b) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp ? tmp : "/tmp") + "/codalune-search-bench-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    b.dir = pattern;
    b.cache = b.dir / "cache" / "search.sqlite";
    fs::create_directories(b.dir / "files");

    std::mt19937 random(42);
    std::vector<std::string> names; // about 1 % of the records each
    for (int i = 0; i < 5000; ++i)
        names.push_back("Proc" + std::to_string(100000 + random() % 900000) + "_" +
                        std::string(1, char('a' + i % 26)));
    const std::vector<std::string> lines = {
        "If OpenWindow(0, 100, 200, 320, 240, \"Title\", #PB_Window_SystemMenu)",
        "  Repeat : Event = WaitWindowEvent() : Until Event = #PB_Event_CloseWindow",
        "EndIf",
        A(u8"; Пауза перед следующим кадром, иначе процессор занят полностью"),
        "Delay(10)",
        A(u8"  MessageRequester(\"Ошибка\", \"Файл не найден: \" + Name$)"),
        "For i = 0 To 100 : Sum + i : Next",
        A(u8"; Сортировка массива по возрастанию"),
        "SortArray(Values(), #PB_Sort_Ascending)",
        "Procedure.i Compute(a.i, b.i)",
        "  ProcedureReturn a * b + 1",
        "Define Text$ = Space(255)",
    };
    const std::string common = "EndProcedure";
    for (int i = 0; i < RecordCount(); ++i) {
        std::string body;
        while (body.size() < kMeanBody - 60 + random() % 120) {
            const int pick = int(random() % (lines.size() + 3));
            if (pick < int(lines.size()))
                body += lines[size_t(pick)];
            else
                body += "  Result = " + names[random() % names.size()] + "(x, y)";
            body += "\r\n";
        }
        if (i % 2 == 0)
            body += common + "\r\n";
        if (i == RecordCount() / 3)
            body += "Unique_Needle_Word()\r\n";
        const std::string name = A(u8"Запись ") + std::to_string(i);
        const fs::path path = b.dir / "files" / (codepage::AnsiToUtf8(name) + ".txt");
        std::ofstream(path, std::ios::binary) << body;
        b.records.push_back({A(u8"Группа ") + std::to_string(i / 1000), name, path.string()});
        b.bodyBytes += double(body.size());
    }
}

Bench& TheBench() {
    static Bench* bench = [] {
        auto* b = new Bench;
        MakeNotebook(*b);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(TheBench().dir, ec);
        });
        return b;
    }();
    return *bench;
}

const char* QueryOf(int which) {
    static const char* queries[] = {"unique_needle", "proc123", "endprocedure", "ab"};
    return queries[which];
}

double RssBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) * 1024;
    return 0;
}

double MaxRssBytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) * 1024;
}

void Report(benchmark::State& state, size_t hits) {
    const Bench& b = TheBench();
    state.counters["hits"] = double(hits);
    state.counters["rss_MB"] = RssBytes() / 1e6;
    state.counters["rss_index_MB"] = (RssBytes() - b.rssBefore) / 1e6;
    state.counters["maxrss_MB"] = MaxRssBytes() / 1e6;
    std::error_code ec;
    state.counters["cache_MB"] = double(fs::file_size(b.cache, ec)) / 1e6;
}

store::SearchIndex& Indexed() {
    Bench& b = TheBench();
    if (!b.index) {
        static const double before = RssBytes();
        b.rssBefore = before;
        const auto begin = std::chrono::steady_clock::now();
        b.index = std::make_unique<store::SearchIndex>(b.cache);
        b.index->Open(b.records);
        store::SearchIndexTesting::WaitUntilIdle(*b.index);
        b.indexSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    return *b.index;
}

void BM_Indexing(benchmark::State& state) {
    Bench& b = TheBench();
    for (auto _ : state) {
        b.index.reset();
        std::error_code ec;
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(b.cache.string() + suffix, ec);
        Indexed();
    }
    state.counters["records"] = double(b.records.size());
    state.counters["bodies_MB"] = b.bodyBytes / 1e6;
    state.SetBytesProcessed(std::int64_t(b.bodyBytes) * state.iterations());
    Report(state, 0);
}

void BM_Query(benchmark::State& state) {
    store::SearchIndex& index = Indexed();
    size_t hits = 0;
    for (auto _ : state) {
        auto result = index.Find(QueryOf(int(state.range(0))), {});
        hits = result.Hits.size();
        benchmark::DoNotOptimize(result);
    }
    Report(state, hits);
}

// As the search window asks: the best 2,000 records, all of them counted and ranked.
void BM_QueryBest2000(benchmark::State& state) {
    store::SearchIndex& index = Indexed();
    size_t hits = 0;
    for (auto _ : state) {
        auto result = index.Find(QueryOf(int(state.range(0))), {}, {}, 2000);
        hits = result.TotalHits;
        benchmark::DoNotOptimize(result);
    }
    Report(state, hits);
}

void BM_PlainScan(benchmark::State& state) {
    const Bench& b = TheBench();
    Indexed(); // the same process state as beside the queries
    const std::string query = store::SearchForm(QueryOf(int(state.range(0))));
    size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const store::SearchRecord& r : b.records) {
            std::ifstream in(r.BodyPath, std::ios::binary);
            const std::string body((std::istreambuf_iterator<char>(in)), {});
            const bool inName = !store::FindMatches(r.Name, query, {}).empty();
            if (inName || !store::FindMatchesInForm(store::SearchForm(body), query, {}).empty())
                ++hits;
        }
    }
    Report(state, hits);
}

void BM_WindowAnswer(benchmark::State& state) {
    store::SearchIndex& index = Indexed();
    static int argc = 1;
    static char name[] = "search_bench";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication* application = new QApplication(argc, argv);
    (void)application;
    app::SearchPanel panel(app::SearchFunctionOver(index));
    panel.show();
    QCoreApplication::processEvents();
    bool answered = false;
    QObject::connect(&panel, &app::SearchPanel::Answered, [&] { answered = true; });
    const QString query = QString::fromLatin1(QueryOf(int(state.range(0))));
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        panel.Field()->clear();
        QCoreApplication::processEvents();
        answered = false;
        state.ResumeTiming();
        panel.Field()->setText(query);
        while (!answered)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        panel.ResultList()->viewport()->repaint();
        rows = panel.RowCount();
    }
    state.counters["rows"] = rows;
    Report(state, 0);
}

// The peer, in the same run: a whole ripgrep process listing the body files that hold the word,
// case ignored, as the search window lists records.
void BM_Ripgrep(benchmark::State& state) {
    const Bench& b = TheBench();
    Indexed(); // the same process state, and the same files in the page cache
    if (std::system("command -v rg >/dev/null 2>&1") != 0) {
        state.SkipWithError("rg is not installed");
        return;
    }
    const std::string command = std::string("rg -F -i -l -- '") + QueryOf(int(state.range(0))) +
                                "' '" + (b.dir / "files").string() + "'";
    size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        FILE* out = ::popen(command.c_str(), "r");
        if (!out) {
            state.SkipWithError("rg could not be started");
            return;
        }
        char line[4096];
        while (std::fgets(line, sizeof line, out))
            ++hits;
        ::pclose(out);
    }
    Report(state, hits);
}

void BM_FirstQuery(benchmark::State& state) {
    Bench& b = TheBench();
    Indexed();
    size_t hits = 0;
    double checked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        b.index.reset(); // the program closed; the cache stays
        state.ResumeTiming();
        const auto begin = std::chrono::steady_clock::now();
        b.index = std::make_unique<store::SearchIndex>(b.cache);
        b.index->Open(b.records);
        hits = b.index->Find(QueryOf(int(state.range(0))), {}).Hits.size();
        state.PauseTiming();
        store::SearchIndexTesting::WaitUntilIdle(*b.index);
        checked += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.ResumeTiming();
    }
    state.counters["checked_s"] = checked / double(state.iterations());
    Report(state, hits);
}

void BM_Save(benchmark::State& state) {
    Bench& b = TheBench();
    store::SearchIndex& index = Indexed();
    std::mt19937 random(7);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const store::SearchRecord& r = b.records[random() % b.records.size()];
        std::ofstream(r.BodyPath, std::ios::binary | std::ios::app) << "Saved_" << ++n << "()\r\n";
        state.ResumeTiming();
        index.RecordChanged(r);
        store::SearchIndexTesting::WaitUntilIdle(index);
    }
    Report(state, 0);
}

} // namespace

BENCHMARK(BM_Indexing)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_Query)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QueryBest2000)->DenseRange(1, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainScan)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_WindowAnswer)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Ripgrep)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstQuery)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
