// The Notebook's changes of names and places: rename, move to another group, new and renamed
// groups. Each case runs one operation on a small notebook; a success is checked against the
// index and body files expected, a failure against the whole folder as it was before, byte for
// byte, with the fault and the reason the user reads.

#include "base/codepage.h"
#include "base/file_system_testing.h"
#include "session/fault_text.h"
#include "store/notebook.h"
#include "support/file_size_limit.h"
#include "support/notebook_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

using store::Fault;
using store::Notebook;
using store::RecordId;

// Lays out a small notebook folder, runs one change of a name or a place through store::Notebook
// and compares the result with what is expected. One large table feeds a single driver, change():
// it writes the files, lists the record, sets up the obstacle the row names and runs the
// operation. The id is listed before another program's edit and the snapshot taken after it, and
// both orders matter. Smaller tests cover group names, ids handed from one change to the next, a
// UTF-8 index and an editor that saves during a change; the last shares two globals with a hook.
Q_DECLARE_METATYPE(store::Fault)

using fixture::FileSizeLimit;

namespace {

// The notebook takes names in the ANSI code page, so a Cyrillic literal is converted here. The
// same bytes are expected in an index that has no UTF-8 mark.
QByteArray B(const char8_t* utf8) {
    return QByteArray::fromStdString(codepage::Ansi(utf8));
}
std::string S(const QByteArray& bytes) {
    return bytes.toStdString();
}
QString Q(std::string_view ansi) {
    return codepage::ToQString(ansi);
}
QString U8(const char8_t* utf8) {
    return QString::fromUtf8(utf8);
}

// The body files as "name=bytes", sorted.
QByteArrayList Bodies(const QString& root) {
    QByteArrayList list;
    // A files folder that does not exist gives an empty list, which is what the rows with {} for
    // their bodies expect.
    const QDir files(root + QStringLiteral("/files"));
    for (const QString& name : files.entryList(QDir::Files | QDir::Hidden)) {
        QFile f(files.filePath(name));
        // A file that cannot be opened still gets an entry, with "?" for its bytes, so that it
        // does not drop out of the comparison.
        list << name.toUtf8() + "=" + (f.open(QIODevice::ReadOnly) ? f.readAll() : "?");
    }
    // Plain byte order, in which "B.txt" comes before "a.txt", while QDir by default ignores case.
    // The expected lists in the table have to follow this order.
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

// The base class supplies the folder and the helpers: Put and Get for files, IdOf for the id of a
// listed record, Tree for a snapshot. Qt Test runs the private slots, and a slot named after a
// test plus _data supplies its rows.
class NotebookChangesTest : public QObject, protected fixture::NotebookFolder {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void change_data();
    void change();
    void groupNames_data();
    void groupNames();
    void renameKeepsListedIdsExact();
    void utf8IndexStaysUtf8();
    void rewriteInPlaceDuringAChangeCostsNoEntry_data();
    void rewriteInPlaceDuringAChangeCostsNoEntry();

private:
};

void NotebookChangesTest::init() {
    Make();
}

// Called after a failed row too: a failed QCOMPARE or QVERIFY just returns from the test function,
// and the folder is still dropped before the next row.
void NotebookChangesTest::cleanup() {
    Drop();
}

// --- the table ------------------------------------------------------------------------------

// op: rename (group, name -> arg), move (group, name -> group arg), newGroup (arg),
// renameGroup (group -> arg). inject: "" nothing, "fsize" writes fail as on a full disk,
// "locked" another Codalune holds codalune.cdl, "edited" another program rewrote the index
// after the listing (with `edit`).
void NotebookChangesTest::change_data() {
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<QByteArrayList>("bodies"); // "file=bytes" under files/
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("group");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("arg");
    QTest::addColumn<QString>("inject");
    QTest::addColumn<QByteArray>("after");           // the index after a success
    QTest::addColumn<QByteArrayList>("bodiesAfter"); // after a success
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("reason");

    const QByteArray two = "[g]\r\na = a\r\nb = b\r\n[h]\r\nc = c\r\n";
    const QByteArrayList twoBodies = {"a.txt=A", "b.txt=B", "c.txt=C"};
    auto ok = [&](const char* row, const QByteArray& index, const QByteArrayList& bodies,
                  const char* op, const QByteArray& group, const QByteArray& name,
                  const QByteArray& arg, const QByteArray& after,
                  const QByteArrayList& bodiesAfter) {
        QTest::newRow(row) << index << bodies << QString::fromLatin1(op) << group << name << arg
                           << QString() << after << bodiesAfter << Fault::None << QString();
    };
    // The null index and the empty list passed for the state afterwards are not looked at: when a
    // fault is expected, change() compares the whole folder with its snapshot instead.
    auto refused = [&](const char* row, const QByteArray& index, const QByteArrayList& bodies,
                       const char* op, const QByteArray& group, const QByteArray& name,
                       const QByteArray& arg, const char* inject, Fault fault,
                       const char8_t* reason) {
        QTest::newRow(row) << index << bodies << QString::fromLatin1(op) << group << name << arg
                           << QString::fromLatin1(inject) << QByteArray() << QByteArrayList()
                           << fault << QString::fromUtf8(reason);
    };

    // rename
    ok("rename: key, value and body file, in place", two, twoBodies, "rename", "g", "a", "x",
       "[g]\r\nx = x\r\nb = b\r\n[h]\r\nc = c\r\n", {"b.txt=B", "c.txt=C", "x.txt=A"});
    // The search for a taken name ignores case, so it has to leave out the record being renamed;
    // otherwise a to A would be refused because of a itself.
    ok("rename: letter case only", two, twoBodies, "rename", "g", "a", "A",
       "[g]\r\nA = A\r\nb = b\r\n[h]\r\nc = c\r\n", {"A.txt=A", "b.txt=B", "c.txt=C"});
    // The value is the name, and the body follows it: "k = a" has its text in a.txt. A rename
    // replaces the key as well, so k is gone afterwards.
    ok("rename: a hand-written key becomes the name", "[g]\r\nk = a\r\n", {"a.txt=A"}, "rename",
       "g", "a", "x", "[g]\r\nx = x\r\n", {"x.txt=A"});
    ok("rename: never opened, no body file yet", two, {}, "rename", "h", "c", "y",
       "[g]\r\na = a\r\nb = b\r\n[h]\r\ny = y\r\n", {});
    // Both records are called a and share a.txt. The one in h gets a copy, x.txt, since moving the
    // file would take the text away from the record in g.
    ok("rename: the body of a namesake in another group stays", "[g]\r\na = a\r\n[h]\r\na = a\r\n",
       {"a.txt=A"}, "rename", "h", "a", "x", "[g]\r\na = a\r\n[h]\r\nx = x\r\n",
       {"a.txt=A", "x.txt=A"});
    // The empty line after the mark is gone once the index is written again, and the new name,
    // passed in the code page, arrives as the two UTF-8 bytes D0 96.
    ok("rename: Cyrillic in a UTF-8 index", "\xEF\xBB\xBF\r\n[g]\r\na = a\r\n", {}, "rename", "g",
       "a", B(u8"Ж"), "\xEF\xBB\xBF[g]\r\n\xD0\x96 = \xD0\x96\r\n", {});
    refused("rename: the group has the name, case ignored", two, twoBodies, "rename", "g", "a", "B",
            "", Fault::NameTaken, u8"в группе «g» уже есть запись «b»");
    // A name longer than a short string's buffer: its text lives on the heap, and a reason
    // built from a freed listing shows it overwritten.
    const QByteArray longNames = "[g]\r\na = a\r\nthe record with a long name = the record with a "
                                 "long name\r\n[h]\r\nA = A\r\n[k]\r\nthe record with a long "
                                 "name = the record with a long name\r\n";
    refused("rename: the group has a long name", longNames, {}, "rename", "g", "a",
            "THE RECORD WITH A LONG NAME", "", Fault::NameTaken,
            u8"в группе «g» уже есть запись «the record with a long name».");
    refused("rename: a name the index cannot hold", two, twoBodies, "rename", "g", "a", "x=y", "",
            Fault::NameRefused, u8"не может содержать знак «=»");
    refused("rename: the same name", two, twoBodies, "rename", "g", "a", "a", "", Fault::SamePlace,
            u8"уже это имя");
    // There is no c.txt, so a look at the disk would find nothing in the way. The clash has to be
    // found in the index, and across groups, because their bodies lie in one folder.
    refused("rename: another group's record owns the name's body, not yet made", two, {"a.txt=A"},
            "rename", "g", "a", "C", "", Fault::NameTaken,
            u8"в группе «h» уже есть запись «c». У двух записей был бы один файл.");
    // No record in the index owns x.txt. Writing over it would lose its text, so the rename stops
    // and names the file.
    refused("rename: a file in the way", two, twoBodies + QByteArrayList{"x.txt=stray"}, "rename",
            "g", "a", "x", "", Fault::BodyInTheWay, u8"файл files/x.txt уже есть");
    refused("rename: the disk is full", two, twoBodies, "rename", "g", "a", "x", "fsize",
            Fault::IndexNotWritten, u8"не удалось записать codalune.cdl");
    refused("rename: the index is held by another Codalune", two, twoBodies, "rename", "g", "a",
            "x", "locked", Fault::IndexUnavailable, u8"codalune.cdl");
    refused("rename: the list is stale", two, twoBodies, "rename", "g", "a", "x", "edited",
            Fault::StaleList, u8"список записей не совпадает");

    // move
    ok("move: to the end of a later group", two, twoBodies, "move", "g", "a", "h",
       "[g]\r\nb = b\r\n[h]\r\nc = c\r\na = a\r\n", twoBodies);
    // The comment "; n" counts as part of g's section, so the moved row goes behind it and not
    // directly behind the last record.
    ok("move: to an earlier group, after its comments", "[g]\r\na = a\r\n; n\r\n[h]\r\nc = c\r\n",
       {}, "move", "h", "c", "g", "[g]\r\na = a\r\n; n\r\nc = c\r\n[h]\r\n", {});
    // Unlike a rename, a move leaves the row as it was written, so the key k arrives in h
    // unchanged.
    ok("move: a hand-written key goes along", "[g]\r\nk = a\r\n[h]\r\n", {}, "move", "g", "a", "h",
       "[g]\r\n[h]\r\nk = a\r\n", {});
    refused("move: the target has the name, case ignored", "[g]\r\na = a\r\n[h]\r\nA = A\r\n", {},
            "move", "g", "a", "h", "", Fault::NameTaken, u8"в группе «h» уже есть запись «A»");
    refused("move: the target has a long name", longNames, {}, "move", "g",
            "the record with a long name", "k", "", Fault::NameTaken,
            u8"в группе «k» уже есть запись «the record with a long name».");
    refused("move: into its own group", two, twoBodies, "move", "g", "a", "g", "", Fault::SamePlace,
            u8"уже в группе «g»");
    refused("move: the target group is gone", two, twoBodies, "move", "g", "a", "zz", "",
            Fault::GroupGone, u8"группы «zz» больше нет");
    refused("move: the disk is full", two, twoBodies, "move", "g", "a", "h", "fsize",
            Fault::IndexNotWritten, u8"не удалось записать codalune.cdl");

    // groups
    ok("new group: at the end", two, twoBodies, "newGroup", "", "", B(u8"Новая"),
       two + B(u8"[Новая]\r\n"), twoBodies);
    ok("new group: the first one of a notebook without groups", "a = a\r\n", {}, "newGroup", "", "",
       "g", "a = a\r\n[g]\r\n", {});
    refused("new group: a notebook without an index", QByteArray(), {}, "newGroup", "", "", "g", "",
            Fault::IndexUnavailable, u8"codalune.cdl: файл не найден");
    refused("new group: taken, case ignored", two, twoBodies, "newGroup", "", "", "H", "",
            Fault::NameTaken, u8"группа «h» уже есть");
    refused("new group: a name the index cannot hold", two, twoBodies, "newGroup", "", "", "a]b",
            "", Fault::NameRefused, u8"«]»");
    refused("new group: the disk is full", two, twoBodies, "newGroup", "", "", "n", "fsize",
            Fault::IndexNotWritten, u8"не удалось записать codalune.cdl");
    ok("rename group: its records stay", two, twoBodies, "renameGroup", "h", "", "k",
       "[g]\r\na = a\r\nb = b\r\n[k]\r\nc = c\r\n", twoBodies);
    ok("rename group: letter case only", two, twoBodies, "renameGroup", "h", "", "H",
       "[g]\r\na = a\r\nb = b\r\n[H]\r\nc = c\r\n", twoBodies);
    refused("rename group: taken by another", two, twoBodies, "renameGroup", "h", "", "G", "",
            Fault::NameTaken, u8"группа «g» уже есть");
    refused("rename group: gone", two, twoBodies, "renameGroup", "zz", "", "k", "",
            Fault::GroupGone, u8"группы «zz» больше нет");
    refused("rename group: a name the index cannot hold", two, twoBodies, "renameGroup", "h", "",
            ";k", "", Fault::NameRefused, u8"«;»");
    refused("rename group: the index is held by another Codalune", two, twoBodies, "renameGroup",
            "h", "", "k", "locked", Fault::IndexUnavailable, u8"codalune.cdl");
}

void NotebookChangesTest::change() {
    QFETCH(QByteArray, index);
    QFETCH(QByteArrayList, bodies);
    QFETCH(QString, op);
    QFETCH(QByteArray, group);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, arg);
    QFETCH(QString, inject);
    QFETCH(QByteArray, after);
    QFETCH(QByteArrayList, bodiesAfter);
    QFETCH(Fault, fault);
    QFETCH(QString, reason);

    // Null and empty are told apart: a null index leaves the notebook without codalune.cdl, while
    // an empty one would write a file of no bytes.
    if (!index.isNull())
        Put(QStringLiteral("codalune.cdl"), index);
    for (const QByteArray& body : bodies) {
        // The first "=" splits the entry: in "a.txt=A" it stands at 5, which gives the name a.txt
        // and the bytes A.
        const qsizetype eq = body.indexOf('=');
        Put(QStringLiteral("files/") + QString::fromUtf8(body.left(eq)), body.mid(eq + 1));
    }
    // Listed before the edit below, so that the "edited" row works with an id from an outdated
    // list. The group operations do not use the id.
    const RecordId id = IdOf(group, name);
    // A line put in front shifts the rows behind it, and the id no longer fits the index. The
    // notebook has to answer StaleList rather than change some other row.
    if (inject == QLatin1String("edited"))
        Put(QStringLiteral("codalune.cdl"), "; another program\r\n" + index);
    int lockFd = -1;
    if (inject == QLatin1String("locked")) {
        // Two separate opens of a file conflict under flock even within one process, so this
        // descriptor can play the other program. It stays open until the operation is over, since
        // closing it releases the lock.
        lockFd = ::open(qPrintable(At(QStringLiteral("codalune.cdl"))), O_RDONLY);
        QVERIFY(lockFd >= 0 && ::flock(lockFd, LOCK_EX) == 0);
    }
    // Taken after the edit, so a refused change must also leave the other program's line in the
    // index.
    const fixture::FolderTree before = Tree();

    // The operations answer with different types. Each branch reduces its result to a Status, so
    // that the fault and the text are checked in one place.
    store::Status status = store::Succeeded();
    {
        // A limit on file size holds for the whole process. The block ends it before the checks,
        // whose own output may go to a file.
        std::unique_ptr<FileSizeLimit> limit;
        // Eight bytes let no rewritten index through: the one in two takes 31.
        if (inject == QLatin1String("fsize"))
            limit = std::make_unique<FileSizeLimit>(8);
        if (op == QLatin1String("rename")) {
            const auto r = m_notebook->Rename(id, S(arg));
            status = r ? store::Succeeded() : store::Status::FailedAs(r);
            if (r)
                QCOMPARE(r.value().name, S(arg));
        } else if (op == QLatin1String("move")) {
            const auto r = m_notebook->MoveToGroup(id, S(arg));
            status = r ? store::Succeeded() : store::Status::FailedAs(r);
            if (r) // the id names the record where it went
                QCOMPARE(IdOf(arg, name), r.value());
        } else if (op == QLatin1String("newGroup")) {
            status = m_notebook->NewGroup(S(arg));
        } else if (op == QLatin1String("renameGroup")) {
            status = m_notebook->RenameGroup(S(group), S(arg));
        } else {
            QFAIL("unknown operation");
        }
    }
    if (lockFd >= 0)
        ::close(lockFd);

    QCOMPARE(status.fault(), fault);
    QVERIFY2(Q(session::FaultText(status)).contains(reason),
             qPrintable(Q(session::FaultText(status))));
    if (fault == Fault::None) {
        QCOMPARE(Get(QStringLiteral("codalune.cdl")), after);
        QCOMPARE(Bodies(m_dir->path()), bodiesAfter);
    } else {
        QCOMPARE(Tree(), before);
    }
}

// --- group names ----------------------------------------------------------------------------

void NotebookChangesTest::groupNames_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("reason"); // empty: accepted

