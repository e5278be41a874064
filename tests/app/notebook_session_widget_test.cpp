// The start and the end of a session on a real notebook: a damaged index told and kept, an index
// held by another Codalune waited for and told, the texts of ended sessions offered back, and
// SIGTERM / SIGHUP with unsaved edits in a child that runs the program's loop.

#include "app/main_window.h"
#include "app/notebook_session.h"
#include "app/program_state.h"
#include "app/record_actions.h"
#include "editor/rich_edit.h"
#include "store/recovery.h"
#include "support/notebook_fixture.h"
#include "support/rich_edit_probe.h"
#include "toolkit/toolkit_testing.h"

#include <QApplication>
#include <QProcess>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace fixture;

namespace {

constexpr char kChildVariable[] = "CODALUNE_SESSION_CHILD"; // the notebook
constexpr char kModeVariable[] = "CODALUNE_SESSION_MODE";   // idle or question

QStringList Recoveries() {
    return QDir(QStringLiteral(".codalune/recovery")).entryList(QDir::Files | QDir::Hidden);
}

// The recovery files whose writing has ended (a temporary one is hidden).
QStringList WrittenRecoveries() {
    return QDir(QStringLiteral(".codalune/recovery")).entryList(QDir::Files);
}

QByteArray RecoveryFile(const QByteArray& group, const QByteArray& name, const QByteArray& body) {
    return "codalune recovery 1\n" + group + "\n" + name + "\n" + body;
}

editor::RichEdit* Editor() {
    return qobject_cast<editor::RichEdit*>(tk::GadgetID(app::NoteEditor));
}

QByteArray Damaged() {
    return B(u8"[Мои записи]\r\na = a\r\n") + QByteArray("\0junk\r\nb = b\r\n", 14) +
           B(u8"[Другая]\r\nc = c\r\n");
}

} // namespace

class NotebookSessionTest : public NotebookTest {
    Q_OBJECT

    // The questions asked, and the button of each to answer with (by its text); a question
    // without such a button is answered with its last one.
    QStringList m_questions;
    QList<QStringList> m_buttons;
    QString m_choose;
    std::function<void()> m_onQuestion;
    int m_lockFd = -1;

    void AnswerQuestionsWith(const QString& button) {
        m_choose = button;
        tk::SetMessageBoxHook([this](std::string_view title, std::string_view text, int flags) {
            m_boxes.push_back({Q(title), Q(text), flags});
            if (!(flags & tk::kQuestionBox))
                return tk::IDOK;
            QStringList buttons;
            for (const std::string& b : tk::QuestionButtons())
                buttons << Q(b);
            m_questions << Q(text);
            m_buttons << buttons;
            if (m_onQuestion)
                m_onQuestion();
            const int chosen = int(buttons.indexOf(m_choose));
            return chosen >= 0 ? chosen : int(buttons.size()) - 1;
        });
    }

    void Lock() {
        m_lockFd = ::open("codalune.cdl", O_RDONLY | O_CLOEXEC);
        QVERIFY(m_lockFd >= 0);
        QCOMPARE(::flock(m_lockFd, LOCK_EX | LOCK_NB), 0);
    }
    void Unlock() {
        if (m_lockFd >= 0)
            ::close(m_lockFd);
        m_lockFd = -1;
    }

private slots:
    void init() {
        EnterNotebook(tk::IDNO);
        m_questions.clear();
        m_buttons.clear();
        m_onQuestion = {};
    }
    void cleanup() {
        Unlock();
        LeaveNotebook();
    }

    void damagedIndexIsTold_data();
    void damagedIndexIsTold();
    void lockedIndexAtStart_data();
    void lockedIndexAtStart();
    void recoveriesAreOffered_data();
    void recoveriesAreOffered();
    void restoredTextGoesWhenGivenUp();
    void editsOfARunningCodaluneAreNotOffered();
    void sessionEndKeepsUnsavedText_data();
    void sessionEndKeepsUnsavedText();
};

void NotebookSessionTest::damagedIndexIsTold_data() {
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<QString>("told"); // empty: nothing is
    QTest::newRow("a NUL byte in the middle")
        << Damaged()
        << U(u8"Файл codalune.cdl повреждён: нулевой байт в позиции 21 (строка 3).\n\nЗаписи до "
             u8"этого места показаны. Остальная часть файла (31 байт) при каждой записи "
             u8"сохраняется в нём как есть, но записи из неё не показываются, пока файл не "
             u8"исправлен.");
    QTest::newRow("a sound index") << B(u8"[Мои записи]\r\na = a\r\n") << QString();
}

