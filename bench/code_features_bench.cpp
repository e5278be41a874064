// The editor's PureBasic code logic, without the editor: a line coloured by the vocabulary
// alone and by the full colouring (per_line), the completion list for short prefixes with the
// whole vocabulary and the names of a 10,000-line record, the names read from that record, and
// its folding ranges.

#include "highlight/completion.h"
#include "highlight/folding.h"
#include "highlight/full_colouring.h"
#include "highlight/highlight_engine.h"
#include "records.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

const std::vector<std::string>& Lines() {
    static const std::vector<std::string> lines = [] {
        const std::string record = bench::MakeRecord(10000);
        std::vector<std::string> out;
        size_t from = 0;
        while (from <= record.size()) {
            size_t end = record.find("\r\n", from);
            if (end == std::string::npos)
                end = record.size();
            out.push_back(record.substr(from, end - from));
            from = end + 2;
        }
        return out;
    }();
    return lines;
}

highlight::LineAt Reader() {
    return [](int i) { return Lines()[size_t(i)]; };
}

void PerLine(benchmark::State& state) {
    state.counters["per_line"] =
        benchmark::Counter(double(Lines().size()), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void BM_VocabularyColouring(benchmark::State& state) {
    std::vector<base::Colour> colours;
    for (auto _ : state)
        for (const std::string& line : Lines()) {
            highlight::HighlightEngine::Vocabulary().ColourLine(line, colours);
            benchmark::DoNotOptimize(colours.data());
        }
    PerLine(state);
}
BENCHMARK(BM_VocabularyColouring)->Unit(benchmark::kMillisecond);

void BM_FullColouring(benchmark::State& state) {
    std::vector<base::Colour> colours;
    for (auto _ : state)
        for (const std::string& line : Lines()) {
            highlight::FullColourLine(line, colours);
            benchmark::DoNotOptimize(colours.data());
        }
    PerLine(state);
}
BENCHMARK(BM_FullColouring)->Unit(benchmark::kMillisecond);

void BM_RecordNames(benchmark::State& state) {
    for (auto _ : state) {
        highlight::RecordNames names;
        names.AddText(int(Lines().size()), Reader());
        benchmark::DoNotOptimize(names);
    }
    PerLine(state);
}
BENCHMARK(BM_RecordNames)->Unit(benchmark::kMillisecond);

// The list for a prefix of one character ("S", "#"), two and four: the longest lists there are.
void BM_Complete(benchmark::State& state, const char* prefix) {
    highlight::RecordNames names;
    names.AddText(int(Lines().size()), Reader());
    size_t count = 0;
    for (auto _ : state) {
        const auto list = highlight::Complete(prefix, names);
        count = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["candidates"] = double(count);
}
BENCHMARK_CAPTURE(BM_Complete, S, "S")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Complete, hash, "#")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Complete, Se, "Se")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Complete, Open, "Open")->Unit(benchmark::kMicrosecond);

void BM_FoldRanges(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(highlight::FoldRanges(int(Lines().size()), Reader()));
    PerLine(state);
}
BENCHMARK(BM_FoldRanges)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
