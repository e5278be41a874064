// The Notebook's trash and versions: a deleted record (or a deleted group's records) goes to the
// trash and comes back into its group or the one shown, under a free name; every save keeps the
// replaced body, the last 20 of them; a rename takes the versions along. Each failure leaves the
// index, the body files, the trash and the versions as they were.

#include "base/codepage.h"
#include "session/fault_text.h"
#include "store/notebook.h"
#include "support/file_size_limit.h"
#include "support/notebook_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

using store::Fault;
using store::Notebook;
using store::RecordId;

// Deletes, restores, saves and renames records in a small notebook and checks what its trash and
// its versions hold afterwards. The tests fill the history through the notebook's own operations
// and read it back through Trash, Versions and ReadVersion, so they do not depend on how it is
// stored. Each save passes a stamp of the body taken just before it. The last test, failures(),
// builds its history first, then sets an obstacle, takes a snapshot, runs one operation and
// expects the folder unchanged; the limit on file size has to end before anything is compared.
Q_DECLARE_METATYPE(store::Fault)

using fixture::FileSizeLimit;

namespace {

std::string S(const QByteArray& bytes) {
    return bytes.toStdString();
}
QString Q(std::string_view ansi) {
    return codepage::ToQString(ansi);
}

} // namespace

// The folder and the helpers Put, Get, IdOf and Tree come from the base class; the two private
// methods turn the history into lists of strings that QCOMPARE can compare and print.
class NotebookHistoryTest : public QObject, protected fixture::NotebookFolder {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void trashAndRestore_data();
    void trashAndRestore();
    void deleteGroup_data();
    void deleteGroup();
    void emptyTrash();
    void versionsKeepAndPrune();
    void renameTakesVersionsAlong();
    void renameOntoADeletedNameKeepsItsOwnHistory();
    void restoreGivesANameThatReadsBack_data();
    void restoreGivesANameThatReadsBack();
    void saveGoesOnWhenTheHistoryFolderIsAFile();
    void failures_data();
    void failures();

private:
    QStringList TrashIds();
    QStringList VersionIds(const char* name);
};

void NotebookHistoryTest::init() {
    Make();
}

void NotebookHistoryTest::cleanup() {
    Drop();
}

// An entry reads id|group|name, so two lists are equal only if the same records lie in the trash
// under the same ids and in the same order.
QStringList NotebookHistoryTest::TrashIds() {
    QStringList ids;
    const auto trash = m_notebook->Trash();
    // A listing that fails must not look like an empty trash: the marker makes the list non-empty,
    // so a check with isEmpty() fails.
    if (!trash)
        return {QStringLiteral("<unreadable>")};
    for (const auto& e : trash.value())
        ids << QString::fromStdString(e.id + "|" + e.group + "|" + e.name);
    return ids;
}

// Keeps the order the notebook gives, newest first. A failed listing gets the same marker as in
// TrashIds().
QStringList NotebookHistoryTest::VersionIds(const char* name) {
    QStringList ids;
    const auto versions = m_notebook->Versions(name);
    if (!versions)
        return {QStringLiteral("<unreadable>")};
    for (const auto& v : versions.value())
        ids << QString::fromStdString(v.id);
    return ids;
}

// --- trash and restore ----------------------------------------------------------------------