// Told once at the start; the records before the damage are there to work with, and what
// follows it survives a create and a delete byte for byte.
void NotebookSessionTest::damagedIndexIsTold() {
    QFETCH(QByteArray, index);
    QFETCH(QString, told);
    Put(QStringLiteral("files/a.txt"), "A\r\n");
    Start(index);
    app::ReportNotebookAtStart();
    if (told.isEmpty()) {
        QVERIFY(m_boxes.isEmpty());
        return;
    }
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].text, told);
    QCOMPARE(m_boxes[0].flags, tk::MB_OK | tk::MB_ICONWARNING);
    QCOMPARE(Rows(), QStringList{QStringLiteral("a")});

    QVERIFY(app::CreateRecord("new"));
    tk::SetGadgetState(app::RecordList, 1); // a
    app::DeleteRecord();
    QCOMPARE(Get(QStringLiteral("codalune.cdl")),
             B(u8"[Мои записи]\r\nnew = new\r\n") + Damaged().mid(21));
    QCOMPARE(Rows(), QStringList{QStringLiteral("new")});
    QCOMPARE(m_boxes.size(), 1);
}

void NotebookSessionTest::lockedIndexAtStart_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("try again once the other has let go") << U(u8"Повторить");
    QTest::newRow("quit") << U(u8"Выход");
}

// Another Codalune holds the index past the wait: the user is told and chooses. Trying again
// lists the notebook whole, so a new record goes into the group shown, never into the top
// section of a document that was not read.
void NotebookSessionTest::lockedIndexAtStart() {
    QFETCH(QString, answer);
    const QByteArray index = B(u8"[Мои записи]\r\na = a\r\n[Другая]\r\nb = b\r\n");
    Put(QStringLiteral("codalune.cdl"), index);
    Put(QStringLiteral("files/.codalune-00000000deadbeef.tmp"), "left by a killed save");
    Lock();
    AnswerQuestionsWith(answer);
    m_onQuestion = [this] { Unlock(); };

    const bool go =
        app::AwaitNotebook(store::Notebook(), app::GiveUp::Quit, std::chrono::milliseconds(50));
    QCOMPARE(m_questions.size(), 1);
    QVERIFY2(m_questions[0].contains(U(u8"занят другой программой Codalune")),
             qPrintable(m_questions[0]));
    QCOMPARE(m_buttons[0], (QStringList{U(u8"Повторить"), U(u8"Выход")}));
    QCOMPARE(m_boxes[0].flags, tk::kQuestionBox | tk::MB_ICONWARNING);
    QVERIFY(!QFileInfo::exists(QStringLiteral("files/.codalune-00000000deadbeef.tmp")));
    if (answer == U(u8"Выход")) {
        QVERIFY(!go);
        QCOMPARE(Get(QStringLiteral("codalune.cdl")), index);
        return;
    }
    QVERIFY(go);
    Start({});
    QCOMPARE(Q(tk::GetGadgetText(app::GroupCombo)), U(u8"Мои записи"));
    QCOMPARE(Rows(), QStringList{QStringLiteral("a")});
    QVERIFY(app::CreateRecord("new"));
    QCOMPARE(Get(QStringLiteral("codalune.cdl")),
             B(u8"[Мои записи]\r\na = a\r\nnew = new\r\n[Другая]\r\nb = b\r\n"));
}

void NotebookSessionTest::recoveriesAreOffered_data() {
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("editor"); // NoteEditor's text afterwards
    QTest::addColumn<QString>("open");   // the open record's body file, "" for none
    QTest::addColumn<bool>("fileStays"); // the recovery file

    const QByteArray index = B(u8"[Мои записи]\r\n[g]\r\nb = b\r\na = a\r\n");
    const QStringList all{U(u8"Восстановить"), U(u8"Показать"), U(u8"Удалить"), U(u8"Позже")};
    QTest::newRow("restore: the record's unsaved edits")
        << index << U(u8"Восстановить") << all << U(u8"A\nвосстановлено") << "a.txt" << true;
    QTest::newRow("show: in the editor, no record open")
        << index << U(u8"Показать") << all << U(u8"A\nвосстановлено") << "" << true;
    QTest::newRow("delete") << index << U(u8"Удалить") << all << ""
                            << "" << false;
    QTest::newRow("later: offered again at the next start") << index << U(u8"Позже") << all << ""
                                                            << "" << true;
    QTest::newRow("the record is gone: no restore, show")
        << B(u8"[g]\r\nb = b\r\n") << U(u8"Показать") << all.mid(1) << U(u8"A\nвосстановлено") << ""
        << true;
}

