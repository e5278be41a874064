// The Notebook's operations killed (SIGKILL) at every step between two atomic file changes and
// at random moments inside them: afterwards the index is whole (as before or as after), every
// record it lists has a whole body in place or, for a delete under way, in the trash, and no
// body the notebook held is lost: each is in place, in the trash or among the versions.

#include "base/codepage.h"
#include "session/fault_text.h"
#include "store/notebook.h"
#include "support/crash_harness.h"
#include "support/notebook_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using store::Notebook;
using store::RecordId;

namespace {

const QByteArray kIndex = "[g]\r\na = a\r\nb = b\r\n[h]\r\nc = c\r\n";
const QByteArray kNewBody = "body a, third and longest of them all\r\n";

} // namespace

class NotebookCrashTest : public QObject, protected fixture::NotebookFolder {
    Q_OBJECT

private slots:
    void killedOperationLosesNothing_data();
    void killedOperationLosesNothing();

private:
    void Fresh();
    // The contents of every body file under files/ and .codalune/ (the trash, the versions).
    QSet<QByteArray> BodiesAnywhere() const;
};

void NotebookCrashTest::Fresh() {
    Make();
    Put(QStringLiteral("codalune.cdl"), kIndex);
    Put(QStringLiteral("files/a.txt"), "body a\r\n");
    Put(QStringLiteral("files/b.txt"), "body b\r\n");
    Put(QStringLiteral("files/c.txt"), "body c\r\n");
}

QSet<QByteArray> NotebookCrashTest::BodiesAnywhere() const {
    QSet<QByteArray> bodies;
    for (const QString& top : {QStringLiteral("files"), QStringLiteral(".codalune")}) {
        QDirIterator it(At(top), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (it.fileName().endsWith(QLatin1String(".txt")) && f.open(QIODevice::ReadOnly))
                bodies.insert(f.readAll());
        }
    }
    return bodies;
}

void NotebookCrashTest::killedOperationLosesNothing_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("after"); // the index once the operation is done
    QTest::addColumn<int>("timedRuns");

    QTest::newRow("rename") << QStringLiteral("rename")
                            << QByteArray("[g]\r\nx = x\r\nb = b\r\n[h]\r\nc = c\r\n") << 80;
    QTest::newRow("move") << QStringLiteral("move")
                          << QByteArray("[g]\r\nb = b\r\n[h]\r\nc = c\r\na = a\r\n") << 60;
    QTest::newRow("delete") << QStringLiteral("delete")
                            << QByteArray("[g]\r\nb = b\r\n[h]\r\nc = c\r\n") << 80;
    QTest::newRow("save") << QStringLiteral("save") << kIndex << 80;
    QTest::newRow("delete group") << QStringLiteral("deleteGroup") << QByteArray("[h]\r\nc = c\r\n")
                                  << 40;
    QTest::newRow("restore") << QStringLiteral("restore")
                             << QByteArray("[g]\r\nb = b\r\na = a\r\n[h]\r\nc = c\r\n") << 40;
}

void NotebookCrashTest::killedOperationLosesNothing() {
    QFETCH(QString, op);
    QFETCH(QByteArray, after);
    QFETCH(int, timedRuns);

    RecordId a;
    std::string trashed;
    // What the notebook holds before the operation, each of which must survive it.
    QSet<QByteArray> held;
    QByteArray before;
    const auto setup = [&] {
        Fresh();
        if (op == QLatin1String("save"))
            QVERIFY(m_notebook->SaveBody("a", "body a, second\r\n", m_notebook->StampBody("a"))
                        .ok()); // one version kept
        if (op == QLatin1String("restore")) {
            QVERIFY(m_notebook->Delete(IdOf("g", "a")).ok());
            trashed = m_notebook->Trash().value().front().id;
        }
        a = IdOf("g", "a");
        before = Get(QStringLiteral("codalune.cdl"));
        held = BodiesAnywhere();
    };
    const std::function<void()> run = [&] {
        if (op == QLatin1String("rename"))
            (void)m_notebook->Rename(a, "x");
        else if (op == QLatin1String("move"))
            (void)m_notebook->MoveToGroup(a, "h");
        else if (op == QLatin1String("delete"))
            (void)m_notebook->Delete(a);
        else if (op == QLatin1String("save"))
            (void)m_notebook->SaveBody("a", kNewBody.toStdString(), m_notebook->StampBody("a"));
        else if (op == QLatin1String("deleteGroup"))
            (void)m_notebook->DeleteGroup("g");
        else if (op == QLatin1String("restore"))
            (void)m_notebook->RestoreFromTrash(trashed, "g");
    };
    const auto check = [&] {
        const QByteArray index = Get(QStringLiteral("codalune.cdl"));
        QVERIFY2(index == before || index == after, index.constData());
        const QSet<QByteArray> now = BodiesAnywhere();
        for (const QByteArray& body : held)
            QVERIFY2(now.contains(body), body.constData());
        // Every record listed: its body in place and whole, or (a delete or restore under way)
        // waiting in the trash.
        const auto trash = m_notebook->Trash();
        QVERIFY2(trash.ok(), session::FaultText(trash).c_str());
        for (const store::RecordFile& r : m_notebook->AllRecords().value()) {
            const QString path = QString::fromStdString(r.bodyPath);
            if (QFileInfo::exists(path)) {
                const QByteArray body = Get(QDir(m_dir->path()).relativeFilePath(path));
                QVERIFY2(held.contains(body) || body == kNewBody, body.constData());
                continue;
            }
            const bool waiting = std::any_of(
                trash.value().begin(), trash.value().end(),
                [&](const store::history::TrashEntry& e) { return e.name == r.record.name; });
            QVERIFY2(waiting, r.record.name.c_str());
        }
    };
    QVERIFY(crash::RunCrashSeries(setup, run, check, timedRuns) > 0);
}

QTEST_GUILESS_MAIN(NotebookCrashTest)

#include "notebook_crash_test.moc"