void NotebookHistoryTest::trashAndRestore_data() {
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<QByteArray>("group"); // of the record deleted
    QTest::addColumn<QByteArray>("edit");  // not null: the index by the time of the restore
    QTest::addColumn<QByteArray>("taken"); // not null: files/a.txt by then
    QTest::addColumn<QByteArray>("shown"); // the group the restore falls back on
    QTest::addColumn<QByteArray>("restoredGroup");
    QTest::addColumn<QByteArray>("restoredName");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("back into its group, at the section's end")
        << QByteArray("[g]\r\na = a\r\nb = b\r\n[h]\r\n") << QByteArray("g") << QByteArray()
        << QByteArray() << QByteArray("h") << QByteArray("g") << QByteArray("a")
        << QByteArray("[g]\r\nb = b\r\na = a\r\n[h]\r\n");
    // The index written between the delete and the restore has no g any more, so the record goes
    // to the end of h, the group shown.
    QTest::newRow("its group is gone: into the group shown")
        << QByteArray("[g]\r\na = a\r\n[h]\r\n") << QByteArray("g")
        << QByteArray("[h]\r\nx = x\r\n") << QByteArray() << QByteArray("h") << QByteArray("h")
        << QByteArray("a") << QByteArray("[h]\r\nx = x\r\na = a\r\n");
    // The name and the file are both taken: the index has A, equal to a but for case, and
    // files/a.txt holds other text. The record comes back as a (2), with its body in a file of
    // that name.
    QTest::newRow("its name is taken again: the next free one")
        << QByteArray("[g]\r\na = a\r\n") << QByteArray("g") << QByteArray("[g]\r\nA = A\r\n")
        << QByteArray("new") << QByteArray("g") << QByteArray("g") << QByteArray("a (2)")
        << QByteArray("[g]\r\nA = A\r\na (2) = a (2)\r\n");
    QTest::newRow("a notebook without groups: the top section")
        << QByteArray("a = a\r\nb = b\r\n") << QByteArray("") << QByteArray() << QByteArray()
        << QByteArray("") << QByteArray("") << QByteArray("a") << QByteArray("b = b\r\na = a\r\n");
}

void NotebookHistoryTest::trashAndRestore() {
    QFETCH(QByteArray, index);
    QFETCH(QByteArray, group);
    QFETCH(QByteArray, edit);
    QFETCH(QByteArray, taken);
    QFETCH(QByteArray, shown);
    QFETCH(QByteArray, restoredGroup);
    QFETCH(QByteArray, restoredName);
    QFETCH(QByteArray, after);
    Put(QStringLiteral("codalune.cdl"), index);
    Put(QStringLiteral("files/a.txt"), "body of a\r\n");

    const auto deleted = m_notebook->Delete(IdOf(group, "a"));
    QVERIFY2(deleted.ok(), session::FaultText(deleted).c_str());
    QVERIFY(deleted.value());
    QVERIFY(!QFileInfo::exists(At(QStringLiteral("files/a.txt"))));
    const auto trash = m_notebook->Trash();
    QVERIFY(trash.ok());
    QCOMPARE(trash.value().size(), std::size_t(1));
    const store::history::TrashEntry entry = trash.value().front();
    // The name and the group have to be kept in the trash entry. The restore is given an id and a
    // group to fall back on, and the index no longer lists the record.
    QCOMPARE(entry.name, std::string("a"));
    QCOMPARE(entry.group, S(group));
    QVERIFY(entry.deleted > 0);

    // Both replacements come after the delete, which has to work on the first index and body, and
    // before the restore, which has to cope with the new ones.
    if (!edit.isNull())
        Put(QStringLiteral("codalune.cdl"), edit);
    if (!taken.isNull())
        Put(QStringLiteral("files/a.txt"), taken);
    const auto restored = m_notebook->RestoreFromTrash(entry.id, S(shown));
    QVERIFY2(restored.ok(), session::FaultText(restored).c_str());
    QCOMPARE(restored.value().group, S(restoredGroup));
    QCOMPARE(restored.value().name, S(restoredName));
    QCOMPARE(restored.value(), IdOf(restoredGroup, restoredName)); // exact, as listed
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), after);
    QCOMPARE(
        Get(QStringLiteral("files/") + QString::fromUtf8(restoredName) + QStringLiteral(".txt")),
        QByteArray("body of a\r\n"));
    // The newcomer's body must keep its text; the restored one may not be written over it.
    if (!taken.isNull())
        QCOMPARE(Get(QStringLiteral("files/a.txt")), taken);
    // The entry leaves the trash with the restore, or the same record could be brought back twice.
    QVERIFY(TrashIds().isEmpty());
}

