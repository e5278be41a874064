// The session on a notebook: every change reaches the listeners once, the open record follows
// its own renames and moves with its recovery text, and a save finds out where another program
// put the record.

#include "session/open_record.h"
#include "store/recovery.h"
#include "support/notebook_folder.h"

#include <QTest>

#include <functional>
#include <string>
#include <vector>

using session::RecordChange;
using Kind = session::RecordChange::Kind;

// QTest::addColumn<Step> and QFETCH carry the steps through Qt's meta-type system, so the type is
// declared to it here. The macro has to stand at global scope and before the first use. The alias
// Step below names this same type and needs no declaration of its own.
Q_DECLARE_METATYPE(std::function<void(session::RecordSession&)>)

namespace {

// What a listener heard, one line per change: "kind old-group/old-name > group/name *" (the
// star for the open record).
QString Line(const RecordChange& change) {
    // Indexed by the number of change.kind, so the words must stay in the order of the Kind
    // enumerators. The index is not checked: a kind added to the enum needs its word at the same
    // place here.
    static const char* const kNames[] = {"notebook", "opened",  "closed",  "saved",
                                         "created",  "deleted", "renamed", "moved",
                                         "groups",   "outside", "unsaved"};
    QString line = QString::fromLatin1(kNames[int(change.kind)]);
    // One filled half is enough to print the pair, and the slash stays. A group's own change has
    // no record name, so renaming g to k reads "groups g/ > k/".
    if (!change.oldGroup.empty() || !change.oldName.empty())
        line += QStringLiteral(" %1/%2 >")
                    .arg(QString::fromStdString(change.oldGroup),
                         QString::fromStdString(change.oldName));
    // Left out when both halves are empty, so a deleted group ends at the arrow: "groups g/ >".
    if (!change.group.empty() || !change.name.empty())
        line += QStringLiteral(" %1/%2").arg(QString::fromStdString(change.group),
                                             QString::fromStdString(change.name));
    if (change.openRecord)
        line += QStringLiteral(" *");
    return line;
}

using Step = std::function<void(session::RecordSession&)>;

// Looks the id up by name in the index as it stands at the call. The group must exist, because
// value() is taken unchecked; a name that is not in it gives a default-constructed id.
store::RecordId EntryOf(const store::Notebook& notebook, const std::string& group,
                        const std::string& name) {
    for (const store::Record& record : notebook.Records(group).value())
        if (record.name == name)
            return record.id;
    return {};
}

} // namespace

// One session object serves every test and every data row, while the folder under it is made and
// dropped around each. Whatever the session remembers must therefore be reset in init(). QObject
// stays the first base, as moc requires.
class OpenRecordTest : public QObject, public fixture::NotebookFolder {
    Q_OBJECT

    session::RecordSession m_session;
    // Filled by the listener in the order of arrival and compared as a whole list, so a missing,
    // doubled or reordered change fails the test.
    QStringList m_heard;

    std::string Folder() const { return m_dir->path().toStdString(); }
    // Asks the store by folder alone, not the session, so the tests see what a later run would
    // find there.
    std::vector<store::history::Recovery> Recoveries() const {
        return store::history::ListRecoveries(Folder()).value();
    }

private slots:
    // The files are put in place before the session is pointed at the folder. Record g/a is then
    // open at the start of each test, with files/a.txt as its body.
    void init() {
        Make();
        // Group h starts empty, as the place for records that are created or moved.
        Put(QStringLiteral("codalune.cdl"), "[g]\r\na = a\r\nb = b\r\n[h]\r\n");
        Put(QStringLiteral("files/a.txt"), "A\r\n");
        Put(QStringLiteral("files/b.txt"), "B\r\n");
        m_heard.clear();
        // The session outlives the test. Without this the listener of the test before would still
        // be there, and each change would be noted twice.
        m_session.ClearListeners();
        m_session.UseNotebook(Folder());
        m_session.Listen([this](const RecordChange& change) { m_heard << Line(change); });
        QVERIFY(m_session.Open("g", "a"));
        // Choosing the notebook and opening the record may be heard too; the tests count from
        // here.
        m_heard.clear();
    }
    // The session leaves the folder before the fixture drops it, not after.
    void cleanup() {
        m_session.UseNotebook("/");
        Drop();
    }

