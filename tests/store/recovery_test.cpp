// Recovery files: the unsaved text written when the session ends, found and given back at the
// next start.

#include "base/codepage.h"
#include "session/fault_text.h"
#include "store/notebook.h"
#include "store/recovery.h"
#include "support/crash_harness.h"
#include "support/folder_tree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace store::history;

// Runs the recovery functions against an emptied notebook folder, through two ways in:
// WriteRecovery, which writes in one call, and RecoverySlot, which is prepared first and written
// later. Results come back through ListRecoveries, whose ids are what ReadRecovery, TakeRecovery
// and DiscardRecovery are given. The folder in m_dir is the one state the tests share, so init
// clears it before each test row. The last stages of the slot's life, a session-end signal and a
// kill in the middle of a write, are tried on a separate writing process.
class RecoveryTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::string Folder() const { return m_dir.path().toStdString(); }

private slots:
    // Qt Test calls this before each test function and each data row, and
    // killedWriteLeavesNoHalfFile calls it by hand. It removes m_dir's folder itself, so mkpath
    // has to make the root again along with files. The .codalune folder is left out: the code
    // under test has to make it.
    void init() {
        QDir(m_dir.path()).removeRecursively();
        QVERIFY(QDir().mkpath(m_dir.path() + QStringLiteral("/files")));
    }

    void writtenTextComesBack_data();
    void writtenTextComesBack();
    void slotReplacesItsEarlierFileAndClears();
    void foreignFileIsListedNotLost();
    void refusedWriteTellsWhy();
    void sessionEndSignalReachesTheLoop();
    void killedWriteLeavesNoHalfFile();
    void everyAcceptedNameKeepsItsText_data();
    void everyAcceptedNameKeepsItsText();
    void linksAreNotFollowed_data();
    void linksAreNotFollowed();
    void historyFolderAFileIsToldAsSuch();
};

// Any name a record can have keeps its unsaved text: the longest ones (the file's name is cut,
// its temporary file's too), and hidden ones, which the listing must not take for temporaries.
void RecoveryTest::everyAcceptedNameKeepsItsText_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("230 ASCII letters") << QByteArray(230, 'a');
    // A Cyrillic letter takes two bytes in UTF-8, so 120 letters become 240 bytes in a UTF-8 file
    // name, close to the usual limit of 255 although the name looks short.
    QTest::newRow("120 Cyrillic letters")
        << QByteArray::fromStdString(codepage::Ansi(u8"ж")).repeated(120);
    // Name and suffix together fill a file name exactly. A recovery file's name also carries
    // numbers, so this record name cannot fit there whole.
    const std::size_t longest = NAME_MAX - std::strlen(store::kRecordFileSuffix);
    QTest::newRow("the longest name") << QByteArray(qsizetype(longest), 'b');
    QTest::newRow("a hidden name") << QByteArray(".x");
    QTest::newRow("dots only") << QByteArray("...");
}

void RecoveryTest::everyAcceptedNameKeepsItsText() {
    QFETCH(QByteArray, name);
    const std::string record = name.toStdString();
    // Guards the data: a row proves something only if the program accepts such a name for a new
    // record.
    QVERIFY(store::CheckNewRecordName(record).ok());
    const std::string body = Folder() + '/' + store::RecordPath(record);
    RecoverySlot slot;
    slot.Prepare(Folder(), "g", record, body);
    QCOMPARE(slot.Write("unsaved", 7), 0);
    const auto listed = ListRecoveries(Folder());
    QVERIFY(listed);
    QCOMPARE(listed.value().size(), std::size_t(1));
    // The whole name must come back even where the file's name was cut, so it cannot be derived
    // from the id alone.
    QCOMPARE(listed.value().front().name, record);
    // A leading dot in the id would make the file look like a temporary one. The name .x is
    // therefore listed as .x while its file name has to start with something else.
    QVERIFY(!QString::fromStdString(listed.value().front().id).startsWith(QLatin1Char('.')));
    const auto taken = TakeRecovery(Folder(), listed.value().front().id);
    QVERIFY(taken);
    QCOMPARE(taken.value().body, std::string("unsaved"));
}

