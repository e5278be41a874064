// What stamps and versions cost a save: the content hash beside a byte-at-a-time FNV-1a, and a
// save that keeps the replaced body as a version beside a plain atomic replace.

#include "base/file_system.h"
#include "store/file_stamp.h"
#include "store/history.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <string>

namespace {

// Repeats a 43-byte line until the text is long enough, then cuts it to exactly size bytes, so the
// last line may be partial: 65,536 bytes come from 1,525 copies (65,575 bytes) and end in "If x".
std::string Text(std::size_t size) {
    std::string text;
    text.reserve(size);
    while (text.size() < size)
        text += "If x = 1 : Debug \"line\" : EndIf ; comment\r\n";
    text.resize(size);
    return text;
}

// FNV-1a: each byte is XORed in before the multiplication, which wraps modulo 2^64. The cast keeps
// bytes from 0x80 up from being sign-extended into the upper bits where char is signed. Empty
// input returns the starting value.
std::uint64_t ByteFnv(std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const char c : bytes)
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    return h;
}

void BM_ContentHash(benchmark::State& state) {
    const std::string text = Text(std::size_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(store::ContentHash(text));
    // Turns the run into a bytes-per-second rate, so that the 64 KiB and 16 MiB results can be
    // compared.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * state.range(0));
}

void BM_ByteFnvReference(benchmark::State& state) {
    const std::string text = Text(std::size_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ByteFnv(text));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * state.range(0));
}

void BM_StampFile(benchmark::State& state) {
    QTemporaryDir dir;
    // The file is written once, ahead of the loop, so its creation is not timed.
    const std::string path = dir.path().toStdString() + "/a.txt";
    (void)base::fs::Replace(path, Text(std::size_t(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(store::StampFile(path));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * state.range(0));
}

void BM_PlainSave(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/a.txt";
    const std::string text = Text(std::size_t(state.range(0)));
    // Numbers the saves, so each body differs from the one it replaces. Building that string is
    // timed here and in BM_SaveWithVersion alike.
    int n = 0;
    for (auto _ : state)
        (void)base::fs::Replace(path, text + std::to_string(++n));
}

void BM_SaveWithVersion(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    // The record lies in the files subfolder, which must exist before the first save; the notebook
    // folder itself is passed separately.
    QDir().mkpath(dir.path() + QStringLiteral("/files"));
    const std::string path = folder + "/files/a.txt";
    const std::string text = Text(std::size_t(state.range(0)));
    int n = 0;
    for (auto _ : state)
        (void)store::history::SaveWithVersion(folder, path, text + std::to_string(++n));
}

} // namespace

BENCHMARK(BM_ContentHash)->Arg(64 << 10)->Arg(16 << 20);
BENCHMARK(BM_ByteFnvReference)->Arg(64 << 10)->Arg(16 << 20);
BENCHMARK(BM_StampFile)->Arg(64 << 10)->Arg(16 << 20);
BENCHMARK(BM_PlainSave)->Arg(4 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveWithVersion)->Arg(4 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
