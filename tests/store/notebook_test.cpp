// The Notebook on a temporary folder: each operation, each failure with its fault and the
// reason the user reads, and the index and body files byte for byte afterwards.

#include "base/codepage.h"
#include "base/file_system.h"
#include "session/fault_text.h"
#include "store/notebook.h"
#include "support/crash_harness.h"
#include "support/folder_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using store::Fault;
using store::Notebook;
using store::RecordId;

// Needed before the first addColumn<Fault>, since the data tables hold their cells as Qt
// meta-types.
Q_DECLARE_METATYPE(store::Fault)

namespace {

// Index files and names hold bytes of the ANSI code page while the literals here are UTF-8, so
// Cyrillic test data goes through this conversion before it is written or compared. Plain ASCII is
// the same in both and can be given directly.
QByteArray B(const char8_t* utf8) {
    return QByteArray::fromStdString(codepage::Ansi(utf8));
}
// The way back, for comparing names and fault texts as QString. Fault texts are in the code page
// too, so a Cyrillic reason can only be searched for after this step.
QString Q(std::string_view ansi) {
    return codepage::ToQString(ansi);
}
std::string S(const QByteArray& bytes) {
    return bytes.toStdString();
}
// Reads the items as Latin-1, so it suits ASCII rows only; a Cyrillic row has to be built with
// QString::fromUtf8.
QStringList Ls(std::initializer_list<const char*> items) {
    QStringList list;
    for (const char* item : items)
        list << QString::fromLatin1(item);
    return list;
}

// Makes the file look that many seconds old.
void Age(const QString& path, int seconds) {
    // Starts from the real-time clock, as file times do, and sets access and modification time
    // alike. A failing QCOMPARE in this helper returns from the helper only: the calling test is
    // marked as failed but runs on.
    timespec then{};
    clock_gettime(CLOCK_REALTIME, &then);
    then.tv_sec -= seconds;
    const timespec times[2] = {then, then};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW),
             0);
}

// Another process that holds the index's lock for that many milliseconds, as another Codalune
// does for one operation; answers once it holds it (-1 when it could not be started).
pid_t HoldLockBriefly(const std::string& index, int milliseconds) {
    // The pipe tells the parent when the lock is held. Without it the parent could reach the index
    // before the child has locked it, and the test would pass without any waiting.
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t holder = ::fork();
    if (holder == 0) {
        // The child opens the index itself, because a flock belongs to the open file description:
        // a descriptor inherited through fork would share the lock with the parent. The lock goes
        // when the child ends, and _exit ends it without running the test program's exit handlers.
        const int fd = ::open(index.c_str(), O_RDONLY | O_CLOEXEC);
        ::flock(fd, LOCK_EX);
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(ready[1], &byte, 1);
        ::usleep(useconds_t(milliseconds) * 1000);
        ::_exit(0);
    }
    char byte = 0;
    // Blocks until the child's byte arrives. After a failed fork nothing is read and the -1 in
    // holder is returned as it is.
    if (holder > 0 && ::read(ready[0], &byte, 1) != 1)
        return -1;
    ::close(ready[0]);
    ::close(ready[1]);
    // The child is still running here. The caller has to collect it with waitpid.
    return holder;
}

// The index of the damaged-notebook cases: a record, the damage, then records it hides.
QByteArray DamagedHead() {
    return B(u8"[Мои записи]\r\na = a\r\n");
}
QByteArray DamagedTail(int zeroes) {
    // The NUL bytes are followed by text that looks like a normal record and a normal group. This
    // makes 30 bytes besides the zeroes, so the tail is 31 bytes long with one NUL and 542 with
    // 512.
    return QByteArray(zeroes, '\0') + "junk\r\nb = b\r\n" + B(u8"[Другая]\r\nc = c\r\n");
}

} // namespace

// Every test function, and every row of its data, gets a new temporary folder from init and loses
// it in cleanup. The tests arrange files with Put, act through m_notebook, then compare the files
// with Get or a snapshot of the folder tree, so that an unwanted write shows up as well as a wrong
// answer.
class NotebookTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void paths_data();
    void paths();
    void recordPath_data();
    void recordPath();

    void groups_data();
    void groups();
    void records_data();
    void records();
    void allRecordsCarryBodyPaths();

    void readBody_data();
    void readBody();
    void saveBody_data();
    void saveBody();

    void create_data();
    void create();
    void reservedNames_data();
    void reservedNames();

    void remove_data();
    void remove();
    void idsFollowOwnChanges();

    void damagedIndexKeepsItsTail_data();
    void damagedIndexKeepsItsTail();
    void lockedIndexIsWaitedForAndTold();
    void readsWaitForTheLockAndNeverReadEmpty();
    void bodyLinksStayInsideFiles_data();
    void bodyLinksStayInsideFiles();
    void notebookReachedThroughLinks_data();
    void notebookReachedThroughLinks();
    void staleTemporariesGo();
    void killedWritesLeaveNoTemporaryAfterTheNextStart();

private:
    // Relative names in Put, Get and At start at the temporary notebook folder, not at files/.
    void Put(const QString& relative, const QByteArray& bytes);
    QByteArray Get(const QString& relative) const;
    QString At(const QString& relative) const { return m_dir->filePath(relative); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Notebook> m_notebook;
    // Kept as a member and not as a local, so that cleanup can release the lock when a failed
    // check leaves the test early. -1 means that no lock is held.
    int m_lockFd = -1;
};

// files/ is made here because the notebook does not make it: reading or saving a body without that
// directory fails, which the "nofiles" rows check by removing it again.
void NotebookTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("files")));
    m_notebook = std::make_unique<Notebook>(m_dir->path().toStdString());
}

void NotebookTest::cleanup() {
    // Closing the descriptor drops the flock taken through it. Resetting to -1 keeps the next
    // cleanup from closing a number that may belong to another file by then.
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    m_lockFd = -1;
    m_notebook.reset();
    m_dir.reset();
}

