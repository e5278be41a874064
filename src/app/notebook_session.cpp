#include "app/notebook_session.h"

#include "app/error_box.h"
#include "app/main_window.h"
#include "app/program_state.h"
#include "app/record_actions.h"
#include "base/codepage.h"
#include "base/i18n.h"
#include "session/fault_text.h"
#include "store/recovery.h"
#include "toolkit/toolkit.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

using i18n::Format;
using i18n::Quoted;
using i18n::Tr;

namespace app {
namespace {

constexpr char kTitle[] = "Codalune";

void ReportDamage(const store::IndexHealth& health) {
    tk::MessageRequester(
        kTitle,
        Format(Tr("NotebookSession",
                  "Файл codalune.cdl повреждён: нулевой байт в позиции %1 (строка %2).\n\nЗаписи "
                  "до этого места показаны. Остальная часть файла (%3 байт) при каждой записи "
                  "сохраняется в нём как есть, но записи из неё не показываются, пока файл не "
                  "исправлен."),
               {std::to_string(health.damageOffset), std::to_string(health.damageLine),
                std::to_string(health.keptBytes)}),
        tk::MB_OK | tk::MB_ICONWARNING);
}

bool RecordListed(std::string_view group, std::string_view name) {
    const auto records = CurrentNotebook().Records(group);
    if (!records)
        return false;
    for (const store::Record& record : records.value())
        if (record.name == name)
            return true;
    return false;
}

enum RecoveryAnswer { RestoreAnswer, ShowAnswer, DeleteAnswer, LaterAnswer };

// The question about one recovery file; its answer as RecoveryAnswer.
RecoveryAnswer AskAbout(const store::history::Recovery& recovery, bool listed) {
    const QDateTime written = QDateTime::fromSecsSinceEpoch(recovery.written);
    std::string text =
        Format(recovery.group.empty()
                   ? Tr("NotebookSession",
                        "Сеанс работы с записной книжкой прервался (%1), когда в записи %2 были "
                        "несохранённые изменения. Их текст сохранён (%4 байт).")
                   : Tr("NotebookSession",
                        "Сеанс работы с записной книжкой прервался (%1), когда в записи %2 группы "
                        "%3 были несохранённые изменения. Их текст сохранён (%4 байт)."),
               {codepage::FromQString(written.toString(QStringLiteral("dd.MM.yyyy HH:mm"))),
                Quoted(recovery.name), Quoted(recovery.group), std::to_string(recovery.size)}) +
        "\n\n";
    std::vector<std::string> buttons;
    std::vector<RecoveryAnswer> answers;
    if (listed) {
        text += Tr("NotebookSession",
                   "Восстановить его в записи (как несохранённые изменения: файл записи "
                   "изменится, только когда вы её сохраните), показать в редакторе, удалить "
                   "или решить позже?");
        buttons.push_back(Tr("NotebookSession", "Восстановить"));
        answers.push_back(RestoreAnswer);
    } else {
        text += Tr("NotebookSession",
                   "Такой записи в записной книжке больше нет. Показать текст в редакторе, "
                   "удалить его или решить позже?");
    }
    buttons.push_back(Tr("NotebookSession", "Показать"));
    buttons.push_back(Tr("NotebookSession", "Удалить"));
    buttons.push_back(Tr("NotebookSession", "Позже"));
    answers.insert(answers.end(), {ShowAnswer, DeleteAnswer, LaterAnswer});
    const int chosen =
        tk::QuestionRequester(kTitle, text, buttons, int(buttons.size()) - 1, tk::MB_ICONQUESTION);
    return chosen >= 0 && std::size_t(chosen) < answers.size() ? answers[std::size_t(chosen)]
                                                               : LaterAnswer;
}

// The process that named a recovery file ("<name>.<pid>-<time>.txt", the time 25 characters);
// 0 when the name tells none.
qint64 WriterOf(std::string_view id) {
    constexpr std::size_t kTimeAndSuffix = 25 + 4;
    if (id.size() <= kTimeAndSuffix + 2)
        return 0;
    id.remove_suffix(kTimeAndSuffix);
    if (id.back() != '-')
        return 0;
    id.remove_suffix(1);
    const std::size_t dot = id.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == id.size() || id.size() - dot > 11)
        return 0;
    qint64 pid = 0;
    for (const char c : id.substr(dot + 1)) {
        if (c < '0' || c > '9')
            return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

// Another Codalune that runs now keeps its unsaved edits in that file: they are its own, not
// those of a session that ended.
bool KeptByARunningCodalune(const std::string& id) {
    const qint64 pid = WriterOf(id);
    if (pid <= 0 || pid == QCoreApplication::applicationPid())
        return false;
    const QString program = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    return !program.isEmpty() &&
           program == QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

void ShowFailure(const std::string& reason) {
    ShowError(Format(Tr("NotebookSession", "Прерванный сеанс: %1."), {reason}));
}

// Offers the recovery files back, oldest first, until one fills the editor; the others wait for
// the next start.
void OfferRecoveries() {
    const std::string& folder = CurrentNotebook().Folder();
    const auto recoveries = store::history::ListRecoveries(folder);
    if (!recoveries) {
        ShowFailure(session::FaultText(recoveries));
        return;
    }
    for (const store::history::Recovery& recovery : recoveries.value()) {
        if (KeptByARunningCodalune(recovery.id))
            continue; // offered once that program has ended without saving them
        const bool listed = RecordListed(recovery.group, recovery.name);
        const RecoveryAnswer answer = AskAbout(recovery, listed);
        if (answer == LaterAnswer)
            continue;
        if (answer == DeleteAnswer) {
            if (const auto gone = store::history::DiscardRecovery(folder, recovery.id); !gone)
                ShowFailure(session::FaultText(gone));
            continue;
        }
        // Read, not taken: the file stays until the text is saved or given up.
        const auto text = store::history::ReadRecovery(folder, recovery.id);
        if (!text) {
            ShowFailure(session::FaultText(text));
            continue;
        }
        if (answer == RestoreAnswer &&
            RestoreRecoveredText(recovery.group, recovery.name, text.value().body, recovery.id))
            return;
        ShowRecoveredText(text.value().body); // also where the record could not take it
        return;
    }
}

// The signal's byte has come through the pipe, inside the event loop.
void EndSession() {
    if (store::history::TakeSessionEndSignal(State().sessionEndFd) == 0)
        return;
    if (const int error = KeepEditsForRecovery(); error != 0)
        std::fprintf(stderr, "codalune: the unsaved text could not be kept: %s\n",
                     std::strerror(error));
    QWidget* main = tk::WindowID(MainWindow);
    // A box or a menu runs a loop of its own, which the main loop's close request would wait
    // for. Nothing else needs to be done before the end: no file is held open between two
    // operations, and the settings reach the disk with every change.
    if (!main || QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        std::fflush(nullptr);
        ::_exit(0);
    }
    main->close(); // the close request, which finds nothing left to ask
}

} // namespace

bool AwaitNotebook(const store::Notebook& notebook, GiveUp giveUp,
                   std::chrono::milliseconds lockWait) {
    notebook.RemoveStaleTemporaries();
    while (notebook.CheckIndex(lockWait).lockedByOther) {
        const std::vector<std::string> buttons = {Tr("NotebookSession", "Повторить"),
                                                  giveUp == GiveUp::Quit
                                                      ? Tr("NotebookSession", "Выход")
                                                      : Tr("NotebookSession", "Отмена")};
        const int answer = tk::QuestionRequester(
            kTitle,
            Tr("NotebookSession",
               "Файл codalune.cdl занят другой программой Codalune, и пока он занят, записи не "
               "показать и не изменить.\n\nПодождите, пока она закончит работу с файлом, или "
               "закройте её, затем нажмите «Повторить»."),
            buttons, 1, tk::MB_ICONWARNING);
        if (answer != 0)
            return false;
    }
    return true;
}

void ReportNotebookAtStart() {
    if (const store::IndexHealth health = CurrentNotebook().CheckIndex({}); health.damaged)
        ReportDamage(health);
    OfferRecoveries();
}

void WatchForSessionEnd() {
    if (State().sessionEndFd >= 0)
        return;
    State().sessionEndFd = store::history::WatchSessionEnd();
    if (State().sessionEndFd < 0)
        return;
    auto* notifier = new QSocketNotifier(State().sessionEndFd, QSocketNotifier::Read,
                                         QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { EndSession(); });
}

} // namespace app