void NotebookHistoryTest::deleteGroup_data() {
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<QByteArray>("group");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<int>("records");
    QTest::addColumn<QStringList>("trashed"); // names, in the trash
    QTest::addColumn<QStringList>("files");   // under files/ afterwards

    QTest::newRow("the section with its comments, the records to the trash")
        << QByteArray("[g]\r\na = a\r\n; note\r\nb = b\r\n[h]\r\nc = c\r\n") << QByteArray("g")
        << QByteArray("[h]\r\nc = c\r\n") << 2
        << QStringList{QStringLiteral("a"), QStringLiteral("b")}
        << QStringList{QStringLiteral("c.txt")};
    // No record in this index owns c.txt, and deleting g must leave the file where it is.
    QTest::newRow("the last group; the top section stays")
        << QByteArray("t = t\r\n[g]\r\na = a\r\n") << QByteArray("g") << QByteArray("t = t\r\n")
        << 1 << QStringList{QStringLiteral("a")} << QStringList{QStringLiteral("c.txt")};
    // The answer counts the record taken out of the index, 1, although the trash stays empty: the
    // record in h still needs c.txt.
    QTest::newRow("a body a record of another group shares stays in place")
        << QByteArray("[g]\r\nc = c\r\n[h]\r\nc = c\r\n") << QByteArray("g")
        << QByteArray("[h]\r\nc = c\r\n") << 1 << QStringList{}
        << QStringList{QStringLiteral("c.txt")};
    QTest::newRow("an empty group") << QByteArray("[g]\r\n[h]\r\nc = c\r\n") << QByteArray("g")
                                    << QByteArray("[h]\r\nc = c\r\n") << 0 << QStringList{}
                                    << QStringList{QStringLiteral("c.txt")};
}

void NotebookHistoryTest::deleteGroup() {
    QFETCH(QByteArray, index);
    QFETCH(QByteArray, group);
    QFETCH(QByteArray, after);
    QFETCH(int, records);
    QFETCH(QStringList, trashed);
    QFETCH(QStringList, files);
    Put(QStringLiteral("codalune.cdl"), index);
    // All three bodies are written first; a and b are then removed again where the index does not
    // list them, so that no stray file disturbs the list under files/. The file c.txt stays for
    // each row.
    for (const char* name : {"a", "b", "c"})
        Put(QStringLiteral("files/%1.txt").arg(QLatin1String(name)), QByteArray(name) + "\r\n");
    if (!index.contains("a = a"))
        QFile::remove(At(QStringLiteral("files/a.txt")));
    if (!index.contains("b = b"))
        QFile::remove(At(QStringLiteral("files/b.txt")));

    const auto deleted = m_notebook->DeleteGroup(S(group));
    QVERIFY2(deleted.ok(), session::FaultText(deleted).c_str());
    QCOMPARE(deleted.value(), std::size_t(records));
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), after);
    QCOMPARE(QDir(At(QStringLiteral("files"))).entryList(QDir::Files), files);
    QStringList names;
    for (const auto& e : m_notebook->Trash().value()) {
        names << Q(e.name);
        QCOMPARE(e.group, S(group));
        QVERIFY(e.size > 0); // the body, not an empty stand-in
    }
    // The order of the trash is not under test here, so the names are sorted to match the expected
    // list.
    names.sort();
    QCOMPARE(names, trashed);
}

void NotebookHistoryTest::emptyTrash() {
    Put(QStringLiteral("codalune.cdl"), "[g]\r\na = a\r\nb = b\r\n");
    QVERIFY(m_notebook->Delete(IdOf("g", "a")).ok());
    QVERIFY(m_notebook->Delete(IdOf("g", "b")).ok());
    QCOMPARE(TrashIds().size(), 2);
    QVERIFY(m_notebook->EmptyTrash().ok());
    QVERIFY(TrashIds().isEmpty());
    // The group outlives its last record, and emptying the trash leaves the index as the two
    // deletions left it.
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), QByteArray("[g]\r\n"));
}

// --- versions -------------------------------------------------------------------------------

