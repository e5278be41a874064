// The index file at the size of a large notebook: 100,000 records in 100 groups.
//
//   OpenAndEnumerate  OpenIndex, every group name, then for each group SelectGroup and every
//                     key's value (what start-up and a walk through all groups cost), CloseIndex
//   WriteBack         one WriteKey, then CloseIndex: the output built, written to a new file,
//                     fsync'ed and renamed over the index (the open is not timed)
//   BuildOutput       the write-back's bytes alone, in memory
//   BuildByWriteKey   100,000 keys written one WriteKey at a time into an empty index (in
//                     100 groups of 1,000, each group selected once as a new group, or all in one
//                     group), then the same keys written again (each one found and replaced):
//                     what importing or rebuilding a notebook costs; no file is written
//
// Arguments: encoding (0 Windows-1251, 1 UTF-8 as a text editor writes it: two bytes a letter)
// and, for WriteBack, where the notebook lies (0 the temporary directory on disk, 1 /dev/shm).
// bytes_per_second is the file's size per iteration of wall-clock time (the write-back waits for
// the disk). peak_MB is how far the live heap rose over
// one run on its own, counted exactly by the operator new below (the resident set is no measure
// at this scale: the kernel brings its counters up to date only now and then);
// peak_per_file_byte relates it to the file's size. maxrss_MB is getrusage's ru_maxrss of the
// whole process so far, libraries and the benchmark's own memory included.

#include "base/codepage.h"
#include "store/index_file.h"

#include <benchmark/benchmark.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <new>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kGroups = 100;
constexpr int kRecordsPerGroup = 1000;

struct Notebook {
    std::string path;
    double bytes = 0;
};

std::string MakeDirectory(const char* parent) {
    std::string pattern = std::string(parent) + "/codalune-bench-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return pattern;
}

std::vector<std::string>& Directories() {
    static std::vector<std::string> dirs;
    return dirs;
}

// Written line by line, so that making it leaves no large buffer in the process.
Notebook MakeNotebook(bool utf8, bool inMemory) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string dir = MakeDirectory(inMemory ? "/dev/shm" : (tmp ? tmp : "/tmp"));
    Directories().push_back(dir);
    Notebook nb{dir + "/codalune.cdl", 0};
    std::ofstream out(nb.path, std::ios::binary);
    auto text = [&](const std::u8string& s) {
        return utf8 ? std::string(reinterpret_cast<const char*>(s.data()), s.size())
                    : codepage::Ansi(s);
    };
    if (utf8)
        out << "\xEF\xBB\xBF\r\n";
    out << text(u8"; Записи Codalune\r\n");
    const std::string group = text(u8"Группа ");
    const std::string record = text(u8"Процедура сортировки массива № ");
    char number[16];
    for (int g = 0; g < kGroups; ++g) {
        out << '[' << group << g << "]\r\n";
        for (int r = 0; r < kRecordsPerGroup; ++r) {
            std::snprintf(number, sizeof number, "%06d", g * kRecordsPerGroup + r);
            out << record << number << " = " << record << number << "\r\n";
        }
    }
    nb.bytes = double(out.tellp());
    return nb;
}

const Notebook& NotebookFor(bool utf8, bool inMemory) {
    static Notebook made[2][2];
    Notebook& nb = made[utf8][inMemory];
    if (nb.path.empty())
        nb = MakeNotebook(utf8, inMemory);
    return nb;
}

std::size_t g_liveHeap = 0; // one thread: plain counters
std::size_t g_peakHeap = 0;

void* Allocate(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (p) {
        g_liveHeap += malloc_usable_size(p);
        g_peakHeap = std::max(g_peakHeap, g_liveHeap);
    }
    return p;
}

void Release(void* p) {
    if (p) {
        g_liveHeap -= malloc_usable_size(p);
        std::free(p);
    }
}

// Runs work once and answers how far the live heap rose above where it stood before.
template <typename Work> double PeakGrowth(Work work) {
    const std::size_t before = g_liveHeap;
    g_peakHeap = before;
    work();
    return double(g_peakHeap - before);
}

double MaxRssBytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) * 1024;
}

std::size_t OpenAndEnumerate(const std::string& path) {
    store::IndexDocument doc;
    doc.OpenIndex(path);
    std::vector<std::string> groups;
    doc.ExamineGroups();
    while (doc.NextGroup())
        groups.push_back(doc.GroupName());
    std::size_t records = 0;
    for (const std::string& g : groups) {
        doc.SelectGroup(g);
        doc.ExamineKeys();
        while (doc.NextKey()) {
            std::string value = doc.KeyValue();
            benchmark::DoNotOptimize(value);
            ++records;
        }
    }
    doc.CloseIndex();
    return records;
}

