// Versions and trash in a notebook's .codalune/ folder: what each operation leaves on the disk,
// each failure leaving the folder byte for byte as it was, and kills at every step.

#include "base/codepage.h"
#include "session/fault_text.h"
#include "store/history.h"
#include "store/history_files_testing.h"
#include "support/crash_harness.h"
#include "support/file_bytes.h"
#include "support/folder_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace store::history;

namespace {

// In a table of refusals: a body file refused as a link that leads out of files/.
constexpr int kLeadsOut = -1;

std::string A(const char8_t* utf8) {
    return codepage::Ansi(utf8);
}

// A lower file-size limit for the length of a scope: writes beyond it fail with EFBIG, as a
// full disk makes them fail, whoever runs the test.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_old); }

private:
    rlimit m_old{};
};

enum class Setup {
    HistoryIsFile,
    VersionsOfBodyIsFile,
    SizeLimitOnBody,
    SizeLimitOnCopiedVersion,
    BodyIsDirectory,
    NoFilesFolder,
    FilesIsFile,
    TrashIsFile,
    ManifestIsDirectory,
    SizeLimitOnManifest,
    TargetTaken,
    NotInTrash,
};

} // namespace

Q_DECLARE_METATYPE(Setup)

class HistoryTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::string m_folder;

    QString P(const QString& relative) const { return m_dir->path() + QLatin1Char('/') + relative; }
    std::string S(const char* relative) const { return m_folder + '/' + relative; }
    std::string Body() const { return S("files/a.txt"); }

    void Put(const QString& relative, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(P(relative)).path());
        QFile f(P(relative));
        QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(relative));
        QCOMPARE(f.write(bytes), bytes.size());
    }
    QByteArray Get(const QString& relative) const {
        QFile f(P(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void Fresh() {
        QDir(m_dir->path()).removeRecursively();
        QVERIFY(QDir().mkpath(P(QStringLiteral("files"))));
    }
    QStringList Names(const QString& relative) const {
        return QDir(P(relative))
            .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    std::vector<std::string> VersionTexts(const std::string& body) const {
        std::vector<std::string> texts;
        const auto versions = ListVersions(m_folder, body);
        for (const Version& v : versions.value())
            texts.push_back(ReadVersion(m_folder, body, v.id).value());
        return texts;
    }
    void Prepare(Setup setup);
    // The texts of the versions set aside into the trash (folders "*.versions"), sorted.
    std::vector<std::string> AsideTexts() const {
        std::vector<std::string> texts;
        const QDir trash(P(QStringLiteral(".codalune/trash")));
        for (const QString& folder :
             trash.entryList({QStringLiteral("*.versions")}, QDir::Dirs | QDir::Hidden))
            for (const QString& name : QDir(trash.filePath(folder)).entryList(QDir::Files))
                texts.push_back(
                    Get(QStringLiteral(".codalune/trash/") + folder + QLatin1Char('/') + name)
                        .toStdString());
        std::sort(texts.begin(), texts.end());
        return texts;
    }

    // A failure with that errno (kLeadsOut: refused as a link that leads out of files/) and a
    // reason, and the folder as before was.
    template <typename R>
    void ExpectRefused(const R& result, int error, const fixture::FolderTree& before) {
        QVERIFY(!result);
        if (error == kLeadsOut)
            QCOMPARE(result.fault(), Fault::BodyOutside);
        else
            QCOMPARE(result.error(), error);
        QVERIFY(!session::FaultText(result).empty());
        const fixture::FolderTree after = fixture::ReadTree(m_dir->path());
        QVERIFY2(after == before, qPrintable(fixture::TreeDifference(before, after)));
    }

private slots:
    void initTestCase() { std::signal(SIGXFSZ, SIG_IGN); }
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_folder = m_dir->path().toStdString();
        Fresh();
    }
    void cleanup() { m_dir.reset(); }

    void savesKeepTheReplacedBodies();
    void savingTheSameBytesKeepsNoVersion();
    void versionsArePrunedToTheLastTwenty();
    void restoreMakesTheCurrentTextAVersion();
    void versionsFollowARename();
    void versionIdsStayInsideTheirFolder();
    void droppedVersionLeavesTheFolderAsItWas();
    void failedSaveLeavesTheFolderAsItWas_data();
    void failedSaveLeavesTheFolderAsItWas();
    void linkedBodyStaysInsideFiles_data();
    void linkedBodyStaysInsideFiles();
    void saveGoesOnWithoutAHistoryFolder_data();
    void saveGoesOnWithoutAHistoryFolder();
    void linksOutOfTheNotebookAreNotFollowed_data();
    void linksOutOfTheNotebookAreNotFollowed();

    void trashKeepsOddNames_data();
    void trashKeepsOddNames();
    void hiddenTrashFilesOfEarlierVersions();
    void versionsGoToTheTrashAndBack();
    void trashAcrossFileSystems_data();
    void trashAcrossFileSystems();
    void recordWithoutBodyGoesToTrashEmpty();
    void restoreGivesTheBodyBack();
    void orphansAndStaleLinesInTheTrash();
    void emptyTrashRemovesEverything();
    void twoProcessesShareOneManifest();
    void restorePlaceAndFreeName_data();
    void restorePlaceAndFreeName();
    void failedTrashMoveLeavesTheFolderAsItWas_data();
    void failedTrashMoveLeavesTheFolderAsItWas();
    void failedRestoreLeavesTheFolderAsItWas_data();
    void failedRestoreLeavesTheFolderAsItWas();

    void killedSaveLosesNoBody();
    void killedTrashMoveLosesNoBody();
    void killedRestoreLosesNoBody();
    void killedCarryLosesNoVersion();
};

void HistoryTest::savesKeepTheReplacedBodies() {
    QVERIFY(SaveWithVersion(m_folder, Body(), "one\r\n"));
    // No body before the first save: nothing to keep, and no .codalune/ made for nothing.
    QVERIFY(!QFileInfo::exists(P(QStringLiteral(".codalune"))));
    QVERIFY(SaveWithVersion(m_folder, Body(), "two two\r\n"));
    QVERIFY(SaveWithVersion(m_folder, Body(), "three\r\n"));
    QCOMPARE(Get(QStringLiteral("files/a.txt")), QByteArray("three\r\n"));

    const auto versions = ListVersions(m_folder, Body());
    QVERIFY(versions);
    QCOMPARE(versions.value().size(), std::size_t(2));
    QCOMPARE(versions.value()[0].size, std::int64_t(9)); // newest first: "two two\r\n"
    QCOMPARE(versions.value()[1].size, std::int64_t(5));
    QVERIFY(versions.value()[0].modified > 0);
    QCOMPARE(VersionTexts(Body()), (std::vector<std::string>{"two two\r\n", "one\r\n"}));
    // The layout the README describes: one folder per body file, one file per version.
    QCOMPARE(Names(QStringLiteral(".codalune/versions/a.txt")).size(), 2);
    QCOMPARE(ReadVersion(m_folder, Body(), versions.value()[1].id).value(), "one\r\n");
}

void HistoryTest::savingTheSameBytesKeepsNoVersion() {
    Put(QStringLiteral("files/a.txt"), "same");
    QVERIFY(SaveWithVersion(m_folder, Body(), "same"));
    QVERIFY(ListVersions(m_folder, Body()).value().empty());
    const auto kept = KeepVersion(m_folder, S("files/none.txt"));
    QVERIFY(kept);
    QCOMPARE(kept.value(), std::string());
}

void HistoryTest::versionsArePrunedToTheLastTwenty() {
    for (int i = 0; i < kVersionsKept + 6; ++i)
        QVERIFY(SaveWithVersion(m_folder, Body(), "text " + std::to_string(i)));
    const std::vector<std::string> texts = VersionTexts(Body());
    QCOMPARE(texts.size(), std::size_t(kVersionsKept));
    // The newest ones stay: saves 0 to 24 were replaced; 24 is the newest version.
    QCOMPARE(texts.front(), "text 24");
    QCOMPARE(texts.back(), "text 5");
}

void HistoryTest::restoreMakesTheCurrentTextAVersion() {
    QVERIFY(SaveWithVersion(m_folder, Body(), "first"));
    QVERIFY(SaveWithVersion(m_folder, Body(), "second"));
    QVERIFY(SaveWithVersion(m_folder, Body(), "third"));
    const auto versions = ListVersions(m_folder, Body()).value();
    const auto restored = RestoreVersion(m_folder, Body(), versions.back().id);
    QVERIFY(restored);
    QCOMPARE(restored.value(), "first");
    QCOMPARE(Get(QStringLiteral("files/a.txt")), QByteArray("first"));
    QCOMPARE(VersionTexts(Body()), (std::vector<std::string>{"third", "second", "first"}));

    const auto missing = RestoreVersion(m_folder, Body(), "20000101-000000-000000000.txt");
    QVERIFY(!missing);
    QCOMPARE(missing.error(), ENOENT);
    QCOMPARE(session::FaultText(missing), A(u8"версия не найдена"));
}

void HistoryTest::versionsFollowARename() {
    QVERIFY(SaveWithVersion(m_folder, Body(), "a1"));
    QVERIFY(SaveWithVersion(m_folder, Body(), "a2"));
    QVERIFY(SaveWithVersion(m_folder, Body(), "a3"));
    const std::string renamed = S("files/b.txt");
    QVERIFY(CarryVersions(m_folder, Body(), renamed));
    QVERIFY(ListVersions(m_folder, Body()).value().empty());
    QCOMPARE(VersionTexts(renamed), (std::vector<std::string>{"a2", "a1"}));

    // Versions under the new name already (a record of that name that is gone): the renamed
    // body keeps its own alone, and the others go aside into the trash, not lost.
    QVERIFY(SaveWithVersion(m_folder, S("files/c.txt"), "c1"));
    QVERIFY(SaveWithVersion(m_folder, S("files/c.txt"), "c2"));
    QVERIFY(CarryVersions(m_folder, S("files/c.txt"), renamed));
    QCOMPARE(VersionTexts(renamed), (std::vector<std::string>{"c1"}));
    QCOMPARE(AsideTexts(), (std::vector<std::string>{"a1", "a2"}));
    QVERIFY(!QFileInfo::exists(P(QStringLiteral(".codalune/versions/c.txt"))));
    QVERIFY(EmptyTrash(m_folder));
    QCOMPARE(AsideTexts(), std::vector<std::string>());
    QVERIFY(QDir(P(QStringLiteral(".codalune/trash")))
                .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    // A body without versions has nothing to carry.
    QVERIFY(CarryVersions(m_folder, S("files/none.txt"), S("files/other.txt")));
}

void HistoryTest::versionIdsStayInsideTheirFolder() {
    Put(QStringLiteral("secret.txt"), "outside");
    QVERIFY(SaveWithVersion(m_folder, Body(), "x"));
    QVERIFY(SaveWithVersion(m_folder, Body(), "y"));
    for (const char* id : {"../../../secret.txt", "..", ".hidden.txt", "", "a/b.txt"})
        QVERIFY2(!ReadVersion(m_folder, Body(), id), id);
}

void HistoryTest::droppedVersionLeavesTheFolderAsItWas() {
    Put(QStringLiteral("files/a.txt"), "old");
    const fixture::FolderTree before = fixture::ReadTree(m_dir->path());
    const auto kept = KeepVersion(m_folder, Body());
    QVERIFY(kept);
    QCOMPARE(ReadVersion(m_folder, Body(), kept.value()).value(), "old");
    QVERIFY(DropVersion(m_folder, Body(), kept.value()));
    const fixture::FolderTree after = fixture::ReadTree(m_dir->path());
    QVERIFY2(after == before, qPrintable(fixture::TreeDifference(before, after)));
    QCOMPARE(DropVersion(m_folder, Body(), kept.value()).error(), ENOENT);
}

void HistoryTest::Prepare(Setup setup) {
    switch (setup) {
    case Setup::HistoryIsFile:
        Put(QStringLiteral(".codalune"), "not a folder");
        break;
    case Setup::VersionsOfBodyIsFile:
        Put(QStringLiteral(".codalune/versions/a.txt"), "not a folder");
        break;
    case Setup::SizeLimitOnBody:
    case Setup::SizeLimitOnManifest:
    case Setup::SizeLimitOnCopiedVersion:
    case Setup::NoFilesFolder:
    case Setup::TargetTaken:
    case Setup::NotInTrash:
        break;
    case Setup::BodyIsDirectory:
        QVERIFY(QDir().mkpath(P(QStringLiteral("files/a.txt"))));
        break;
    case Setup::FilesIsFile:
        QVERIFY(QDir(P(QStringLiteral("files"))).removeRecursively());
        Put(QStringLiteral("files"), "not a folder");
        break;
    case Setup::TrashIsFile:
        Put(QStringLiteral(".codalune/trash"), "not a folder");
        break;
    case Setup::ManifestIsDirectory:
        QVERIFY(QDir().mkpath(P(QStringLiteral(".codalune/trash/manifest"))));
        break;
    }
}

void HistoryTest::failedSaveLeavesTheFolderAsItWas_data() {
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<int>("error");
    QTest::newRow("size limit: the new body") << Setup::SizeLimitOnBody << EFBIG;
    QTest::newRow("size limit: a copied version") << Setup::SizeLimitOnCopiedVersion << EFBIG;
    QTest::newRow("the body is a directory") << Setup::BodyIsDirectory << EISDIR;
    QTest::newRow("no files folder") << Setup::NoFilesFolder << ENOENT;
    QTest::newRow("files is a file") << Setup::FilesIsFile << ENOTDIR;
}

void HistoryTest::failedSaveLeavesTheFolderAsItWas() {
    QFETCH(Setup, setup);
    QFETCH(int, error);
    const QByteArray old(6000, 'o');
    if (setup == Setup::NoFilesFolder)
        QVERIFY(QDir(P(QStringLiteral("files"))).removeRecursively());
    else if (setup != Setup::BodyIsDirectory && setup != Setup::FilesIsFile)
        Put(QStringLiteral("files/a.txt"), old);
    if (setup == Setup::SizeLimitOnCopiedVersion) // a second name: the version is a copy
        QCOMPARE(::link(Body().c_str(), S("files/a-too.txt").c_str()), 0);
    Prepare(setup);
    const fixture::FolderTree before = fixture::ReadTree(m_dir->path());

    const std::string bytes(setup == Setup::SizeLimitOnCopiedVersion ? 10 : 9000, 'n');
    Status saved = Succeeded();
    {
        const bool limited =
            setup == Setup::SizeLimitOnBody || setup == Setup::SizeLimitOnCopiedVersion;
        FileSizeLimit limit(limited ? 4096 : RLIM_INFINITY);
        saved = SaveWithVersion(m_folder, Body(), bytes);
    }
    ExpectRefused(saved, error, before);
}

// A .codalune/ that cannot hold versions as it stands (a file, or a link out of the notebook)
// costs the versions, not the save: the body is saved, and nothing there or outside is touched.
void HistoryTest::saveGoesOnWithoutAHistoryFolder_data() {
    QTest::addColumn<QString>("obstacle"); // the file or link put in place
    QTest::addColumn<bool>("link");        // a link to the folder "outside" beside the notebook
    QTest::newRow(".codalune is a file") << QStringLiteral(".codalune") << false;
    QTest::newRow("the body's versions folder is a file")
        << QStringLiteral(".codalune/versions/a.txt") << false;
    QTest::newRow(".codalune leads out") << QStringLiteral(".codalune") << true;
    QTest::newRow("the body's versions folder leads out")
        << QStringLiteral(".codalune/versions/a.txt") << true;
}

void HistoryTest::saveGoesOnWithoutAHistoryFolder() {
    QFETCH(QString, obstacle);
    QFETCH(bool, link);
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    Put(QStringLiteral("files/a.txt"), "old");
    if (link) {
        for (int i = 0; i < 25; ++i)
            QVERIFY(
                support::WriteBytes(outside.filePath(QStringLiteral("20000101-000000-0000000%1.txt")
                                                         .arg(i, 2, 10, QLatin1Char('0'))),
                                    "theirs"));
        QVERIFY(QDir().mkpath(QFileInfo(P(obstacle)).path()));
        QVERIFY(QFile::link(outside.path(), P(obstacle)));
    } else {
        Put(obstacle, "not a folder");
    }
    const fixture::FolderTree theirs = fixture::ReadTree(outside.path());
    for (int i = 0; i < 3; ++i)
        QVERIFY(SaveWithVersion(m_folder, Body(), "new " + std::to_string(i)));
    QCOMPARE(Get(QStringLiteral("files/a.txt")), QByteArray("new 2"));
    QCOMPARE(fixture::ReadTree(outside.path()), theirs);
    if (!link)
        QCOMPARE(Get(obstacle), QByteArray("not a folder"));
    QVERIFY(!ListVersions(m_folder, Body()) || ListVersions(m_folder, Body()).value().empty());
}

// Nothing under .codalune/ is followed out of the notebook: a trash or a versions folder that
// is a link to another folder is neither listed, read, written nor emptied, and says why.
void HistoryTest::linksOutOfTheNotebookAreNotFollowed_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("operation");
    QTest::newRow("trash: empty") << QStringLiteral(".codalune/trash") << QStringLiteral("empty");
    QTest::newRow("trash: list") << QStringLiteral(".codalune/trash") << QStringLiteral("list");
    QTest::newRow("trash: delete into it")
        << QStringLiteral(".codalune/trash") << QStringLiteral("trash");
    QTest::newRow("trash: restore from it")
        << QStringLiteral(".codalune/trash") << QStringLiteral("restore");
    QTest::newRow(".codalune: empty the trash")
        << QStringLiteral(".codalune") << QStringLiteral("empty");
    QTest::newRow("versions: list")
        << QStringLiteral(".codalune/versions/a.txt") << QStringLiteral("versions");
    QTest::newRow("versions: read")
        << QStringLiteral(".codalune/versions/a.txt") << QStringLiteral("read");
    QTest::newRow("versions: carried onto")
        << QStringLiteral(".codalune/versions/b.txt") << QStringLiteral("carry");
}

void HistoryTest::linksOutOfTheNotebookAreNotFollowed() {
    QFETCH(QString, link);
    QFETCH(QString, operation);
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    const QString id = QStringLiteral("a.20000101-000000-000000000.txt");
    // What the folder would hold were it ours: trashed bodies, a manifest, versions.
    QVERIFY(QDir().mkpath(outside.filePath(QStringLiteral("trash"))));
    for (const QString& name : {id, QStringLiteral("20000101-000000-000000001.txt"),
                                QStringLiteral("trash/") + id, QStringLiteral("manifest")})
        QVERIFY(support::WriteBytes(outside.filePath(name), "theirs"));
    Put(QStringLiteral("files/a.txt"), "body");
    if (operation == QLatin1String("carry"))
        Put(QStringLiteral(".codalune/versions/a.txt/20000101-000000-000000002.txt"), "mine");
    QVERIFY(QDir().mkpath(QFileInfo(P(link)).path()));
    QVERIFY(QFile::link(outside.path(), P(link)));
    const fixture::FolderTree theirs = fixture::ReadTree(outside.path());
    const fixture::FolderTree before = fixture::ReadTree(m_dir->path());

    std::string reason;
    if (operation == QLatin1String("empty")) {
        const Status r = EmptyTrash(m_folder);
        QVERIFY(!r);
        reason = session::FaultText(r);
    } else if (operation == QLatin1String("list")) {
        const auto r = ListTrash(m_folder);
        QVERIFY(!r);
        reason = session::FaultText(r);
    } else if (operation == QLatin1String("trash")) {
        const auto r = MoveToTrash(m_folder, "g", "a", Body());
        QVERIFY(!r);
        reason = session::FaultText(r);
    } else if (operation == QLatin1String("restore")) {
        const auto r = RestoreFromTrash(m_folder, id.toStdString(), S("files/new.txt"));
        QVERIFY(!r);
        reason = session::FaultText(r);
    } else if (operation == QLatin1String("versions")) {
        const auto r = ListVersions(m_folder, Body());
        QVERIFY(!r);
        reason = session::FaultText(r);
    } else if (operation == QLatin1String("read")) {
        const auto r = ReadVersion(m_folder, Body(), "20000101-000000-000000001.txt");
        QVERIFY(!r);
        reason = session::FaultText(r);
    } else if (operation == QLatin1String("carry")) {
        const Status r = CarryVersions(m_folder, Body(), S("files/b.txt"));
        QVERIFY(!r);
        reason = session::FaultText(r);
    }
    QVERIFY2(
        codepage::ToQString(reason).contains(QString::fromUtf8(u8"за пределы записной книжки")),
        qPrintable(codepage::ToQString(reason)));
    QCOMPARE(fixture::ReadTree(outside.path()), theirs);
    QCOMPARE(fixture::ReadTree(m_dir->path()), before);
}

void HistoryTest::linkedBodyStaysInsideFiles_data() {
    QTest::addColumn<QString>("operation"); // save, keep or restore
    QTest::addColumn<QString>("target");    // of files/a.txt; "@" stands for the test's folder
    QTest::addColumn<int>("error");         // 0: followed

    for (const char* op : {"save", "keep", "restore"}) {
        const QString o = QString::fromLatin1(op);
        QTest::addRow("%s: a link to a file outside", op) << o << "@outside/x.txt" << kLeadsOut;
        QTest::addRow("%s: a relative link out of files", op)
            << o << "../outside/x.txt" << kLeadsOut;
        QTest::addRow("%s: a loop of links", op) << o << "a.txt" << ELOOP;
        QTest::addRow("%s: a link to another body in files", op) << o << "z.txt" << 0;
    }
    QTest::newRow("save: a dangling link leading out") << "save"
                                                       << "@outside/new.txt" << kLeadsOut;
}

// Versions are read and bodies written through a link only while it stays inside files/:
// nothing outside is copied into .codalune/ or replaced, and a refusal leaves the whole folder
// as it was.
void HistoryTest::linkedBodyStaysInsideFiles() {
    QFETCH(QString, operation);
    QFETCH(QString, target);
    QFETCH(int, error);
    Put(QStringLiteral("outside/x.txt"), "outside\r\n");
    Put(QStringLiteral("files/z.txt"), "inside\r\n");
    std::string restoreId;
    if (operation == QLatin1String("restore")) {
        Put(QStringLiteral("files/a.txt"), "kept\r\n");
        QVERIFY(SaveWithVersion(m_folder, Body(), "plain\r\n"));
        restoreId = ListVersions(m_folder, Body()).value().at(0).id;
        QVERIFY(QFile::remove(P(QStringLiteral("files/a.txt"))));
    }
    if (target.startsWith(QLatin1Char('@')))
        target = m_dir->path() + QLatin1Char('/') + target.mid(1);
    QVERIFY(QFile::link(target, P(QStringLiteral("files/a.txt"))));
    const fixture::FolderTree before = fixture::ReadTree(m_dir->path());

    if (error != 0) {
        if (operation == QLatin1String("save"))
            ExpectRefused(SaveWithVersion(m_folder, Body(), "new\r\n"), error, before);
        else if (operation == QLatin1String("keep"))
            ExpectRefused(KeepVersion(m_folder, Body()), error, before);
        else
            ExpectRefused(RestoreVersion(m_folder, Body(), restoreId), error, before);
        return;
    }
    QByteArray expected = "new\r\n";
    if (operation == QLatin1String("save")) {
        QVERIFY(SaveWithVersion(m_folder, Body(), "new\r\n"));
    } else if (operation == QLatin1String("keep")) {
        QVERIFY(KeepVersion(m_folder, Body()));
        expected = "inside\r\n";
    } else {
        QVERIFY(RestoreVersion(m_folder, Body(), restoreId));
        expected = "kept\r\n";
    }
    QCOMPARE(Get(QStringLiteral("files/z.txt")), expected);
    QVERIFY(QFileInfo(P(QStringLiteral("files/a.txt"))).isSymLink());
    QCOMPARE(VersionTexts(Body()).front(), std::string("inside\r\n"));
    QCOMPARE(Get(QStringLiteral("outside/x.txt")), QByteArray("outside\r\n"));
}

void HistoryTest::trashKeepsOddNames_data() {
    QTest::addColumn<QByteArray>("group");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("file");
    const auto b = [](const char8_t* s) { return QByteArray::fromStdString(A(s)); };
    QTest::newRow("Cyrillic") << b(u8"Мои записи") << b(u8"Заметка")
                              << QString::fromUtf8(u8"Заметка.txt");
    QTest::newRow("tab, line breaks, percent")
        << QByteArray("a\tb") << QByteArray("x\r\ny%41%") << QStringLiteral("odd.txt");
    QTest::newRow("index syntax") << QByteArray("[g]=;") << QByteArray("; [n] = v")
                                  << QStringLiteral("n.txt");
    QTest::newRow("top section") << QByteArray() << QByteArray("top") << QStringLiteral("top.txt");
    QTest::newRow("byte 0x98 and 0x7F")
        << QByteArray("\x98\x7F") << QByteArray("\xFF\x01") << QStringLiteral("bytes.txt");
    QTest::newRow("a hidden name")
        << QByteArray("g") << QByteArray(".x") << QStringLiteral(".x.txt");
    QTest::newRow("a name of dots")
        << QByteArray("g") << QByteArray("...") << QStringLiteral("....txt");
}

void HistoryTest::trashKeepsOddNames() {
    QFETCH(QByteArray, group);
    QFETCH(QByteArray, name);
    QFETCH(QString, file);
    Put(QStringLiteral("files/") + file, "the body\r\n");
    const std::string body = m_folder + "/files/" + file.toStdString();
    const auto moved = MoveToTrash(m_folder, group.toStdString(), name.toStdString(), body);
    QVERIFY(moved);
    QVERIFY(!QFileInfo::exists(QString::fromStdString(body)));

    const auto listed = ListTrash(m_folder);
    QVERIFY(listed);
    QCOMPARE(listed.value().size(), std::size_t(1));
    const TrashEntry& entry = listed.value().front();
    QCOMPARE(entry.group, group.toStdString());
    QCOMPARE(entry.name, name.toStdString());
    QCOMPARE(entry.originalFile, file.toStdString());
    QCOMPARE(entry.size, std::int64_t(10));
    QVERIFY(!entry.orphan);
    QVERIFY(std::abs(entry.deleted - std::int64_t(::time(nullptr))) < 60);
    // The body file keeps its name, with the time it was deleted put in; never a hidden name,
    // which every listing takes for a temporary file.
    const QString id = QString::fromStdString(entry.id);
    QVERIFY(id.contains(file.chopped(4) + QLatin1Char('.')));
    QVERIFY(!id.startsWith(QLatin1Char('.')));
    QCOMPARE(Get(QStringLiteral(".codalune/trash/") + id), QByteArray("the body\r\n"));
    // One line per entry under the header, whatever the name holds.
    QCOMPARE(Get(QStringLiteral(".codalune/trash/manifest")).count('\n'), 2);

    QVERIFY(RestoreFromTrash(m_folder, entry.id, body));
    QCOMPARE(Get(QStringLiteral("files/") + file), QByteArray("the body\r\n"));
    QVERIFY(ListTrash(m_folder).value().empty());
    QVERIFY(MoveToTrash(m_folder, group.toStdString(), name.toStdString(), body));
    QVERIFY(EmptyTrash(m_folder));
    QCOMPARE(Names(QStringLiteral(".codalune/trash")), QStringList());
}

// The trashed bodies of records ".x" that earlier versions named ".x.<time>.txt": listed,
// restored and emptied like any other.
void HistoryTest::hiddenTrashFilesOfEarlierVersions() {
    const QString id = QStringLiteral(".x.20261222-101010-000000001.txt");
    Put(QStringLiteral(".codalune/trash/") + id, "hidden body");
    Put(QStringLiteral(".codalune/trash/manifest"),
        "codalune trash 1\n" + id.toUtf8() + "\tg\t.x\t1766400000\t.x.txt\n");
    Put(QStringLiteral(".codalune/trash/.y.20261222-101010-000000002.txt"), "orphan");
    const auto listed = ListTrash(m_folder);
    QVERIFY(listed);
    QCOMPARE(listed.value().size(), std::size_t(2));
    QStringList names;
    for (const TrashEntry& e : listed.value())
        names << QString::fromStdString(e.name + (e.orphan ? " orphan" : ""));
    names.sort();
    QCOMPARE(names, (QStringList{QStringLiteral(".x"), QStringLiteral(".y orphan")}));
    QVERIFY(RestoreFromTrash(m_folder, id.toStdString(), S("files/.x.txt")));
    QCOMPARE(Get(QStringLiteral("files/.x.txt")), QByteArray("hidden body"));
    QVERIFY(EmptyTrash(m_folder));
    QCOMPARE(Names(QStringLiteral(".codalune/trash")), QStringList());
}

// A trashed body's versions go with it, come back with it under the name it is restored as,
// and go when the trash is emptied.
void HistoryTest::versionsGoToTheTrashAndBack() {
    QVERIFY(SaveWithVersion(m_folder, Body(), "a1"));
    QVERIFY(SaveWithVersion(m_folder, Body(), "a2"));
    QVERIFY(SaveWithVersion(m_folder, Body(), "a3"));
    const auto moved = MoveToTrash(m_folder, "g", "a", Body());
    QVERIFY(moved);
    QVERIFY(!QFileInfo::exists(P(QStringLiteral(".codalune/versions/a.txt"))));
    QCOMPARE(ListTrash(m_folder).value().size(), std::size_t(1)); // its versions are no entry
    QVERIFY(RestoreFromTrash(m_folder, moved.value().id, S("files/b.txt")));
    QCOMPARE(VersionTexts(S("files/b.txt")), (std::vector<std::string>{"a2", "a1"}));
    QVERIFY(MoveToTrash(m_folder, "g", "b", S("files/b.txt")));
    QVERIFY(EmptyTrash(m_folder));
    QVERIFY(QDir(P(QStringLiteral(".codalune/trash")))
                .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    QVERIFY(!QFileInfo::exists(P(QStringLiteral(".codalune/versions/b.txt"))));
}

namespace {
int CrossDeviceRename(const std::string&, const std::string&) {
    return EXDEV;
}
} // namespace

// files/ on another file system than .codalune/: a rename between them answers EXDEV, and the
// body moves by a copy instead (tested with the rename answering so, and with a real second
// file system where /dev/shm is one).
void HistoryTest::trashAcrossFileSystems_data() {
    QTest::addColumn<bool>("real");
    QTest::newRow("the rename answers EXDEV") << false;
    QTest::newRow("files/ on /dev/shm") << true;
}

void HistoryTest::trashAcrossFileSystems() {
    QFETCH(bool, real);
    std::unique_ptr<QTemporaryDir> other;
    if (real) {
        struct stat shm {};
        struct stat here {};
        if (::stat("/dev/shm", &shm) != 0 || ::stat(m_folder.c_str(), &here) != 0 ||
            shm.st_dev == here.st_dev)
            QSKIP("no second file system at /dev/shm");
        other = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/codalune-XXXXXX"));
        QVERIFY(other->isValid());
        QVERIFY(QDir(P(QStringLiteral("files"))).removeRecursively());
        QVERIFY(QFile::link(other->path(), P(QStringLiteral("files"))));
    } else {
        detail::SetRenameForTest(CrossDeviceRename);
    }
    Put(QStringLiteral("files/a.txt"), "the body");
    const auto moved = MoveToTrash(m_folder, "g", "a", Body());
    detail::SetRenameForTest(nullptr);
    QVERIFY2(moved, session::FaultText(moved).c_str());
    QVERIFY(!QFileInfo::exists(P(QStringLiteral("files/a.txt"))));
    QCOMPARE(Get(QStringLiteral(".codalune/trash/") + QString::fromStdString(moved.value().id)),
             QByteArray("the body"));
    if (!real)
        detail::SetRenameForTest(CrossDeviceRename);
    const Status restored = RestoreFromTrash(m_folder, moved.value().id, Body());
    detail::SetRenameForTest(nullptr);
    QVERIFY2(restored, session::FaultText(restored).c_str());
    QCOMPARE(Get(QStringLiteral("files/a.txt")), QByteArray("the body"));
    QVERIFY(ListTrash(m_folder).value().empty());
    QCOMPARE(Names(QStringLiteral(".codalune/trash")), QStringList{QStringLiteral("manifest")});
}

void HistoryTest::recordWithoutBodyGoesToTrashEmpty() {
    const auto moved = MoveToTrash(m_folder, "G", "never opened", S("files/never opened.txt"));
    QVERIFY(moved);
    QCOMPARE(moved.value().size, std::int64_t(0));
    QVERIFY(RestoreFromTrash(m_folder, moved.value().id, S("files/never opened.txt")));
    QCOMPARE(Get(QStringLiteral("files/never opened.txt")), QByteArray());
}

void HistoryTest::restoreGivesTheBodyBack() {
    Put(QStringLiteral("files/a.txt"), "alpha");
    Put(QStringLiteral("files/b.txt"), "beta");
    const auto a = MoveToTrash(m_folder, "G", "a", Body());
    const auto b = MoveToTrash(m_folder, "H", "b", S("files/b.txt"));
    QVERIFY(a && b);
    QCOMPARE(ListTrash(m_folder).value().size(), std::size_t(2));

    QVERIFY(RestoreFromTrash(m_folder, a.value().id, S("files/a (2).txt")));
    QCOMPARE(Get(QStringLiteral("files/a (2).txt")), QByteArray("alpha"));
    const auto left = ListTrash(m_folder).value();
    QCOMPARE(left.size(), std::size_t(1));
    QCOMPARE(left.front().name, "b");
    QCOMPARE(left.front().group, "H");
    const auto again = RestoreFromTrash(m_folder, a.value().id, Body());
    QVERIFY(!again);
    QCOMPARE(again.error(), ENOENT);
}

void HistoryTest::orphansAndStaleLinesInTheTrash() {
    Put(QStringLiteral("files/a.txt"), "alpha");
    QVERIFY(MoveToTrash(m_folder, "G", "a", Body()));
    // A body the manifest does not name, a line whose body is gone, a line that does not read.
    Put(QString::fromUtf8(u8".codalune/trash/Потерянная.20261222-101010-000000001.txt"), "lost");
    QFile manifest(P(QStringLiteral(".codalune/trash/manifest")));
    QVERIFY(manifest.open(QIODevice::Append));
    manifest.write("gone.20261222-101010-000000002.txt\tG\tgone\t5\tgone.txt\n");
    manifest.write("a line from elsewhere\n");
    manifest.close();

    const auto listed = ListTrash(m_folder).value();
    QCOMPARE(listed.size(), std::size_t(2));
    const auto orphan =
        std::find_if(listed.begin(), listed.end(), [](const TrashEntry& e) { return e.orphan; });
    QVERIFY(orphan != listed.end());
    QCOMPARE(orphan->name, A(u8"Потерянная"));
    QCOMPARE(orphan->originalFile, std::string(reinterpret_cast<const char*>(u8"Потерянная.txt")));
    QCOMPARE(orphan->size, std::int64_t(4));
    const RestorePlace place = PlaceForRestore(
        *orphan, true, "Fallback", [](std::string_view, std::string_view) { return false; });
    QCOMPARE(place.group, "Fallback");

    // Writing the manifest again keeps the line it could not read.
    Put(QStringLiteral("files/b.txt"), "beta");
    QVERIFY(MoveToTrash(m_folder, "G", "b", S("files/b.txt")));
    QVERIFY(Get(QStringLiteral(".codalune/trash/manifest")).contains("\na line from elsewhere\n"));
    QVERIFY(RestoreFromTrash(m_folder, orphan->id, S("files/lost.txt")));
    QCOMPARE(Get(QStringLiteral("files/lost.txt")), QByteArray("lost"));
}

void HistoryTest::emptyTrashRemovesEverything() {
    QVERIFY(EmptyTrash(m_folder)); // no trash at all
    Put(QStringLiteral("files/a.txt"), "alpha");
    Put(QStringLiteral("files/b.txt"), "beta");
    QVERIFY(MoveToTrash(m_folder, "G", "a", Body()));
    QVERIFY(MoveToTrash(m_folder, "G", "b", S("files/b.txt")));
    QVERIFY(EmptyTrash(m_folder));
    QVERIFY(ListTrash(m_folder).value().empty());
    QCOMPARE(Names(QStringLiteral(".codalune/trash")), QStringList());
}

// Two Codalune processes deleting at once: the folder lock keeps each manifest rewrite whole
// and none lost.
void HistoryTest::twoProcessesShareOneManifest() {
    constexpr int kProcesses = 4, kEach = 10;
    for (int p = 0; p < kProcesses; ++p)
        for (int i = 0; i < kEach; ++i)
            Put(QStringLiteral("files/r%1-%2.txt").arg(p).arg(i), QByteArray::number(p * 100 + i));
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            bool ok = true;
            for (int i = 0; i < kEach; ++i) {
                const std::string name = "r" + std::to_string(p) + '-' + std::to_string(i);
                ok = MoveToTrash(m_folder, "G", name, S(("files/" + name + ".txt").c_str())).ok() &&
                     ok;
            }
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const auto listed = ListTrash(m_folder).value();
    QCOMPARE(listed.size(), std::size_t(kProcesses * kEach));
    for (const TrashEntry& e : listed)
        QVERIFY2(!e.orphan, e.id.c_str());
}

void HistoryTest::restorePlaceAndFreeName_data() {
    QTest::addColumn<bool>("groupExists");
    QTest::addColumn<QByteArrayList>("taken"); // "group/name"
    QTest::addColumn<QByteArray>("group");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("its group, its name")
        << true << QByteArrayList{"H/a"} << QByteArray("G") << QByteArray("a");
    QTest::newRow("its name taken")
        << true << QByteArrayList{"G/a"} << QByteArray("G") << QByteArray("a (2)");
    QTest::newRow("(2) taken as well")
        << true << QByteArrayList{"G/a", "G/a (2)"} << QByteArray("G") << QByteArray("a (3)");
    QTest::newRow("group gone") << false << QByteArrayList{"G/a"} << QByteArray("Other")
                                << QByteArray("a");
    QTest::newRow("group gone, name taken there")
        << false << QByteArrayList{"Other/a"} << QByteArray("Other") << QByteArray("a (2)");
}

void HistoryTest::restorePlaceAndFreeName() {
    QFETCH(bool, groupExists);
    QFETCH(QByteArrayList, taken);
    QFETCH(QByteArray, group);
    QFETCH(QByteArray, name);
    TrashEntry entry;
    entry.group = "G";
    entry.name = "a";
    const RestorePlace place =
        PlaceForRestore(entry, groupExists, "Other", [&](std::string_view g, std::string_view n) {
            return taken.contains(QByteArray::fromStdString(std::string(g) + '/' + std::string(n)));
        });
    QCOMPARE(QByteArray::fromStdString(place.group), group);
    QCOMPARE(QByteArray::fromStdString(place.name), name);
}

void HistoryTest::failedTrashMoveLeavesTheFolderAsItWas_data() {
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<int>("error");
    QTest::newRow(".codalune is a file") << Setup::HistoryIsFile << ENOTDIR;
    QTest::newRow("trash is a file") << Setup::TrashIsFile << ENOTDIR;
    QTest::newRow("manifest is a directory") << Setup::ManifestIsDirectory << EISDIR;
    QTest::newRow("size limit: the manifest") << Setup::SizeLimitOnManifest << EFBIG;
    QTest::newRow("the body is a directory") << Setup::BodyIsDirectory << EISDIR;
    QTest::newRow("files is a file") << Setup::FilesIsFile << ENOTDIR;
}

void HistoryTest::failedTrashMoveLeavesTheFolderAsItWas() {
    QFETCH(Setup, setup);
    QFETCH(int, error);
    if (setup != Setup::BodyIsDirectory && setup != Setup::FilesIsFile)
        Put(QStringLiteral("files/a.txt"), "alpha");
    if (setup == Setup::SizeLimitOnManifest) {
        // A manifest near the limit already, from earlier deletions.
        for (int i = 0; i < 60; ++i) {
            const std::string name = "record number " + std::to_string(i) + std::string(40, 'x');
            Put(QStringLiteral("files/b.txt"), "b");
            QVERIFY(MoveToTrash(m_folder, "G", name, S("files/b.txt")));
        }
        QVERIFY(QFileInfo(P(QStringLiteral(".codalune/trash/manifest"))).size() > 4000);
    }
    Prepare(setup);
    const fixture::FolderTree before = fixture::ReadTree(m_dir->path());
    Result<TrashEntry> moved = TrashEntry{};
    {
        FileSizeLimit limit(setup == Setup::SizeLimitOnManifest ? 4096 : RLIM_INFINITY);
        moved = MoveToTrash(m_folder, "G", "a", Body());
    }
    ExpectRefused(moved, error, before);
}

void HistoryTest::failedRestoreLeavesTheFolderAsItWas_data() {
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<int>("error");
    QTest::newRow("the name is taken") << Setup::TargetTaken << EEXIST;
    QTest::newRow("no files folder") << Setup::NoFilesFolder << ENOENT;
    QTest::newRow("size limit: the manifest") << Setup::SizeLimitOnManifest << EFBIG;
    QTest::newRow("not in the trash") << Setup::NotInTrash << ENOENT;
}

void HistoryTest::failedRestoreLeavesTheFolderAsItWas() {
    QFETCH(Setup, setup);
    QFETCH(int, error);
    Put(QStringLiteral("files/a.txt"), "alpha");
    auto moved = MoveToTrash(m_folder, "G", "a", Body());
    QVERIFY(moved);
    std::string id = moved.value().id;
    if (setup == Setup::SizeLimitOnManifest) {
        for (int i = 0; i < 60; ++i) {
            Put(QStringLiteral("files/b.txt"), "b");
            QVERIFY(MoveToTrash(m_folder, "G", "b " + std::string(60, 'x'), S("files/b.txt")));
        }
    }
    if (setup == Setup::TargetTaken)
        Put(QStringLiteral("files/a.txt"), "a new record's body");
    if (setup == Setup::NoFilesFolder)
        QVERIFY(QDir(P(QStringLiteral("files"))).removeRecursively());
    if (setup == Setup::NotInTrash)
        id = "a.20000101-000000-000000000.txt";
    const fixture::FolderTree before = fixture::ReadTree(m_dir->path());
    Status restored = Succeeded();
    {
        FileSizeLimit limit(setup == Setup::SizeLimitOnManifest ? 4096 : RLIM_INFINITY);
        restored = RestoreFromTrash(m_folder, id, Body());
    }
    ExpectRefused(restored, error, before);
}

// ---- kills

void HistoryTest::killedSaveLosesNoBody() {
    const auto setup = [&] {
        Fresh();
        Put(QStringLiteral("files/a.txt"), "old body");
        // A full set of versions, so that every save prunes one as well.
        for (int i = 0; i < kVersionsKept; ++i)
            Put(QStringLiteral(".codalune/versions/a.txt/20000101-000000-%1.txt")
                    .arg(i, 9, 10, QLatin1Char('0')),
                "v" + QByteArray::number(i));
    };
    const auto op = [&] { (void)SaveWithVersion(m_folder, Body(), "new body"); };
    const auto check = [&] {
        const QByteArray body = Get(QStringLiteral("files/a.txt"));
        QVERIFY2(body == "old body" || body == "new body", body.constData());
        const auto versions = ListVersions(m_folder, Body());
        QVERIFY(versions);
        const std::vector<std::string> texts = VersionTexts(Body());
        QVERIFY(texts.size() <= std::size_t(kVersionsKept) + 1);
        if (body == "new body")
            QVERIFY(std::find(texts.begin(), texts.end(), "old body") != texts.end());
        // No version is ever a half-written file.
        for (const std::string& t : texts)
            QVERIFY2(t == "old body" || t.front() == 'v', t.c_str());
    };
    const int killed = crash::RunCrashSeries(setup, op, check, 200);
    QVERIFY(killed > 0);
}

void HistoryTest::killedTrashMoveLosesNoBody() {
    const auto setup = [&] {
        Fresh();
        Put(QStringLiteral("files/b.txt"), "body b");
        QVERIFY(MoveToTrash(m_folder, "H", "b", S("files/b.txt")));
        Put(QStringLiteral("files/a.txt"), "body a");
    };
    const auto op = [&] { (void)MoveToTrash(m_folder, "G", "a", Body()); };
    const auto check = [&] {
        const auto listed = ListTrash(m_folder);
        QVERIFY(listed);
        int bodiesOfA = Get(QStringLiteral("files/a.txt")) == "body a" ? 1 : 0;
        bool sawB = false;
        for (const TrashEntry& e : listed.value()) {
            // The manifest line goes first: never a body that no line names.
            QVERIFY2(!e.orphan, e.id.c_str());
            const QByteArray bytes =
                Get(QStringLiteral(".codalune/trash/") + QString::fromStdString(e.id));
            if (e.name == "a") {
                QCOMPARE(e.group, "G");
                QCOMPARE(bytes, QByteArray("body a"));
                ++bodiesOfA;
            } else {
                QCOMPARE(e.name, "b");
                QCOMPARE(e.group, "H");
                QCOMPARE(bytes, QByteArray("body b"));
                sawB = true;
            }
        }
        QCOMPARE(bodiesOfA, 1);
        QVERIFY(sawB);
    };
    QVERIFY(crash::RunCrashSeries(setup, op, check, 200) > 0);
}

void HistoryTest::killedRestoreLosesNoBody() {
    std::string id;
    const auto setup = [&] {
        Fresh();
        Put(QStringLiteral("files/a.txt"), "body a");
        auto moved = MoveToTrash(m_folder, "G", "a", Body());
        QVERIFY(moved);
        id = moved.value().id;
    };
    const auto op = [&] { (void)RestoreFromTrash(m_folder, id, Body()); };
    const auto check = [&] {
        const auto listed = ListTrash(m_folder);
        QVERIFY(listed);
        const bool inPlace = Get(QStringLiteral("files/a.txt")) == "body a";
        QCOMPARE(listed.value().size(), std::size_t(inPlace ? 0 : 1));
        if (!inPlace) {
            QVERIFY(!listed.value().front().orphan);
            QCOMPARE(Get(QStringLiteral(".codalune/trash/") + QString::fromStdString(id)),
                     QByteArray("body a"));
        }
    };
    QVERIFY(crash::RunCrashSeries(setup, op, check, 200) > 0);
}

void HistoryTest::killedCarryLosesNoVersion() {
    const auto setup = [&] {
        Fresh();
        for (int i = 0; i < 3; ++i) {
            Put(QStringLiteral(".codalune/versions/a.txt/20000101-000000-00000000%1.txt").arg(i),
                "a" + QByteArray::number(i));
            Put(QStringLiteral(".codalune/versions/b.txt/20000101-000000-00000000%1.txt").arg(i),
                "b" + QByteArray::number(i));
        }
    };
    const auto op = [&] { (void)CarryVersions(m_folder, Body(), S("files/b.txt")); };
    const auto check = [&] {
        std::vector<std::string> texts = VersionTexts(Body());
        for (const std::string& t : VersionTexts(S("files/b.txt")))
            texts.push_back(t);
        for (const std::string& t : AsideTexts())
            texts.push_back(t);
        std::sort(texts.begin(), texts.end());
        QCOMPARE(texts, (std::vector<std::string>{"a0", "a1", "a2", "b0", "b1", "b2"}));
    };
    QVERIFY(crash::RunCrashSeries(setup, op, check, 100) > 0);
}

QTEST_GUILESS_MAIN(HistoryTest)
#include "history_test.moc"
