// What the widget tests that run the program on a notebook share: a temporary working directory
// with codalune.cdl and files/, the real MainWindow, the loop's iterations run by hand through
// HandleEvent, and message boxes answered by a hook instead of a user who is not there.
//
// Header only: every test program includes it once, so nothing here needs its own target.

#pragma once

#include "app/main_window.h"
#include "app/program_state.h"
#include "app/record_actions.h"
#include "app/search_actions.h"
#include "base/codepage.h"
#include "toolkit/toolkit_testing.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string_view>

namespace fixture {

inline QString U(const char8_t* utf8) {
    return QString::fromUtf8(utf8);
}
inline QByteArray B(const char8_t* utf8) {
    return QByteArray::fromStdString(codepage::Ansi(utf8));
}
inline QString Q(std::string_view ansi) {
    return codepage::ToQString(ansi);
}

// Typed key by key; QTest::keyClicks knows only Latin-1 keys.
inline void TypeInto(QWidget* widget, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// One message box as the program asked for it.
struct Box {
    QString title;
    QString text;
    int flags = 0;
};

// A fresh temporary directory made the working directory; Leave gives the old one back before
// the directory goes, so that no later test runs in a directory that no longer exists.
class WorkingDir {
public:
    void Enter() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_oldCwd = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir->path()));
    }
    void Leave() {
        QDir::setCurrent(m_oldCwd);
        m_dir.reset();
    }
    QString path() const { return m_dir->path(); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldCwd;
};

inline void Put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

inline QByteArray Get(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the loop's iterations for whatever the toolkit has queued.
inline void Drain() {
    // Only an empty queue ends it.
    for (;;) {
        const int event = tk::WindowEvent();
        if (event == tk::kEventNone && !tk::EventPending())
            break;
        app::HandleEvent(event);
    }
}

// The program as it ends and as a new start finds it, in one reset: its windows closed (with
// what their widgets queue on the way out: a combo box reports its list closed, which must not
// reach the next start's gadgets), the search stopped, the index document closed, the program's
// state back to start on the working directory's notebook.
inline void EndProgram() {
    tk::CloseAllWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    while (tk::WindowEvent() != tk::kEventNone || tk::EventPending()) {
    }
    app::StopNotebookSearch();
    app::ResetProgram(QFile::encodeName(QDir::currentPath()).toStdString());
}

// A notebook with that index (none for a null array) and a files directory, then MainWindow
// as StartUp builds it.
inline void Start(const QByteArray& index) {
    if (!index.isNull())
        Put(QStringLiteral("codalune.cdl"), index);
    QDir().mkdir(QStringLiteral("files"));
    app::ResetProgram(QFile::encodeName(QDir::currentPath()).toStdString());
    app::BuildMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(tk::WindowID(app::MainWindow)));
    Drain();
}

// RecordList's rows, top to bottom.
inline QStringList Rows() {
    QStringList rows;
    for (int i = 0; i < tk::CountGadgetItems(app::RecordList); ++i)
        rows << Q(tk::GetGadgetItemText(app::RecordList, i));
    return rows;
}

// The base of a test class whose every test function runs on a notebook of its own: its init()
// calls EnterNotebook, its cleanup() LeaveNotebook.
class NotebookTest : public QObject {
protected:
    // A fresh working directory, and the hook that stands for the user: every box is kept in
    // m_boxes, a Yes/No (or Yes/No/Cancel) question is answered with m_answer (`answer` until the
    // test changes it), every other box with OK.
    void EnterNotebook(int answer) {
        m_dir.Enter();
        if (QTest::currentTestFailed())
            return;
        m_boxes.clear();
        m_answer = answer;
        tk::SetMessageBoxHook([this](std::string_view title, std::string_view text, int flags) {
            m_boxes.push_back({Q(title), Q(text), flags});
            const int kind = flags & 0x0F;
            return kind == tk::MB_YESNO || kind == tk::MB_YESNOCANCEL ? m_answer : tk::IDOK;
        });
    }

    void LeaveNotebook() {
        tk::SetMessageBoxHook({});
        EndProgram();
        m_dir.Leave();
    }

    WorkingDir m_dir;
    QList<Box> m_boxes;
    int m_answer = tk::IDOK;
};

} // namespace fixture