void ReportMemory(benchmark::State& state, const Notebook& nb, double peak) {
    state.SetBytesProcessed(std::int64_t(state.iterations() * nb.bytes));
    state.counters["file_MB"] = nb.bytes / 1e6;
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["peak_per_file_byte"] = peak / nb.bytes;
    state.counters["maxrss_MB"] = MaxRssBytes() / 1e6;
}

void BM_OpenAndEnumerate(benchmark::State& state) {
    const Notebook& nb = NotebookFor(state.range(0) != 0, false);
    std::size_t records = 0;
    const double peak = PeakGrowth([&] { records = OpenAndEnumerate(nb.path); });
    if (records != std::size_t(kGroups) * kRecordsPerGroup)
        state.SkipWithError("the notebook did not read back whole");
    for (auto _ : state)
        benchmark::DoNotOptimize(OpenAndEnumerate(nb.path));
    ReportMemory(state, nb, peak);
}

void WriteOnce(store::IndexDocument& doc) {
    doc.WriteKey("bench", "bench");
    if (!doc.CloseIndex())
        std::fprintf(stderr, "write-back failed\n");
}

void BM_WriteBack(benchmark::State& state) {
    const Notebook& nb = NotebookFor(state.range(0) != 0, state.range(1) != 0);
    const std::string last = codepage::Ansi(u8"Группа 99");
    auto open = [&](store::IndexDocument& doc) {
        doc.OpenIndex(nb.path);
        doc.SelectGroup(last);
    };
    const double peak = PeakGrowth([&] {
        store::IndexDocument doc;
        open(doc);
        WriteOnce(doc);
    });
    for (auto _ : state) {
        state.PauseTiming();
        store::IndexDocument doc;
        open(doc);
        state.ResumeTiming();
        WriteOnce(doc);
    }
    ReportMemory(state, nb, peak);
}

void BM_BuildOutput(benchmark::State& state) {
    const Notebook& nb = NotebookFor(state.range(0) != 0, false);
    store::IndexDocument doc;
    doc.OpenIndex(nb.path);
    for (auto _ : state) {
        std::string out = doc.BuildOutput();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * nb.bytes));
}

// Key names as the notebook holds them: Windows-1251 words with a number.
std::vector<std::string> BuildKeys() {
    std::vector<std::string> keys;
    const std::string record = codepage::Ansi(u8"Процедура сортировки массива № ");
    keys.reserve(std::size_t(kGroups) * kRecordsPerGroup);
    char number[16];
    for (int i = 0; i < kGroups * kRecordsPerGroup; ++i) {
        std::snprintf(number, sizeof number, "%06d", i);
        keys.push_back(record + number);
    }
    return keys;
}

void BM_BuildByWriteKey(benchmark::State& state) {
    const bool grouped = state.range(0) != 0;
    static const std::vector<std::string> keys = BuildKeys();
    const std::string group = codepage::Ansi(u8"Группа ");
    // A name in a directory that does not exist: the document opens on the name, empty, and
    // its write-back fails at once instead of writing 8 MB per iteration.
    const std::string missing = "/nonexistent-codalune-bench/codalune.cdl";
    for (auto _ : state) {
        auto doc = std::make_unique<store::IndexDocument>();
        doc->OpenIndex(missing);
        for (int pass = 0; pass < 2; ++pass) {
            for (std::size_t i = 0; i < keys.size(); ++i) {
                if (i % kRecordsPerGroup == 0 && (grouped || i == 0))
                    doc->SelectGroup(group + std::to_string(grouped ? i / kRecordsPerGroup : 0));
                doc->WriteKey(keys[i], keys[i]);
            }
        }
        if (doc->EntryList().size() != keys.size() + (grouped ? kGroups : 1))
            state.SkipWithError("the keys did not land once each");
        state.PauseTiming();
        doc.reset(); // not timed: dropping the document
        state.ResumeTiming();
    }
    state.counters["keys"] = double(keys.size());
}

BENCHMARK(BM_OpenAndEnumerate)
    ->ArgName("utf8")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_WriteBack)
    ->ArgNames({"utf8", "shm"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_BuildByWriteKey)
    ->ArgName("grouped")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_BuildOutput)
    ->ArgName("utf8")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

void* operator new(std::size_t n) {
    if (void* p = Allocate(n))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return Allocate(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return Allocate(n);
}
void operator delete(void* p) noexcept {
    Release(p);
}
void operator delete[](void* p) noexcept {
    Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    Release(p);
}

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const std::string& dir : Directories()) {
        std::remove((dir + "/codalune.cdl").c_str());
        ::rmdir(dir.c_str());
    }
    return 0;
}