// A recovery file, or the recovery folder, that is a link to something outside the notebook is
// neither offered nor read, and nothing is written through it.
void RecoveryTest::linksAreNotFollowed_data() {
    QTest::addColumn<QString>("link");
    QTest::newRow("a recovery file") << QStringLiteral(".codalune/recovery/x.1-2.txt");
    QTest::newRow("the recovery folder") << QStringLiteral(".codalune/recovery");
}

void RecoveryTest::linksAreNotFollowed() {
    QFETCH(QString, link);
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    // The file outside has the same name as the id asked for below, so following either link, to
    // the file or to the folder, would reach it.
    const QString secret = outside.filePath(QStringLiteral("x.1-2.txt"));
    {
        QFile f(secret);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A well-formed recovery file: the heading, the group, the name, then the body. If it is
        // not offered, the link is the reason and not a bad header.
        f.write("codalune recovery 1\ng\nx\nsecret text");
    }
    const QString at = m_dir.path() + QLatin1Char('/') + link;
    // Only the link's parent is made. For the folder row that is .codalune alone, which leaves the
    // name recovery free for the link.
    QVERIFY(QDir().mkpath(QFileInfo(at).path()));
    QVERIFY(QFile::link(link.endsWith(QLatin1String(".txt")) ? secret : outside.path(), at));
    const fixture::FolderTree theirs = fixture::ReadTree(outside.path());

    const auto listed = ListRecoveries(Folder());
    // Either answer will do: the listing may fail as a whole, or succeed and leave the link out.
    QVERIFY(!listed || listed.value().empty());
    const auto read = ReadRecovery(Folder(), "x.1-2.txt");
    QVERIFY(!read);
    QVERIFY(read.value().body.empty());
    // With the folder a link, the write must fail. In the file row the folder is a real one, so a
    // write under another name may succeed, and the second half of the condition allows it.
    QVERIFY(WriteRecovery(Folder(), "g", "y", Folder() + "/files/y.txt", "mine").error() != 0 ||
            link.endsWith(QLatin1String(".txt")));
    // Compares the whole outside tree, so a file added, changed or removed through the link would
    // show.
    QCOMPARE(fixture::ReadTree(outside.path()), theirs);
}