// Overwrites the file in place and needs its folder to exist. As in any helper, a failed check
// here ends Put but not the test that called it.
void NotebookTest::Put(const QString& relative, const QByteArray& bytes) {
    QFile f(At(relative));
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(relative));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A missing file and an empty one both compare equal to an empty array, so tests for which the
// difference matters also ask QFileInfo::exists.
QByteArray NotebookTest::Get(const QString& relative) const {
    QFile f(At(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// --- paths ---------------------------------------------------------------------------------

void NotebookTest::paths_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("body"); // of the record "a"

    // With an empty folder the paths get no leading slash: "/codalune.cdl" would point to the root
    // of the file system.
    QTest::newRow("working directory: relative paths, as messages show them") << ""
                                                                              << "codalune.cdl"
                                                                              << "files/a.txt";
    QTest::newRow("a folder") << "/n/book"
                              << "/n/book/codalune.cdl"
                              << "/n/book/files/a.txt";
    QTest::newRow("a folder given with its slash") << "/n/book/"
                                                   << "/n/book/codalune.cdl"
                                                   << "/n/book/files/a.txt";
}

void NotebookTest::paths() {
    QFETCH(QString, folder);
    QFETCH(QString, index);
    QFETCH(QString, body);
    // Only asks for paths, so the folder "/n/book" need not exist on the machine that runs the
    // test.
    const Notebook notebook(folder.toStdString());
    QCOMPARE(QString::fromStdString(notebook.IndexPath()), index);
    QCOMPARE(QString::fromStdString(notebook.BodyPath("a")), body);
    // A name that would leave files/ has no body path at all. Callers recognise it by the empty
    // string, as in the record "../b" of allRecordsCarryBodyPaths.
    QCOMPARE(notebook.BodyPath("../a"), std::string());
}

void NotebookTest::recordPath_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("path"); // empty: refused

    QTest::newRow("plain") << QByteArray("abc") << QByteArray("files/abc.txt");
    // The index stores one byte per Cyrillic letter, while the file name on disk is UTF-8, so the
    // path is longer in bytes than the name.
    QTest::newRow("Windows-1251 to UTF-8")
        << B(u8"Пауза №1") << QString::fromUtf8(u8"files/Пауза №1.txt").toUtf8();
    // Windows-1251 has no character for byte 98, yet the name must still lead to one definite
    // file. It becomes U+0098, which UTF-8 writes as the two bytes C2 98.
    QTest::newRow("unassigned byte 98 keeps its own code point")
        << QByteArray("a\x98") << QByteArray("files/a\xC2\x98.txt");
    QTest::newRow("empty name") << QByteArray("") << QByteArray("files/.txt");
    // Dots are refused only when the whole name is "." or "..". Within a name they lead nowhere,
    // and "..." plus ".txt" gives the ordinary file name "....txt".
    QTest::newRow("dots inside a name") << QByteArray("a..b") << QByteArray("files/a..b.txt");
    QTest::newRow("three dots") << QByteArray("...") << QByteArray("files/....txt");
    QTest::newRow("slash") << QByteArray("a/b") << QByteArray();
    QTest::newRow("leading out") << QByteArray("../../etc/passwd") << QByteArray();
    QTest::newRow("backslash") << QByteArray("a\\b") << QByteArray();
    // The length is given because the constructor would otherwise stop at the NUL and test the
    // plain name "a".
    QTest::newRow("NUL") << QByteArray("a\0b", 3) << QByteArray();
    QTest::newRow("dot") << QByteArray(".") << QByteArray();
    QTest::newRow("dot dot") << QByteArray("..") << QByteArray();
}

void NotebookTest::recordPath() {
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, path);
    // RecordPath gives the path relative to the notebook folder; a refused name gives an empty
    // string, which equals the empty array of the table.
    QCOMPARE(QByteArray::fromStdString(store::RecordPath(name.toStdString())), path);
}

// --- listing -------------------------------------------------------------------------------

void NotebookTest::groups_data() {
    // Null and empty differ here: with null the test writes no index file at all, and the listing
    // must succeed without one.
    QTest::addColumn<QByteArray>("index"); // null: no index file
    QTest::addColumn<QStringList>("groups");

    QTest::newRow("groups in file order, comments and pairs between")
        << B(u8"; top\r\n[Мои записи]\r\na = a\r\n[Другое]\r\n; c\r\n[третья]\r\n")
        << QStringList{QString::fromUtf8(u8"Мои записи"), QString::fromUtf8(u8"Другое"),
                       QString::fromUtf8(u8"третья")};
    // The three bytes EF BB BF at the start mark the file as UTF-8. The names are handed out in
    // the code page all the same, so callers need not know how the file is encoded.
    QTest::newRow("UTF-8 file: names decoded to Windows-1251")
        << QByteArray("\xEF\xBB\xBF[\xD0\x9C\xD0\xBE\xD0\xB8]\r\n")
        << QStringList{QString::fromUtf8(u8"Мои")};
    QTest::newRow("no groups") << QByteArray("a = a\r\n") << QStringList{};
    QTest::newRow("no index file: no groups, no failure") << QByteArray() << QStringList{};
}

void NotebookTest::groups() {
    QFETCH(QByteArray, index);
    QFETCH(QStringList, groups);
    if (!index.isNull())
        Put(QStringLiteral("codalune.cdl"), index);
    const auto listed = m_notebook->Groups();
    QVERIFY(listed.ok());
    QStringList names;
    for (std::size_t i = 0; i < listed.value().size(); ++i) {
        names << Q(listed.value()[i].name);
        // Group ordinals start at 1 because 0 stands for the section before the first group, as
        // the row "t = top" with its "0:0" shows in the records table.
        QCOMPARE(listed.value()[i].ordinal, i + 1);
    }
    QCOMPARE(names, groups);
    // Listing a notebook without an index must not leave one behind.
    QCOMPARE(QFileInfo::exists(At(QStringLiteral("codalune.cdl"))), !index.isNull());
}

void NotebookTest::records_data() {
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<QByteArray>("group");
    QTest::addColumn<QStringList>("rows"); // "name=key@ordinal:entry", last first
    QTest::addColumn<Fault>("fault");

    // The entry number counts every line of the file from 0, headings and comments included:
    // "[one]" is 0, "a = a" 1, "; note" 2, "b = b" 3, "[two]" 4, "x = y" 5 and "z" 6. Hence
    // "b=b@1:3" is entry 3 in group 1.
    const QByteArray two("[one]\r\na = a\r\n; note\r\nb = b\r\n[two]\r\nx = y\r\nz\r\n");
    QTest::newRow("first group: last key first, comments skipped")
        << two << QByteArray("one") << Ls({"b=b@1:3", "a=a@1:1"}) << Fault::None;
    // The part before "=" is the key and the part after it the name, so "x = y" is listed as
    // "y=x". The line "z" has a key and no value, which leaves its name empty.
    QTest::newRow("second group by another letter case; key and name apart; key only")
        << two << QByteArray("TWO") << Ls({"=z@2:6", "y=x@2:5"}) << Fault::None;
    QTest::newRow("top section before the first group")
        << QByteArray("t = top\r\n[g]\r\na = a\r\n") << QByteArray() << Ls({"top=t@0:0"})
        << Fault::None;
    QTest::newRow("blanks around the value are no part of the name")
        << QByteArray("[g]\r\nk =  \t spaced name \t\r\n") << QByteArray("g")
        << Ls({"spaced name=k@1:1"}) << Fault::None;
    // C3 28 is not valid UTF-8, so key and name both come out empty. The row is still listed with
    // its entry number 1, the only thing left to tell it from the line "= zzz", whose key is empty
    // too.
    QTest::newRow("UTF-8 value that does not decode: an empty name, its place kept")
        << QByteArray("\xEF\xBB\xBF[G]\r\n\xC3\x28 = \xC3\x28\r\n= zzz\r\n") << QByteArray("G")
        << Ls({"zzz=@1:2", "=@1:1"}) << Fault::None;
    // An unknown group is a fault and not an empty list, so that a caller can tell a group removed
    // elsewhere from one without records.
    QTest::newRow("no such group")
        << two << QByteArray("three") << QStringList{} << Fault::GroupGone;
}

void NotebookTest::records() {
    QFETCH(QByteArray, index);
    QFETCH(QByteArray, group);
    QFETCH(QStringList, rows);
    QFETCH(Fault, fault);
    Put(QStringLiteral("codalune.cdl"), index);
    const auto listed = m_notebook->Records(S(group));
    QCOMPARE(listed.fault(), fault);
    QStringList got;
    // Runs for the failing row too: its value is an empty list, so got stays empty and matches the
    // row's empty list.
    for (const store::Record& r : listed.value()) {
        got << QStringLiteral("%1=%2@%3:%4")
                   .arg(Q(r.name), Q(r.key))
                   .arg(r.id.groupOrdinal)
                   .arg(r.id.entry);
        // The id carries a copy of the name beside group and entry number. That lets a later
        // Delete notice that another record has moved into the same place.
        QCOMPARE(r.id.name, r.name);
        QVERIFY(codepage::EqualFoldingAscii(r.id.group, S(group))); // as the file spells it
    }
    QCOMPARE(got, rows);
    if (fault == Fault::GroupGone)
        QVERIFY2(Q(session::FaultText(listed)).contains(QStringLiteral("«three»")),
                 qPrintable(Q(session::FaultText(listed))));
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), index); // listing writes nothing
}