    QTest::newRow("plain") << QByteArray("Code") << QString();
    QTest::newRow("Cyrillic with blanks inside") << B(u8"Мои записи") << QString();
    // An opening bracket is accepted inside a name and refused at its front, while a closing one
    // is refused in the middle as well.
    QTest::newRow("a bracket inside") << QByteArray("a[b") << QString();
    QTest::newRow("empty: that is the top section") << QByteArray("") << U8(u8"пустое");
    QTest::newRow("blanks only") << QByteArray("  ") << U8(u8"пустое");
    QTest::newRow("a blank at the end") << QByteArray("a ") << U8(u8"пробелом");
    QTest::newRow("a closing bracket") << QByteArray("a]b") << U8(u8"«]»");
    QTest::newRow("a leading semicolon: a comment") << QByteArray(";a") << U8(u8"«;»");
    QTest::newRow("a leading bracket") << QByteArray("[a") << U8(u8"«[»");
    QTest::newRow("an equals sign") << QByteArray("a=b") << U8(u8"«=»");
    QTest::newRow("a line break") << QByteArray("a\r\nb") << U8(u8"переводы строки");
}

void NotebookChangesTest::groupNames() {
    QFETCH(QByteArray, name);
    QFETCH(QString, reason);
    // The check judges the name alone and needs no notebook. An accepted name gives no text, so
    // the message is enough to tell both outcomes apart.
    const QString told = Q(session::FaultText(store::CheckGroupName(S(name))));
    if (reason.isEmpty())
        QVERIFY2(told.isEmpty(), qPrintable(told));
    else
        QVERIFY2(told.contains(reason), qPrintable(told));
}

