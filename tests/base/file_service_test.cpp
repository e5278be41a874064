// The numbered file service in a fresh temporary directory per test: what opening creates and
// what it must never cut, what refuses to open, how lines are written and when they reach the
// disk, and that a number that is not open is left alone.

#include "base/file_service.h"
#include "support/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

#include <memory>

namespace {

using support::Contents;

// Puts known bytes on disk without going through the service under test. The QFile closes when it
// leaves scope, so the bytes are flushed before the caller opens the same path. A failed check
// returns from this helper only, and the calling test runs on.
void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

// Qt Test runs init, one slot and cleanup in turn, once per test or data row. The open numbers
// belong to the service and not to this object, so they would outlast a test if cleanup did not
// close them.
class FileServiceTest : public QObject {
    Q_OBJECT

private:
    // Held by pointer so that init can make a new directory each time; destroying it removes the
    // directory and what is in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString Path(const QString& name) const { return m_dir->filePath(name); }
    static std::string Native(const QString& path) { return support::Native(path); }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup() {
        // Closing comes before the directory goes. A failed check returns early from its test,
        // possibly with numbers still open, and the next test would find them so.
        base::CloseAllFiles();
        m_dir.reset();
    }

    void openReadWriteCreatesAMissingFileEmpty() {
        const QString path = Path(QStringLiteral("new.txt"));
        QVERIFY(base::OpenFileReadWrite(0, Native(path)));
        QVERIFY(base::IsFileOpen(0));
        // Length 0 is also the answer for a number that is not open, so the IsFileOpen check
        // before it is what gives this one meaning.
        QCOMPARE(base::FileLength(0), std::int64_t(0));
        QVERIFY(base::CloseFile(0));
        QVERIFY(QFile::exists(path));
        QCOMPARE(Contents(path), QByteArray());
    }

    void openReadWriteNeverCutsAnExistingFile() {
        const QString path = Path(QStringLiteral("old.txt"));
        // 10 + 9 + 7 = 26 bytes, line ends included.
        const QByteArray body("If a = 1\r\n  b = 2\r\nEndIf\r\n");
        Write(path, body);
        QVERIFY(base::OpenFileReadWrite(1, Native(path)));
        QCOMPARE(base::FileLength(1), std::int64_t(body.size()));
        // Eight bytes more than the file holds: asking for 34 must return 26, the count really
        // read, and not fail for being short.
        QByteArray read(body.size() + 8, '\0');
        QCOMPARE(base::ReadData(1, read.data(), read.size()), std::int64_t(body.size()));
        QCOMPARE(read.left(body.size()), body);
        QVERIFY(base::CloseFile(1));
        QCOMPARE(Contents(path), body);
    }

    // Each row names a path under the test's directory and which of the two open calls must refuse
    // it.
    void openRefuses_data() {
        QTest::addColumn<bool>("readWrite");
        QTest::addColumn<QString>("name");
        QTest::newRow("read: missing file") << false << QStringLiteral("missing.txt");
        QTest::newRow("read: a directory") << false << QStringLiteral("folder");
        QTest::newRow("read-write: a directory") << true << QStringLiteral("folder");
        QTest::newRow("read-write: in a missing directory")
            << true << QStringLiteral("nowhere/new.txt");
        // Opening a FIFO for reading would wait for a writer for ever.
        QTest::newRow("read: a FIFO") << false << QStringLiteral("pipe");
        QTest::newRow("read-write: a FIFO") << true << QStringLiteral("pipe");
    }

    // The folder and the pipe are made for every row, though a row uses at most one of them, so
    // the table needs only a name.
    void openRefuses() {
        QFETCH(bool, readWrite);
        QFETCH(QString, name);
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder")));
        QCOMPARE(::mkfifo(Native(Path(QStringLiteral("pipe"))).c_str(), 0644), 0);
        const std::string path = Native(Path(name));
        const bool opened =
            readWrite ? base::OpenFileReadWrite(0, path) : base::OpenFileRead(0, path);
        QVERIFY(!opened);
        QVERIFY(!base::IsFileOpen(0));
        // A read-only open must not create what it fails to find, and a read-write open must not
        // create the parent directory.
        QVERIFY(!QFile::exists(Path(QStringLiteral("missing.txt"))));
        QVERIFY(!QFile::exists(Path(QStringLiteral("nowhere"))));
    }

    void writeLineAddsCrLfAndCloseWritesOut() {
        const QString path = Path(QStringLiteral("lines.txt"));
        QVERIFY(base::OpenFileReadWrite(0, Native(path)));
        QVERIFY(base::WriteStringLine(0, "Debug 1"));
        QVERIFY(base::WriteStringLine(0, ""));
        // One byte per letter, not UTF-8: the service has to pass the bytes on without converting
        // them.
        QVERIFY(base::WriteStringLine(0, "\xCF\xF0\xE8\xE2\xE5\xF2")); // "Привет"
        // The explicit length keeps the zero byte inside the line; built from the bare literal,
        // the view would end after "a".
        QVERIFY(base::WriteStringLine(0, std::string_view("a\0b", 3)));
        QVERIFY(base::CloseFile(0));
        QVERIFY(!base::IsFileOpen(0));
        // 9 + 2 + 8 + 5 = 24 bytes. The length is given because the zero byte in the last line
        // would otherwise end the expected text early.
        QCOMPARE(Contents(path),
                 QByteArray("Debug 1\r\n\r\n\xCF\xF0\xE8\xE2\xE5\xF2\r\na\0b\r\n", 24));
    }

