// The Notebook on a temporary folder: each operation, each failure with its fault and the
// reason the user reads, and the index and body files byte for byte afterwards.

#include "platform/codepage.h"
#include "store/notebook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

using store::Fault;
using store::Notebook;
using store::RecordId;

Q_DECLARE_METATYPE(store::Fault)

namespace {

QByteArray B(const char8_t* utf8) {
    return QByteArray::fromStdString(codepage::Ansi(utf8));
}
QString Q(std::string_view ansi) {
    return codepage::ToQString(ansi);
}
std::string S(const QByteArray& bytes) {
    return bytes.toStdString();
}
QStringList Ls(std::initializer_list<const char*> items) {
    QStringList list;
    for (const char* item : items)
        list << QString::fromLatin1(item);
    return list;
}

} // namespace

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

private:
    void Put(const QString& relative, const QByteArray& bytes);
    QByteArray Get(const QString& relative) const;
    QString At(const QString& relative) const { return m_dir->filePath(relative); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Notebook> m_notebook;
    int m_lockFd = -1;
};

void NotebookTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("files")));
    m_notebook = std::make_unique<Notebook>(m_dir->path().toStdString());
}

void NotebookTest::cleanup() {
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    m_lockFd = -1;
    m_notebook.reset();
    m_dir.reset();
}

void NotebookTest::Put(const QString& relative, const QByteArray& bytes) {
    QFile f(At(relative));
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(relative));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray NotebookTest::Get(const QString& relative) const {
    QFile f(At(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// --- paths ---------------------------------------------------------------------------------

void NotebookTest::paths_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("body"); // of the record "a"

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
    const Notebook notebook(folder.toStdString());
    QCOMPARE(QString::fromStdString(notebook.IndexPath()), index);
    QCOMPARE(QString::fromStdString(notebook.BodyPath("a")), body);
    QCOMPARE(notebook.BodyPath("../a"), std::string());
}

void NotebookTest::recordPath_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("path"); // empty: refused

    QTest::newRow("plain") << QByteArray("abc") << QByteArray("files/abc.txt");
    QTest::newRow("Windows-1251 to UTF-8")
        << B(u8"Пауза №1") << QString::fromUtf8(u8"files/Пауза №1.txt").toUtf8();
    QTest::newRow("unassigned byte 98 keeps its own code point")
        << QByteArray("a\x98") << QByteArray("files/a\xC2\x98.txt");
    QTest::newRow("empty name") << QByteArray("") << QByteArray("files/.txt");
    QTest::newRow("dots inside a name") << QByteArray("a..b") << QByteArray("files/a..b.txt");
    QTest::newRow("three dots") << QByteArray("...") << QByteArray("files/....txt");
    QTest::newRow("slash") << QByteArray("a/b") << QByteArray();
    QTest::newRow("leading out") << QByteArray("../../etc/passwd") << QByteArray();
    QTest::newRow("backslash") << QByteArray("a\\b") << QByteArray();
    QTest::newRow("NUL") << QByteArray("a\0b", 3) << QByteArray();
    QTest::newRow("dot") << QByteArray(".") << QByteArray();
    QTest::newRow("dot dot") << QByteArray("..") << QByteArray();
}

void NotebookTest::recordPath() {
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, path);
    QCOMPARE(QByteArray::fromStdString(store::RecordPath(name.toStdString())), path);
}

// --- listing -------------------------------------------------------------------------------

void NotebookTest::groups_data() {
    QTest::addColumn<QByteArray>("index"); // null: no index file
    QTest::addColumn<QStringList>("groups");

    QTest::newRow("groups in file order, comments and pairs between")
        << B(u8"; top\r\n[Мои записи]\r\na = a\r\n[Другое]\r\n; c\r\n[третья]\r\n")
        << QStringList{QString::fromUtf8(u8"Мои записи"), QString::fromUtf8(u8"Другое"),
                       QString::fromUtf8(u8"третья")};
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
        QCOMPARE(listed.value()[i].ordinal, i + 1);
    }
    QCOMPARE(names, groups);
    QCOMPARE(QFileInfo::exists(At(QStringLiteral("codalune.cdl"))), !index.isNull());
}

