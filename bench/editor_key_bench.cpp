// One key typed into NoteEditor, timed whole as the program runs it: the key event into the
// editor, the highlight cycle after each toolkit event that the key raised, and the repaint that
// follows (processed on the offscreen platform, which paints the dirty part of the window into
// its backing store image). Records of 100 lines, 10,000 lines, 1 MB and 20 MB; the keys
// alternate between typing "x" and taking it back with Backspace, in the middle of the record.
//
// Counters per key: painted_px, the viewport area the repaint covered (the viewport holds about
// 310,000 pixels), and paints, the number of paint events. At the end the program prints the
// ratio of the 20 MB key to the 100-line key.
//
// Two more records hold one long line each, of 1 MB and of 10 MB (keys and opening).
//
// Open: the record put into the editor (SetGadgetText), the first cycle and the first paint:
// the time until the record is shown coloured and takes keys (a large record's first lines; the
// rest follows in idle slices). OpenLoaded: until the whole text is in the document too; its
// counter memory_MB is the growth of the resident set that the loaded record keeps.
// OpenThenKey: a key typed at once after the open, which waits for the rest of the text.
// FoldAll (with the code features): every block folded and shown again.
//
// With CODALUNE_BENCH_CODE=1 in the environment, the editor runs as NoteEditor runs with every
// code feature on: line numbers, the current line's band, bracket marks (the editor/code_editor.h
// features) and the full colouring; compare its figures with a run without.

#include "editor/code_editor.h"
#include "editor/editor_gadget.h"
#include "editor/highlight_cycle.h"
#include "editor/rich_edit.h"
#include "records.h"
#include "support/rich_edit_probe.h"
#include "toolkit/toolkit.h"
#include "toolkit/toolkit_testing.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <string>
#include <unistd.h>

namespace {

constexpr int kNoteEditor = 5;
constexpr int kFont = 17;

editor::RichEdit* Editor() {
    return qobject_cast<editor::RichEdit*>(tk::GadgetID(kNoteEditor));
}

// The records by name, made once.
const std::string& Record(int which) {
    static std::map<int, std::string> records;
    auto it = records.find(which);
    if (it != records.end())
        return it->second;
    std::string text;
    switch (which) {
    case 0:
        text = bench::MakeRecord(100);
        break;
    case 1:
        text = bench::MakeRecord(10000);
        break;
    case 2:
        text = bench::MakeRecord(0, 1024 * 1024);
        break;
    case 3:
        text = bench::MakeRecord(0, 20 * 1024 * 1024);
        break;
    default: {
        // One line: the record's lines joined by blanks.
        text = bench::MakeRecord(0, which == 4 ? 1024 * 1024 : 10 * 1024 * 1024);
        std::string line;
        line.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                line += "  ";
                ++i;
            } else {
                line += text[i];
            }
        }
        text = std::move(line);
        break;
    }
    }
    return records.emplace(which, std::move(text)).first->second;
}

const char* const kNames[] = {"100_lines", "10000_lines",  "1MB",
                              "20MB",      "1MB_one_line", "10MB_one_line"};

// Counts what the viewport paints.
class PaintCounter : public QObject {
public:
    long long pixels = 0;
    long long paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                pixels += (long long)r.width() * r.height();
        }
        return false;
    }
};
PaintCounter* g_paints = nullptr;

// What the event loop does with the toolkit events a key raised: one cycle per event; then the
// pending repaint.
void RunLoopUntilIdle() {
    while (tk::WindowEvent() != tk::kEventNone)
        editor::RunHighlightCycle(kNoteEditor);
    QCoreApplication::processEvents();
    while (tk::WindowEvent() != tk::kEventNone)
        editor::RunHighlightCycle(kNoteEditor);
}