    // Each change of the notebook, made through the session, is heard once, as what it was.
    void everyChangeIsHeard_data() {
        // A row is a step and the complete list it must cause. QVERIFY inside a step returns from
        // the lambda only: the row is marked failed, yet the comparison after the step still runs.
        QTest::addColumn<Step>("step");
        QTest::addColumn<QStringList>("heard");
        QTest::newRow("save") << Step([](session::RecordSession& s) { QVERIFY(s.Save("A2\r\n")); })
                              << QStringList{QStringLiteral("saved g/a *")};
        QTest::newRow("create") << Step([](session::RecordSession& s) {
            QVERIFY(s.Create("h", "c"));
        }) << QStringList{QStringLiteral("created h/c")};
        QTest::newRow("delete another") << Step([](session::RecordSession& s) {
            QVERIFY(s.Delete(EntryOf(s.Notebook(), "g", "b")));
        }) << QStringList{QStringLiteral("deleted g/b")};
        // Two changes in this order: the deletion without the star, then the closing with it.
        QTest::newRow("delete the open one") << Step([](session::RecordSession& s) {
            QVERIFY(s.Delete(EntryOf(s.Notebook(), "g", "a")));
            QVERIFY(!s.IsOpen());
        }) << QStringList{QStringLiteral("deleted g/a"), QStringLiteral("closed g/a *")};
        QTest::newRow("rename another") << Step([](session::RecordSession& s) {
            QVERIFY(s.Rename(EntryOf(s.Notebook(), "g", "b"), "c"));
        }) << QStringList{QStringLiteral("renamed g/b > g/c")};
        QTest::newRow("rename the open one") << Step([](session::RecordSession& s) {
            QVERIFY(s.Rename(EntryOf(s.Notebook(), "g", "a"), "c"));
            QCOMPARE(s.Name(), std::string("c"));
        }) << QStringList{QStringLiteral("renamed g/a > g/c *")};
        QTest::newRow("move the open one") << Step([](session::RecordSession& s) {
            QVERIFY(s.MoveToGroup(EntryOf(s.Notebook(), "g", "a"), "h"));
            QCOMPARE(s.Group(), std::string("h"));
        }) << QStringList{QStringLiteral("moved g/a > h/a *")};
        // The open record's own move comes first, then the group's change. Record b moves along
        // with the group but gets no line.
        QTest::newRow("rename the open record's group") << Step([](session::RecordSession& s) {
            QVERIFY(s.RenameGroup("g", "k"));
            QCOMPARE(s.Group(), std::string("k"));
        }) << QStringList{QStringLiteral("moved g/a > k/a *"), QStringLiteral("groups g/ > k/")};
        // The reverse order of a group rename: first the group goes, then the open record closes.
        // DeleteGroup is given the list of records read just before.
        QTest::newRow("delete the open record's group") << Step([](session::RecordSession& s) {
            const auto records = s.Notebook().Records("g").value();
            QVERIFY(s.DeleteGroup("g", records));
            QVERIFY(!s.IsOpen());
        }) << QStringList{QStringLiteral("groups g/ >"), QStringLiteral("closed g/a *")};
        // A restored record is heard as "created"; there is no word of its own for it. The trash
        // entry taken is the one that the line above has just made.
        QTest::newRow("restore from the trash") << Step([](session::RecordSession& s) {
            QVERIFY(s.Delete(EntryOf(s.Notebook(), "g", "b")));
            QVERIFY(s.RestoreFromTrash(s.Notebook().Trash().value().at(0).id, "g"));
        }) << QStringList{QStringLiteral("deleted g/b"), QStringLiteral("created g/b")};
        QTest::newRow("restore a version")
            << Step([](session::RecordSession& s) {
                   // The first save leaves an earlier version to restore. The restore itself is
                   // heard as "saved". If the session kept the stamp from before the restore, the
                   // last save would be refused as an outside change.
                   QVERIFY(s.Save("A2\r\n"));
                   QVERIFY(s.RestoreVersion(s.Notebook().Versions("a").value().at(0).id));
                   QVERIFY(s.Save("A3\r\n")); // its stamp is the restored body's
               })
            << QStringList{QStringLiteral("saved g/a *"), QStringLiteral("saved g/a *"),
                           QStringLiteral("saved g/a *")};
        // Three calls but two lines: setting the mark again changes nothing and is silent. Setting
        // and clearing read the same, as the line does not carry the mark's value.
        QTest::newRow("unsaved mark") << Step([](session::RecordSession& s) {
            s.SetUnsaved(true);
            s.SetUnsaved(true);
            s.SetUnsaved(false);
        }) << QStringList{QStringLiteral("unsaved g/a *"), QStringLiteral("unsaved g/a *")};
    }
    void everyChangeIsHeard() {
        QFETCH(Step, step);
        QFETCH(QStringList, heard);
        step(m_session);
        QCOMPARE(m_heard, heard);
    }