// .codalune a file: the start is told what is wrong, not that a folder is missing.
void RecoveryTest::historyFolderAFileIsToldAsSuch() {
    QFile f(m_dir.path() + QStringLiteral("/.codalune"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    const auto listed = ListRecoveries(Folder());
    QVERIFY(!listed);
    // The Russian phrase says that a file stands in the folder's place. FaultText gives code page
    // bytes, hence the conversion before the search.
    QVERIFY2(codepage::ToQString(session::FaultText(listed))
                 .contains(QString::fromUtf8(u8"на месте каталога находится файл")),
             qPrintable(codepage::ToQString(session::FaultText(listed))));
}

void RecoveryTest::writtenTextComesBack_data() {
    QTest::addColumn<QByteArray>("group");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("Cyrillic") << QByteArray::fromStdString(codepage::Ansi(u8"Мои записи"))
                              << QByteArray::fromStdString(codepage::Ansi(u8"Заметка"))
                              << QByteArray::fromStdString(codepage::Ansi(u8"Текст\r\nещё"));
    // The header keeps group and name on a line each, so their line breaks must survive being
    // stored there, and the percent sign must return as itself. The length 5 is given because the
    // body holds a NUL, at which a plain literal would end.
    QTest::newRow("line breaks in the names, NUL in the body")
        << QByteArray("g\nh") << QByteArray("n\r\n%") << QByteArray("a\0b\nc", 5);
    QTest::newRow("empty body, top section") << QByteArray() << QByteArray("x") << QByteArray();
}

void RecoveryTest::writtenTextComesBack() {
    QFETCH(QByteArray, group);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, body);
    QVERIFY(WriteRecovery(Folder(), group.toStdString(), name.toStdString(),
                          Folder() + "/files/x.txt", body.toStdString()));
    const auto listed = ListRecoveries(Folder());
    QVERIFY(listed);
    QCOMPARE(listed.value().size(), std::size_t(1));
    const Recovery& r = listed.value().front();
    QCOMPARE(r.group, group.toStdString());
    QCOMPARE(r.name, name.toStdString());
    QCOMPARE(r.size, std::int64_t(body.size()));
    // The id starts with the stem of the body's file, x.txt, and not with the record's name: the
    // Cyrillic row is listed under its own name but still has an id beginning with "x.".
    QVERIFY(QString::fromStdString(r.id).startsWith(QStringLiteral("x.")));

    // Taking hands over the text and removes the file, so the listing is empty afterwards and a
    // second take of the same id reports ENOENT. r points into listed, which still holds the old
    // entry.
    const auto taken = TakeRecovery(Folder(), r.id);
    QVERIFY(taken);
    QCOMPARE(taken.value().body, body.toStdString());
    QCOMPARE(taken.value().name, name.toStdString());
    QVERIFY(ListRecoveries(Folder()).value().empty());
    const auto again = TakeRecovery(Folder(), r.id);
    QVERIFY(!again);
    QCOMPARE(again.error(), ENOENT);
}

void RecoveryTest::slotReplacesItsEarlierFileAndClears() {
    RecoverySlot slot;
    QVERIFY(!slot.IsPrepared());
    // Write returns an errno value, or 0 for success. Without Prepare it has no place to write to
    // and answers EINVAL.
    QCOMPARE(slot.Write("x", 1), EINVAL);
    slot.Prepare(Folder(), "G", "a", Folder() + "/files/a.txt");
    QVERIFY(!QFileInfo::exists(m_dir.path() + QStringLiteral("/.codalune"))); // nothing yet
    QCOMPARE(slot.Write("first", 5), 0);
    // The same slot keeps to one file: the second write replaces the first, so the listing below
    // has one entry and its text is "second".
    QCOMPARE(slot.Write("second", 6), 0);
    const auto listed = ListRecoveries(Folder()).value();
    QCOMPARE(listed.size(), std::size_t(1));
    QCOMPARE(ReadRecovery(Folder(), listed.front().id).value().body, "second");
    // Only the finished file is there: the temporary one went with the rename.
    QCOMPARE(QDir(m_dir.path() + QStringLiteral("/.codalune/recovery"))
                 .entryList(QDir::Files | QDir::Hidden)
                 .size(),
             1);
    slot.Clear();
    QVERIFY(ListRecoveries(Folder()).value().empty());

    QVERIFY(WriteRecovery(Folder(), "G", "b", Folder() + "/files/b.txt", "b"));
    const std::string id = ListRecoveries(Folder()).value().front().id;
    QVERIFY(DiscardRecovery(Folder(), id));
    QVERIFY(ListRecoveries(Folder()).value().empty());
    // An id must name a file inside the recovery folder; one that climbs out with ../ is refused.
    QVERIFY(!DiscardRecovery(Folder(), "../files/b.txt"));
}

void RecoveryTest::foreignFileIsListedNotLost() {
    QVERIFY(QDir().mkpath(m_dir.path() + QStringLiteral("/.codalune/recovery")));
    QFile f(m_dir.path() + QString::fromUtf8(u8"/.codalune/recovery/Чужой.1-2.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("no header here");
    f.close();
    const auto listed = ListRecoveries(Folder()).value();
    QCOMPARE(listed.size(), std::size_t(1));
    // With no header to read, the name comes from the file's name: the part before .1-2.txt,
    // turned from UTF-8 into the code page. The content is then all body.
    QCOMPARE(listed.front().name, codepage::Ansi(u8"Чужой"));
    QCOMPARE(ReadRecovery(Folder(), listed.front().id).value().body, "no header here");
}

void RecoveryTest::refusedWriteTellsWhy() {
    // A file in the folder's place stops the write even when the tests run as root, which missing
    // permissions would not.
    QFile f(m_dir.path() + QStringLiteral("/.codalune"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    const fixture::FolderTree before = fixture::ReadTree(m_dir.path());
    const Status written = WriteRecovery(Folder(), "G", "a", Folder() + "/files/a.txt", "text");
    QVERIFY(!written);
    // Which error comes depends on the step that fails: making the folder gives EEXIST, going
    // through the file as if it were a folder gives ENOTDIR.
    QVERIFY(written.error() == ENOTDIR || written.error() == EEXIST);
    QVERIFY(!session::FaultText(written).empty());
    QCOMPARE(fixture::ReadTree(m_dir.path()), before);
}

// The program's way: the handler only writes a byte; the loop, woken by it, writes the text.
void RecoveryTest::sessionEndSignalReachesTheLoop() {
    // The pipe tells the parent that the child is watching. A SIGTERM sent earlier would meet the
    // default action and end the child with nothing written.
    int ready[2];
    QCOMPARE(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        const int fd = WatchSessionEnd();
        RecoverySlot slot;
        slot.Prepare(Folder(), "G", "a", Folder() + "/files/a.txt");
        const char byte = fd >= 0 ? 1 : 0;
        if (::write(ready[1], &byte, 1) != 1 || fd < 0)
            ::_exit(2);
        pollfd wait{fd, POLLIN, 0};
        // The signal can interrupt poll itself, which then fails with EINTR; asking again finds
        // the byte the handler wrote. The wait is limited to ten seconds a call.
        while (::poll(&wait, 1, 10000) < 0 && errno == EINTR) {
        }
        const int signal = TakeSessionEndSignal(fd);
        const std::string text = "unsaved " + std::to_string(signal);
        ::_exit(slot.Write(text.data(), text.size()) == 0 ? 0 : 3);
    }
    ::close(ready[1]);
    char byte = 0;
    // The parent has closed its own writing end, so if the child dies early this read returns 0
    // and the test fails instead of hanging.
    QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));
    QCOMPARE(byte, char(1));
    QCOMPARE(::kill(pid, SIGTERM), 0);
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    // The child must have left through _exit. Had SIGTERM killed it, WIFEXITED would be false.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    const auto listed = ListRecoveries(Folder()).value();
    QCOMPARE(listed.size(), std::size_t(1));
    QCOMPARE(ReadRecovery(Folder(), listed.front().id).value().body,
             "unsaved " + std::to_string(SIGTERM));
}

// A recovery file is there whole or not at all; an earlier one stays; a killed writer's
// temporary file goes at the next listing.
void RecoveryTest::killedWriteLeavesNoHalfFile() {
    const std::string body(300000, 'q');
    // The series repeats this setup within one test function, where Qt Test does not call init
    // again.
    const auto setup = [&] {
        init();
        QVERIFY(WriteRecovery(Folder(), "G", "earlier", Folder() + "/files/e.txt", "earlier"));
    };
    const auto op = [&] {
        RecoverySlot slot; // prepared in the process that writes, as the program does
        slot.Prepare(Folder(), "G", "a", Folder() + "/files/a.txt");
        (void)slot.Write(body.data(), body.size());
    };
    const auto check = [&] {
        const auto listed = ListRecoveries(Folder());
        QVERIFY(listed);
        // One entry if the writer was killed before its file was in place, two if it got that far.
        // The earlier file counts in both cases.
        QVERIFY(listed.value().size() == 1 || listed.value().size() == 2);
        for (const Recovery& r : listed.value()) {
            const auto text = ReadRecovery(Folder(), r.id);
            QVERIFY(r.name == "earlier" ? text.value().body == "earlier"
                                        : text.value().body == body);
        }
        // Counts hidden files too, so a temporary file left behind would make the numbers differ.
        // This must follow ListRecoveries, which clears such files away.
        QCOMPARE(QDir(m_dir.path() + QStringLiteral("/.codalune/recovery"))
                     .entryList(QDir::Files | QDir::Hidden)
                     .size(),
                 qsizetype(listed.value().size()));
    };
    QVERIFY(crash::RunCrashSeries(setup, op, check, 200) > 0);
}

QTEST_GUILESS_MAIN(RecoveryTest)
#include "recovery_test.moc"