void NotebookTest::records_data() {
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<QByteArray>("group");
    QTest::addColumn<QStringList>("rows"); // "name=key@ordinal:entry", last first
    QTest::addColumn<Fault>("fault");

    const QByteArray two("[one]\r\na = a\r\n; note\r\nb = b\r\n[two]\r\nx = y\r\nz\r\n");
    QTest::newRow("first group: last key first, comments skipped")
        << two << QByteArray("one") << Ls({"b=b@1:3", "a=a@1:1"}) << Fault::None;
    QTest::newRow("second group by another letter case; key and name apart; key only")
        << two << QByteArray("TWO") << Ls({"=z@2:6", "y=x@2:5"}) << Fault::None;
    QTest::newRow("top section before the first group")
        << QByteArray("t = top\r\n[g]\r\na = a\r\n") << QByteArray() << Ls({"top=t@0:0"})
        << Fault::None;
    QTest::newRow("blanks around the value are no part of the name")
        << QByteArray("[g]\r\nk =  \t spaced name \t\r\n") << QByteArray("g")
        << Ls({"spaced name=k@1:1"}) << Fault::None;
    QTest::newRow("UTF-8 value that does not decode: an empty name, its place kept")
        << QByteArray("\xEF\xBB\xBF[G]\r\n\xC3\x28 = \xC3\x28\r\n= zzz\r\n") << QByteArray("G")
        << Ls({"zzz=@1:2", "=@1:1"}) << Fault::None;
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
    for (const store::Record& r : listed.value()) {
        got << QStringLiteral("%1=%2@%3:%4")
                   .arg(Q(r.name), Q(r.key))
                   .arg(r.id.groupOrdinal)
                   .arg(r.id.entry);
        QCOMPARE(r.id.name, r.name);
        QVERIFY(codepage::EqualFoldingAscii(r.id.group, S(group))); // as the file spells it
    }
    QCOMPARE(got, rows);
    if (fault == Fault::GroupGone)
        QVERIFY2(Q(listed.reason()).contains(QStringLiteral("«three»")),
                 qPrintable(Q(listed.reason())));
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), index); // listing writes nothing
}

void NotebookTest::allRecordsCarryBodyPaths() {
    Put(QStringLiteral("codalune.cdl"), "t = top\r\n[g]\r\na = a\r\nb = ../b\r\n[h]\r\na = a\r\n");
    const auto all = m_notebook->AllRecords();
    QVERIFY(all.ok());
    QStringList got;
    for (const store::RecordFile& f : all.value())
        got << Q(f.record.name) + QLatin1Char('|') + QString::fromStdString(f.bodyPath);
    const QString files = m_dir->path() + QStringLiteral("/files/");
    QCOMPARE(got, (QStringList{QStringLiteral("top|") + files + QStringLiteral("top.txt"),
                               QStringLiteral("a|") + files + QStringLiteral("a.txt"),
                               QStringLiteral("../b|"),
                               QStringLiteral("a|") + files + QStringLiteral("a.txt")}));
}

// --- bodies --------------------------------------------------------------------------------

void NotebookTest::readBody_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("obstacle"); // "": none; "file:<bytes>"; "dir"; "nofiles"
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<Fault>("fault");

    QTest::newRow("bytes as they are, NUL included")
        << QByteArray("a") << QStringLiteral("file:x\r\n\xFF") << QByteArray("x\r\n\xFF")
        << Fault::None;
    QTest::newRow("missing body file: created empty")
        << QByteArray("a") << "" << QByteArray("") << Fault::None;
    QTest::newRow("a directory in its place")
        << QByteArray("a") << "dir" << QByteArray() << Fault::BodyUnavailable;
    QTest::newRow("no files directory: nothing created")
        << QByteArray("a") << "nofiles" << QByteArray() << Fault::BodyUnavailable;
    QTest::newRow("name leading out of files")
        << QByteArray("../a") << "" << QByteArray() << Fault::NameLeavesFiles;
}

