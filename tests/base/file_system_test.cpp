// The file-system layer in a fresh temporary directory per test: what each open refuses, links
// taken as links where they must not be followed, the confinement to a folder told as its own
// fault (not as an errno), listings, directories made and taken back, and the step hook, which
// runs when a change is complete. Also the result type and the sentence placeholders that
// every message is built with.

#include "base/file_system.h"
#include "base/file_system_testing.h"
#include "base/i18n.h"
#include "support/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using base::FileFault;
namespace fs = base::fs;
using support::Native;
using support::WriteBytes;

// The result type keeps its value out of a temporary by value: no reference to a temporary.
static_assert(
    std::is_same_v<decltype(std::declval<base::Result<std::string>>().value()), std::string>);
// A named result hands out a reference instead, so reading its value makes no copy; the reference
// lives only as long as the result.
static_assert(std::is_same_v<decltype(std::declval<const base::Result<std::string>&>().value()),
                             const std::string&>);

// A second fault type beside FileFault, so that a failure can be handed from a result of one fault
// type to a result of another.
enum class StoreFault : std::uint8_t { None, BodyUnavailable };

// What the step hook saw: set by the test before the operation, run at each step.
std::function<void()> g_onStep;
// A plain function to give to SetStepHook. It forwards to g_onStep, which can hold a lambda with
// captures, and does nothing while that is empty, since calling an empty std::function throws.
void OnStep() {
    if (g_onStep)
        g_onStep();
}

} // namespace