void NotebookTest::allRecordsCarryBodyPaths() {
    // Three sections: one before any group, then two groups that both have a record "a".
    Put(QStringLiteral("codalune.cdl"), "t = top\r\n[g]\r\na = a\r\nb = ../b\r\n[h]\r\na = a\r\n");
    const auto all = m_notebook->AllRecords();
    QVERIFY(all.ok());
    QStringList got;
    for (const store::RecordFile& f : all.value())
        got << Q(f.record.name) + QLatin1Char('|') + QString::fromStdString(f.bodyPath);
    const QString files = m_dir->path() + QStringLiteral("/files/");
    // File order, top section first, whereas Records lists the last entry first. The record "../b"
    // is kept with an empty path, and both records "a" carry the same path since they share one
    // body file.
    QCOMPARE(got, (QStringList{QStringLiteral("top|") + files + QStringLiteral("top.txt"),
                               QStringLiteral("a|") + files + QStringLiteral("a.txt"),
                               QStringLiteral("../b|"),
                               QStringLiteral("a|") + files + QStringLiteral("a.txt")}));
}

// --- bodies --------------------------------------------------------------------------------

void NotebookTest::readBody_data() {
    QTest::addColumn<QByteArray>("name");
    // "": none; "file:<bytes>"; "dir"; "nofiles"; "filesfile": files is a regular file
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("reason"); // the real one, as the user reads it

    QTest::newRow("bytes as they are, NUL included")
        << QByteArray("a") << QStringLiteral("file:x\r\n\xFF") << QByteArray("x\r\n\xFF")
        << Fault::None << QString();
    // Opening a record whose body is missing makes the file at once. That is why Create need not
    // write one and only the index entry exists until then.
    QTest::newRow("missing body file: created empty")
        << QByteArray("a") << "" << QByteArray("") << Fault::None << QString();
    QTest::newRow("a directory in its place")
        << QByteArray("a") << "dir" << QByteArray() << Fault::BodyUnavailable
        << QString::fromUtf8(u8"файл не удалось открыть: на месте файла находится каталог.");
    // Only the body file itself is created on demand. If files/ is missing, the read fails and
    // must not bring the directory back.
    QTest::newRow("no files directory: nothing created")
        << QByteArray("a") << "nofiles" << QByteArray() << Fault::BodyUnavailable
        << QString::fromUtf8(u8"файл не удалось создать: каталог не найден.");
    QTest::newRow("files is a regular file")
        << QByteArray("a") << "filesfile" << QByteArray() << Fault::BodyUnavailable
        << QString::fromUtf8(u8"на месте каталога находится файл.");
    QTest::newRow("name leading out of files")
        << QByteArray("../a") << "" << QByteArray() << Fault::NameLeavesFiles
        << QString::fromUtf8(u8"в названии недопустимый знак.");
}

void NotebookTest::readBody() {
    QFETCH(QByteArray, name);
    QFETCH(QString, obstacle);
    QFETCH(QByteArray, body);
    QFETCH(Fault, fault);
    QFETCH(QString, reason);
    // The prefix "file:" is five characters long and the rest are the bytes to write, one Latin-1
    // character for each byte, so "\xFF" reaches the disk as the single byte FF.
    if (obstacle.startsWith(QLatin1String("file:")))
        Put(QStringLiteral("files/a.txt"), obstacle.mid(5).toLatin1());
    else if (obstacle == QLatin1String("dir"))
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("files/a.txt")));
    else if (obstacle == QLatin1String("nofiles") || obstacle == QLatin1String("filesfile"))
        QVERIFY(QDir(At(QStringLiteral("files"))).removeRecursively());
    // The directory has been removed by the branch above, which serves both obstacles. Only then
    // can a regular file take the name "files".
    if (obstacle == QLatin1String("filesfile"))
        Put(QStringLiteral("files"), "not a folder");

    const auto read = m_notebook->ReadBody(S(name));
    QCOMPARE(read.fault(), fault);
    // For a successful row the reason is empty and contains() accepts it; the check two lines
    // below then requires that the text is empty exactly when there is no fault.
    QVERIFY2(Q(session::FaultText(read)).contains(reason), qPrintable(Q(session::FaultText(read))));
    QCOMPARE(QByteArray::fromStdString(read.value()), fault == Fault::None ? body : QByteArray());
    QCOMPARE(session::FaultText(read).empty(), fault == Fault::None);
    // Reading must leave the bytes as they were. For the missing file this also shows that an
    // empty one now exists or at least holds nothing.
    if (fault == Fault::None)
        QCOMPARE(Get(QStringLiteral("files/a.txt")), body);
    if (obstacle == QLatin1String("nofiles"))
        QVERIFY(!QFileInfo::exists(At(QStringLiteral("files"))));
    // "../a" taken literally would be files/../a.txt, which is a.txt in the notebook folder.
    // Nothing may appear there, whatever the row.
    QVERIFY(!QFileInfo::exists(At(QStringLiteral("a.txt"))));
}

void NotebookTest::saveBody_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("obstacle"); // "", "dir" or "nofiles"
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("reason");

    QTest::newRow("replaced whole") << QByteArray("a") << "" << Fault::None << "";
    // The reason tells the user both what stands in the way and that the earlier contents are
    // unchanged, so the table expects both sentences.
    QTest::newRow("a directory in its place")
        << QByteArray("a") << "dir" << Fault::BodyNotWritten
        << QString::fromUtf8(u8"на месте файла находится каталог. Прежнее содержимое файла "
                             u8"не изменено.");
    QTest::newRow("files directory gone") << QByteArray("a") << "nofiles" << Fault::BodyNotWritten
                                          << QString::fromUtf8(u8"каталог не найден");
    // The name is judged before the write: the fault is NameLeavesFiles, not BodyNotWritten.
    QTest::newRow("name leading out of files")
        << QByteArray("../a") << "" << Fault::NameLeavesFiles
        << QString::fromUtf8(u8"в названии недопустимый знак.");
}

void NotebookTest::saveBody() {
    QFETCH(QByteArray, name);
    QFETCH(QString, obstacle);
    QFETCH(Fault, fault);
    QFETCH(QString, reason);
    // 35 bytes of old text against 6 of the new body. Writing over the start of the file without
    // shortening it would leave 29 old bytes at the end, and the comparison below would catch
    // them.
    Put(QStringLiteral("files/a.txt"), "old body, longer than the new one\r\n");
    if (obstacle == QLatin1String("dir")) {
        QVERIFY(QFile::remove(At(QStringLiteral("files/a.txt"))));
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("files/a.txt")));
    } else if (obstacle == QLatin1String("nofiles")) {
        QVERIFY(QDir(At(QStringLiteral("files"))).removeRecursively());
    }
    const std::string body = codepage::Ansi(u8"Ёжик\r\n");
    // The caller has seen the obstacle: these are failures of the write itself.
    const auto saved = m_notebook->SaveBody(S(name), body, m_notebook->StampBody(S(name)));
    QCOMPARE(saved.fault(), fault);
    QVERIFY2(Q(session::FaultText(saved)).contains(reason),
             qPrintable(Q(session::FaultText(saved))));
    // The old text can be compared only where no obstacle was set up, which among the failures is
    // the refused name. The "dir" and "nofiles" rows have already removed the old file.
    if (fault == Fault::None)
        QCOMPARE(S(Get(QStringLiteral("files/a.txt"))), body);
    else if (obstacle.isEmpty())
        QCOMPARE(Get(QStringLiteral("files/a.txt")),
                 QByteArray("old body, longer than the new one\r\n"));
    QVERIFY(!QFileInfo::exists(At(QStringLiteral("a.txt"))));
}

