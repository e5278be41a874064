// Whole-file replacement in a fresh temporary directory per test: temporary names that fit
// beside any target name, the cleanup of what a killed save leaves, a save killed at random
// moments, and the confinement of opens and saves to one folder through symbolic links.

#include "base/codepage.h"
#include "base/file_system.h"
#include "support/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using support::Contents;
using support::Native;
using support::WriteBytes;

// Hidden is needed because the temporary names start with a dot, and System because Qt lists links
// with a missing target only with it. Without them leftovers would go unnoticed.
QStringList Names(const QString& dir) {
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Sets both the access and the modification time to so many seconds before now.
// AT_SYMLINK_NOFOLLOW makes it act on the path itself, so a link would be aged and not its target.
void Age(const QString& path, int seconds) {
    timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    QVERIFY(::utimensat(AT_FDCWD, Native(path).c_str(), times, AT_SYMLINK_NOFOLLOW) == 0);
}

} // namespace

class FileReplaceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString Path(const QString& name) const { return m_dir->filePath(name); }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    // Destroying the QTemporaryDir deletes the directory with all that the test left in it.
    void cleanup() { m_dir.reset(); }

    // Names that a file system takes (up to 255 bytes) are savable whatever their length: the
    // temporary file's name does not grow with them.
    void longNamesAreSavable_data() {
        // The names take 240 + 4 = 244 bytes and, at two bytes a letter in UTF-8, 125 * 2 + 4 =
        // 254 bytes. Under a limit of 255, a temporary name made by adding even two bytes to the
        // second would be refused.
        QTest::addColumn<QString>("name");
        QTest::newRow("240 x q") << QString(240, QLatin1Char('q')) + QStringLiteral(".txt");
        QTest::newRow("125 x zh, 254 bytes") << QString(125, QChar(0x436)) + QStringLiteral(".txt");
    }

    void longNamesAreSavable() {
        QFETCH(QString, name);
        const QString path = Path(name);
        QVERIFY(WriteBytes(path, "old\r\n"));
        const base::Status result = base::fs::Replace(Native(path), "new\r\n");
        QVERIFY2(result.ok(), base::fs::Reason(result).c_str());
        QCOMPARE(Contents(path), QByteArray("new\r\n"));
        // The target must be the sole entry, so the temporary file is gone after a successful
        // save.
        QCOMPARE(Names(m_dir->path()), QStringList{name});
    }

    void temporaryNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ours");
        // The form accepted is the prefix, sixteen small hex digits and the ending; the rows after
        // it each break one part of that. The cleanup deletes files, so a pattern that is too wide
        // would cost users their own.
        QTest::newRow("ours") << QStringLiteral(".codalune-0123456789abcdef.tmp") << true;
        QTest::newRow("capital hex") << QStringLiteral(".codalune-0123456789ABCDEF.tmp") << false;
        QTest::newRow("one digit short")
            << QStringLiteral(".codalune-0123456789abcde.tmp") << false;
        QTest::newRow("not hex") << QStringLiteral(".codalune-0123456789abcdeg.tmp") << false;
        QTest::newRow("user's file") << QStringLiteral("notes.tmp") << false;
    }

    void temporaryNames() {
        QFETCH(QString, name);
        QFETCH(bool, ours);
        QCOMPARE(base::fs::IsTemporaryName(Native(name)), ours);
    }

    // What the cleanup removes, and everything it must leave.
    void cleanupRemovesOnlyStaleTemporaries() {
        const QString dir = m_dir->path();
        // The first name is in the present form and is removed although it is fresh, since for
        // that form a lock and not the age decides. The two older forms have to be old as well.
        const QStringList removed{
            QStringLiteral(".codalune-00000000deadbeef.tmp"),
            QStringLiteral(".codalune.cdl.1a2b3c4d.tmp"),  // earlier version, old
            QStringLiteral(".abc.txt.4f21a0017c3e9b.tmp"), // earlier version, old
        };
        const QStringList kept{
            QStringLiteral(".codalune-00000000cafebabe.tmp"), // locked: being written
            QStringLiteral(".codalune.cdl.1a2b3c4e.tmp"),     // earlier version, fresh
            QStringLiteral(".notes.md.1a2b3c.tmp"),           // not beside our files
            QStringLiteral(".abc.txt.xyz.tmp"),               // not hex
            QStringLiteral("codalune.cdl"),
            QStringLiteral("notes.tmp"),
            QStringLiteral(".codalune-00000000000000aa.tmp"), // a directory
            QStringLiteral(".codalune-00000000000000bb.tmp"), // a link
        };
        // The last two digits of the name choose what is made: aa a directory, bb a link, anything
        // else a plain file. New names in the lists must not end that way by chance.
        for (const QString& name : removed + kept) {
            if (name.endsWith(QStringLiteral("aa.tmp")))
                QVERIFY(QDir(dir).mkdir(name));
            else if (name.endsWith(QStringLiteral("bb.tmp")))
                QVERIFY(QFile::link(Path(QStringLiteral("codalune.cdl")), Path(name)));
            else
                QVERIFY(WriteBytes(Path(name), "x"));
        }
        // Earlier versions' names count only when older than ten minutes.
        for (const QString& name : {removed[1], removed[2], kept[2], kept[3]})
            Age(Path(name), 11 * 60);
        // One minute under the limit, while the others were put one minute over it. kept[2] and
        // kept[3] were aged too, so it must be their names that save them.
        Age(Path(kept[1]), 9 * 60);
        // Opening for reading is enough, as flock() does not ask for write access. The descriptor
        // must stay open until the first cleanup has been checked, because closing it gives up the
        // lock.
        const int holder = ::open(Native(Path(kept[0])).c_str(), O_RDONLY | O_CLOEXEC);
        QVERIFY(holder >= 0);
        QVERIFY(::flock(holder, LOCK_EX) == 0); // another open file: it conflicts here too

        QCOMPARE(base::fs::RemoveStaleTemporaries(Native(dir)), int(removed.size()));
        // Names() returns its list sorted, so the expected one has to be sorted before the
        // comparison.
        QStringList expected = kept;
        expected.sort();
        QCOMPARE(Names(dir), expected);
        ::close(holder);
        // Exactly the file that was locked goes now. Nothing else about it has changed, so the
        // lock was what had kept it.
        QCOMPARE(base::fs::RemoveStaleTemporaries(Native(dir)), 1); // no longer held
        // A folder that is not there counts as nothing to remove.
        QCOMPARE(base::fs::RemoveStaleTemporaries(Native(Path(QStringLiteral("missing")))), 0);
    }

    // A save killed at any moment leaves the old text or the new one, whole; the cleanup then
    // leaves nothing but the body.
    void killedSaveLeavesAWholeFile() {
        const QString path = Path(QStringLiteral("record.txt"));
        // The first line names the number from which the whole body can be built again, so the
        // parent can check a file without knowing how far the child got. Version 1 is "version 1",
        // a line end and 262144 times b. The size makes a save last long enough to be hit.
        auto version = [](int n) {
            QByteArray body = "version " + QByteArray::number(n) + "\r\n";
            return body + QByteArray(256 * 1024, char('a' + n % 26));
        };
        QVERIFY(WriteBytes(path, version(0)));
        // A fixed seed repeats the delays from run to run; where in a save each kill lands still
        // depends on the system.
        QRandomGenerator random(99);
        int interrupted = 0;
        for (int round = 0; round < 150; ++round) {
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            // The child saves in an endless loop and ends only by the signal, so it can never
            // return into the test framework and run the remaining tests a second time.
            if (child == 0) {
                for (int n = 1;; ++n)
                    (void)base::fs::Replace(Native(path), version(n).toStdString());
            }
            ::usleep(useconds_t(random.bounded(15000)));
            ::kill(child, SIGKILL);
            // Waiting for the child's end comes before any reading: from then on nobody writes to
            // the folder, and the lock on an unfinished temporary file is released, without which
            // the cleanup would pass it over.
            int status = -1;
            QCOMPARE(::waitpid(child, &status, 0), child);

            const QByteArray now = Contents(path);
            // The text before the number has 8 characters, so a line end beyond position 8 means
            // at least one digit. In "version 12" it stands at 10, and mid(8, 2) gives 12.
            const qsizetype eol = now.indexOf("\r\n");
            QVERIFY2(eol > 8, QByteArray::number(round).constData());
            // A mixture of two versions or a file cut short would differ from the body rebuilt
            // from its own first line.
            QCOMPARE(now, version(now.mid(8, eol - 8).toInt()));
            // Adds up the temporary files found after the kills. Were the sum zero at the end,
            // each kill would have fallen between saves and the test would have proved nothing.
            interrupted += base::fs::RemoveStaleTemporaries(Native(m_dir->path()));
            QCOMPARE(Names(m_dir->path()), QStringList{QStringLiteral("record.txt")});
        }
        QVERIFY(interrupted > 0); // the kills did land inside saves
    }

    // --- one folder, links followed only inside it ----------------------------------------

    void confinedToTheFolder_data() {
        // A leading @ marks an absolute target below the temporary directory; the others are
        // stored as written and count from the folder that holds the link.
        QTest::addColumn<QString>("link"); // what files/y.txt is: "" a plain file
        QTest::addColumn<bool>("inside");
        QTest::newRow("plain file") << QString() << true;
        QTest::newRow("relative link inside") << QStringLiteral("x.txt") << true;
        QTest::newRow("absolute link inside") << QStringLiteral("@files/x.txt") << true;
        QTest::newRow("dangling link inside") << QStringLiteral("new.txt") << true;
        QTest::newRow("link to an outside file") << QStringLiteral("@outside/x.txt") << false;
        QTest::newRow("dangling link outside") << QStringLiteral("@outside/new.txt") << false;
        // The link really lies in real/files, so two steps up lead to the temporary directory,
        // where outside/ is.
        QTest::newRow("relative link out") << QStringLiteral("../../outside/x.txt") << false;
        // What counts is where the link ends, not that its path leaves the folder on the way.
        QTest::newRow("link out and back in") << QStringLiteral("../files/x.txt") << true;
        // The folder itself is not a file within it, so it is refused like an outside target.
        QTest::newRow("link to the folder itself") << QStringLiteral(".") << false;
        QTest::newRow("chain: inside, then out")
            << QStringLiteral("chain.txt") << false; // chain.txt -> outside
    }

    // The notebook reached through a link, as a user may keep it: files/ is resolved first.
    void confinedToTheFolder() {
        QFETCH(QString, link);
        QFETCH(bool, inside);
        // The layout is real/files for the records, notebook as a link to real, and outside/
        // beside them. All access below goes through notebook/files, so comparing path texts with
        // the real folder would not do.
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("real/files")));
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("outside")));
        QVERIFY(QFile::link(Path(QStringLiteral("real")), Path(QStringLiteral("notebook"))));
        const QString files = Path(QStringLiteral("notebook/files"));
        QVERIFY(WriteBytes(files + QStringLiteral("/x.txt"), "inside\r\n"));
        QVERIFY(WriteBytes(Path(QStringLiteral("outside/x.txt")), "outside\r\n"));
        // The second step of the chain: y.txt points to this link, which itself lies inside, and
        // only following it on shows the way out.
        QVERIFY(QFile::link(Path(QStringLiteral("outside/x.txt")),
                            files + QStringLiteral("/chain.txt")));
        const QString y = files + QStringLiteral("/y.txt");
        if (link.isEmpty()) {
            QVERIFY(WriteBytes(y, "inside\r\n"));
        } else {
            QString target = link;
            // The inside target is written by way of the notebook link, so this row also needs
            // links resolved within the target's own path.
            if (target.startsWith(QLatin1Char('@')))
                target = Path(target.mid(1) == QStringLiteral("files/x.txt")
                                  ? QStringLiteral("notebook/files/x.txt")
                                  : target.mid(1));
            QVERIFY(::symlink(Native(target).c_str(), Native(y).c_str()) == 0);
        }
        // Taken before the calls under test, so that a file created through a dangling link would
        // show as a difference.
        const QStringList outsideBefore = Names(Path(QStringLiteral("outside")));

        const std::string root = Native(files);
        // Created where it is missing, as a record's body file is when first opened.
        const base::fs::Result<std::string> resolved = base::fs::ResolveInside(root, Native(y));
        // A resolved path has no link left to follow, so opening it with NoFollow must work. For
        // the dangling link inside, this creates the missing new.txt, empty, which the read below
        // then finds.
        if (resolved)
            QVERIFY(base::fs::Open(resolved.value(), {.access = base::fs::Access::ReadWrite,
                                                      .create = base::fs::Create::IfMissing,
                                                      .links = base::fs::Links::NoFollow}));
        // Reading comes before saving, as the save would replace the text that is expected here.
        const base::fs::Result<std::string> read = base::fs::ReadAllInside(root, Native(y));
        const base::Status saved = base::fs::ReplaceInside(root, Native(y), "saved\r\n");

        if (inside) {
            QVERIFY(resolved);
            QVERIFY(read);
            // a new file is created empty
            QVERIFY(read.value() == "inside\r\n" || read.value().empty());
            QVERIFY2(saved.ok(), base::fs::Reason(saved).c_str());
            QCOMPARE(Contents(y), QByteArray("saved\r\n"));
            // The save has to replace the file the link points to. Renaming a new file over y.txt
            // itself would turn the link into a plain file.
            QCOMPARE(QFileInfo(y).isSymLink(), !link.isEmpty()); // a link stays a link
        } else {
            // Resolving, reading and saving must each refuse for the same reason, so none of the
            // three can serve as a way round the others.
            QCOMPARE(resolved.fault(), base::FileFault::Outside);
            QCOMPARE(read.fault(), base::FileFault::Outside);
            QCOMPARE(saved.fault(), base::FileFault::Outside);
            // Reason() returns its text in Windows-1251, so the expected words go through Ansi()
            // first.
            QCOMPARE(base::fs::Reason(saved),
                     codepage::Ansi(u8"символическая ссылка ведёт за пределы папки записей"));
        }
        // Nothing outside is created, read into or written, not even a temporary file.
        QCOMPARE(Names(Path(QStringLiteral("outside"))), outsideBefore);
        QCOMPARE(Contents(Path(QStringLiteral("outside/x.txt"))), QByteArray("outside\r\n"));
        // A refused save must not leave a temporary file in the records folder, nor may a
        // successful one.
        QStringList strays = Names(files).filter(QStringLiteral(".tmp"));
        QCOMPARE(strays, QStringList());
    }

    void confinementErrors() {
        const QString files = Path(QStringLiteral("files"));
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("files")));
        // QFile::link takes the target first and the link second: a.txt points to b.txt and b.txt
        // back to a.txt. The first is dangling until the second is made.
        QVERIFY(QFile::link(files + QStringLiteral("/b.txt"), files + QStringLiteral("/a.txt")));
        QVERIFY(QFile::link(files + QStringLiteral("/a.txt"), files + QStringLiteral("/b.txt")));
        const std::string root = Native(files);
        QCOMPARE(base::fs::ResolveInside(root, root + "/a.txt").error(), ELOOP);
        // A missing folder on the way is an error, while a missing last name is accepted, as
        // new.txt shows below; otherwise no new record could be created.
        QCOMPARE(base::fs::ResolveInside(root, root + "/no/such.txt").error(), ENOENT);
        QCOMPARE(base::fs::ResolveInside(root + "/missing", root + "/x.txt").error(), ENOENT);
        // No link is involved here: the two dots alone lead out of the folder. That is reported as
        // a fault of its own kind, where the cases above give the system's error numbers.
        QCOMPARE(base::fs::ResolveInside(root, root + "/../x.txt").fault(),
                 base::FileFault::Outside);
        const base::fs::Result<std::string> plain =
            base::fs::ResolveInside(root, root + "/new.txt");
        QVERIFY(plain);
        // The result is built on the folder's real path, so the expected one must be canonical
        // too: the temporary directory may itself be reached through a link.
        QCOMPARE(QString::fromStdString(plain.value()),
                 QFileInfo(files).canonicalFilePath() + QStringLiteral("/new.txt"));
    }
};

// Files and processes need no window system, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(FileReplaceTest)
#include "file_replace_test.moc"