// The id a rename answers addresses the record as a fresh listing does, so a caller can go on
// with it (rename again, move, delete) without listing again.
void NotebookChangesTest::renameKeepsListedIdsExact() {
    // The keys k and K differ only in case, and the name dup is unlike its key. An id that found
    // its row by key without regard to case could hit "k = k" instead.
    Put(QStringLiteral("codalune.cdl"), "[g]\r\nk = k\r\nK = dup\r\n[h]\r\n");
    const auto renamed = m_notebook->Rename(IdOf("g", "dup"), "x");
    QVERIFY2(renamed.ok(), session::FaultText(renamed).c_str());
    QCOMPARE(renamed.value(), IdOf("g", "x"));
    // From here on the id comes from the previous answer and not from a listing: dup has become x,
    // is now renamed to y and then moves to h.
    const auto again = m_notebook->Rename(renamed.value(), "y");
    QVERIFY(again.ok());
    const auto moved = m_notebook->MoveToGroup(again.value(), "h");
    QVERIFY(moved.ok());
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), QByteArray("[g]\r\nk = k\r\n[h]\r\ny = y\r\n"));
}

// An index in UTF-8 (a text editor's, or the notebook's from Windows) gets every name the
// changes write as UTF-8 that any reader decodes strictly to the names meant, with no line
// between the mark and the first entry.
void NotebookChangesTest::utf8IndexStaysUtf8() {
    Put(QStringLiteral("codalune.cdl"),
        "\xEF\xBB\xBF" + U8(u8"[Группа]\r\nа = а\r\n[h]\r\n").toUtf8());
    QVERIFY(m_notebook->NewGroup(S(B(u8"Новая"))).ok());
    const auto made = m_notebook->Create(S(B(u8"Новая")), S(B(u8"Запись")));
    QVERIFY2(made.ok(), session::FaultText(made).c_str());
    const auto renamed = m_notebook->Rename(made.value(), S(B(u8"Имя №1")));
    QVERIFY2(renamed.ok(), session::FaultText(renamed).c_str());
    const auto moved = m_notebook->MoveToGroup(renamed.value(), S(B(u8"Группа")));
    QVERIFY2(moved.ok(), session::FaultText(moved).c_str());
    // A return from the trash writes a name to the index too, so one record goes through a
    // deletion and back.
    const auto doomed = m_notebook->Create("h", S(B(u8"Удалить")));
    QVERIFY(doomed.ok());
    QVERIFY(m_notebook->Delete(doomed.value()).ok());
    const auto trash = m_notebook->Trash();
    QVERIFY(trash.ok() && trash.value().size() == 1);
    QVERIFY(m_notebook->RestoreFromTrash(trash.value().front().id, "h").ok());

    const QByteArray bytes = Get(QStringLiteral("codalune.cdl"));
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The three bytes of the mark are cut off first. The decoding takes place as the result is
    // turned into a QString, so hasError() has a meaning only after this line.
    const QString text = strict(bytes.mid(3));
    QVERIFY(!strict.hasError());
    // The renamed record stands behind the one already in the first group, and the group it left
    // stays in the index without records.
    QCOMPARE(text, U8(u8"[Группа]\r\nа = а\r\nИмя №1 = Имя №1\r\n[h]\r\n"
                      u8"Удалить = Удалить\r\n[Новая]\r\n"));
    QVERIFY(QFileInfo::exists(At(QString::fromUtf8(u8"files/Удалить.txt"))));
}