// The body file is never touched by any answer; only the user's save writes it.
void NotebookSessionTest::recoveriesAreOffered() {
    QFETCH(QByteArray, index);
    QFETCH(QString, answer);
    QFETCH(QStringList, buttons);
    QFETCH(QString, editor);
    QFETCH(QString, open);
    QFETCH(bool, fileStays);
    Put(QStringLiteral("files/a.txt"), "A\r\n");
    QVERIFY(store::history::WriteRecovery("", "g", "a", "files/a.txt",
                                          codepage::Ansi(u8"A\r\nвосстановлено"))
                .ok());
    const QStringList files = Recoveries();
    QCOMPARE(files.size(), 1);
    Start(index);
    AnswerQuestionsWith(answer);
    app::ReportNotebookAtStart();

    QCOMPARE(m_questions.size(), 1);
    QVERIFY2(m_questions[0].contains(U(u8"в записи «a» группы «g» были несохранённые изменения. "
                                       u8"Их текст сохранён (16 байт)")),
             qPrintable(m_questions[0]));
    QCOMPARE(m_buttons[0], buttons);
    QCOMPARE(Editor()->toPlainText(), editor);
    QCOMPARE(Q(app::CurrentRecordFile()), open);
    QCOMPARE(app::HasUnsavedEdits(), !open.isEmpty());
    QCOMPARE(Get(QStringLiteral("files/a.txt")), QByteArray("A\r\n"));
    QCOMPARE(Recoveries(), fileStays ? files : QStringList());
    QCOMPARE(m_boxes.size(), 1); // the question alone

    if (!open.isEmpty()) {
        // The user's save writes the text, and the recovery file has served.
        QVERIFY(app::SaveRecord());
        QCOMPARE(Get(QStringLiteral("files/a.txt")), B(u8"A\r\nвосстановлено\r\n"));
        QCOMPARE(Recoveries(), QStringList());
    } else if (fileStays) {
        AnswerQuestionsWith(U(u8"Позже"));
        app::ReportNotebookAtStart();
        QCOMPARE(m_questions.size(), 2);
        QCOMPARE(Recoveries(), files);
    }
}

// Restored edits that the user then gives up take their recovery file with them.
void NotebookSessionTest::restoredTextGoesWhenGivenUp() {
    Put(QStringLiteral("files/a.txt"), "A\r\n");
    Put(QStringLiteral("files/b.txt"), "B\r\n");
    QVERIFY(store::history::WriteRecovery("", "g", "a", "files/a.txt", "A\r\nmore").ok());
    Start("[g]\r\nb = b\r\na = a\r\n"); // rows a, b
    AnswerQuestionsWith(U(u8"Восстановить"));
    app::ReportNotebookAtStart();
    QVERIFY(app::HasUnsavedEdits());
    tk::SetMessageBoxHook([this](std::string_view, std::string_view text, int flags) {
        m_boxes.push_back({{}, Q(text), flags});
        return tk::IDNO; // do not save the edits
    });
    tk::SetGadgetState(app::RecordList, 1);
    QCOMPARE(app::OpenRecord(), app::AfterOpen::Continue);
    QCOMPARE(Editor()->toPlainText(), QStringLiteral("B\n"));
    QVERIFY2(m_boxes.last().text.contains(U(u8"несохранённые изменения")),
             qPrintable(m_boxes.last().text));
    QCOMPARE(Recoveries(), QStringList());
    QCOMPARE(Get(QStringLiteral("files/a.txt")), QByteArray("A\r\n"));
}

// Another Codalune on the notebook keeps its unsaved edits in the recovery folder while it runs:
// a start meanwhile does not offer them as an ended session's; once it is killed, they are.
void NotebookSessionTest::editsOfARunningCodaluneAreNotOffered() {
    Put(QStringLiteral("codalune.cdl"), "[g]\r\na = a\r\n");
    Put(QStringLiteral("files/a.txt"), "A\r\n");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildVariable), m_dir.path());
    env.insert(QString::fromLatin1(kModeVariable), QStringLiteral("idle"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted(30000));
    QByteArray out;
    while (!out.contains("READY\n") && child.waitForReadyRead(30000))
        out += child.readAllStandardOutput();
    QVERIFY2(out.contains("READY\n"), out.constData());
    // Kept after the pause. Its temporary file counts for nothing: a child still in its fsync
    // when it is killed leaves only that, which the next start clears away as a dead writer's.
    QTRY_COMPARE_WITH_TIMEOUT(WrittenRecoveries().size(), 1, 10000);

    Start({});
    AnswerQuestionsWith(U(u8"Удалить"));
    app::ReportNotebookAtStart();
    QCOMPARE(m_questions, QStringList());
    QCOMPARE(Recoveries().size(), 1);

    const qint64 childPid = child.processId();
    ::kill(pid_t(childPid), SIGKILL);
    QVERIFY(child.waitForFinished(30000));
    AnswerQuestionsWith(U(u8"Позже"));
    app::ReportNotebookAtStart();
    // (Once seen failing on a loaded machine: the names and boxes say what was there.)
    QVERIFY2(m_questions.size() == 1,
             qPrintable(QStringLiteral("child %1, recoveries: %2; boxes: %3")
                            .arg(childPid)
                            .arg(Recoveries().join(u", "), QString::number(m_boxes.size()))));
    QVERIFY2(m_questions[0].contains(U(u8"в записи «a» группы «g»")), qPrintable(m_questions[0]));
}