void NotebookHistoryTest::versionsKeepAndPrune() {
    Put(QStringLiteral("codalune.cdl"), "[g]\r\na = a\r\n");
    QVERIFY(m_notebook->SaveBody("a", "v0\r\n", m_notebook->StampBody("a")).ok());
    QVERIFY2(VersionIds("a").isEmpty(), "a first save has nothing to keep");
    // The saves v1 to v25 replace v0 to v24, which makes 25 bodies to keep, five more than the
    // limit. The stamp is taken anew in each round because the save before it has changed the
    // file.
    for (int i = 1; i <= 25; ++i)
        QVERIFY(
            m_notebook->SaveBody("a", "v" + std::to_string(i) + "\r\n", m_notebook->StampBody("a"))
                .ok());
    QVERIFY(m_notebook->SaveBody("a", "v25\r\n", m_notebook->StampBody("a"))
                .ok()); // the same bytes: nothing new to keep

    const auto versions = m_notebook->Versions("a");
    QVERIFY(versions.ok());
    QCOMPARE(versions.value().size(), std::size_t(store::history::kVersionsKept));
    // Newest first: the bodies v24 down to v5 were replaced and kept, v0 to v4 pruned.
    for (std::size_t i = 0; i < versions.value().size(); ++i) {
        // With 20 versions kept, i runs from 0 to 19, and 24 - i gives v24 first and v5 last.
        const auto read = m_notebook->ReadVersion("a", versions.value()[i].id);
        QVERIFY(read.ok());
        QCOMPARE(read.value(), "v" + std::to_string(24 - i) + "\r\n");
        // The listed size is that of the body in bytes: "v24" with its line end makes 5.
        QCOMPARE(versions.value()[i].size, std::int64_t(read.value().size()));
    }

    // The oldest kept comes back; the body it replaces is now the newest version.
    const auto restored = m_notebook->RestoreVersion("a", versions.value().back().id);
    QVERIFY2(restored.ok(), session::FaultText(restored).c_str());
    QCOMPARE(restored.value(), std::string("v5\r\n"));
    QCOMPARE(Get(QStringLiteral("files/a.txt")), QByteArray("v5\r\n"));
    // Keeping v25 adds a version to a list that was already full, so an older one has to go and
    // the count stays the same.
    const auto now = m_notebook->Versions("a").value();
    QCOMPARE(now.size(), std::size_t(store::history::kVersionsKept));
    QCOMPARE(m_notebook->ReadVersion("a", now.front().id).value(), std::string("v25\r\n"));
}

void NotebookHistoryTest::renameTakesVersionsAlong() {
    Put(QStringLiteral("codalune.cdl"), "[g]\r\na = a\r\n");
    QVERIFY(m_notebook->SaveBody("a", "one\r\n", m_notebook->StampBody("a")).ok());
    QVERIFY(m_notebook->SaveBody("a", "two\r\n", m_notebook->StampBody("a")).ok());
    QVERIFY(m_notebook->SaveBody("a", "three\r\n", m_notebook->StampBody("a")).ok());
    // Three saves replace two bodies, one and two; the third text is the body in place and not yet
    // a version.
    QCOMPARE(VersionIds("a").size(), 2);
    const auto renamed = m_notebook->Rename(IdOf("g", "a"), "b");
    QVERIFY2(renamed.ok(), session::FaultText(renamed).c_str());
    // Versions left under the old name would pass to the next record that is called a.
    QVERIFY(VersionIds("a").isEmpty());
    const auto versions = m_notebook->Versions("b").value();
    QCOMPARE(versions.size(), std::size_t(2));
    // The last in the list is the oldest, so finding the first text there shows that the versions
    // kept their order.
    QCOMPARE(m_notebook->ReadVersion("b", versions.back().id).value(), std::string("one\r\n"));
    QCOMPARE(Get(QStringLiteral("files/b.txt")), QByteArray("three\r\n"));
}