void NotebookTest::readBody() {
    QFETCH(QByteArray, name);
    QFETCH(QString, obstacle);
    QFETCH(QByteArray, body);
    QFETCH(Fault, fault);
    if (obstacle.startsWith(QLatin1String("file:")))
        Put(QStringLiteral("files/a.txt"), obstacle.mid(5).toLatin1());
    else if (obstacle == QLatin1String("dir"))
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("files/a.txt")));
    else if (obstacle == QLatin1String("nofiles"))
        QVERIFY(QDir(At(QStringLiteral("files"))).removeRecursively());

    const auto read = m_notebook->ReadBody(S(name));
    QCOMPARE(read.fault(), fault);
    QCOMPARE(QByteArray::fromStdString(read.value()), fault == Fault::None ? body : QByteArray());
    QCOMPARE(read.reason().empty(), fault == Fault::None);
    if (fault == Fault::None)
        QCOMPARE(Get(QStringLiteral("files/a.txt")), body);
    if (obstacle == QLatin1String("nofiles"))
        QVERIFY(!QFileInfo::exists(At(QStringLiteral("files"))));
    QVERIFY(!QFileInfo::exists(At(QStringLiteral("a.txt"))));
}

void NotebookTest::saveBody_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("obstacle"); // "", "dir" or "nofiles"
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("reason");

    QTest::newRow("replaced whole") << QByteArray("a") << "" << Fault::None << "";
    QTest::newRow("a directory in its place")
        << QByteArray("a") << "dir" << Fault::BodyNotWritten
        << QString::fromUtf8(u8"на месте файла находится каталог. Прежнее содержимое файла "
                             u8"не изменено.");
    QTest::newRow("files directory gone") << QByteArray("a") << "nofiles" << Fault::BodyNotWritten
                                          << QString::fromUtf8(u8"каталог не найден");
    QTest::newRow("name leading out of files")
        << QByteArray("../a") << "" << Fault::NameLeavesFiles
        << QString::fromUtf8(u8"в названии недопустимый знак.");
}

void NotebookTest::saveBody() {
    QFETCH(QByteArray, name);
    QFETCH(QString, obstacle);
    QFETCH(Fault, fault);
    QFETCH(QString, reason);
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
    QVERIFY2(Q(saved.reason()).contains(reason), qPrintable(Q(saved.reason())));
    if (fault == Fault::None)
        QCOMPARE(S(Get(QStringLiteral("files/a.txt"))), body);
    else if (obstacle.isEmpty())
        QCOMPARE(Get(QStringLiteral("files/a.txt")),
                 QByteArray("old body, longer than the new one\r\n"));
    QVERIFY(!QFileInfo::exists(At(QStringLiteral("a.txt"))));
}

// --- creating ------------------------------------------------------------------------------