void NotebookSessionTest::sessionEndKeepsUnsavedText_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("mode");
    QTest::newRow("SIGTERM while the program waits") << int(SIGTERM) << "idle";
    QTest::newRow("SIGHUP while the program waits") << int(SIGHUP) << "idle";
    QTest::newRow("SIGTERM while the close question is shown") << int(SIGTERM) << "question";
}

// The child opens a record, types, and is sent the signal: it ends at once with exit code 0,
// asking nothing, and the recovery file holds the text byte for byte. The next start offers it.
void NotebookSessionTest::sessionEndKeepsUnsavedText() {
    QFETCH(int, signal);
    QFETCH(QString, mode);
    Put(QStringLiteral("codalune.cdl"), "[g]\r\na = a\r\n");
    Put(QStringLiteral("files/a.txt"), "A\r\n");

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildVariable), m_dir.path());
    env.insert(QString::fromLatin1(kModeVariable), mode);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted(30000));
    const QByteArray ready = mode == QLatin1String("idle") ? "READY\n" : "MODAL\n";
    QByteArray out;
    while (!out.contains(ready) && child.waitForReadyRead(30000))
        out += child.readAllStandardOutput();
    QVERIFY2(out.contains(ready), out.constData());
    ::kill(pid_t(child.processId()), signal);
    QVERIFY(child.waitForFinished(30000));
    out += child.readAllStandardOutput();
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QVERIFY2(!out.contains("BOX"), out.constData()); // nothing was asked

    const QByteArray typed = B(u8"A\r\nЁж\r\nещё строка");
    const QStringList files = Recoveries();
    QCOMPARE(files.size(), 1);
    QCOMPARE(Get(QStringLiteral(".codalune/recovery/") + files[0]), RecoveryFile("g", "a", typed));
    QCOMPARE(Get(QStringLiteral("files/a.txt")), QByteArray("A\r\n"));
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), QByteArray("[g]\r\na = a\r\n"));

    Start({});
    AnswerQuestionsWith(U(u8"Восстановить"));
    app::ReportNotebookAtStart();
    QCOMPARE(m_questions.size(), 1);
    QCOMPARE(Editor()->toPlainText(), U(u8"A\nЁж\nещё строка"));
    QVERIFY(app::HasUnsavedEdits());
    QCOMPARE(Get(QStringLiteral("files/a.txt")), QByteArray("A\r\n"));
}

// The child of sessionEndKeepsUnsavedText: the program on the notebook it is given, the record
// open and edited, then the loop as StartUp runs it. Boxes are reported on the standard output;
// in the question mode the real close question is shown instead.
static int RunSessionChild(const QString& notebook, const QString& mode) {
    QDir::setCurrent(notebook);
    tk::SetMessageBoxHook([](std::string_view, std::string_view text, int) {
        std::printf("BOX %s\n", Q(text).toUtf8().constData());
        std::fflush(stdout);
        return tk::IDNO;
    });
    app::WatchForSessionEnd();
    app::ResetProgram(QFile::encodeName(notebook).toStdString());
    app::BuildMainWindow();
    tk::SetGadgetState(app::RecordList, 0);
    tk::PostGadgetEvent(app::RecordList, tk::GadgetEventType::LeftClick);
    Drain();
    editor::RichEditProbe::View(Editor())->moveCursor(QTextCursor::End);
    Editor()->ReplaceSelectionText(U(u8"Ёж\nещё строка"));
    Drain();
    if (mode == QLatin1String("question")) {
        tk::SetMessageBoxHook({});
        auto* watch = new QTimer(qApp);
        QObject::connect(watch, &QTimer::timeout, [watch] {
            if (QApplication::activeModalWidget()) {
                std::printf("MODAL\n");
                std::fflush(stdout);
                watch->stop();
            }
        });
        watch->start(10);
        tk::WindowID(app::MainWindow)->close(); // the close request: the save question
    } else {
        std::printf("READY\n");
        std::fflush(stdout);
    }
    app::RunMainLoop();
    app::Shutdown();
    return 0;
}

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    tk::InitToolkit(argc, argv);
    if (qEnvironmentVariableIsSet(kChildVariable))
        return RunSessionChild(qEnvironmentVariable(kChildVariable),
                               qEnvironmentVariable(kModeVariable));
    NotebookSessionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "notebook_session_widget_test.moc"