// --- creating ------------------------------------------------------------------------------

void NotebookTest::create_data() {
    // The word "lock" is no index text but an order to the test: it writes "[g]" itself and then
    // holds the file's lock during the call.
    QTest::addColumn<QByteArray>("index"); // null: no index file; "lock": held by another
    QTest::addColumn<QByteArray>("group");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("after"); // the index afterwards
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("reason"); // a part of it

    const QByteArray two("[one]\r\na = a\r\n[two]\r\nx = x\r\n");
    // The new entry goes after the last line of its own section, not to the end of the file, where
    // it would belong to "[two]".
    QTest::newRow("at the end of the group's section")
        << two << QByteArray("one") << QByteArray("new")
        << QByteArray("[one]\r\na = a\r\nnew = new\r\n[two]\r\nx = x\r\n") << Fault::None << "";
    QTest::newRow("in a file without groups: the top section")
        << QByteArray("a = a\r\n") << QByteArray() << QByteArray("b")
        << QByteArray("a = a\r\nb = b\r\n") << Fault::None << "";
    // Names that differ only in letter case count as the same, for Cyrillic letters too. The
    // message gives the spelling that is already in the file.
    QTest::newRow("a name of the group in another letter case")
        << B(u8"[g]\r\nПауза = Пауза\r\n") << QByteArray("g") << B(u8"пауза")
        << B(u8"[g]\r\nПауза = Пауза\r\n") << Fault::NameTaken
        << QString::fromUtf8(u8"в группе «g» уже есть запись «Пауза».");
    // The new entry would use its name as key as well, so "K" collides with the key "k" although
    // the record is shown as "shown". The message names the record by what the user sees in the
    // list.
    QTest::newRow("a key of the group, though the name differs")
        << QByteArray("[g]\r\nk = shown\r\n") << QByteArray("g") << QByteArray("K")
        << QByteArray("[g]\r\nk = shown\r\n") << Fault::NameTaken
        << QString::fromUtf8(u8"уже есть запись «shown»");
    QTest::newRow("the same name in another group is no obstacle")
        << two << QByteArray("two") << QByteArray("a")
        << QByteArray("[one]\r\na = a\r\n[two]\r\nx = x\r\na = a\r\n") << Fault::None << "";
    QTest::newRow("a name the notebook cannot hold")
        << two << QByteArray("one") << QByteArray("a=b") << two << Fault::NameRefused
        << QString::fromUtf8(u8"Имя записи не может содержать знак «=».");
    QTest::newRow("the group is gone")
        << two << QByteArray("three") << QByteArray("n") << two << Fault::GroupGone
        << QString::fromUtf8(u8"группы «three» больше нет");
    // An empty group name means the top section of a file that had no groups when it was listed.
    // Once groups exist, the caller's view is out of date and the index stays as it is.
    QTest::newRow("groups appeared in a file listed without any")
        << two << QByteArray() << QByteArray("n") << two << Fault::GroupsAppeared
        << QString::fromUtf8(u8"появились группы");
    // Create does not start a new index: a missing one may mean that the folder is not there at
    // the moment, so the call fails and writes nothing.
    QTest::newRow("no index file: none is made")
        << QByteArray() << QByteArray() << QByteArray("n") << QByteArray()
        << Fault::IndexUnavailable << QString::fromUtf8(u8"codalune.cdl: файл не найден.");
    QTest::newRow("index held by another Codalune")
        << QByteArray("lock") << QByteArray("g") << QByteArray("n") << QByteArray("[g]\r\n")
        << Fault::IndexUnavailable
        << QString::fromUtf8(u8"codalune.cdl: файл занят другой программой Codalune.");
}

void NotebookTest::create() {
    QFETCH(QByteArray, index);
    QFETCH(QByteArray, group);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, after);
    QFETCH(Fault, fault);
    QFETCH(QString, reason);
    if (index == "lock") {
        Put(QStringLiteral("codalune.cdl"), "[g]\r\n");
        // Opened separately from the notebook's own descriptor. Locks of flock belong to the open
        // file description, so this one blocks the notebook although both are in the same process.
        m_lockFd = ::open(qPrintable(At(QStringLiteral("codalune.cdl"))), O_RDONLY | O_CLOEXEC);
        QVERIFY(m_lockFd >= 0);
        // LOCK_NB makes the test fail at once, not hang, if something else already holds the lock.
        QCOMPARE(::flock(m_lockFd, LOCK_EX | LOCK_NB), 0);
    } else if (!index.isNull()) {
        Put(QStringLiteral("codalune.cdl"), index);
    }
    const auto created = m_notebook->Create(S(group), S(name));
    QCOMPARE(created.fault(), fault);
    QVERIFY2(Q(session::FaultText(created)).contains(reason),
             qPrintable(Q(session::FaultText(created))));
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), after);
    // Get answers the same for a missing and an empty file, so this line is what proves that no
    // index was made in the row without one.
    QCOMPARE(QFileInfo::exists(At(QStringLiteral("codalune.cdl"))), !after.isNull());
    if (fault != Fault::None)
        return;
    // The id names the new entry: the listing's first row.
    const auto listed = m_notebook->Records(S(group));
    QVERIFY(listed.ok());
    // Records lists the last entry first, so a record just added at the end of its section is the
    // front row. The id Create returned must equal the listed one, since callers use it for Delete
    // without listing again.
    QCOMPARE(listed.value().front().id, created.value());
    QVERIFY(!QFileInfo::exists(At(QStringLiteral("files/") + QString::fromLatin1(name) +
                                  QStringLiteral(".txt")))); // made on the first open
}

void NotebookTest::reservedNames_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("refused");

    // The part before the first dot decides, in any letter case: "NUL.txt", "con.tar.gz" and
    // "aux." are as reserved as the bare word. COM and LPT count with one digit from 1 to 9.
    for (const char* name : {"con", "CON", "Prn", "aux", "nul", "NUL.txt", "con.tar.gz", "com1",
                             "COM9", "lpt1", "Lpt9.log", "aux."})
        QTest::addRow("reserved: %s", name) << QByteArray(name) << true;
    // Near misses. "com0" and "com10" fall outside the digits 1 to 9, "lpt" has no digit, and in
    // "x.con" the reserved word stands after the dot.
    for (const char* name :
         {"com0", "com10", "lpt", "console", "nul1", "aconn", "my con", "con-fig", "x.con"})
        QTest::addRow("allowed: %s", name) << QByteArray(name) << false;
}

