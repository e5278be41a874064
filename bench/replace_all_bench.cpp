// "Заменить все" in the find bar over the real editor, on a 20 MB record with 20,000 and 200,000
// matches: the replacement (one edit of the document, whatever the count) and its undo (one
// step), each with the repaint that follows.

#include "app/find_bar.h"
#include "editor/rich_edit.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <string>

namespace {

// About 20 MB of lines of some 60 characters, `matches` of them holding the word looked for.
std::string Record(int matches) {
    const std::string plain = "    If x > 10 : y = x * 2 : EndIf ; a comment of some length\r\n";
    const std::string found = "    Delay(10) : y = x * 2 : EndIf ; a comment of some length\r\n";
    const size_t lines = 20 * 1024 * 1024 / plain.size();
    const size_t every = lines / size_t(matches);
    std::string text;
    text.reserve(lines * plain.size());
    for (size_t i = 0; i < lines; ++i)
        text += i % every == 0 && i / every < size_t(matches) ? found : plain;
    return text;
}

struct Window {
    QWidget top;
    editor::RichEdit* editor = new editor::RichEdit(&top);
    app::FindBar* bar = new app::FindBar(editor, &top);
    Window() {
        auto* layout = new QVBoxLayout(&top);
        layout->addWidget(editor);
        layout->addWidget(bar);
        top.resize(940, 645);
        top.show();
        QCoreApplication::processEvents();
    }
    // The record in the editor and the bar open to replace every "Delay" with "Sleep".
    void Prepare(const std::string& record) {
        bar->Close();
        editor->SetText(record);
        editor->FinishLoading();
        bar->OpenReplace();
        bar->FindField()->setText(QStringLiteral("Delay"));
        bar->ReplaceField()->setText(QStringLiteral("Sleep"));
        QCoreApplication::processEvents();
    }
};

Window* g_window = nullptr;

void BM_ReplaceAll(benchmark::State& state) {
    const std::string record = Record(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        g_window->Prepare(record);
        state.ResumeTiming();
        g_window->bar->ReplaceAll();
        QCoreApplication::processEvents();
    }
    state.counters["matches"] = double(state.range(0));
}

void BM_UndoReplaceAll(benchmark::State& state) {
    const std::string record = Record(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        g_window->Prepare(record);
        g_window->bar->ReplaceAll();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        g_window->editor->UndoEdit();
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (g_window->editor->GetText() != record)
            state.SkipWithError("one undo did not bring the text back");
        state.ResumeTiming();
    }
    state.counters["matches"] = double(state.range(0));
}

} // namespace

BENCHMARK(BM_ReplaceAll)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UndoReplaceAll)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Window window;
    g_window = &window;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