// A record renamed onto the name of a deleted one keeps exactly its own versions; the deleted
// record's went into the trash with it and come back when it is restored.
void NotebookHistoryTest::renameOntoADeletedNameKeepsItsOwnHistory() {
    Put(QStringLiteral("codalune.cdl"), "[g]\r\na = a\r\nb = b\r\n");
    // Four saves leave a3 as the body and a2, a1 and a0 as versions.
    for (int i = 0; i < 4; ++i)
        QVERIFY(m_notebook->SaveBody("a", "a" + std::to_string(i), m_notebook->StampBody("a")));
    // Two saves more than the limit: b0 to b21 are written, b0 to b20 replaced and b1 to b20 kept.
    // The list is full on purpose, since three versions of a mixed into it would push out three of
    // b's own.
    for (int i = 0; i < store::history::kVersionsKept + 2; ++i)
        QVERIFY(m_notebook->SaveBody("b", "b" + std::to_string(i), m_notebook->StampBody("b")));
    // Lists the texts and not the ids, because what has to survive the change of name is the
    // content and its order.
    auto texts = [&](const char* name) {
        QStringList list;
        for (const auto& v : m_notebook->Versions(name).value())
            list << Q(m_notebook->ReadVersion(name, v.id).value());
        return list;
    };
    const QStringList ownVersions = texts("b");
    QCOMPARE(ownVersions.size(), store::history::kVersionsKept);

    // The delete comes first, as it frees the name; with a still in the group, the rename would be
    // refused.
    QVERIFY(m_notebook->Delete(IdOf("g", "a")).ok());
    const auto renamed = m_notebook->Rename(IdOf("g", "b"), "a");
    QVERIFY2(renamed.ok(), session::FaultText(renamed).c_str());
    QCOMPARE(texts("a"), ownVersions);

    const auto trash = m_notebook->Trash();
    QVERIFY(trash.ok() && trash.value().size() == 1);
    const auto restored = m_notebook->RestoreFromTrash(trash.value().front().id, "g");
    QVERIFY2(restored.ok(), session::FaultText(restored).c_str());
    // The name a now belongs to the record that was b, so the restored one gets the next free
    // name, and its versions have to follow it there.
    QCOMPARE(restored.value().name, std::string("a (2)"));
    QCOMPARE(texts("a (2)"),
             (QStringList{QStringLiteral("a2"), QStringLiteral("a1"), QStringLiteral("a0")}));
    // The restore may not touch the history of the record that now has the name.
    QCOMPARE(texts("a"), ownVersions);
}

// A trashed record whose name the index would not read back as that record (possible in a
// hand-written index), or whose body file Windows refuses, comes back under a name Create
// would take: the row reads back as the restored record, its body under that name.
void NotebookHistoryTest::restoreGivesANameThatReadsBack_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("restored");
    QTest::newRow("a comment") << QByteArray(";x") << QByteArray("_x");
    QTest::newRow("a group") << QByteArray("[x") << QByteArray("_x");
    QTest::newRow("a key and a value") << QByteArray("x = y") << QByteArray("x _ y");
    // No single character of this name could be replaced to make it usable, so a number is added,
    // as for a name that is taken.
    QTest::newRow("a device of Windows") << QByteArray("CON") << QByteArray("CON (2)");
    // Each refused character is replaced by itself, so the colon and the question mark become two
    // underscores.
    QTest::newRow("a character Windows refuses") << QByteArray("a:b?") << QByteArray("a_b_");
    // The semicolon and the bracket are the signs from the first rows, but here they do not stand
    // at the front, and the name is kept as it is.
    QTest::newRow("a fine name stays") << QByteArray("x;[y]") << QByteArray("x;[y]");
}

void NotebookHistoryTest::restoreGivesANameThatReadsBack() {
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, restored);
    // Such a name can stand in the index as a value behind another key. For "x = y" the row reads
    // "k = x = y" and is split at the first sign, so the record is called "x = y".
    Put(QStringLiteral("codalune.cdl"), "[g]\r\nk = " + name + "\r\n");
    Put(QStringLiteral("files/") + QString::fromUtf8(name) + QStringLiteral(".txt"), "body");
    QVERIFY(m_notebook->Delete(IdOf("g", name)).ok());
    const auto trash = m_notebook->Trash();
    QVERIFY(trash.ok() && trash.value().size() == 1);
    const auto back = m_notebook->RestoreFromTrash(trash.value().front().id, "g");
    QVERIFY2(back.ok(), session::FaultText(back).c_str());
    QCOMPARE(back.value().name, S(restored));
    const auto records = m_notebook->Records("g");
    QVERIFY(records.ok());
    QCOMPARE(records.value().size(), std::size_t(1));
    QCOMPARE(records.value().front().name, S(restored));
    // The key is the new name and no longer k: the restore writes a row of its own and does not
    // bring back the old one.
    QCOMPARE(records.value().front().key, S(restored));
    QCOMPARE(records.value().front().id, back.value());
    QCOMPARE(Get(QStringLiteral("files/") + QString::fromUtf8(restored) + QStringLiteral(".txt")),
             QByteArray("body"));
}