void NotebookTest::reservedNames() {
    QFETCH(QByteArray, name);
    QFETCH(bool, refused);
    // An accepted name gives a result without a fault, whose text is empty. The reason therefore
    // serves as the answer to both kinds of row.
    const QString reason = Q(session::FaultText(store::CheckNewRecordName(S(name))));
    if (!refused) {
        QCOMPARE(reason, QString());
        return;
    }
    QVERIFY2(reason.contains(QStringLiteral("«") + QString::fromLatin1(name) + QStringLiteral("»")),
             qPrintable(reason));
    QVERIFY2(reason.contains(QString::fromUtf8(u8"занято Windows")), qPrintable(reason));
    // Nor is such a record ever written.
    Put(QStringLiteral("codalune.cdl"), "[g]\r\n");
    // Create checks the name itself and does not rely on the caller having asked
    // CheckNewRecordName first.
    QCOMPARE(m_notebook->Create("g", S(name)).fault(), Fault::NameRefused);
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), QByteArray("[g]\r\n"));
}

// --- deleting ------------------------------------------------------------------------------

void NotebookTest::remove_data() {
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<QByteArray>("group");
    // Counts from the end of the group, as Records does: in a group with the entries x and y, row
    // 0 is y and row 1 is x.
    QTest::addColumn<int>("row");         // of the listing, as the list shows it
    // Three cases in one column: null leaves the index alone, an empty array removes the file, and
    // anything else replaces its text between listing and deleting.
    QTest::addColumn<QByteArray>("edit"); // not null: another program's index, after listing
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("bodyGone"); // files/<name>.txt of the row
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("reason");

    // The x of "[two]" goes and that of "[one]" stays. Both records share files/x.txt, so the body
    // file must remain, hence false.
    QTest::newRow("exactly the row's entry, body file with it")
        << QByteArray("[one]\r\nx = x\r\n[two]\r\nx = x\r\ny = y\r\n; n\r\n") << QByteArray("two")
        << 1 << QByteArray() << QByteArray("[one]\r\nx = x\r\n[two]\r\ny = y\r\n; n\r\n") << false
        << Fault::None << "";
    // Row 1 is "x = y", a record named y with the key x. Looking for y as a key would hit the
    // other line, "y = z". The body that goes is files/y.txt, after the name.
    QTest::newRow("a name whose key differs: the entry, not the key of that name")
        << QByteArray("[g]\r\nx = y\r\ny = z\r\n") << QByteArray("g") << 1 << QByteArray()
        << QByteArray("[g]\r\ny = z\r\n") << true << Fault::None << "";
    QTest::newRow("body shared with a record of another group stays")
        << QByteArray("[one]\r\nn = n\r\n[two]\r\nn = n\r\n") << QByteArray("one") << 0
        << QByteArray() << QByteArray("[one]\r\n[two]\r\nn = n\r\n") << false << Fault::None << "";
    // Row 0 is "b = b", entry 2. After the edit entry 2 is "c = c", so the id no longer fits and
    // nothing is deleted, although a "b = b" still exists one line higher.
    QTest::newRow("the list is stale: another program moved the entry")
        << QByteArray("[g]\r\na = a\r\nb = b\r\n") << QByteArray("g") << 0
        << QByteArray("[g]\r\nb = b\r\nc = c\r\na = a\r\n")
        << QByteArray("[g]\r\nb = b\r\nc = c\r\na = a\r\n") << false << Fault::StaleList
        << QString::fromUtf8(u8"список записей не совпадает с codalune.cdl");
    // "K" and "k" are the same key in different case, so deleting by key could take the first
    // line. The entry number settles which one is meant.
    QTest::newRow("an earlier entry with the same key: the row's own entry goes")
        << QByteArray("[g]\r\nk = first\r\nK = second\r\n") << QByteArray("g") << 0 << QByteArray()
        << QByteArray("[g]\r\nk = first\r\n") << true << Fault::None << "";
    QTest::newRow("the later of two entries with the same key")
        << QByteArray("[g]\r\nk = first\r\nK = second\r\n") << QByteArray("g") << 1 << QByteArray()
        << QByteArray("[g]\r\nK = second\r\n") << true << Fault::None << "";
    // The empty-named row is the entry whose key and value do not decode, not "= zzz" (an empty
    // key, which RemoveKey of the empty name would take).
    QTest::newRow("a key that does not decode: exactly that entry goes")
        << QByteArray("\xEF\xBB\xBF[G]\r\n\xC3\x28 = \xC3\x28\r\n= zzz\r\n") << QByteArray("G") << 1
        << QByteArray() << QByteArray("\xEF\xBB\xBF[G]\r\n = zzz\r\n") << true << Fault::None << "";
    QTest::newRow("the list is stale: the row's entry is another one now")
        << QByteArray("[g]\r\na = a\r\nb = b\r\n") << QByteArray("g") << 1
        << QByteArray("[g]\r\nb = b\r\na = a\r\n") << QByteArray("[g]\r\nb = b\r\na = a\r\n")
        << false << Fault::StaleList << QString::fromUtf8(u8"список записей не совпадает");
    // A record whose name has no path inside files/ is refused as a whole: its index entry stays
    // and the file it seems to point at is left alone.
    QTest::newRow("a name that leads out of files")
        << QByteArray("[g]\r\n../victim = ../victim\r\n") << QByteArray("g") << 0 << QByteArray()
        << QByteArray("[g]\r\n../victim = ../victim\r\n") << false << Fault::NameLeavesFiles
        << QString::fromUtf8(u8"недопустимый знак");
    QTest::newRow("the group is gone")
        << QByteArray("[g]\r\na = a\r\n") << QByteArray("g") << 0 << QByteArray("[h]\r\na = a\r\n")
        << QByteArray("[h]\r\na = a\r\n") << false << Fault::GroupGone
        << QString::fromUtf8(u8"группы «g» больше нет");
    // The empty array is the order to remove the index after listing. Delete must report that and
    // must not write a new index.
    QTest::newRow("the index file is gone")
        << QByteArray("[g]\r\na = a\r\n") << QByteArray("g") << 0 << QByteArray("") << QByteArray()
        << false << Fault::IndexUnavailable << QString::fromUtf8(u8"codalune.cdl: файл не найден");
}

void NotebookTest::remove() {
    QFETCH(QByteArray, index);
    QFETCH(QByteArray, group);
    QFETCH(int, row);
    QFETCH(QByteArray, edit);
    QFETCH(QByteArray, after);
    QFETCH(bool, bodyGone);
    QFETCH(Fault, fault);
    QFETCH(QString, reason);
    Put(QStringLiteral("codalune.cdl"), index);
    const auto listed = m_notebook->Records(S(group));
    QVERIFY(listed.ok());
    // at() checks the range, so a wrong row number in the table throws instead of reading past the
    // list.
    const RecordId id = listed.value().at(std::size_t(row)).id;
    // The body file is named after the record's name and not after its key, which matters in the
    // rows where the two differ.
    const QString body = QStringLiteral("files/") + Q(id.name) + QStringLiteral(".txt");
    // Where "../victim" would lead, seen from files/. The test puts a file there and expects to
    // find it untouched.
    const QString outside = QStringLiteral("victim.txt");
    if (store::RecordPath(id.name).empty())
        Put(outside, "keep\r\n");
    else
        Put(body, "B\r\n");
    const bool indexRemoved = !edit.isNull() && edit.isEmpty();
    if (indexRemoved)
        QVERIFY(QFile::remove(At(QStringLiteral("codalune.cdl"))));
    else if (!edit.isNull())
        Put(QStringLiteral("codalune.cdl"), edit);

    const auto deleted = m_notebook->Delete(id);
    QCOMPARE(deleted.fault(), fault);
    QVERIFY2(Q(session::FaultText(deleted)).contains(reason),
             qPrintable(Q(session::FaultText(deleted))));
    // The value tells whether the body file was deleted as well. It is false after a fault, and
    // also after a successful delete whose body another record still uses.
    QCOMPARE(deleted.value(), bodyGone);
    // Lines that stay may be written in the store's own form: in the row with the undecodable key,
    // "= zzz" comes back as " = zzz".
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), after);
    if (store::RecordPath(id.name).empty())
        QCOMPARE(Get(outside), QByteArray("keep\r\n"));
    else
        QCOMPARE(QFileInfo::exists(At(body)), !bodyGone);
    if (indexRemoved)
        QVERIFY(!QFileInfo::exists(At(QStringLiteral("codalune.cdl")))); // never created
}