namespace {
// The text editor of the test below: at the first step of a change, it rewrites the index in
// place (the same file, cut and written again, no lock of ours), as editors save.
QString g_editedIndex;
// The hook takes no arguments, so the path and the text to add reach it through these globals.
QByteArray g_editorText;
void EditorSavesInPlace() {
    // An empty path means the save is done. Without this test a later step would change the file
    // again, under the second attempt as well.
    if (g_editedIndex.isEmpty())
        return;
    QFile f(g_editedIndex);
    if (f.open(QIODevice::ReadWrite)) {
        const QByteArray text = f.readAll() + g_editorText;
        // Reading has left the position at the end; without going back, the old text would stand
        // in the file twice.
        f.seek(0);
        f.write(text);
    }
    g_editedIndex.clear(); // once
}
} // namespace

// A text editor that saves codalune.cdl in place while a change is under way: the change sees
// that the file no longer holds what it read, reads it again and makes its change there, so
// both the editor's entry and the change are in the file.
void NotebookChangesTest::rewriteInPlaceDuringAChangeCostsNoEntry_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("after");
    // The editor adds the group e at the end. The new record belongs to g and has to stand before
    // [e], and a change written from the text read earlier would have lost that group.
    QTest::newRow("create") << QStringLiteral("create")
                            << QByteArray("[g]\r\na = a\r\nb = b\r\nnew = new\r\n[e]\r\n");
    QTest::newRow("rename") << QStringLiteral("rename")
                            << QByteArray("[g]\r\nx = x\r\nb = b\r\n[e]\r\n");
    QTest::newRow("delete") << QStringLiteral("delete") << QByteArray("[g]\r\nb = b\r\n[e]\r\n");
    QTest::newRow("new group") << QStringLiteral("newGroup")
                               << QByteArray("[g]\r\na = a\r\nb = b\r\n[e]\r\n[n]\r\n");
}