    // A body written by another program is heard, once; written again with the same bytes, it
    // is not, and the stamp follows.
    void outsideChangeOfTheBodyIsHeard() {
        store::FileStamp now;
        // The same bytes that init() wrote, so only the file's stamp can differ and the contents
        // decide.
        Put(QStringLiteral("files/a.txt"), "A\r\n");
        QCOMPARE(m_session.CheckBody(&now), store::FileChange::TouchedOnly);
        QCOMPARE(m_heard, QStringList());
        Put(QStringLiteral("files/a.txt"), "other\r\n");
        QCOMPARE(m_session.CheckBody(&now), store::FileChange::Changed);
        QCOMPARE(m_heard, QStringList{QStringLiteral("outside g/a *")});
        // Not taken until the user has seen it: a save is refused.
        QCOMPARE(m_session.Save("mine\r\n").fault(), store::Fault::BodyChangedOutside);
    }

    // Open A, edits kept for recovery, A renamed to B (or moved), a new A made: the recovery
    // names B, and the new A has none.
    void recoveryFollowsTheOpenRecord_data() {
        // False renames a to B2 inside g, true moves it to h under its old name.
        QTest::addColumn<bool>("move");
        QTest::newRow("renamed") << false;
        QTest::newRow("moved") << true;
    }
    void recoveryFollowsTheOpenRecord() {
        QFETCH(bool, move);
        QCOMPARE(m_session.KeepForRecovery("typed"), 0);
        // Taken before the rename or move, since the recovery gets another file afterwards and
        // this path must then be gone.
        const std::string oldPath = m_session.RecoveryPath();
        const store::RecordId a = EntryOf(m_session.Notebook(), "g", "a");
        if (move)
            QVERIFY(m_session.MoveToGroup(a, "h"));
        else
            QVERIFY(m_session.Rename(a, "B2"));
        // The new record takes the freed place g/a. A recovery still filed under that name would
        // now seem to belong to it.
        QVERIFY(m_session.Create("g", "a"));
        const auto recoveries = Recoveries();
        QCOMPARE(recoveries.size(), std::size_t(1));
        QCOMPARE(recoveries[0].group, std::string(move ? "h" : "g"));
        QCOMPARE(recoveries[0].name, std::string(move ? "a" : "B2"));
        QCOMPARE(store::history::ReadRecovery(Folder(), recoveries[0].id).value().body,
                 std::string("typed"));
        QVERIFY(!QFile::exists(QString::fromStdString(oldPath)));
        // The next keep replaces it; a save takes it away.
        QCOMPARE(m_session.KeepForRecovery("typed more"), 0);
        QCOMPARE(Recoveries().size(), std::size_t(1));
        QVERIFY(m_session.Save("typed more\r\n"));
        QCOMPARE(Recoveries().size(), std::size_t(0));
    }