// .codalune a file: no versions can be kept, but the notebook is still usable, and its saves
// go on.
void NotebookHistoryTest::saveGoesOnWhenTheHistoryFolderIsAFile() {
    Put(QStringLiteral("codalune.cdl"), "[g]\r\na = a\r\n");
    Put(QStringLiteral("files/a.txt"), "old");
    // In place before the first save, so the notebook has no chance to make a folder of that name,
    // and there is nowhere to keep the old body.
    Put(QStringLiteral(".codalune"), "not a folder");
    const auto saved = m_notebook->SaveBody("a", "new", m_notebook->StampBody("a"));
    QVERIFY2(saved.ok(), session::FaultText(saved).c_str());
    QCOMPARE(Get(QStringLiteral("files/a.txt")), QByteArray("new"));
    // The save has to leave this file alone; it may not clear it away to make room for versions.
    QCOMPARE(Get(QStringLiteral(".codalune")), QByteArray("not a folder"));
    const auto versions = m_notebook->Versions("a");
    // A request for the versions must fail openly, because an empty list would tell the user that
    // the record was never changed.
    QVERIFY(!versions);
    QVERIFY2(Q(session::FaultText(versions))
                 .contains(QString::fromUtf8(u8"на месте каталога находится файл")),
             qPrintable(Q(session::FaultText(versions))));
}

// --- failures -------------------------------------------------------------------------------

// inject: "history-file" .codalune is a file, so nothing can go into it; "full" writes fail
// as on a full disk (RLIMIT_FSIZE) from the first bytes on; "index-full" the limit lets the
// trash's small files through but not the (larger) index; "locked" another Codalune holds
// codalune.cdl.
void NotebookHistoryTest::failures_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("inject");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("reason");

    // The row's name is put together in a temporary string, which is enough because newRow copies
    // it.
    auto row = [](const char* op, const char* inject, Fault fault, const char8_t* reason) {
        QTest::newRow((std::string(op) + ", " + inject).c_str())
            << QString::fromLatin1(op) << QString::fromLatin1(inject) << fault
            << QString::fromUtf8(reason);
    };
    row("delete", "history-file", Fault::HistoryFailed,
        u8"не удалось переместить запись в корзину: на месте каталога находится файл");
    // The trash is written before the index. On a disk that takes nothing it is therefore the
    // trash that fails, while "index-full" gets past it and fails at the index.
    row("delete", "full", Fault::HistoryFailed, u8"не удалось переместить запись в корзину");
    row("delete", "index-full", Fault::IndexNotWritten, u8"не удалось записать codalune.cdl");
    row("delete", "locked", Fault::IndexUnavailable, u8"codalune.cdl");
    row("deleteGroup", "history-file", Fault::HistoryFailed, u8"запись «a»");
    row("deleteGroup", "index-full", Fault::IndexNotWritten, u8"не удалось записать codalune.cdl");
    row("restore", "index-full", Fault::IndexNotWritten, u8"не удалось записать codalune.cdl");
    row("restore", "locked", Fault::IndexUnavailable, u8"codalune.cdl");
    // The same full disk is reported differently by the two operations: save answers with the body
    // it could not write, restoreVersion with the history.
    row("save", "full", Fault::BodyNotWritten, u8"Прежнее содержимое файла не изменено");
    row("restoreVersion", "full", Fault::HistoryFailed, u8"");
}

