// What an import of a folder of files costs: the planned import (files read and decoded, names
// chosen, bodies then the index in batches) beside one Create and one SaveBody per file, each
// with its own index write.

#include "base/codepage.h"
#include "store/import.h"
#include "store/notebook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// A folder of that many UTF-8 files of about 2 KB each, LF line breaks.
void MakeFolder(const QString& folder, int files) {
    QDir().mkpath(folder);
    std::string text;
    while (text.size() < 2000)
        text += "If OpenWindow(0, 0, 0, 320, 200, \"Окно\") : Debug \"строка\" : EndIf\n";
    for (int i = 0; i < files; ++i) {
        QFile f(folder + QStringLiteral("/snippet %1.pb").arg(i));
        if (f.open(QIODevice::WriteOnly))
            f.write(text.data(), qint64(text.size()));
    }
}

// An empty notebook with the group Import, made outside the timing. Its folder is kept in kept
// and removed after the run: a removal is not part of the import (and on a disk mounted with
// discard, a slow one).
store::Notebook FreshNotebook(benchmark::State& state,
                              std::vector<std::unique_ptr<QTemporaryDir>>& kept) {
    state.PauseTiming();
    kept.push_back(std::make_unique<QTemporaryDir>());
    const QTemporaryDir& dir = *kept.back();
    QDir(dir.path()).mkdir(QStringLiteral("files"));
    QFile index(dir.filePath(QStringLiteral("codalune.cdl")));
    if (index.open(QIODevice::WriteOnly))
        index.write("[Import]\r\n");
    state.ResumeTiming();
    return store::Notebook(dir.path().toStdString());
}

void BM_ImportFolder(benchmark::State& state) {
    QTemporaryDir source;
    MakeFolder(source.filePath(QStringLiteral("in")), int(state.range(0)));
    const store::ImportOptions options{"Import", false, false};
    std::vector<std::unique_ptr<QTemporaryDir>> kept;
    for (auto _ : state) {
        const store::Notebook notebook = FreshNotebook(state, kept);
        auto plan = store::PlanImport(
            notebook, {source.filePath(QStringLiteral("in")).toStdString()}, options);
        auto done = store::RunImport(notebook, plan.value(), options);
        if (!done || done.value().imported != std::size_t(state.range(0)))
            state.SkipWithError("import failed");
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * state.range(0));
}

void BM_CreateAndSaveEachReference(benchmark::State& state) {
    QTemporaryDir source;
    MakeFolder(source.filePath(QStringLiteral("in")), int(state.range(0)));
    std::vector<std::unique_ptr<QTemporaryDir>> kept;
    for (auto _ : state) {
        const store::Notebook notebook = FreshNotebook(state, kept);
        for (int i = 0; i < state.range(0); ++i) {
            QFile f(source.filePath(QStringLiteral("in/snippet %1.pb").arg(i)));
            if (!f.open(QIODevice::ReadOnly))
                break;
            const std::string body = store::DecodeText(f.readAll().toStdString()).body;
            const std::string name = "snippet " + std::to_string(i);
            if (!notebook.Create("Import", name) ||
                !notebook.SaveBody(name, body, store::FileStamp{}))
                state.SkipWithError("create failed");
        }
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * state.range(0));
}

} // namespace

BENCHMARK(BM_ImportFolder)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CreateAndSaveEachReference)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