void SendKey(QWidget* target, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

void Open(int which) {
    editor::ResetHighlightState();
    tk::SetGadgetText(kNoteEditor, Record(which));
    RunLoopUntilIdle();
}

void BM_Key(benchmark::State& state) {
    const int which = int(state.range(0));
    Open(which);
    editor::RichEdit* e = Editor();
    const int line = e->LineCount() / 2;
    const int at = e->LineIndex(line) + std::min(6, e->LineLength(e->LineIndex(line)));
    e->SetSelection(at, at);
    e->CentreCaret();
    RunLoopUntilIdle();
    g_paints->pixels = g_paints->paints = 0;
    bool typed = false;
    for (auto _ : state) {
        if (typed)
            SendKey(editor::RichEditProbe::Viewport(e), Qt::Key_Backspace, {});
        else
            SendKey(editor::RichEditProbe::Viewport(e), Qt::Key_X, QStringLiteral("x"));
        typed = !typed;
        RunLoopUntilIdle();
    }
    state.counters["painted_px"] =
        benchmark::Counter(double(g_paints->pixels), benchmark::Counter::kAvgIterations);
    state.counters["paints"] =
        benchmark::Counter(double(g_paints->paints), benchmark::Counter::kAvgIterations);
    state.SetLabel(kNames[which]);
}

// Every block of the record folded (Вид → Свернуть все блоки), then all shown again; the first
// fold splits the document's blocks at the blocks' edges, later ones find them split. Needs the
// code features (CODALUNE_BENCH_CODE=1).
void BM_FoldAll(benchmark::State& state) {
    const int which = int(state.range(0));
    Open(which);
    editor::CodeEditor* code = editor::CodeEditor::Of(Editor());
    if (!code) {
        state.SkipWithError("needs CODALUNE_BENCH_CODE=1");
        return;
    }
    size_t folds = 0;
    for (auto _ : state) {
        code->FoldAll();
        RunLoopUntilIdle();
        folds = Editor()->Folds().size();
        code->UnfoldAll();
        RunLoopUntilIdle();
    }
    state.counters["folds"] = double(folds);
    state.SetLabel(kNames[which]);
}

// The resident set of the process, in bytes.
double ResidentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

void OpenBenchmark(benchmark::State& state, bool untilLoaded) {
    const int which = int(state.range(0));
    Record(which);
    double memory = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tk::SetGadgetText(kNoteEditor, {}); // a different text before: a real open each time
        RunLoopUntilIdle();
        malloc_trim(0);
        const double before = ResidentBytes();
        state.ResumeTiming();
        Open(which);
        while (untilLoaded && Editor()->IsLoading())
            RunLoopUntilIdle();
        benchmark::DoNotOptimize(Editor()->TextLength());
        state.PauseTiming();
        malloc_trim(0);
        memory += ResidentBytes() - before;
        state.ResumeTiming();
    }
    if (untilLoaded)
        state.counters["memory_MB"] =
            benchmark::Counter(memory / 1048576.0, benchmark::Counter::kAvgIterations);
    state.SetLabel(kNames[which]);
}

void BM_Open(benchmark::State& state) {
    OpenBenchmark(state, false);
}

// A key typed at once after the open (the rest of a large record goes in before it).
void BM_OpenThenKey(benchmark::State& state) {
    const int which = int(state.range(0));
    Record(which);
    for (auto _ : state) {
        state.PauseTiming();
        tk::SetGadgetText(kNoteEditor, {});
        RunLoopUntilIdle();
        Open(which);
        state.ResumeTiming();
        SendKey(editor::RichEditProbe::Viewport(Editor()), Qt::Key_X, QStringLiteral("x"));
        RunLoopUntilIdle();
    }
    state.SetLabel(kNames[which]);
}

void BM_OpenLoaded(benchmark::State& state) {
    OpenBenchmark(state, true);
}

// Remembers the CPU time of each key benchmark, and prints the ratio of the largest record to
// the smallest at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.run_name.function_name == "BM_Key")
                m_cpu[run.run_name.args] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (m_cpu.count("0") && m_cpu.count("3") && m_cpu["0"] > 0)
            std::printf("key: 20 MB / 100 lines CPU time ratio = %.2f\n", m_cpu["3"] / m_cpu["0"]);
    }

private:
    std::map<std::string, double> m_cpu;
};

} // namespace

BENCHMARK(BM_Key)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_Open)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenThenKey)->DenseRange(2, 2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenThenKey)->DenseRange(3, 3)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenLoaded)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FoldAll)->DenseRange(1, 3)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tk::InitToolkit(argc, argv);
    QWidget* window = tk::OpenWindow(0, 0, 0, 940, 645, "Codalune");
    editor::EditorGadget(kNoteEditor, 285, 95, 650, 500);
    tk::LoadFont(kFont, "Courier", 10, tk::kFontHighQuality);
    tk::SetGadgetFont(kNoteEditor, kFont);
    const bool code = qEnvironmentVariableIntValue("CODALUNE_BENCH_CODE") == 1;
    if (code) {
        new editor::CodeEditor(Editor());
        editor::SetColouring(kNoteEditor, true, highlight::SchemeKind::Light);
    }
    std::printf("code features: %s\n", code ? "on" : "off");
    window->show();
    Editor()->setFocus();
    PaintCounter counter;
    g_paints = &counter;
    editor::RichEditProbe::Viewport(Editor())->installEventFilter(&counter);
    QCoreApplication::processEvents();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    tk::CloseAllWindows();
    return 0;
}