void NotebookChangesTest::rewriteInPlaceDuringAChangeCostsNoEntry() {
    QFETCH(QString, op);
    QFETCH(QByteArray, after);
    Put(QStringLiteral("codalune.cdl"), "[g]\r\na = a\r\nb = b\r\n");
    Put(QStringLiteral("files/a.txt"), "A");
    // Listed before the editor saves, yet still good afterwards, because the editor's text comes
    // behind the row of a. The line put in front of the rows in change() is what makes a list
    // stale.
    const RecordId a = IdOf("g", "a");
    // Set after the files are written and before the hook is installed, so that the one save falls
    // into the operation itself.
    g_editedIndex = At(QStringLiteral("codalune.cdl"));
    g_editorText = "[e]\r\n";
    base::fs::SetStepHook(EditorSavesInPlace);
    store::Status status = store::Succeeded();
    if (op == QLatin1String("create")) {
        const auto r = m_notebook->Create("g", "new");
        status = r ? store::Succeeded() : store::Status::FailedAs(r);
    } else if (op == QLatin1String("rename")) {
        const auto r = m_notebook->Rename(a, "x");
        status = r ? store::Succeeded() : store::Status::FailedAs(r);
    } else if (op == QLatin1String("delete")) {
        const auto r = m_notebook->Delete(a);
        status = r ? store::Succeeded() : store::Status::FailedAs(r);
    } else {
        status = m_notebook->NewGroup("n");
    }
    // Removed before the checks: a failed one returns at once and would leave the hook in place
    // for the next row.
    base::fs::SetStepHook(nullptr);
    QVERIFY(g_editedIndex.isEmpty()); // the editor did save during the change
    QVERIFY2(status.ok(), session::FaultText(status).c_str());
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), after);
}

QTEST_GUILESS_MAIN(NotebookChangesTest)

#include "notebook_changes_test.moc"
