// The highlight cycle over NoteEditor, the engine against the reference (the reset pass and 131
// passes through the editor primitives), on one generated PureBasic record of 10,000 lines:
// colouring the whole text, recolouring after a one-character edit, and an event that changed
// nothing. The reference is measured on prefixes of the record as well (its cost grows with the
// lines); compare the two per line through the "per_line" counter.
//
// The engine's cycle only marks the lines it must colour; their colours are computed when the
// lines are shown or read. So that the two do the same work, each engine run here reads the
// colours of the lines the cycle colours: all of them, or the edited one.

#include "base/codepage.h"
#include "editor/editor_gadget.h"
#include "editor/highlight_cycle.h"
#include "editor/rich_edit.h"
#include "records.h"
#include "toolkit/toolkit.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

constexpr int kNoteEditor = 5;
constexpr int kRecordLines = 10000;

const std::string& Record() {
    static const std::string record = bench::MakeRecord(kRecordLines);
    return record;
}

std::string Prefix(int lines) {
    const std::string& record = Record();
    size_t at = 0;
    for (int i = 0; i < lines && at != std::string::npos; ++i)
        at = record.find("\r\n", at ? at + 2 : 0);
    return at == std::string::npos ? record : record.substr(0, at);
}

editor::RichEdit* Editor() {
    return qobject_cast<editor::RichEdit*>(tk::GadgetID(kNoteEditor));
}

using Cycle = void (*)(int);

void ReadColours(int from, int to) {
    editor::RichEdit* e = Editor();
    for (int line = from; line < to; ++line)
        benchmark::DoNotOptimize(e->ColourAt(line, 0));
}

void Fresh(const std::string& text) {
    editor::ResetHighlightState();
    Editor()->SetText(text);
}

void PerLine(benchmark::State& state, int lines) {
    state.counters["lines"] = lines;
    state.counters["per_line"] = benchmark::Counter(
        double(lines), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The whole text newly opened: every line coloured.
void FullColouring(benchmark::State& state, Cycle cycle) {
    const int lines = int(state.range(0));
    const std::string text = Prefix(lines);
    for (auto _ : state) {
        state.PauseTiming();
        Fresh(text);
        state.ResumeTiming();
        cycle(kNoteEditor);
        ReadColours(0, Editor()->LineCount());
    }
    PerLine(state, lines);
}

// One character typed in the middle of the text, then the cycle of that keystroke; the
// character is taken away again untimed.
void OneCharacterEdit(benchmark::State& state, Cycle cycle) {
    const int lines = int(state.range(0));
    Fresh(Prefix(lines));
    cycle(kNoteEditor);
    editor::RichEdit* e = Editor();
    const int at = e->LineIndex(lines / 2) + 6;
    for (auto _ : state) {
        state.PauseTiming();
        e->SetSelection(at, at);
        e->ReplaceSelection("x");
        state.ResumeTiming();
        cycle(kNoteEditor);
        ReadColours(lines / 2, lines / 2 + 1);
        state.PauseTiming();
        e->SetSelection(at, at + 1);
        e->ReplaceSelection({});
        cycle(kNoteEditor);
        state.ResumeTiming();
    }
    PerLine(state, lines);
}

// A mouse move: the text has not changed since the last cycle.
void UnchangedText(benchmark::State& state, Cycle cycle) {
    const int lines = int(state.range(0));
    Fresh(Prefix(lines));
    cycle(kNoteEditor);
    for (auto _ : state)
        cycle(kNoteEditor);
    PerLine(state, lines);
}

void Register() {
    const Cycle engine = editor::RunHighlightCycle;
    const Cycle reference = editor::RunReferenceHighlightCycle;
    const auto ms = benchmark::kMillisecond;
    const auto us = benchmark::kMicrosecond;

    benchmark::RegisterBenchmark("FullColouring/engine", FullColouring, engine)
        ->Arg(100)
        ->Arg(1000)
        ->Arg(kRecordLines)
        ->Unit(ms);
    benchmark::RegisterBenchmark("FullColouring/reference", FullColouring, reference)
        ->Arg(100)
        ->Arg(1000)
        ->Unit(ms)
        ->Iterations(3);

    benchmark::RegisterBenchmark("OneCharacterEdit/engine", OneCharacterEdit, engine)
        ->Arg(100)
        ->Arg(kRecordLines)
        ->Unit(us);
    benchmark::RegisterBenchmark("OneCharacterEdit/reference", OneCharacterEdit, reference)
        ->Arg(100)
        ->Arg(1000)
        ->Unit(ms)
        ->Iterations(3);

    benchmark::RegisterBenchmark("UnchangedText/engine", UnchangedText, engine)
        ->Arg(100)
        ->Arg(kRecordLines)
        ->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark("UnchangedText/reference", UnchangedText, reference)
        ->Arg(100)
        ->Arg(kRecordLines)
        ->Unit(us);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tk::InitToolkit(argc, argv);
    tk::OpenWindow(0, 0, 0, 940, 640, "Codalune");
    editor::EditorGadget(kNoteEditor, 285, 95, 650, 500);

    benchmark::Initialize(&argc, argv);
    Register();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tk::CloseAllWindows();
    return 0;
}