    // A text restored from an ended session's recovery file follows a rename the same way.
    void restoredTextFollowsTheOpenRecord() {
        // Written through the store, behind the session's back. The session knows nothing of this
        // file until it adopts the id.
        QVERIFY(store::history::WriteRecovery(Folder(), "g", "a",
                                              m_session.Notebook().BodyPath("a"), "restored"));
        const std::string id = Recoveries().at(0).id;
        m_session.AdoptRecovery(id);
        QVERIFY(m_session.Rename(EntryOf(m_session.Notebook(), "g", "a"), "c"));
        const auto recoveries = Recoveries();
        QCOMPARE(recoveries.size(), std::size_t(1));
        QCOMPARE(recoveries[0].name, std::string("c"));
        // The rename gives the recovery a new id, so an id kept from before it no longer serves.
        QVERIFY(recoveries[0].id != id);
        m_session.DropRecovery(); // given up
        QCOMPARE(Recoveries().size(), std::size_t(0));
    }

    // Where another program put the open record: renamed (its body file under the new name),
    // moved (followed), deleted (its body in the trash), or its entry removed from the index.
    void locate_data() {
        QTest::addColumn<Step>("elsewhere"); // on a Notebook of its own, as another program
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("record"); // group/name found; the open record's after
        QTest::newRow("listed") << Step([](session::RecordSession&) {})
                                << int(session::Whereabouts::Kind::Listed) << QStringLiteral("g/a");
        QTest::newRow("renamed") << Step([](session::RecordSession& s) {
            // A second Notebook on the same folder changes the files without telling the session,
            // which has to find out in Locate().
            const store::Notebook other(s.Notebook().Folder());
            QVERIFY(other.Rename(EntryOf(other, "g", "a"), "z"));
        }) << int(session::Whereabouts::Kind::Renamed)
                                 << QStringLiteral("g/z");
        // Still Listed, not Renamed: the record keeps its name a, and only its group differs.
        QTest::newRow("moved") << Step([](session::RecordSession& s) {
            const store::Notebook other(s.Notebook().Folder());
            QVERIFY(other.MoveToGroup(EntryOf(other, "g", "a"), "h"));
        }) << int(session::Whereabouts::Kind::Listed)
                               << QStringLiteral("h/a");
        // Nothing is found, so group and name are both empty and join to a bare "/".
        QTest::newRow("deleted") << Step([](session::RecordSession& s) {
            const store::Notebook other(s.Notebook().Folder());
            QVERIFY(other.Delete(EntryOf(other, "g", "a")));
        }) << int(session::Whereabouts::Kind::Gone)
                                 << QStringLiteral("/");
        // The index lists z in place of a, but the body is still files/a.txt and there is no
        // files/z.txt. A new name without the body under it does not count as a rename, so the
        // answer is Gone.
        QTest::newRow("renamed in the index alone") << Step([](session::RecordSession& s) {
            QFile index(QString::fromStdString(s.Notebook().IndexPath()));
            QVERIFY(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
            index.write("[g]\r\nz = z\r\nb = b\r\n[h]\r\n");
        }) << int(session::Whereabouts::Kind::Gone) << QStringLiteral("/");
    }
    void locate() {
        QFETCH(Step, elsewhere);
        QFETCH(int, kind);
        QFETCH(QString, record);
        elsewhere(m_session);
        const session::Whereabouts where = m_session.Locate();
        QCOMPARE(int(where.kind), kind);
        QCOMPARE(QString::fromStdString(where.record.group + "/" + where.record.name), record);
        if (where.kind == session::Whereabouts::Kind::Listed) {
            // For a listed record Locate() has already updated the session: after the move to h it
            // reports h/a with no call to Follow().
            QCOMPARE(QString::fromStdString(m_session.Group() + "/" + m_session.Name()), record);
            QVERIFY(m_session.Save("saved\r\n")); // into a listed body file
        }
        if (where.kind == session::Whereabouts::Kind::Renamed) {
            // A rename is only reported; the session takes the new name when Follow() is called.
            // The save must then land in files/z.txt and not bring files/a.txt back.
            m_session.Follow(where.record);
            QVERIFY(m_session.Save("saved\r\n"));
            QCOMPARE(Get(QStringLiteral("files/z.txt")), QByteArray("saved\r\n"));
            QVERIFY(!QFile::exists(At(QStringLiteral("files/a.txt"))));
        }
    }
};

// Runs with a QCoreApplication, so no display is needed. The .moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(OpenRecordTest)
#include "open_record_test.moc"
