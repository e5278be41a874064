// Opening a 1 MB record, from the RecordList event to a coloured editor: the body file read and
// put into NoteEditor (OpenRecord), the first highlight cycle that colours it (the next event's),
// and the repaint that shows it. The reference cycle (one pass per vocabulary list) runs beside
// the engine's for scale.

#include "app/main_window.h"
#include "app/program_state.h"
#include "app/record_actions.h"
#include "base/codepage.h"
#include "editor/highlight_cycle.h"
#include "editor/rich_edit.h"
#include "support/rich_edit_probe.h"
#include "toolkit/toolkit_testing.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A PureBasic snippet with comments in Russian, repeated to 1 MB.
QByteArray MakeBody(qsizetype size) {
    const QByteArray block = QByteArray::fromStdString(
        codepage::Ansi(u8"; Пауза между кадрами, в миллисекундах\r\n"
                       u8"Procedure.i WaitFrame(delay.i = 16)\r\n"
                       u8"  Protected start.q = ElapsedMilliseconds()\r\n"
                       u8"  While ElapsedMilliseconds() - start < delay\r\n"
                       u8"    Delay(1) ; не занимать процессор\r\n"
                       u8"  Wend\r\n"
                       u8"  ProcedureReturn #True\r\n"
                       u8"EndProcedure\r\n"
                       u8"\r\n"
                       u8"If OpenWindow(0, 100, 200, 640, 480, \"Окно\", #PB_Window_SystemMenu)\r\n"
                       u8"  Repeat : Until WaitWindowEvent() = #PB_Event_CloseWindow\r\n"
                       u8"EndIf\r\n"));
    QByteArray body;
    body.reserve(size + block.size());
    while (body.size() < size)
        body += block;
    body.truncate(size);
    return body;
}

editor::RichEdit* Editor() {
    return qobject_cast<editor::RichEdit*>(tk::GadgetID(app::NoteEditor));
}

// Each round opens the record as if another one had been shown before: the cycle has nothing
// of this text coloured yet.
void OpenTheRecord() {
    editor::ResetHighlightState();
    tk::SetGadgetState(app::RecordList, 0);
    (void)app::OpenRecord();
}

void BM_OpenRecord_ReadAndSetText(benchmark::State& state) {
    for (auto _ : state) {
        OpenTheRecord();
        benchmark::DoNotOptimize(Editor()->TextLength());
    }
    state.SetBytesProcessed(state.iterations() * 1024 * 1024);
}

void BM_OpenRecord_FirstHighlight(benchmark::State& state) {
    for (auto _ : state) {
        OpenTheRecord();
        editor::RunHighlightCycle(app::NoteEditor);
    }
    state.SetBytesProcessed(state.iterations() * 1024 * 1024);
}

void BM_OpenRecord_FirstHighlightAndPaint(benchmark::State& state) {
    for (auto _ : state) {
        OpenTheRecord();
        editor::RunHighlightCycle(app::NoteEditor);
        editor::RichEditProbe::Viewport(Editor())->repaint();
    }
    state.SetBytesProcessed(state.iterations() * 1024 * 1024);
}

void BM_OpenRecord_ReferenceHighlight(benchmark::State& state) {
    for (auto _ : state) {
        OpenTheRecord();
        editor::RunReferenceHighlightCycle(app::NoteEditor);
    }
    state.SetBytesProcessed(state.iterations() * 1024 * 1024);
}

BENCHMARK(BM_OpenRecord_ReadAndSetText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenRecord_FirstHighlight)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenRecord_FirstHighlightAndPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenRecord_ReferenceHighlight)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    tk::InitToolkit(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir notebook;
    const QString oldCwd = QDir::currentPath();
    if (!notebook.isValid() || !QDir::setCurrent(notebook.path()))
        return 1;
    QDir().mkdir(QStringLiteral("files"));
    QFile index(QStringLiteral("codalune.cdl"));
    QFile body(QStringLiteral("files/big.txt"));
    if (!index.open(QIODevice::WriteOnly) || !body.open(QIODevice::WriteOnly))
        return 1;
    index.write("[g]\r\nbig = big\r\n");
    body.write(MakeBody(1024 * 1024));
    index.close();
    body.close();

    tk::SetMessageBoxHook([](std::string_view, std::string_view, int) { return tk::IDNO; });
    app::ResetProgram(QFile::encodeName(notebook.path()).toStdString());
    app::BuildMainWindow();
    QCoreApplication::processEvents();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tk::CloseAllWindows();
    QDir::setCurrent(oldCwd);
    return 0;
}