// The temporary directory is new for each test or data row, but the step hook and g_onStep are
// global and have to be reset between them.
class FileSystemTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Takes the name as UTF-8 and gives the full path in the form the fs calls accept.
    std::string Path(const char* name) const {
        return Native(m_dir->filePath(QString::fromUtf8(name)));
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup() {
        // The hook goes first. The lambda in g_onStep refers to locals of a test that has already
        // returned, so no step may reach it from here on.
        fs::SetStepHook(nullptr);
        g_onStep = nullptr;
        m_dir.reset();
    }

    void aFaultPassedOnKeepsItsErrnoAndNames() {
        const fs::Result<std::string> read = fs::ReadAll(Path("missing.txt"));
        QVERIFY(!read);
        QCOMPARE(read.fault(), FileFault::System);
        QCOMPARE(read.error(), ENOENT);
        // The first name is the path that failed. This operation has no second path, and asking
        // for one gives an empty string.
        QCOMPARE(read.name(0), Path("missing.txt"));
        QCOMPARE(read.name(1), std::string());

        // Only the fault is new; the errno and the names are taken over from the failed read, so a
        // message built later can still say which file and why.
        const auto passed =
            base::Result<int, StoreFault>::Failed(StoreFault::BodyUnavailable, read);
        QCOMPARE(passed.fault(), StoreFault::BodyUnavailable);
        QCOMPARE(passed.error(), ENOENT);
        QCOMPARE(passed.names(), read.names());
        QVERIFY(base::Succeeded<StoreFault>().ok());
    }

    void format_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArrayList>("args");
        QTest::addColumn<QByteArray>("expected");
        const QByteArrayList two{"A", "B"};
        QTest::newRow("in order") << QByteArray("%1 и %2.") << two << QByteArray("A и B.");
        QTest::newRow("a translation's order")
            << QByteArray("%2, then %1") << two << QByteArray("B, then A");
        QTest::newRow("twice") << QByteArray("%1%1") << two << QByteArray("AA");
        // Placeholders are filled in one pass over the text. The first argument "%2" is put in and
        // not looked at again, giving "%2 x"; replacing one number after another would give "x x".
        QTest::newRow("an argument holding a placeholder stays")
            << QByteArray("%1 %2") << QByteArrayList{"%2", "x"} << QByteArray("%2 x");
        // With two arguments %3 has nothing to stand for and is left as written, not dropped.
        QTest::newRow("no argument for it") << QByteArray("%1 %3") << two << QByteArray("A %3");
        QTest::newRow("a percent sign at the end")
            << QByteArray("100%") << two << QByteArray("100%");
        // Placeholder numbers start at 1, so %0 stays, as does %a. "%%" is no escape: the first
        // sign is kept and the "%1" after it becomes A, giving "%A".
        QTest::newRow("not a placeholder")
            << QByteArray("%0 %a %%1") << two << QByteArray("%0 %a %A");
    }
    void format() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArrayList, args);
        QFETCH(QByteArray, expected);
        // Guards the two fixed indexes below: a row with another number of arguments fails here.
        QCOMPARE(args.size(), 2);
        const std::string out =
            i18n::Format(text.toStdString(), {args[0].toStdString(), args[1].toStdString()});
        QCOMPARE(QByteArray::fromStdString(out), expected);
    }

    void statTellsKindsAndMissingIsNoFailure() {
        WriteBytes(m_dir->filePath(QStringLiteral("a.txt")), "abc");
        // The link holds the relative name "a.txt", which is resolved from the link's own
        // directory and not from the working one.
        QVERIFY(QFile::link(QStringLiteral("a.txt"), m_dir->filePath(QStringLiteral("l"))));
        QCOMPARE(fs::Stat(Path("a.txt")).value().kind, fs::Kind::Regular);
        QCOMPARE(fs::Stat(Path("a.txt")).value().size, 3);
        QCOMPARE(fs::Stat(Path("l")).value().kind, fs::Kind::Regular);
        QCOMPARE(fs::Stat(Path("l"), fs::Links::NoFollow).value().kind, fs::Kind::Link);
        // Following the link has to give the identity of the file itself, not merely an equal kind
        // and size.
        QVERIFY(fs::Stat(Path("l")).value().SameFile(fs::Stat(Path("a.txt")).value()));
        // The parent directory is missing too, and that is still a successful answer of Missing
        // and not an error.
        const fs::Result<fs::Info> missing = fs::Stat(Path("none/x"));
        QVERIFY(missing.ok());
        QCOMPARE(missing.value().kind, fs::Kind::Missing);
        QVERIFY(!fs::Exists(Path("none")));
        QVERIFY(fs::Exists(Path("l")));
    }

    void openRefuses_data() {
        // The name is also what openRefuses creates under the directory, except for "missing",
        // which stays absent.
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("error");
        QTest::newRow("a directory") << QStringLiteral("dir") << EISDIR;
        QTest::newRow("a FIFO, without waiting for a writer") << QStringLiteral("fifo") << ENODEV;
        QTest::newRow("a link, where links are not followed") << QStringLiteral("link") << ELOOP;
        QTest::newRow("a missing file") << QStringLiteral("missing") << ENOENT;
    }
    void openRefuses() {
        QFETCH(QString, what);
        QFETCH(int, error);
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("dir")));
        QCOMPARE(::mkfifo(Path("fifo").c_str(), 0600), 0);
        WriteBytes(m_dir->filePath(QStringLiteral("a.txt")), "abc");
        QVERIFY(QFile::link(QStringLiteral("a.txt"), m_dir->filePath(QStringLiteral("link"))));
        // Links are not followed in any row, but only the link row depends on it: its target is an
        // ordinary file that would open otherwise.
        const fs::Result<fs::File> file =
            fs::Open(Native(m_dir->filePath(what)), {.links = fs::Links::NoFollow});
        QVERIFY(!file);
        QCOMPARE(file.error(), error);
    }

    void readAllReadsTheWholeFileFromAnyPosition() {
        // 204800 bytes, so that one small read cannot fetch it all; the zero byte in front shows
        // that the content is not handled as a C string.
        QByteArray bytes(200 * 1024, 'x');
        bytes[0] = '\0';
        WriteBytes(m_dir->filePath(QStringLiteral("a.txt")), bytes);
        const fs::Result<std::string> all = fs::ReadAll(Path("a.txt"));
        QVERIFY(all.ok());
        QCOMPARE(QByteArray::fromStdString(all.value()), bytes);
        // Read into a string of its size: one grown past it would hold twice the file.
        QVERIFY(all.value().capacity() < all.value().size() + 4096);
        // A file whose size says nothing of its length (the kernel's) is read to its end.
        const fs::Result<std::string> status = fs::ReadAll("/proc/self/status");
        QVERIFY(status.ok());
        QVERIFY(status.value().find("VmRSS:") != std::string::npos);

        fs::Result<fs::File> file = fs::Open(Path("a.txt"));
        QVERIFY(file.ok());
        QVERIFY(file.value().Seek(100).ok());
        // The rest is counted from the current position: 204800 - 100 = 204700 bytes.
        QCOMPARE(file.value().ReadRest().value().size(), std::size_t(bytes.size() - 100));
    }

    void confinementIsAFaultOfItsOwn_data() {
        // The target is the text stored in the link files/a.txt, so a relative one is resolved
        // from inside "files".
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("inside");
        QTest::newRow("a link to a file beside it") << QStringLiteral("b.txt") << true;
        QTest::newRow("a link out of the folder") << QStringLiteral("../outside.txt") << false;
        QTest::newRow("a link to an absolute path out") << QStringLiteral("/etc/passwd") << false;
    }
    void confinementIsAFaultOfItsOwn() {
        QFETCH(QString, target);
        QFETCH(bool, inside);
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("files")));
        const QString files = m_dir->filePath(QStringLiteral("files"));
        // This file exists, so the link to "../outside.txt" is not broken, and the refusal has to
        // come from the confinement and not from a missing target.
        WriteBytes(m_dir->filePath(QStringLiteral("outside.txt")), "outside");
        WriteBytes(files + QStringLiteral("/b.txt"), "inside");
        QVERIFY(QFile::link(target, files + QStringLiteral("/a.txt")));
        const std::string root = Native(files);
        const std::string path = Native(files + QStringLiteral("/a.txt"));

        // The read has to come before the replacement, which changes the very file the link leads
        // to.
        const fs::Result<std::string> read = fs::ReadAllInside(root, path);
        const fs::Status written = fs::ReplaceInside(root, path, "new");
        if (inside) {
            QCOMPARE(read.value(), std::string("inside"));
            QVERIFY(written.ok());
            // The replacement goes through the link: b.txt gets the new bytes, and the link stays
            // a link instead of being turned into a file.
            QCOMPARE(fs::ReadAll(Native(files + QStringLiteral("/b.txt"))).value(),
                     std::string("new"));
            QCOMPARE(fs::Stat(path, fs::Links::NoFollow).value().kind, fs::Kind::Link);
        } else {
            QCOMPARE(read.fault(), FileFault::Outside);
            QCOMPARE(written.fault(), FileFault::Outside);
            // No system call failed, so there is no errno to report; a caller has to look at the
            // fault and not at the error.
            QCOMPARE(read.error(), 0);
            QCOMPARE(fs::ReadAll(Path("outside.txt")).value(), std::string("outside"));
        }
    }

    void listingIsSortedWithKindsAndNoDots() {
        // Made in the order b, c, .a, a, so a listing in order of creation would not pass for a
        // sorted one.
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("b")));
        WriteBytes(m_dir->filePath(QStringLiteral("c")), "");
        WriteBytes(m_dir->filePath(QStringLiteral(".a")), "");
        QVERIFY(QFile::link(QStringLiteral("c"), m_dir->filePath(QStringLiteral("a"))));
        const fs::Result<std::vector<fs::Entry>> list = fs::List(Native(m_dir->path()));
        QVERIFY(list.ok());
        QStringList names;
        std::vector<fs::Kind> kinds;
        for (const fs::Entry& e : list.value()) {
            names << QString::fromStdString(e.name);
            kinds.push_back(e.kind);
        }
        // Names starting with a dot are listed; only "." and ".." are left out.
        QCOMPARE(names, (QStringList{QStringLiteral(".a"), QStringLiteral("a"), QStringLiteral("b"),
                                     QStringLiteral("c")}));
        // Kinds stand in the same order as the names. "a" is reported as a link, although it leads
        // to a regular file.
        QCOMPARE(kinds, (std::vector<fs::Kind>{fs::Kind::Regular, fs::Kind::Link,
                                               fs::Kind::Directory, fs::Kind::Regular}));
        QCOMPARE(fs::List(Path("none")).error(), ENOENT);
    }

    void directoriesMadeAndTakenBack() {
        // Receives the directories that a call really made, parents before children, so that they
        // alone can be taken back.
        std::vector<std::string> created;
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("a")));
        QVERIFY(fs::MakeDirectories(Native(m_dir->path()), "a/b/c", created).ok());
        // "a" was there before and is not in the list, which is why it survives RemoveCreated
        // below.
        QCOMPARE(created, (std::vector<std::string>{Path("a/b"), Path("a/b/c")}));
        fs::RemoveCreated(created);
        QVERIFY(fs::Exists(Path("a")));
        QVERIFY(!fs::Exists(Path("a/b")));

        WriteBytes(m_dir->filePath(QStringLiteral("file")), "");
        // The list still holds the paths just removed, and the calls below are handed the same
        // vector.
        created.clear();
        QCOMPARE(fs::MakeDirectories(Native(m_dir->path()), "file/x", created).error(), ENOTDIR);
        QVERIFY(QFile::link(QStringLiteral("a"), m_dir->filePath(QStringLiteral("link"))));
        // Links are followed by default, so this makes a/x through the link.
        QVERIFY(fs::MakeDirectories(Native(m_dir->path()), "link/x", created).ok());
        QCOMPARE(fs::MakeDirectories(Native(m_dir->path()), "link/y", created, fs::Links::NoFollow)
                     .error(),
                 ELOOP);
        // The refusal has to come before anything is made on the far side of the link.
        QVERIFY(!fs::Exists(Path("a/y")));
    }

    void namesAreNeverReplacedWhereTheyMustNotBe() {
        WriteBytes(m_dir->filePath(QStringLiteral("a")), "a");
        WriteBytes(m_dir->filePath(QStringLiteral("b")), "b");
        // Three ways of giving a file a name, each of which must fail when the name is taken; the
        // content of b is checked once after all three.
        QCOMPARE(fs::RenameNoReplace(Path("a"), Path("b")).error(), EEXIST);
        QCOMPARE(fs::LinkOrCopy(Path("a"), Path("b")).error(), EEXIST);
        QCOMPARE(fs::Replace(Path("b"), "x", fs::ReplaceMode::CreateOnly).error(), EEXIST);
        QCOMPARE(fs::ReadAll(Path("b")).value(), std::string("b"));
        QVERIFY(fs::LinkOrCopy(Path("a"), Path("c")).ok());
        // A count of 2 shows that c is a second name for the same file and not a copy, which would
        // leave the count at 1.
        QCOMPARE(fs::Stat(Path("a")).value().hardLinks, 2u);
    }

    void aSecondLockIsRefusedInTheSameProcess() {
        WriteBytes(m_dir->filePath(QStringLiteral("index")), "x");
        // The result has to stay in scope: it owns the open file, and the lock is held while that
        // is open.
        const fs::Result<fs::File> first = fs::OpenLocked(Path("index"), fs::Access::ReadWrite);
        QVERIFY(first.ok());
        // Even a reader is refused while a writer holds the lock. A lock owned by the process, as
        // with classic fcntl, would be granted again here.
        QCOMPARE(fs::OpenLocked(Path("index"), fs::Access::Read).error(), EWOULDBLOCK);
        // With a time limit the call gives up after waiting and reports the same error as without
        // one.
        QCOMPARE(fs::OpenLocked(Path("index"), fs::Access::ReadWrite, std::chrono::milliseconds(30))
                     .error(),
                 EWOULDBLOCK);
    }

    // The hook runs once a change is complete, so that a crash test killed there finds it made.
    void theStepHookRunsWhenTheChangeIsMade_data() {
        // The number is an index into both arrays of the test, done and run, so the rows and the
        // two arrays must keep the same order.
        QTest::addColumn<int>("operation");
        QTest::newRow("replace") << 0;
        QTest::newRow("rename") << 1;
        QTest::newRow("rename without replacing") << 2;
        QTest::newRow("link") << 3;
        QTest::newRow("remove") << 4;
        QTest::newRow("a new directory") << 5;
    }
    void theStepHookRunsWhenTheChangeIsMade() {
        QFETCH(int, operation);
        WriteBytes(m_dir->filePath(QStringLiteral("a")), "old");
        const std::string a = Path("a");
        const std::string b = Path("b");
        // Whether the operation's change can be seen.
        const std::function<bool()> done[] = {
            [&] { return fs::ReadAll(a).value() == "new"; },
            [&] { return !fs::Exists(a) && fs::Exists(b); },
            [&] { return !fs::Exists(a) && fs::Exists(b); },
            [&] { return fs::Exists(a) && fs::Exists(b); },
            [&] { return !fs::Exists(a); },
            [&] { return fs::Stat(b).value().kind == fs::Kind::Directory; },
        };
        // Each entry is the operation whose effect the entry of the same index in done looks for,
        // so a new one has to be added in both.
        const std::function<base::Status()> run[] = {
            [&] { return fs::Replace(a, "new"); },
            [&] { return fs::Rename(a, b); },
            [&] { return fs::RenameNoReplace(a, b); },
            [&] { return fs::Link(a, b); },
            [&] { return fs::Remove(a); },
            [&] { return fs::MakeDirectory(b); },
        };
        // The two flags tell apart a hook that never ran from one that ran only before the change
        // was visible.
        bool seenDone = false;
        bool seenAny = false;
        g_onStep = [&] {
            seenAny = true;
            // An operation may have several steps, and the change need not be visible at the
            // first, so one sighting is enough and is kept. The check runs inside the hook, so the
            // queries it makes must not be steps themselves, or the hook would call itself without
            // end.
            seenDone = seenDone || done[operation]();
        };
        // Set only now, after the files are prepared, so that just the operation under test is
        // watched.
        fs::SetStepHook(&OnStep);
        QVERIFY(run[operation]().ok());
        QVERIFY(seenAny);
        QVERIFY(seenDone);

        // A refused change is no step.
        seenAny = false;
        // The hook is still set here, so a step reported for the failed removal would turn seenAny
        // true again.
        QVERIFY(!fs::Remove(Path("missing")).ok());
        QVERIFY(!seenAny);
    }
};

QTEST_GUILESS_MAIN(FileSystemTest)
#include "file_system_test.moc"
