// A save never overwrites what another program wrote since the caller read or wrote the body:
// Notebook::SaveBody against every kind of change made outside, byte for byte on the disk.

#include "session/fault_text.h"
#include "store/history.h"
#include "store/notebook.h"
#include "support/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

using store::Fault;
using store::FileStamp;
using store::Notebook;

// The data table carries Fault through Qt's meta-type system, in addColumn and again in QFETCH.
// The macro has to stand outside every namespace and ahead of the first use.
Q_DECLARE_METATYPE(store::Fault)

namespace {

// Twenty-seven bytes, as many as the capitalised text in the row "changed, same size and time". If
// the two lengths drift apart, that row no longer tests a change of equal size.
constexpr char kSeen[] = "the body as it was opened\r\n";
constexpr char kMine[] = "the body as edited here\r\n";

} // namespace

class NotebookStampTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void saveAfterOutsideChange_data();
    void saveAfterOutsideChange();
    void ownSaveStampsForTheNext();
    void keepingOutsideKeepsItAsVersion();
    void keepingOutsideRefusesAnotherChange();

private:
    QString At(const QString& relative) const { return m_dir->filePath(relative); }
    QString Body() const { return At(QStringLiteral("files/a.txt")); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Notebook> m_notebook;
};

void NotebookStampTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("files")));
    m_notebook = std::make_unique<Notebook>(m_dir->path().toStdString());
}

void NotebookStampTest::cleanup() {
    m_notebook.reset();
    m_dir.reset();
}

// Each row names its outside change by a string, which the test carries out between opening and
// saving. A new kind needs its own branch there: an unknown string changes nothing, and the row
// would run as "unchanged".
void NotebookStampTest::saveAfterOutsideChange_data() {
    QTest::addColumn<bool>("existed"); // a body file when the record was opened
    QTest::addColumn<QString>("change");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QByteArray>("after"); // the body file afterwards; null: none

    const QByteArray mine(kMine);
    QTest::newRow("unchanged") << true << "" << Fault::None << mine;
    // Writing the same bytes moves the modification time only. The save must still go through, so
    // a different time alone does not count as an outside change.
    QTest::newRow("touched only: the same bytes written again")
        << true << "rewrite" << Fault::None << mine;
    QTest::newRow("replaced by a file of the same bytes")
        << true << "replace-same" << Fault::None << mine;
    QTest::newRow("changed") << true << "change" << Fault::BodyChangedOutside
                             << QByteArray("another program's text\r\n");
    // Both texts are 27 bytes long and the test puts the old times back, so size and modification
    // time together cannot tell this file from the one that was opened.
    QTest::newRow("changed, same size and time")
        << true << "change-same-time" << Fault::BodyChangedOutside
        << QByteArray("THE BODY AS IT WAS OPENED\r\n");
    QTest::newRow("gone") << true << "remove" << Fault::BodyChangedOutside << QByteArray();
    QTest::newRow("replaced by another file")
        << true << "replace" << Fault::BodyChangedOutside << QByteArray("renamed over it\r\n");
    // A stamp can also say that there was no file. It matches as long as the file is still
    // missing, and the save then creates it.
    QTest::newRow("a new record, its body file still missing")
        << false << "" << Fault::None << mine;
    QTest::newRow("a new record whose body another program wrote")
        << false << "create" << Fault::BodyChangedOutside << QByteArray("written outside\r\n");
}

void NotebookStampTest::saveAfterOutsideChange() {
    QFETCH(bool, existed);
    QFETCH(QString, change);
    QFETCH(Fault, fault);
    QFETCH(QByteArray, after);
    FileStamp seen;
    if (existed) {
        QVERIFY(support::WriteBytes(Body(), kSeen));
        const auto read = m_notebook->ReadBody("a", &seen);
        QVERIFY(read.ok());
        QCOMPARE(read.value(), std::string(kSeen));
    } else {
        // StampBody and not ReadBody, because reading a missing body creates it empty and the
        // stamp would then describe an existing file.
        seen = m_notebook->StampBody("a");
        QCOMPARE(seen.kind, FileStamp::Kind::Missing);
    }

    const std::string body = support::Native(Body());
    // Taken before the change, for the row that restores the times. Where the body is missing,
    // stat fails and the zeroes stay, but that row always has a file.
    struct stat before {};
    ::stat(body.c_str(), &before);
    const QString other = At(QStringLiteral("files/other.tmp"));
    if (change == QLatin1String("rewrite")) {
        QTest::qWait(5); // a later time stamp on any file system clock
        QVERIFY(support::WriteBytes(Body(), kSeen));
    } else if (change == QLatin1String("replace-same")) {
        // Written beside the body, then renamed over it: the path now leads to a different file,
        // though its bytes are the same.
        QVERIFY(support::WriteBytes(other, kSeen));
        QVERIFY(::rename(support::Native(other).c_str(), body.c_str()) == 0);
    } else if (change == QLatin1String("change")) {
        QVERIFY(support::WriteBytes(Body(), after));
    } else if (change == QLatin1String("change-same-time")) {
        QVERIFY(support::WriteBytes(Body(), after));
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        QVERIFY(::utimensat(AT_FDCWD, body.c_str(), times, 0) == 0);
    } else if (change == QLatin1String("remove")) {
        QVERIFY(QFile::remove(Body()));
    } else if (change == QLatin1String("replace")) {
        QVERIFY(support::WriteBytes(other, after));
        QVERIFY(::rename(support::Native(other).c_str(), body.c_str()) == 0);
    } else if (change == QLatin1String("create")) {
        QVERIFY(support::WriteBytes(Body(), after));
    }

    const auto saved = m_notebook->SaveBody("a", kMine, seen);
    QCOMPARE(saved.fault(), fault);
    // A null array means that no body file may exist, which is not the same as an empty one.
    // QByteArray's comparison treats null and empty as equal, hence the separate branch.
    if (after.isNull())
        QVERIFY(!QFile::exists(Body()));
    else
        QCOMPARE(support::Contents(Body()), after);
    // No second visible file such as other.tmp is left behind, and a refused save has not brought
    // back a body that was removed.
    QCOMPARE(QDir(At(QStringLiteral("files"))).entryList(QDir::Files),
             after.isNull() ? QStringList{} : QStringList{QStringLiteral("a.txt")});
    if (fault == Fault::BodyChangedOutside)
        QVERIFY2(!session::FaultText(saved).empty(), "a refusal says why");
}