// A caller that keeps its rows' ids in step with its own changes can go on deleting and creating
// without listing again, and every change still hits its own entry.
void NotebookTest::idsFollowOwnChanges() {
    // Entries by number: "[g]" 0, a 1, b 2, c 3, "[h]" 4, d 5. The rows of g therefore start as c
    // 3, b 2, a 1.
    Put(QStringLiteral("codalune.cdl"), "[g]\r\na = a\r\nb = b\r\nc = c\r\n[h]\r\nd = d\r\n");
    std::vector<RecordId> ids;
    for (const store::Record& r : m_notebook->Records("g").value())
        ids.push_back(r.id); // c, b, a
    // Copied out of the list, since AfterRemoval changes ids and drops this very element.
    const RecordId a = ids[2];
    QVERIFY(m_notebook->Delete(a).ok());
    // Besides dropping a, this moves the entries behind it up by one: c becomes 2 and b becomes 1.
    // Without the shift the next Delete would name the wrong line and be refused as stale.
    Notebook::AfterRemoval(ids, a);
    QCOMPARE(ids.size(), std::size_t(2));
    const auto created = m_notebook->Create("g", "n");
    QVERIFY(created.ok());
    // n was added after c as entry 3, so c and b keep their numbers; ids of entries behind the new
    // one would move down by one. The new id is put in front afterwards by the caller itself, to
    // keep the last entry first.
    Notebook::AfterInsertion(ids, created.value());
    ids.insert(ids.begin(), created.value()); // n, c, b
    const RecordId b = ids[2];
    QVERIFY(m_notebook->Delete(b).ok());
    // With b gone, c is entry 1 and n entry 2. The last Delete succeeds only if the id of n has
    // followed that change too.
    Notebook::AfterRemoval(ids, b);
    QVERIFY(m_notebook->Delete(ids[0]).ok()); // n
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), QByteArray("[g]\r\nc = c\r\n[h]\r\nd = d\r\n"));
}

// --- what the safety of the notebook rests on ---------------------------------------------

void NotebookTest::damagedIndexKeepsItsTail_data() {
    QTest::addColumn<int>("zeroes"); // the NUL bytes where the damage begins
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("head"); // what the file holds before the damage afterwards

    // One stray NUL byte and a whole block of zeroes must be treated alike: the damage begins at
    // the first NUL in both cases.
    for (const int zeroes : {1, 512}) {
        const char* kind = zeroes == 1 ? "a NUL byte" : "a zeroed block";
        QTest::addRow("%s: a created record goes before it", kind)
            << zeroes << "create" << DamagedHead() + "new = new\r\n";
        QTest::addRow("%s: a deleted record leaves it", kind)
            << zeroes << "delete" << B(u8"[Мои записи]\r\n");
    }
}

// Everything from the damage on is kept byte for byte through every write-back, and the user
// can be told where it begins.
void NotebookTest::damagedIndexKeepsItsTail() {
    QFETCH(int, zeroes);
    QFETCH(QString, operation);
    QFETCH(QByteArray, head);
    Put(QStringLiteral("codalune.cdl"), DamagedHead() + DamagedTail(zeroes));

    // A wait of zero is enough, as nobody else holds the index here.
    const store::IndexHealth health = m_notebook->CheckIndex(std::chrono::milliseconds(0));
    QVERIFY(health.damaged);
    QVERIFY(!health.lockedByOther);
    QCOMPARE(health.damageOffset, std::uint64_t(DamagedHead().size()));
    QCOMPARE(health.damageLine, std::uint64_t(3));
    QCOMPARE(health.keptBytes, std::uint64_t(DamagedTail(zeroes).size()));
    const auto groups = m_notebook->Groups();
    // The group and the records behind the damage are not listed, although their text is readable.
    // They are kept in the file but treated as unknown.
    QCOMPARE(groups.value().size(), std::size_t(1));
    const auto listed = m_notebook->Records(codepage::Ansi(u8"Мои записи"));
    QCOMPARE(listed.value().size(), std::size_t(1));

    if (operation == QLatin1String("create")) {
        QVERIFY(m_notebook->Create(codepage::Ansi(u8"Мои записи"), "new").ok());
    } else {
        Put(QStringLiteral("files/a.txt"), "A\r\n");
        QVERIFY(m_notebook->Delete(listed.value()[0].id).ok());
        QVERIFY(!QFileInfo::exists(At(QStringLiteral("files/a.txt"))));
    }
    // The changed head is followed by the untouched tail. For "create" the new line stands before
    // the first NUL, where the next reading will find it.
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), head + DamagedTail(zeroes));
}

void NotebookTest::lockedIndexIsWaitedForAndTold() {
    Put(QStringLiteral("codalune.cdl"), "[g]\r\na = a\r\n");
    const std::string index = At(QStringLiteral("codalune.cdl")).toStdString();
    m_lockFd = ::open(index.c_str(), O_RDONLY | O_CLOEXEC);
    QVERIFY(m_lockFd >= 0);
    QCOMPARE(::flock(m_lockFd, LOCK_EX | LOCK_NB), 0);
    // The lock is held throughout, so the check has to give up after its 30 milliseconds and say
    // so, not wait for ever.
    QVERIFY(m_notebook->CheckIndex(std::chrono::milliseconds(30)).lockedByOther);
    ::close(m_lockFd);
    m_lockFd = -1;
    // Once the lock is free even a wait of zero succeeds: at least one attempt is made before the
    // time is up.
    QVERIFY(!m_notebook->CheckIndex(std::chrono::milliseconds(0)).lockedByOther);

    // A lock held for one short operation is waited out.
    const pid_t holder = HoldLockBriefly(index, 200);
    QVERIFY(holder > 0);
    // The other process lets go after about 200 milliseconds, far within the 5000 allowed. The
    // long limit leaves room for a slow machine and does not lengthen a normal run.
    QVERIFY(!m_notebook->CheckIndex(std::chrono::milliseconds(5000)).lockedByOther);
    int status = 0;
    QCOMPARE(::waitpid(holder, &status, 0), holder);
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), QByteArray("[g]\r\na = a\r\n"));
}