void NotebookTest::create_data() {
    QTest::addColumn<QByteArray>("index"); // null: no index file; "lock": held by another
    QTest::addColumn<QByteArray>("group");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("after"); // the index afterwards
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("reason"); // a part of it

    const QByteArray two("[one]\r\na = a\r\n[two]\r\nx = x\r\n");
    QTest::newRow("at the end of the group's section")
        << two << QByteArray("one") << QByteArray("new")
        << QByteArray("[one]\r\na = a\r\nnew = new\r\n[two]\r\nx = x\r\n") << Fault::None << "";
    QTest::newRow("in a file without groups: the top section")
        << QByteArray("a = a\r\n") << QByteArray() << QByteArray("b")
        << QByteArray("a = a\r\nb = b\r\n") << Fault::None << "";
    QTest::newRow("a name of the group in another letter case")
        << B(u8"[g]\r\nПауза = Пауза\r\n") << QByteArray("g") << B(u8"пауза")
        << B(u8"[g]\r\nПауза = Пауза\r\n") << Fault::NameTaken
        << QString::fromUtf8(u8"в группе «g» уже есть запись «Пауза».");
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
    QTest::newRow("groups appeared in a file listed without any")
        << two << QByteArray() << QByteArray("n") << two << Fault::GroupsAppeared
        << QString::fromUtf8(u8"появились группы");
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
        m_lockFd = ::open(qPrintable(At(QStringLiteral("codalune.cdl"))), O_RDONLY | O_CLOEXEC);
        QVERIFY(m_lockFd >= 0);
        QCOMPARE(::flock(m_lockFd, LOCK_EX | LOCK_NB), 0);
    } else if (!index.isNull()) {
        Put(QStringLiteral("codalune.cdl"), index);
    }
    const auto created = m_notebook->Create(S(group), S(name));
    QCOMPARE(created.fault(), fault);
    QVERIFY2(Q(created.reason()).contains(reason), qPrintable(Q(created.reason())));
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), after);
    QCOMPARE(QFileInfo::exists(At(QStringLiteral("codalune.cdl"))), !after.isNull());
    if (fault != Fault::None)
        return;
    // The id names the new entry: the listing's first row.
    const auto listed = m_notebook->Records(S(group));
    QVERIFY(listed.ok());
    QCOMPARE(listed.value().front().id, created.value());
    QVERIFY(!QFileInfo::exists(At(QStringLiteral("files/") + QString::fromLatin1(name) +
                                  QStringLiteral(".txt")))); // made on the first open
}

void NotebookTest::reservedNames_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("refused");

    for (const char* name : {"con", "CON", "Prn", "aux", "nul", "NUL.txt", "con.tar.gz", "com1",
                             "COM9", "lpt1", "Lpt9.log", "aux."})
        QTest::addRow("reserved: %s", name) << QByteArray(name) << true;
    for (const char* name :
         {"com0", "com10", "lpt", "console", "nul1", "aconn", "my con", "con-fig", "x.con"})
        QTest::addRow("allowed: %s", name) << QByteArray(name) << false;
}

void NotebookTest::reservedNames() {
    QFETCH(QByteArray, name);
    QFETCH(bool, refused);
    const QString reason = Q(store::CheckNewRecordName(S(name)));
    if (!refused) {
        QCOMPARE(reason, QString());
        return;
    }
    QVERIFY2(reason.contains(QStringLiteral("«") + QString::fromLatin1(name) + QStringLiteral("»")),
             qPrintable(reason));
    QVERIFY2(reason.contains(QString::fromUtf8(u8"занято Windows")), qPrintable(reason));
    // Nor is such a record ever written.
    Put(QStringLiteral("codalune.cdl"), "[g]\r\n");
    QCOMPARE(m_notebook->Create("g", S(name)).fault(), Fault::NameRefused);
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), QByteArray("[g]\r\n"));
}

// --- deleting ------------------------------------------------------------------------------