void NotebookHistoryTest::failures() {
    QFETCH(QString, op);
    QFETCH(QString, inject);
    QFETCH(Fault, fault);
    QFETCH(QString, reason);

    // Large enough that its write-back needs more than the trash's few small files.
    QByteArray index = "; " + QByteArray(400, 'x') + "\r\n[g]\r\na = a\r\nb = b\r\n";
    // The index takes 423 bytes, 416 without the row of a and 404 without the whole group, so each
    // form of it exceeds the limit of 300 used for "index-full".
    Put(QStringLiteral("codalune.cdl"), index);
    Put(QStringLiteral("files/a.txt"), "A1\r\n");
    Put(QStringLiteral("files/b.txt"), "B\r\n");
    std::string trashId;
    std::string versionId;
    // These two operations need something in the history to work on. It is made here, before a
    // limit or a lock could get in the way.
    if (op == QLatin1String("restore")) {
        QVERIFY(m_notebook->Delete(IdOf("g", "a")).ok());
        trashId = m_notebook->Trash().value().front().id;
    }
    if (op == QLatin1String("restoreVersion")) {
        QVERIFY(m_notebook->SaveBody("a", "A2 with a longer text\r\n", m_notebook->StampBody("a"))
                    .ok());
        versionId = m_notebook->Versions("a").value().front().id;
    }
    // The rows that use this have made no history so far, so the name .codalune is still free for
    // a plain file.
    if (inject == QLatin1String("history-file"))
        Put(QStringLiteral(".codalune"), "not a folder");
    int lockFd = -1;
    if (inject == QLatin1String("locked")) {
        // The lock belongs to this open of the file and not to the process, so the notebook meets
        // it when it opens the index itself.
        lockFd = ::open(qPrintable(At(QStringLiteral("codalune.cdl"))), O_RDONLY);
        QVERIFY(lockFd >= 0 && ::flock(lockFd, LOCK_EX) == 0);
    }
    const fixture::FolderTree before = Tree(false);
    const QStringList trashBefore = TrashIds();
    const QStringList versionsBefore = VersionIds("a");

    store::Fault got = Fault::None;
    std::string told;
    {
        // Ends with the block, so that the listings and comparisons below run without the limit.
        std::unique_ptr<FileSizeLimit> limit;
        // Two bytes stop even the smallest body here, "B" with its line end, which takes three.
        if (inject == QLatin1String("full"))
            limit = std::make_unique<FileSizeLimit>(2);
        if (inject == QLatin1String("index-full"))
            limit = std::make_unique<FileSizeLimit>(300);
        // Generic because the operations return different types. It copies the fault and the text,
        // since the result itself is gone when the checks run.
        auto take = [&](const auto& result) {
            got = result.fault();
            told = session::FaultText(result);
        };
        if (op == QLatin1String("delete"))
            take(m_notebook->Delete(IdOf("g", "a")));
        else if (op == QLatin1String("deleteGroup"))
            take(m_notebook->DeleteGroup("g"));
        else if (op == QLatin1String("restore"))
            take(m_notebook->RestoreFromTrash(trashId, "g"));
        else if (op == QLatin1String("save"))
            take(m_notebook->SaveBody("a", "A new body longer than the limit\r\n",
                                      m_notebook->StampBody("a")));
        else if (op == QLatin1String("restoreVersion"))
            take(m_notebook->RestoreVersion("a", versionId));
        else
            QFAIL("unknown operation");
    }
    if (lockFd >= 0)
        ::close(lockFd);

    QCOMPARE(got, fault);
    QVERIFY2(Q(told).contains(reason), qPrintable(Q(told)));
    // A failure at the index comes after the first steps are done, so these have to be undone: the
    // body must be back under files/.
    QCOMPARE(Tree(false), before);
    // With a plain file in place of the folder there is no history to list, and comparing the
    // snapshots has to be enough.
    if (inject != QLatin1String("history-file")) {
        QCOMPARE(TrashIds(), trashBefore);
        QCOMPARE(VersionIds("a"), versionsBefore);
    }
}

QTEST_GUILESS_MAIN(NotebookHistoryTest)

#include "notebook_history_test.moc"