// While another Codalune holds the index, the lists are not read as empty: a read waits for the
// lock as the start does, and one held past the wait answers IndexBusy, for the caller to keep
// what it shows.
void NotebookTest::readsWaitForTheLockAndNeverReadEmpty() {
    Put(QStringLiteral("codalune.cdl"), "[g]\r\na = a\r\n");
    const std::string index = At(QStringLiteral("codalune.cdl")).toStdString();
    // Held for 300 milliseconds, which the notebook's default wait must outlast, as SetLockWait
    // has not been called yet.
    const pid_t holder = HoldLockBriefly(index, 300);
    QVERIFY(holder > 0);
    const auto groups = m_notebook->Groups();
    int status = 0;
    // Collected before the result is checked, so that a failing check, which leaves the function,
    // does not leave the child behind.
    QCOMPARE(::waitpid(holder, &status, 0), holder);
    QVERIFY2(groups.ok(), session::FaultText(groups).c_str());
    QCOMPARE(groups.value().size(), std::size_t(1));

    m_lockFd = ::open(index.c_str(), O_RDONLY | O_CLOEXEC);
    QVERIFY(m_lockFd >= 0);
    QCOMPARE(::flock(m_lockFd, LOCK_EX | LOCK_NB), 0);
    // Shortens the wait for the three reads that follow. Each of them runs into the lock and would
    // otherwise take the full default time.
    m_notebook->SetLockWait(std::chrono::milliseconds(50));
    const auto busyGroups = m_notebook->Groups();
    const auto busyRecords = m_notebook->Records("g");
    const auto busyAll = m_notebook->AllRecords();
    // A fault of its own, apart from the IndexUnavailable that Create gives for a held index: the
    // caller can keep showing its old rows.
    QCOMPARE(busyGroups.fault(), Fault::IndexBusy);
    QCOMPARE(busyRecords.fault(), Fault::IndexBusy);
    QCOMPARE(busyAll.fault(), Fault::IndexBusy);
    QVERIFY(
        Q(session::FaultText(busyGroups)).contains(QString::fromUtf8(u8"занят другой программой")));
    ::close(m_lockFd);
    m_lockFd = -1;
    // The fault does not stick to the Notebook: with the lock released, the same object reads the
    // record again.
    QCOMPARE(m_notebook->Records("g").value().size(), std::size_t(1));
}

void NotebookTest::bodyLinksStayInsideFiles_data() {
    QTest::addColumn<QString>("target"); // of files/y.txt; "@" stands for the test's folder
    QTest::addColumn<QString>("reason"); // empty: followed; else why it is refused
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<QString>("written"); // the file the save reaches

    const QString out = QString::fromUtf8(u8"символическая ссылка ведёт за пределы папки записей");
    // Whether the target exists makes no difference to the refusal, nor whether the link is
    // absolute or relative: what counts is that it ends outside files/. The index lies inside the
    // notebook folder and is refused all the same.
    QTest::newRow("a link to a file outside") << "@outside/x.txt" << out << QByteArray() << "";
    QTest::newRow("a dangling link leading out") << "@outside/new.txt" << out << QByteArray() << "";
    QTest::newRow("a relative link out of files")
        << "../outside/x.txt" << out << QByteArray() << "";
    QTest::newRow("a link to the notebook's index")
        << "../codalune.cdl" << out << QByteArray() << "";
    // files/y.txt points to itself, so following it would not come to an end. It is refused with a
    // reason of its own.
    QTest::newRow("a loop of links")
        << "y.txt" << QString::fromUtf8(u8"слишком много символических ссылок") << QByteArray()
        << "";
    QTest::newRow("a link to another body in files: followed, the link stays")
        << "z.txt"
        << "" << QByteArray("inside\r\n") << "files/z.txt";
    // Opening creates new.txt at the end of the link, just as for a missing body without a link,
    // and reads it as empty.
    QTest::newRow("a dangling link inside files: its file is made there")
        << "new.txt"
        << "" << QByteArray("") << "files/new.txt";
}

// A body file that is a link is never followed out of files/: nothing out there is created,
// read or written, not even a temporary file.
void NotebookTest::bodyLinksStayInsideFiles() {
    QFETCH(QString, target);
    QFETCH(QString, reason);
    QFETCH(QByteArray, read);
    QFETCH(QString, written);
    Put(QStringLiteral("codalune.cdl"), "[g]\r\ny = y\r\n");
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("outside")));
    Put(QStringLiteral("outside/x.txt"), "outside\r\n");
    Put(QStringLiteral("files/z.txt"), "inside\r\n");
    // "@outside/x.txt" becomes an absolute path in the temporary folder, which is not known when
    // the table is built. Targets without "@" stay relative and are resolved from files/, where
    // the link lies.
    if (target.startsWith(QLatin1Char('@')))
        target = m_dir->path() + QLatin1Char('/') + target.mid(1);
    QVERIFY(QFile::link(target, At(QStringLiteral("files/y.txt"))));
    // Taken before the first call, so that anything created, changed or removed in the outside
    // folder shows up in the comparison at the end.
    const fixture::FolderTree outside = fixture::ReadTree(At(QStringLiteral("outside")));

    store::FileStamp seen;
    const auto body = m_notebook->ReadBody("y", &seen);
    // Tried even when the read was refused, with whatever seen then holds. The expected fault is
    // BodyOutside and not BodyChangedOutside, so the link is the reason given, whatever the stamp
    // says.
    const auto saved = m_notebook->SaveBody("y", "new\r\n", seen);
    if (reason.isEmpty()) {
        QVERIFY2(body.ok(), qPrintable(Q(session::FaultText(body))));
        QCOMPARE(QByteArray::fromStdString(body.value()), read);
        QVERIFY2(saved.ok(), qPrintable(Q(session::FaultText(saved))));
        QCOMPARE(Get(written), QByteArray("new\r\n"));
        // The save must write to the link's target. Renaming a new file over y.txt would turn the
        // link into a regular file and leave the target with its old text.
        QVERIFY(QFileInfo(At(QStringLiteral("files/y.txt"))).isSymLink());
    } else {
        QCOMPARE(body.fault(), Fault::BodyOutside);
        QVERIFY2(Q(session::FaultText(body)).contains(reason),
                 qPrintable(Q(session::FaultText(body))));
        QCOMPARE(saved.fault(), Fault::BodyOutside);
        QVERIFY2(Q(session::FaultText(saved)).contains(reason),
                 qPrintable(Q(session::FaultText(saved))));
        QCOMPARE(Get(QStringLiteral("files/z.txt")), QByteArray("inside\r\n"));
        QCOMPARE(Get(QStringLiteral("codalune.cdl")), QByteArray("[g]\r\ny = y\r\n"));
    }
    const fixture::FolderTree after = fixture::ReadTree(At(QStringLiteral("outside")));
    QVERIFY2(after == outside, qPrintable(fixture::TreeDifference(outside, after)));
    // Temporary names begin with a dot, so the listing needs QDir::Hidden to see them.
    QCOMPARE(QDir(At(QStringLiteral("files")))
                 .entryList(QDir::Hidden | QDir::Files)
                 .filter(QStringLiteral(".tmp")),
             QStringList());
}

void NotebookTest::notebookReachedThroughLinks_data() {
    QTest::addColumn<QString>("notebook"); // the folder the Notebook is given
    QTest::addColumn<QString>("bodies");   // where the body files really are
    // Both rows reach the bodies through a directory link. Unlike a body file that is itself a
    // link, this is allowed, even where files/ leads to a folder outside the notebook.
    QTest::newRow("the notebook folder is a link") << "link"
                                                   << "real/files";
    QTest::newRow("files is a link to a folder elsewhere") << "real"
                                                           << "elsewhere";
}