void NotebookTest::remove_data() {
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<QByteArray>("group");
    QTest::addColumn<int>("row");         // of the listing, as the list shows it
    QTest::addColumn<QByteArray>("edit"); // not null: another program's index, after listing
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("bodyGone"); // files/<name>.txt of the row
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("reason");

    QTest::newRow("exactly the row's entry, body file with it")
        << QByteArray("[one]\r\nx = x\r\n[two]\r\nx = x\r\ny = y\r\n; n\r\n") << QByteArray("two")
        << 1 << QByteArray() << QByteArray("[one]\r\nx = x\r\n[two]\r\ny = y\r\n; n\r\n") << false
        << Fault::None << "";
    QTest::newRow("a name whose key differs: the entry, not the key of that name")
        << QByteArray("[g]\r\nx = y\r\ny = z\r\n") << QByteArray("g") << 1 << QByteArray()
        << QByteArray("[g]\r\ny = z\r\n") << true << Fault::None << "";
    QTest::newRow("body shared with a record of another group stays")
        << QByteArray("[one]\r\nn = n\r\n[two]\r\nn = n\r\n") << QByteArray("one") << 0
        << QByteArray() << QByteArray("[one]\r\n[two]\r\nn = n\r\n") << false << Fault::None << "";
    QTest::newRow("the list is stale: another program moved the entry")
        << QByteArray("[g]\r\na = a\r\nb = b\r\n") << QByteArray("g") << 0
        << QByteArray("[g]\r\nb = b\r\nc = c\r\na = a\r\n")
        << QByteArray("[g]\r\nb = b\r\nc = c\r\na = a\r\n") << false << Fault::StaleList
        << QString::fromUtf8(u8"список записей не совпадает с codalune.cdl");
    QTest::newRow("an earlier entry with the same key")
        << QByteArray("[g]\r\nk = first\r\nK = second\r\n") << QByteArray("g") << 0 << QByteArray()
        << QByteArray("[g]\r\nk = first\r\nK = second\r\n") << false << Fault::AmbiguousKey
        << QString::fromUtf8(u8"несколько записей с ключом «K»");
    QTest::newRow("a key that does not decode: refused, not another entry removed")
        << QByteArray("\xEF\xBB\xBF[G]\r\n\xC3\x28 = \xC3\x28\r\n= zzz\r\n") << QByteArray("G") << 1
        << QByteArray() << QByteArray("\xEF\xBB\xBF[G]\r\n\xC3\x28 = \xC3\x28\r\n= zzz\r\n")
        << false << Fault::AmbiguousKey << QString::fromUtf8(u8"не читается");
    QTest::newRow("a name that leads out of files")
        << QByteArray("[g]\r\n../victim = ../victim\r\n") << QByteArray("g") << 0 << QByteArray()
        << QByteArray("[g]\r\n../victim = ../victim\r\n") << false << Fault::NameLeavesFiles
        << QString::fromUtf8(u8"недопустимый знак");
    QTest::newRow("the group is gone")
        << QByteArray("[g]\r\na = a\r\n") << QByteArray("g") << 0 << QByteArray("[h]\r\na = a\r\n")
        << QByteArray("[h]\r\na = a\r\n") << false << Fault::GroupGone
        << QString::fromUtf8(u8"группы «g» больше нет");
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
    const RecordId id = listed.value().at(std::size_t(row)).id;
    const QString body = QStringLiteral("files/") + Q(id.name) + QStringLiteral(".txt");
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
    QVERIFY2(Q(deleted.reason()).contains(reason), qPrintable(Q(deleted.reason())));
    QCOMPARE(deleted.value(), bodyGone);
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
    Put(QStringLiteral("codalune.cdl"), "[g]\r\na = a\r\nb = b\r\nc = c\r\n[h]\r\nd = d\r\n");
    std::vector<RecordId> ids;
    for (const store::Record& r : m_notebook->Records("g").value())
        ids.push_back(r.id); // c, b, a
    const RecordId a = ids[2];
    QVERIFY(m_notebook->Delete(a).ok());
    Notebook::AfterRemoval(ids, a);
    QCOMPARE(ids.size(), std::size_t(2));
    const auto created = m_notebook->Create("g", "n");
    QVERIFY(created.ok());
    Notebook::AfterInsertion(ids, created.value());
    ids.insert(ids.begin(), created.value()); // n, c, b
    const RecordId b = ids[2];
    QVERIFY(m_notebook->Delete(b).ok());
    Notebook::AfterRemoval(ids, b);
    QVERIFY(m_notebook->Delete(ids[0]).ok()); // n
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), QByteArray("[g]\r\nc = c\r\n[h]\r\nd = d\r\n"));
}

QTEST_GUILESS_MAIN(NotebookTest)

#include "notebook_test.moc"