    // Two numbers hold unwritten lines at once, and each line must land in its own file.
    void closeAllWritesOutEveryFile() {
        QVERIFY(base::OpenFileReadWrite(0, Native(Path(QStringLiteral("a.txt")))));
        QVERIFY(base::OpenFileReadWrite(1, Native(Path(QStringLiteral("b.txt")))));
        QVERIFY(base::WriteStringLine(0, "one"));
        QVERIFY(base::WriteStringLine(1, "two"));
        base::CloseAllFiles();
        QVERIFY(!base::IsFileOpen(0));
        QVERIFY(!base::IsFileOpen(1));
        QCOMPARE(Contents(Path(QStringLiteral("a.txt"))), QByteArray("one\r\n"));
        QCOMPARE(Contents(Path(QStringLiteral("b.txt"))), QByteArray("two\r\n"));
    }

    void reusingANumberClosesTheOldFileFirst() {
        const QString first = Path(QStringLiteral("first.txt"));
        QVERIFY(base::OpenFileReadWrite(0, Native(first)));
        QVERIFY(base::WriteStringLine(0, "kept"));
        // Number 0 is still open on the first file here. Its line must be on disk as soon as this
        // call returns, with no CloseFile in between.
        QVERIFY(base::OpenFileReadWrite(0, Native(Path(QStringLiteral("second.txt")))));
        QCOMPARE(Contents(first), QByteArray("kept\r\n"));
        QVERIFY(base::WriteStringLine(0, "other"));
        QVERIFY(base::CloseFile(0));
        // Checked again after the second file is written and closed, so that a line meant for the
        // new file cannot have gone to the old one.
        QCOMPARE(Contents(first), QByteArray("kept\r\n"));
        QCOMPARE(Contents(Path(QStringLiteral("second.txt"))), QByteArray("other\r\n"));
    }

    void seekThenReadFromThere() {
        const QString path = Path(QStringLiteral("seek.txt"));
        Write(path, QByteArray("0123456789"));
        QVERIFY(base::OpenFileRead(0, Native(path)));
        base::FileSeek(0, 6);
        char buffer[8] = {};
        // From offset 6 of 10 bytes only 4 are left, so a request for 8 returns 4.
        QCOMPARE(base::ReadData(0, buffer, 8), std::int64_t(4));
        QCOMPARE(QByteArray(buffer, 4), QByteArray("6789"));
        // The read before this ran into the end of the file; seeking back must make the number
        // readable again.
        base::FileSeek(0, 0);
        QCOMPARE(base::ReadData(0, buffer, 3), std::int64_t(3));
        QCOMPARE(QByteArray(buffer, 3), QByteArray("012"));
    }

    void writesThatNeverReachTheFileAreReported() {
        // A file opened for reading cannot take the buffered lines: closing must say so.
        const QString path = Path(QStringLiteral("readonly.txt"));
        Write(path, QByteArray("old\r\n"));
        QVERIFY(base::OpenFileRead(0, Native(path)));
        // The result is ignored on purpose: the line may be accepted into the buffer, and the test
        // is about what closing reports.
        base::WriteStringLine(0, "new");
        QVERIFY(!base::CloseFile(0));
        // A close that fails still frees the number.
        QVERIFY(!base::IsFileOpen(0));
        QCOMPARE(Contents(path), QByteArray("old\r\n"));
    }

    void aNumberNotOpenIsLeftAlone() {
        const QString path = Path(QStringLiteral("other.txt"));
        QVERIFY(base::OpenFileReadWrite(1, Native(path)));
        QVERIFY(base::WriteStringLine(1, "mine"));

        QVERIFY(!base::IsFileOpen(0));
        QVERIFY(!base::WriteStringLine(0, "lost"));
        // Filled with a marker so that a read which touches the buffer while returning 0 would
        // show.
        char buffer[4] = {'x', 'x', 'x', 'x'};
        QCOMPARE(base::ReadData(0, buffer, 4), std::int64_t(0));
        QCOMPARE(QByteArray(buffer, 4), QByteArray("xxxx"));
        QCOMPARE(base::FileLength(0), std::int64_t(0));
        base::FileSeek(0, 3);
        // Closing a number that is not open counts as success, unlike writing to it.
        QVERIFY(base::CloseFile(0));
        QVERIFY(!base::IsFileOpen(0));

        // File 1 saw none of it.
        QVERIFY(base::IsFileOpen(1));
        QVERIFY(base::CloseFile(1));
        QCOMPARE(Contents(path), QByteArray("mine\r\n"));
        // The calls on number 0 must not have created a file either.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files),
                 QStringList{QStringLiteral("other.txt")});
    }

    void deleteFile() {
        const QString path = Path(QStringLiteral("gone.txt"));
        Write(path, QByteArray("x"));
        QVERIFY(base::DeleteFile(Native(path)));
        QVERIFY(!QFile::exists(path));
        // The file is gone by now, and deleting a missing file reports false.
        QVERIFY(!base::DeleteFile(Native(path)));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(FileServiceTest)
#include "file_service_test.moc"