// The user's own links above the body files keep working.
void NotebookTest::notebookReachedThroughLinks() {
    QFETCH(QString, notebook);
    QFETCH(QString, bodies);
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("real")));
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("elsewhere")));
    QVERIFY(QFile::link(At(QStringLiteral("real")), At(QStringLiteral("link"))));
    if (bodies == QLatin1String("elsewhere"))
        QVERIFY(QFile::link(QStringLiteral("../elsewhere"), At(QStringLiteral("real/files"))));
    else
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("real/files")));
    Put(QStringLiteral("real/codalune.cdl"), "[g]\r\na = a\r\n");
    Put(bodies + QStringLiteral("/a.txt"), "A\r\n");

    // A second Notebook, opened on the folder the row names; m_notebook stands on the parent
    // folder and is not used here.
    const Notebook linked(At(notebook).toStdString());
    store::FileStamp seen;
    const auto body = linked.ReadBody("a", &seen);
    QVERIFY2(body.ok(), qPrintable(Q(session::FaultText(body))));
    QCOMPARE(body.value(), std::string("A\r\n"));
    QVERIFY(linked.SaveBody("a", "B\r\n", seen).ok());
    QCOMPARE(Get(bodies + QStringLiteral("/a.txt")), QByteArray("B\r\n"));
    QVERIFY(linked.ReadBody("new").ok()); // a new record's body file is made there too
    // The body written and the body created are both in the real folder, and since hidden files
    // are listed too, no temporary file is left beside them.
    QCOMPARE(QDir(At(bodies)).entryList(QDir::Files | QDir::Hidden), (Ls({"a.txt", "new.txt"})));
}

// The temporary files a killed writer left, of this version's form and of the earlier one,
// in every folder the notebook writes whole files into; nothing else.
void NotebookTest::staleTemporariesGo() {
    // The order matters: the ageing step below picks the three files of the earlier form by their
    // positions 1, 3 and 6.
    const QStringList removed{
        QStringLiteral(".codalune-0123456789abcdef.tmp"),
        QStringLiteral(".codalune.cdl.4f21a0017c.tmp"), // earlier form, old
        QStringLiteral("files/.codalune-00000000deadbeef.tmp"),
        QStringLiteral("files/.a.txt.1a2b3c.tmp"), // earlier form, old
        QStringLiteral(".codalune/trash/.codalune-00000000000000f1.tmp"),
        QStringLiteral(".codalune/versions/a.txt/.codalune-00000000000000f2.tmp"),
        QStringLiteral(".codalune/versions/a.txt/.20261222-111047-123456789.txt.9c1d.tmp"),
    };
    // Position 2 is the file that gets locked below. The recovery text, the manifest and the
    // stored version show that only temporary files are taken.
    const QStringList kept{
        QStringLiteral("codalune.cdl"),
        QStringLiteral("files/a.txt"),
        QStringLiteral("files/.codalune-00000000cafebabe.tmp"), // being written: locked
        QStringLiteral("files/.a.txt.1a2b3d.tmp"),              // earlier form, fresh
        QStringLiteral(".codalune/trash/manifest"),
        QStringLiteral(".codalune/versions/a.txt/20261222-111047-123456789.txt"),
        QStringLiteral(".codalune/recovery/a.1-2.txt"),
        QStringLiteral("elsewhere/.codalune-00000000000000f3.tmp"), // not the notebook's
    };
    for (const QString& name : removed + kept) {
        QVERIFY(QDir(m_dir->path()).mkpath(QFileInfo(name).path()));
        Put(name, "x");
    }
    // Only the earlier form is judged by age: these are made 660 seconds old, while
    // files/.a.txt.1a2b3d.tmp stays fresh and is kept. The newer form goes at any age unless it is
    // locked.
    for (const QString& name : {removed[1], removed[3], removed[6]})
        Age(At(name), 11 * 60);
    // A versions folder that is a link leads out of the notebook: left alone.
    QVERIFY(QFile::link(At(QStringLiteral("elsewhere")),
                        At(QStringLiteral(".codalune/versions/b.txt"))));
    // Holds the lock as a writer at work would. This file is just as new as the others of its
    // form, so the lock alone saves it from removal.
    const int holder = ::open(At(kept[2]).toStdString().c_str(), O_RDONLY | O_CLOEXEC);
    QVERIFY(holder >= 0);
    QCOMPARE(::flock(holder, LOCK_EX), 0);
    // Read after the ageing and the link, so that the snapshot is the exact state before the
    // clean-up. Taking the removed names out of it gives the whole expected folder, and a file
    // lost by mistake shows as a difference.
    fixture::FolderTree expected = fixture::ReadTree(m_dir->path());
    for (const QString& name : removed)
        expected.remove(name);

    // Counts the seven files deleted. The locked one and the one behind the versions link would
    // raise the number if they were taken.
    QCOMPARE(m_notebook->RemoveStaleTemporaries(), int(removed.size()));
    ::close(holder);
    const fixture::FolderTree after = fixture::ReadTree(m_dir->path());
    QVERIFY2(after == expected, qPrintable(fixture::TreeDifference(expected, after)));
}

// A save and a create killed at any moment: each file is its old or its new self, whole, and the
// clean-up of the next start leaves no temporary file anywhere in the notebook.
void NotebookTest::killedWritesLeaveNoTemporaryAfterTheNextStart() {
    QByteArray index = "[g]\r\n";
    // Five thousand records make the index long, so that rewriting it takes a while and a kill can
    // land in the middle of a write.
    for (int i = 0; i < 5000; ++i)
        index += "record " + QByteArray::number(i) + " = record " + QByteArray::number(i) + "\r\n";
    // Same length and one repeated letter in each: a half-written or mixed file equals neither of
    // the two, while a check of the size alone would not notice it.
    const QByteArray oldBody(256 * 1024, 'o');
    const QByteArray newBody(256 * 1024, 'n');
    // Removes the whole folder, with any temporary file of the round before, and builds it anew. A
    // failed QVERIFY in these lambdas leaves only the lambda.
    const auto setup = [&] {
        QDir(m_dir->path()).removeRecursively();
        QVERIFY(QDir().mkpath(At(QStringLiteral("files"))));
        Put(QStringLiteral("codalune.cdl"), index);
        Put(QStringLiteral("files/a.txt"), oldBody);
    };
    // The stamp is taken right before the save, so the save is not refused as an outside change.
    // The results are dropped because the check judges only what is on the disk.
    const auto op = [&] {
        (void)m_notebook->SaveBody("a", S(newBody), m_notebook->StampBody("a"));
        (void)m_notebook->Create("g", "new");
    };
    const auto check = [&] {
        const QByteArray body = Get(QStringLiteral("files/a.txt"));
        // Either old or new in full, for body and index independently: a kill between the two
        // calls leaves the new body with the old index, which is a valid outcome.
        QVERIFY(body == oldBody || body == newBody);
        const QByteArray now = Get(QStringLiteral("codalune.cdl"));
        QVERIFY(now == index || now == index + "new = new\r\n");
        // Stands for the next start. Temporary files may well exist before this line; what the
        // loop below requires is that none is left after it, in any folder of the tree.
        m_notebook->RemoveStaleTemporaries();
        const fixture::FolderTree tree = fixture::ReadTree(m_dir->path());
        for (auto it = tree.begin(); it != tree.end(); ++it)
            QVERIFY2(!it.key().endsWith(QStringLiteral(".tmp")), qPrintable(it.key()));
    };
    QVERIFY(crash::RunCrashSeries(setup, op, check, 300) > 0);
}

// No GUI is needed, only the event loop of a core application. The .moc file below holds the slot
// table by which Qt Test finds the private slots, so the class would not link without it.
QTEST_GUILESS_MAIN(NotebookTest)

#include "notebook_test.moc"
