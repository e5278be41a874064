// File stamps tell another program's change from our own writes, whatever the clock shows.

#include "store/file_stamp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using store::FileChange;
using store::FileStamp;

namespace {

void Write(const std::string& path, const std::string& bytes) {
    QFile f(QString::fromStdString(path));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
}

// Gives the file the modification time it had in stamp, as a coarse clock or a careful program
// would leave it.
void SetTime(const std::string& path, const FileStamp& stamp) {
    timespec times[2];
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = stamp.modifiedSeconds;
    times[1].tv_nsec = stamp.modifiedNanoseconds;
    QCOMPARE(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

enum class Outside {
    Nothing,
    SameSizeSameTime,
    Appended,
    TimeOnly,
    ReplacedSame,
    Removed,
    Directory
};

} // namespace

Q_DECLARE_METATYPE(Outside)
Q_DECLARE_METATYPE(FileChange)

class FileStampTest : public QObject {
    Q_OBJECT

private slots:
    void changesAreTold_data();
    void changesAreTold();
    void fileThatAppearsIsAChange();
    void stampOfWrittenBytesMatchesTheFile();
    void hashSeesEveryByte();
};

void FileStampTest::changesAreTold_data() {
    QTest::addColumn<Outside>("outside");
    QTest::addColumn<FileChange>("change");
    QTest::newRow("nothing") << Outside::Nothing << FileChange::Unchanged;
    QTest::newRow("same size, time set back") << Outside::SameSizeSameTime << FileChange::Changed;
    QTest::newRow("appended") << Outside::Appended << FileChange::Changed;
    QTest::newRow("time only") << Outside::TimeOnly << FileChange::TouchedOnly;
    QTest::newRow("replaced by the same bytes") << Outside::ReplacedSame << FileChange::TouchedOnly;
    QTest::newRow("removed") << Outside::Removed << FileChange::Gone;
    QTest::newRow("a directory in its place") << Outside::Directory << FileChange::Changed;
}

void FileStampTest::changesAreTold() {
    QFETCH(Outside, outside);
    QFETCH(FileChange, change);
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/a.txt";
    Write(path, "first text\r\n");
    const FileStamp before = store::StampFile(path);
    QCOMPARE(before.kind, FileStamp::Kind::Regular);
    QCOMPARE(before.size, std::int64_t(12));

    switch (outside) {
    case Outside::Nothing:
        break;
    case Outside::SameSizeSameTime:
        Write(path, "other text\r\n");
        SetTime(path, before);
        break;
    case Outside::Appended:
        Write(path, "first text\r\nmore\r\n");
        break;
    case Outside::TimeOnly: {
        FileStamp later = before;
        later.modifiedSeconds += 5;
        SetTime(path, later);
        break;
    }
    case Outside::ReplacedSame:
        Write(path + ".new", "first text\r\n");
        SetTime(path + ".new", before);
        QCOMPARE(::rename((path + ".new").c_str(), path.c_str()), 0);
        break;
    case Outside::Removed:
        QCOMPARE(::unlink(path.c_str()), 0);
        break;
    case Outside::Directory:
        QCOMPARE(::unlink(path.c_str()), 0);
        QCOMPARE(::mkdir(path.c_str(), 0777), 0);
        break;
    }
    FileStamp now;
    QCOMPARE(store::CheckFile(path, before, &now), change);
    // Against its own stamp a file is always unchanged, unless it cannot be read.
    if (now.kind != FileStamp::Kind::Unreadable)
        QCOMPARE(store::CompareStamps(now, store::StampFile(path)), FileChange::Unchanged);
}

void FileStampTest::fileThatAppearsIsAChange() {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/a.txt";
    const FileStamp missing = store::StampFile(path);
    QCOMPARE(missing.kind, FileStamp::Kind::Missing);
    QCOMPARE(store::CheckFile(path, missing), FileChange::Unchanged);
    Write(path, "");
    QCOMPARE(store::CheckFile(path, missing), FileChange::Changed);
    // A path through a file is as missing as a missing one.
    QCOMPARE(store::StampFile(path + "/x").kind, FileStamp::Kind::Missing);
}

void FileStampTest::stampOfWrittenBytesMatchesTheFile() {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/big.txt";
    // Longer than one read, and not a multiple of eight bytes.
    std::string bytes;
    for (int i = 0; i < 200003; ++i)
        bytes += char('a' + i % 23);
    Write(path, bytes);
    const FileStamp written = store::StampWritten(path, bytes);
    const FileStamp read = store::StampFile(path);
    QCOMPARE(read.hash, store::ContentHash(bytes));
    QCOMPARE(store::CompareStamps(written, read), FileChange::Unchanged);
    // Another writer between our write and our stamp: the next check reports a change.
    QCOMPARE(store::CompareStamps(store::StampWritten(path, bytes.substr(1)), read),
             FileChange::Changed);
}

void FileStampTest::hashSeesEveryByte() {
    const std::string text = "0123456789abcdefghijklmnopq";
    const std::uint64_t hash = store::ContentHash(text);
    for (std::size_t i = 0; i < text.size(); ++i) {
        for (const unsigned char flip : {0x01, 0x80}) {
            std::string changed = text;
            changed[i] = char(changed[i] ^ flip);
            QVERIFY2(store::ContentHash(changed) != hash, qPrintable(QString::number(i)));
        }
    }
    QVERIFY(store::ContentHash(text + '\0') != hash);
    QVERIFY(store::ContentHash("") != store::ContentHash(std::string(1, '\0')));
}

QTEST_GUILESS_MAIN(FileStampTest)
#include "file_stamp_test.moc"