// The stamp a save hands back is the one the next save needs: the one from before is stale
// once this program has written the file itself.
void NotebookStampTest::ownSaveStampsForTheNext() {
    QVERIFY(support::WriteBytes(Body(), kSeen));
    FileStamp opened;
    QVERIFY(m_notebook->ReadBody("a", &opened).ok());
    const auto first = m_notebook->SaveBody("a", kMine, opened);
    QVERIFY(first.ok());
    // SaveBody answers with the stamp of the file it has just written, so checking the disk
    // against it at once must find no change.
    QCOMPARE(store::CheckFile(support::Native(Body()), first.value()),
             store::FileChange::Unchanged);
    // The stale stamp is refused even though the write since then was this program's own. The body
    // still holds kMine, so the refused text did not reach the disk.
    QCOMPARE(m_notebook->SaveBody("a", "third\r\n", opened).fault(), Fault::BodyChangedOutside);
    QCOMPARE(support::Contents(Body()), QByteArray(kMine));
    QVERIFY(m_notebook->SaveBody("a", "third\r\n", first.value()).ok());
    QCOMPARE(support::Contents(Body()), QByteArray("third\r\n"));
}

// The user has seen the outside text and keeps the one here: the outside text is kept as a
// version before it is replaced.
void NotebookStampTest::keepingOutsideKeepsItAsVersion() {
    QVERIFY(support::WriteBytes(Body(), kSeen));
    FileStamp opened;
    QVERIFY(m_notebook->ReadBody("a", &opened).ok());
    QVERIFY(support::WriteBytes(Body(), "outside\r\n"));
    QCOMPARE(m_notebook->SaveBody("a", kMine, opened).fault(), Fault::BodyChangedOutside);
    // A new stamp stands for the user having looked at the outside text. With it the same save
    // passes that was refused one step earlier.
    const FileStamp outside = m_notebook->StampBody("a");
    const auto saved = m_notebook->SaveBody("a", kMine, outside);
    QVERIFY2(saved.ok(), session::FaultText(saved).c_str());
    QCOMPARE(support::Contents(Body()), QByteArray(kMine));
    const std::string folder = m_dir->path().toStdString();
    // Exactly one version after both saves, and it holds the outside text, not the body as it was
    // opened and not the new one.
    const auto versions = store::history::ListVersions(folder, support::Native(Body()));
    QVERIFY(versions.ok());
    QCOMPARE(versions.value().size(), std::size_t(1));
    const auto kept =
        store::history::ReadVersion(folder, support::Native(Body()), versions.value()[0].id);
    QVERIFY(kept.ok());
    QCOMPARE(kept.value(), std::string("outside\r\n"));
}

// Changed once more while the user was choosing: that text is not the one they saw, so it is
// neither overwritten nor kept as a version.
void NotebookStampTest::keepingOutsideRefusesAnotherChange() {
    QVERIFY(support::WriteBytes(Body(), "outside\r\n"));
    const FileStamp outside = m_notebook->StampBody("a");
    // The stamp is now one change behind, as when the other program writes again while the
    // question is still on the screen.
    QVERIFY(support::WriteBytes(Body(), "outside, again\r\n"));
    QCOMPARE(m_notebook->SaveBody("a", kMine, outside).fault(), Fault::BodyChangedOutside);
    QCOMPARE(support::Contents(Body()), QByteArray("outside, again\r\n"));
    // Versions are kept under .codalune in the notebook folder. That the folder does not exist
    // shows that the refusal came before any version was stored.
    QVERIFY(!QDir(At(QStringLiteral(".codalune"))).exists());
}

// Runs without a GUI, so no display is needed. The .moc include below belongs to it: the Q_OBJECT
// class is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(NotebookStampTest)
#include "notebook_stamp_test.moc"
