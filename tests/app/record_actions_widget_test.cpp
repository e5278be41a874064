// The record actions on a real notebook: a temporary directory with codalune.cdl and files/, the
// real MainWindow, events through the loop's HandleEvent, and message boxes answered by a hook.

#include "app/main_window.h"
#include "app/record_actions.h"
#include "app/record_manage_actions.h"
#include "editor/rich_edit.h"
#include "store/index_file.h"
#include "support/file_size_limit.h"
#include "support/languages.h"
#include "support/notebook_fixture.h"
#include "support/rich_edit_probe.h"
#include "toolkit/toolkit_testing.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace fixture;

namespace {

// Each byte becomes one character, so this suits ASCII literals only. Cyrillic literals go through
// U instead, as their UTF-8 bytes would come out here as two wrong characters per letter.
QString L(const char* latin1) {
    return QString::fromLatin1(latin1);
}
// The items keep their order, so an expected list reads from the top row down, which is the
// reverse of the order of the entries in codalune.cdl.
QStringList Ls(std::initializer_list<const char*> items) {
    QStringList list;
    for (const char* item : items)
        list << L(item);
    return list;
}

// That the variable is set at all makes main act as the child; its value is the directory of the
// notebook the child is to open.
constexpr char kChildVariable[] = "CODALUNE_OPEN_FAILURE_CHILD";

} // namespace

// Each test writes body files and an index, builds the window with Start, acts through gadget
// events or by calling an action directly, and then compares the files byte for byte, the gadgets
// and the boxes collected in m_boxes. Posted events wait in the queue until Drain or HandleEvent
// takes them, so a check of what an event did belongs after that call. Record rows run from the
// last entry of the group to the first, which decides the row numbers used throughout.
class RecordActionsTest : public NotebookTest {
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around every data row and not just around every function, so
    // what one row changes for the whole process has to be undone in cleanup.
    void init();
    void cleanup();

    // A slot ending in _data supplies the rows for the slot of the same name. The two are matched
    // by name alone, so they have to be renamed together.
    void listing_data();
    void listing();
    void groupComboEventShowsOtherGroup();
    void groupGoneFromFile();

    void open_data();
    void open();
    void openWithNoRowSelected_data();
    void openWithNoRowSelected();
    void editorAndNameFieldTakeNoStrayText();
    void listPicksOnEnterOrClick();
    void focusKeysAndTabOrder_data();
    void focusKeysAndTabOrder();
    void openFailureEndsProgram_data();
    void openFailureEndsProgram();
    void openFailureTellsTheRealReason_data();
    void openFailureTellsTheRealReason();

    void saveWritesExactBytes_data();
    void saveWritesExactBytes();
    void saveOpenSaveKeepsBody();
    void saveFailureKeepsOldBody_data();
    void saveFailureKeepsOldBody();
    void saveRefusesUnrepresentableText();

    void unsavedEditsAskOnce_data();
    void unsavedEditsAskOnce();
    void clickWithoutEditsAsksNothing();
    void failedSaveHoldsOpenBack();
    void failedSaveKeepsMainWindowOpen();

    void deleteRemovesSelectedRecordOfShownGroup();
    void deleteWithoutSelectionDoesNothing();
    void deleteActsOnRowNotOpenRecord();
    void deleteOfOpenRecordClosesIt_data();
    void deleteOfOpenRecordClosesIt();
    void deleteFindsEntryWhoseKeyDiffers();
    void deleteKeepsBodySharedWithOtherGroup();
    void deleteRefusesNameLeavingFiles();
    void deleteRefusesStaleList();

    void indexFailureIsTold_data();
    void indexFailureIsTold();

    void messagesInBothLanguages_data();
    void messagesInBothLanguages();

private:
    QStringList Groups() const;
    editor::RichEdit* Editor() const;
    void ClickRow(int row);
    void Type(const QString& text);
    int Questions() const;
    QList<Box> Errors() const;

    // Descriptors whose flock on codalune.cdl has to outlast the action under test. Closing a
    // descriptor gives its lock up, so they stay open until cleanup.
    std::vector<int> m_lockFds;
};

void RecordActionsTest::init() {
    EnterNotebook(tk::IDNO);
}

// The undoing sits here because a failed QCOMPARE returns from the test at once and would skip
// anything at the test's end. Russian is set again since the other tests expect Russian texts, and
// the locks are dropped so that none is held into the next row.
void RecordActionsTest::cleanup() {
    LeaveNotebook();
    languages::Use(languages::Russian());
    for (int fd : m_lockFds)
        ::close(fd);
    m_lockFds.clear();
}

// Reads the items of the combo itself and not codalune.cdl, so a test can tell a list that is out
// of step with the file from one that was read again.
QStringList RecordActionsTest::Groups() const {
    QStringList groups;
    for (int i = 0; i < tk::CountGadgetItems(app::GroupCombo); ++i)
        groups << Q(tk::GetGadgetItemText(app::GroupCombo, i));
    return groups;
}

// Looked up anew on each call, so no test keeps a pointer to an editor that went away with its
// window. The cast gives null if the gadget is of another class.
editor::RichEdit* RecordActionsTest::Editor() const {
    return qobject_cast<editor::RichEdit*>(tk::GadgetID(app::NoteEditor));
}

// A real mouse click on a row: the list raises the selection event and then the click.
void RecordActionsTest::ClickRow(int row) {
    auto* list = qobject_cast<QTableWidget*>(tk::GadgetID(app::RecordList));
    // A failure here returns from this helper only. The test that called it runs on, though Qt
    // Test has already marked it as failed.
    QVERIFY(list);
    // visualRect answers in the coordinates of the viewport, so the click has to be sent to the
    // viewport and not to the table itself.
    const QRect cell = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    Drain();
}

// The caret goes to the end first, so the typed text follows the last line break: a body "A
// body\r\n" is shown as "A body\n", and typing "!" makes it "A body\n!". The keys arrive as key
// events, as a user's would, whereas setPlainText replaces the text from the program's side.
void RecordActionsTest::Type(const QString& text) {
    editor::RichEditProbe::View(Editor())->moveCursor(QTextCursor::End);
    QTest::keyClicks(Editor(), text);
    Drain();
}

// The low four bits of the flags hold the set of buttons, so the mask drops the icon bits before
// the comparison. Both kinds of question count, with and without Cancel.
int RecordActionsTest::Questions() const {
    return int(std::count_if(m_boxes.begin(), m_boxes.end(), [](const Box& b) {
        const int kind = b.flags & 0x0F;
        return kind == tk::MB_YESNO || kind == tk::MB_YESNOCANCEL;
    }));
}

// Picks the boxes by their icon bit and keeps the order in which they were shown, so the last item
// is the latest error.
QList<Box> RecordActionsTest::Errors() const {
    QList<Box> errors;
    for (const Box& b : m_boxes)
        if (b.flags & tk::MB_ICONERROR)
            errors << b;
    return errors;
}

// --- listing -------------------------------------------------------------------------------

void RecordActionsTest::listing_data() {
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("rows");

    // The line starting with a semicolon is no entry and gets no row. Entries a, b, c come out as
    // c, b, a, and only the first group's entries are listed.
    QTest::newRow("keys a, b, c of the first group: rows c, b, a")
        << B(u8"[Мои записи]\r\na = a\r\n; hidden\r\nb = b\r\nc = c\r\n[Другое]\r\nx = x\r\n")
        << QStringList{U(u8"Мои записи"), U(u8"Другое")} << Ls({"c", "b", "a"});
    // Entries above any group header still fill the record list although the combo stays empty.
    QTest::newRow("file without groups: values of the top section, reversed")
        << QByteArray("k1 = one\r\nk2 = two\r\n") << QStringList{} << Ls({"two", "one"});
    QTest::newRow("notebook from Windows: Cyrillic names in Windows-1251")
        << B(u8"[Мои записи]\r\nПауза = Пауза\r\nЦикл = Цикл\r\n") << QStringList{U(u8"Мои записи")}
        << QStringList{U(u8"Цикл"), U(u8"Пауза")};
    // The null array, as opposed to an empty one, stands for no index file: listing expects
    // codalune.cdl to exist exactly when the array is not null.
    QTest::newRow("no index file: both empty") << QByteArray() << QStringList{} << QStringList{};
}

void RecordActionsTest::listing() {
    QFETCH(QByteArray, index);
    QFETCH(QStringList, groups);
    QFETCH(QStringList, rows);
    Start(index);
    QCOMPARE(Groups(), groups);
    // value(0) gives an empty string for an empty list, so the same line also checks that the
    // combo shows nothing when there are no groups.
    QCOMPARE(Q(tk::GetGadgetText(app::GroupCombo)), groups.value(0));
    QCOMPARE(Rows(), rows);
    QVERIFY(m_boxes.isEmpty());
    // Starting on a directory without codalune.cdl must not create one.
    QCOMPARE(QFileInfo::exists(QStringLiteral("codalune.cdl")), !index.isNull());
}

void RecordActionsTest::groupComboEventShowsOtherGroup() {
    Start("[one]\r\na = a\r\n[two]\r\nx = x\r\ny = y\r\n");
    // Item 1 is the group two. Its entries x, y have to replace the a of the first group and
    // appear as y, x.
    tk::SetGadgetState(app::GroupCombo, 1);
    tk::PostGadgetEvent(app::GroupCombo, tk::GadgetEventType::Change);
    Drain();
    QCOMPARE(Rows(), (Ls({"y", "x"})));
}

// The combo's event, queued before the watch's report of the change, finds the group gone; the
// report then reads the groups again.
void RecordActionsTest::groupGoneFromFile() {
    Start("[one]\r\na = a\r\n[two]\r\nx = x\r\n");
    // The file changes after the window has read it, so the combo still offers two while the group
    // is already gone from the disk.
    Put(QStringLiteral("codalune.cdl"), "[one]\r\na = a\r\n");
    tk::SetGadgetState(app::GroupCombo, 1);
    tk::PostGadgetEvent(app::GroupCombo, tk::GadgetEventType::ListClosed);
    // One event is taken by hand instead of calling Drain, so the rows can be checked between the
    // combo's event and the watch's report. Drain might handle both, and the empty list in between
    // would not be seen.
    QCOMPARE(app::HandleEvent(tk::WindowEvent()), true);
    QCOMPARE(tk::EventGadget(), int(app::GroupCombo));
    QCOMPARE(Rows(), QStringList{});
    // QTRY_COMPARE evaluates its expression again and again until it matches. The comma operator
    // makes each try run the waiting events first, without which the report would never be
    // handled.
    QTRY_COMPARE((Drain(), Groups()), QStringList{QStringLiteral("one")});
    QCOMPARE(Rows(), QStringList{QStringLiteral("a")});
    // Reading the groups again must leave the file exactly as the other program wrote it.
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), QByteArray("[one]\r\na = a\r\n"));
}

// --- opening -------------------------------------------------------------------------------

void RecordActionsTest::open_data() {
    QTest::addColumn<QByteArray>("name"); // Windows-1251
    QTest::addColumn<QString>("file");    // as the file system names it
    QTest::addColumn<QByteArray>("body"); // null: no body file yet
    QTest::addColumn<QString>("shown");

    // Opening a record without a body makes an empty file, zero bytes long. The CR LF that ends a
    // saved body comes only with a save.
    QTest::newRow("missing body file is created empty")
        << QByteArray("abc") << "files/abc.txt" << QByteArray() << "";
    QTest::newRow("body bytes as they are, Windows-1251")
        << QByteArray("abc") << "files/abc.txt" << B(u8"Пауза 5\r\n; конец\r\n")
        << U(u8"Пауза 5\n; конец\n");
    // The name is Windows-1251 in the index but UTF-8 in the file system, so the same bytes must
    // not be used for both.
    QTest::newRow("Cyrillic name is a UTF-8 file name")
        << B(u8"Пауза") << U(u8"files/Пауза.txt") << QByteArray("Delay(5)") << "Delay(5)";
    // The length is given because a plain literal would end at the NUL: 6 bytes, the NUL and 5
    // more make 12. Only the display replaces the byte; the file has to stay as it was.
    QTest::newRow("a NUL byte is shown as a placeholder")
        << QByteArray("abc") << "files/abc.txt" << QByteArray("before\0after", 12)
        << QStringLiteral("before\u2400after");
}

void RecordActionsTest::open() {
    QFETCH(QByteArray, name);
    QFETCH(QString, file);
    QFETCH(QByteArray, body);
    QFETCH(QString, shown);
    // Opening creates a missing body file but not its directory, so the row without a body needs
    // the directory made here.
    QDir().mkdir(QStringLiteral("files"));
    if (!body.isNull())
        Put(file, body);
    // The record under test is written last in the group and so stands in row 0, with other below
    // it.
    Start("[g]\r\nother = other\r\n" + name + " = " + name + "\r\n");
    QCOMPARE(Rows().value(0), Q(name.toStdString()));
    ClickRow(0);
    // The field's text and the name of the record's file are both compared as the Windows-1251
    // bytes of the index. Only the path checked on disk is in the file system's encoding.
    QCOMPARE(tk::GetGadgetText(app::NameField), name.toStdString());
    QCOMPARE(app::CurrentRecordFile(), name.toStdString() + ".txt");
    QCOMPARE(Editor()->toPlainText(), shown);
    QVERIFY(QFileInfo(file).isFile());
    QCOMPARE(Get(file), body.isNull() ? QByteArray("") : body);
    QVERIFY(m_boxes.isEmpty());
}

// A click beside the rows (below the last one) names no record: nothing opens, the open record
// stays as it was with its edits, and a files/.txt stays untouched.
void RecordActionsTest::openWithNoRowSelected_data() {
    QTest::addColumn<bool>("recordOpen");
    QTest::addColumn<bool>("dotTxt"); // files/.txt exists
    QTest::newRow("none open") << false << false;
    QTest::newRow("none open, files/.txt there") << false << true;
    QTest::newRow("a open with edits") << true << false;
    QTest::newRow("a open with edits, files/.txt there") << true << true;
}

void RecordActionsTest::openWithNoRowSelected() {
    QFETCH(bool, recordOpen);
    QFETCH(bool, dotTxt);
    // An empty name with .txt added gives files/.txt. Code that took "no row" for an empty name
    // would create, read or overwrite just this file, so the test runs both with it and without
    // it.
    if (dotTxt)
        Put(QStringLiteral("files/.txt"), "dot\r\n");
    Put(QStringLiteral("files/a.txt"), "A\r\n");
    Start("[g]\r\na = a\r\n");
    if (recordOpen) {
        ClickRow(0);
        Type(QStringLiteral("!"));
    }
    // Taken before the clicks, so the same checks serve the rows with a record open and those
    // without; with none open the name is empty.
    const std::string open = app::CurrentRecordFile();
    const QString text = Editor()->toPlainText();
    auto* list = qobject_cast<QTableWidget*>(tk::GadgetID(app::RecordList));
    // The list has a single row, so a point 40 pixels under its lower edge hits the viewport but
    // no item.
    const QPoint below(10, list->visualRect(list->model()->index(0, 0)).bottom() + 40);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, below);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, below);
    Drain();
    // The event only waits in the queue here. The selection is cleared before Drain, so the
    // handler meets a click with no row selected whatever the mouse clicks left behind.
    tk::PostGadgetEvent(app::RecordList, tk::GadgetEventType::LeftClick); // no row selected
    tk::SetGadgetState(app::RecordList, -1);
    Drain();
    QCOMPARE(app::CurrentRecordFile(), open);
    QCOMPARE(Editor()->toPlainText(), text);
    // Only the rows that opened a record typed into it, so the flag must still equal recordOpen:
    // the edits are neither lost nor made up.
    QCOMPARE(app::HasUnsavedEdits(), recordOpen);
    QCOMPARE(QFileInfo::exists(QStringLiteral("files/.txt")), dotTxt);
    if (dotTxt)
        QCOMPARE(Get(QStringLiteral("files/.txt")), QByteArray("dot\r\n"));
    QVERIFY(!tk::IsWindow(app::NameWindow)); // the double-click renamed nothing either
    QVERIFY(m_boxes.isEmpty());
}

// The failure path ends the process, so it runs in a child: this test program started again
// with kChildVariable naming the notebook (see main below).
void RecordActionsTest::openFailureEndsProgram_data() {
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<QString>("obstacle");   // "nofiles": no files directory; else a directory
    // Paths relative to the notebook, covering both where the name would lead if taken as a path
    // and what a cut or altered name might have made.
    QTest::addColumn<QStringList>("absent"); // what must not exist afterwards

    QTest::newRow("name with a slash")
        << QByteArray("[g]\r\na/b = a/b\r\n") << "" << Ls({"files/a", "files/a/b.txt"});
    // Joined to files/ this name gives files/../outside.txt, which is outside.txt in the
    // notebook's own directory.
    QTest::newRow("name leading out of files") << QByteArray("[g]\r\n../outside = ../outside\r\n")
                                               << "" << Ls({"outside.txt", "files/...txt"});
    // On Linux a backslash is an ordinary character of a file name, so the system would accept
    // this one. The name is refused all the same.
    QTest::newRow("name with a backslash")
        << QByteArray("[g]\r\n..\\x = ..\\x\r\n") << "" << Ls({"files/..\\x.txt"});
    // With .txt added the name would be the plain file files/...txt, which leads nowhere else, yet
    // the name is refused as well.
    QTest::newRow("name that is ..")
        << QByteArray("[g]\r\n.. = ..\r\n") << "" << Ls({"files/...txt"});
}

// A body file the system will not make or read, for a name that makes one: the reason as it is,
// no record open, and the program goes on.
void RecordActionsTest::openFailureTellsTheRealReason_data() {
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("reason");
    // The wording tells two cases apart: without the directory the body cannot be created, while
    // in the other rows something of the wrong kind stands in the way of opening it.
    QTest::newRow("no files directory")
        << "nofiles" << U(u8"файл не удалось создать: каталог не найден.");
    QTest::newRow("a directory where the body file should be")
        << "directory" << U(u8"файл не удалось открыть: на месте файла находится каталог.");
    QTest::newRow("files is a regular file")
        << "filesfile" << U(u8"файл не удалось открыть: на месте каталога находится файл.");
}

void RecordActionsTest::openFailureTellsTheRealReason() {
    QFETCH(QString, obstacle);
    QFETCH(QString, reason);
    // The window is built while the notebook is still whole. The obstacle comes afterwards, so
    // what is tested is the opening and not the start.
    Start("[g]\r\na = a\r\n");
    QVERIFY(QDir(QStringLiteral("files")).removeRecursively());
    if (obstacle == QLatin1String("directory"))
        QVERIFY(QDir().mkpath(QStringLiteral("files/a.txt")));
    else if (obstacle == QLatin1String("filesfile"))
        Put(QStringLiteral("files"), "not a folder");
    tk::SetGadgetState(app::RecordList, 0);
    // Called directly to see its result. A failure of the file system lets the program go on,
    // unlike a name that leaves files/, for which the result is EndProgram.
    QCOMPARE(app::OpenRecord(), app::AfterOpen::Continue);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].flags, tk::MB_OK | tk::MB_ICONERROR);
    QCOMPARE(m_boxes[0].text, U(u8"Запись «a» не открыта. Файл files/a.txt: ") + reason);
    // An empty file name is how the program tells that no record is open.
    QCOMPARE(app::CurrentRecordFile(), std::string());
    if (obstacle == QLatin1String("nofiles"))
        QVERIFY(!QFileInfo::exists(QStringLiteral("files")));
}

void RecordActionsTest::openFailureEndsProgram() {
    QFETCH(QByteArray, index);
    QFETCH(QString, obstacle);
    QFETCH(QStringList, absent);
    Put(QStringLiteral("codalune.cdl"), index);
    // An obstacle other than "nofiles" or the empty string is the path of a directory to create,
    // so files/ has to exist before it.
    if (obstacle != QLatin1String("nofiles")) {
        QVERIFY(QDir().mkdir(QStringLiteral("files")));
        if (!obstacle.isEmpty())
            QVERIFY(QDir().mkdir(obstacle));
    }

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child inherits the rest of the environment, which it needs to show windows on the same
    // platform as this process.
    env.insert(QString::fromLatin1(kChildVariable), m_dir.path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    // The child's loop ends only if the refused name ends the program. If it went on running, this
    // wait would give up after 30 seconds and the test would fail instead of hanging.
    QVERIFY(child.waitForFinished(30000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    // The line has the form the child's hook prints: flags, title, text. The title is empty, hence
    // the two bars next to each other.
    const QString box = QStringLiteral("BOX|%1||").arg(tk::MB_ICONERROR) +
                        U(u8"Файл не обноружен! В названии не допустимый знак! Удалить вручную "
                          u8"запись из codalune.cdl!\n");
    // The whole output is compared and not searched, so a second box or a changed text fails as
    // well.
    QCOMPARE(out, box); // the box, then the end
    for (const QString& path : absent)
        QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
    // The message asks the user to remove the entry by hand, so the program must not have touched
    // the index itself.
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), index);
}

// --- saving --------------------------------------------------------------------------------

void RecordActionsTest::saveWritesExactBytes_data() {
    QTest::addColumn<QString>("text"); // what NoteEditor holds
    QTest::addColumn<QByteArray>("bytes");

    // Every line break becomes CR LF, and one more is added only when the text does not already
    // end with a break: "a\nb" gets one, "a\n" gets none.
    QTest::newRow("text and one CR LF") << "a\nb" << QByteArray("a\r\nb\r\n");
    // Empty text does not end with a break, so it still gets its CR LF: a saved empty record has 2
    // bytes, one just created by opening has 0.
    QTest::newRow("empty editor: CR LF") << "" << QByteArray("\r\n");
    QTest::newRow("text ending with a line break: no second one") << "a\n" << QByteArray("a\r\n");
    QTest::newRow("empty last lines stay as they are") << "a\n\n" << QByteArray("a\r\n\r\n");
    QTest::newRow("Cyrillic in Windows-1251") << U(u8"Ёжик") << B(u8"Ёжик\r\n");
}

void RecordActionsTest::saveWritesExactBytes() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    // The old body is longer than any of the new ones, so a tail left behind by writing over it
    // would show in the comparison.
    Put(QStringLiteral("files/r.txt"), "old body that is longer than the new one\r\n");
    Start("[g]\r\nr = r\r\n");
    ClickRow(0);
    editor::RichEditProbe::View(Editor())->setPlainText(text);
    // Goes through the button's event, so the way from the gadget to the save is tested along with
    // the bytes.
    tk::PostGadgetEvent(app::SaveButton, tk::GadgetEventType::LeftClick);
    Drain();
    QCOMPARE(Get(QStringLiteral("files/r.txt")), bytes);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].title, QStringLiteral("Ok"));
    QCOMPARE(m_boxes[0].text, U(u8"Фаил сохранен"));
    QCOMPARE(m_boxes[0].flags, tk::MB_OK);
    // Hidden files are listed too, as a temporary file might have a name starting with a dot.
    QCOMPARE(QDir(QStringLiteral("files")).entryList(QDir::Files | QDir::Hidden),
             Ls({"r.txt"})); // no temporary file left
}

// The body ends with CR LF, which the editor shows as a final line break. If a save added another
// one regardless, the file would grow by 2 bytes in each of the three rounds.
void RecordActionsTest::saveOpenSaveKeepsBody() {
    const QByteArray body("If a = 1\r\n  Debug a\r\nEndIf\r\n");
    Put(QStringLiteral("files/r.txt"), body);
    Start("[g]\r\nr = r\r\n");
    for (int round = 0; round < 3; ++round) {
        ClickRow(0);
        QVERIFY(app::SaveRecord());
        QCOMPARE(Get(QStringLiteral("files/r.txt")), body);
    }
}

void RecordActionsTest::saveFailureKeepsOldBody_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");

    QTest::newRow("write fails half-way (file size limit)") << "limit" << U(u8"файл слишком велик");
    QTest::newRow("a directory where the body file should be")
        << "directory" << U(u8"на месте файла находится каталог");
    QTest::newRow("files directory gone") << "nofiles" << U(u8"каталог не найден");
    QTest::newRow("no record open yet") << "noRecord" << U(u8"Запись не открыта");
}

void RecordActionsTest::saveFailureKeepsOldBody() {
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    const QByteArray old("old body\r\n");
    Put(QStringLiteral("files/r.txt"), old);
    Start("[g]\r\nr = r\r\n");
    // Without the click no record is open. The text set below then has nowhere to go, and the save
    // has to say so.
    if (fault != QLatin1String("noRecord"))
        ClickRow(0);
    editor::RichEditProbe::View(Editor())->setPlainText(
        QStringLiteral("a new body, well past the size limit of the test"));
    // Starts as true, so the check further down can pass only if a save really ran and reported
    // its failure.
    bool saved = true;
    if (fault == QLatin1String("limit")) {
        // The new body is longer than 8 bytes, so the write breaks off part of the way. The old
        // body can survive that only if it is not cut short before the new one is complete. The
        // limit object lives just for this block, so the checks run without it.
        const FileSizeLimit limit(8);
        saved = app::SaveRecord();
    } else {
        if (fault == QLatin1String("directory")) {
            QVERIFY(QFile::remove(QStringLiteral("files/r.txt")));
            QVERIFY(QDir().mkdir(QStringLiteral("files/r.txt")));
        } else if (fault == QLatin1String("nofiles")) {
            // Removed after the record was opened, so the save meets a directory that was there a
            // moment ago. It has to report that and must not make the directory anew.
            QVERIFY(QDir(QStringLiteral("files")).removeRecursively());
        }
        saved = app::SaveRecord();
    }
    QVERIFY(!saved);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].flags, tk::MB_OK | tk::MB_ICONERROR);
    QVERIFY2(m_boxes[0].text.contains(reason), qPrintable(m_boxes[0].text));
    if (fault == QLatin1String("limit") || fault == QLatin1String("directory"))
        QVERIFY2(m_boxes[0].text.contains(QStringLiteral("files/r.txt")),
                 qPrintable(m_boxes[0].text));
    if (fault == QLatin1String("nofiles")) {
        QVERIFY(!QFileInfo::exists(QStringLiteral("files"))); // never created
    } else if (fault == QLatin1String("directory")) {
        // Nothing may have been written into the directory that stands in the body's place.
        QVERIFY(QDir(QStringLiteral("files/r.txt")).isEmpty());
        // NoDotAndDotDot is needed because the filter includes directories and hidden entries,
        // which would otherwise list . and .. as well.
        QCOMPARE(QDir(QStringLiteral("files"))
                     .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 Ls({"r.txt"}));
    } else {
        QCOMPARE(Get(QStringLiteral("files/r.txt")), old);
        QCOMPARE(QDir(QStringLiteral("files")).entryList(QDir::Files | QDir::Hidden),
                 Ls({"r.txt"}));
    }
}

void RecordActionsTest::saveRefusesUnrepresentableText() {
    const QByteArray old("old\r\n");
    Put(QStringLiteral("files/r.txt"), old);
    Start("[g]\r\nr = r\r\n");
    ClickRow(0);
    const QString text = U(u8"Привет\nDebug \"✓ done\" ; 😀 and ✓ again");
    editor::RichEditProbe::View(Editor())->setPlainText(text);
    QVERIFY(!app::SaveRecord());
    QCOMPARE(Errors().size(), 1);
    const QString message = Errors()[0].text;
    // Each character is named once, in the order of first appearance, and the emoji as one code
    // point: the second check mark adds nothing, and the two halves of the pair are not listed
    // apart.
    QVERIFY2(message.contains(QStringLiteral("U+2713, U+1F600")), qPrintable(message));
    QVERIFY2(message.contains(U(u8"строке 2")), qPrintable(message));
    QCOMPARE(Get(QStringLiteral("files/r.txt")), old);
    QCOMPARE(Editor()->toPlainText(), text); // nothing of the text is taken away
    // A refused save must leave the edits marked as unsaved, or the next click on a row would drop
    // them without a question.
    QVERIFY(app::HasUnsavedEdits());
}

// --- unsaved edits -------------------------------------------------------------------------

void RecordActionsTest::unsavedEditsAskOnce_data() {
    QTest::addColumn<QString>("action"); // "other": click another row; "same": the open one
    QTest::addColumn<int>("answer");
    QTest::addColumn<QByteArray>("fileA");
    QTest::addColumn<QString>("editor");

    QTest::newRow("other row, No: edits dropped, other record open")
        << "other" << tk::IDNO << QByteArray("A body\r\n") << "B body\n";
    // "A body\r\n" is shown as "A body\n"; with "!" typed at its end the save writes "A body\r\n!"
    // and adds the closing CR LF.
    QTest::newRow("other row, Yes: edits saved, other record open")
        << "other" << tk::IDYES << QByteArray("A body\r\n!\r\n") << "B body\n";
    QTest::newRow("same row, No: the saved text is back")
        << "same" << tk::IDNO << QByteArray("A body\r\n") << "A body\n";
    // Reading the file back shows a final line break that the user did not type: it is the CR LF
    // the save added.
    QTest::newRow("same row, Yes: edits saved and read back")
        << "same" << tk::IDYES << QByteArray("A body\r\n!\r\n") << "A body\n!\n";
    // The last column is empty because the editor is gone with its window; the test does not
    // compare it in the rows where the window closes.
    QTest::newRow("closing MainWindow, No: closes, file unchanged")
        << "close" << tk::IDNO << QByteArray("A body\r\n") << "";
    QTest::newRow("closing MainWindow, Yes: saved, then closes")
        << "close" << tk::IDYES << QByteArray("A body\r\n!\r\n") << "";
    // Отмена (also Esc and the close box): nothing happens, A stays open with its edits.
    QTest::newRow("other row, Cancel: A stays open, edited")
        << "other" << tk::IDCANCEL << QByteArray("A body\r\n") << "A body\n!";
    QTest::newRow("same row, Cancel: A stays open, edited")
        << "same" << tk::IDCANCEL << QByteArray("A body\r\n") << "A body\n!";
    QTest::newRow("closing MainWindow, Cancel: stays open, edited")
        << "close" << tk::IDCANCEL << QByteArray("A body\r\n") << "A body\n!";
}

void RecordActionsTest::unsavedEditsAskOnce() {
    QFETCH(QString, action);
    QFETCH(int, answer);
    QFETCH(QByteArray, fileA);
    QFETCH(QString, editor);
    Put(QStringLiteral("files/A.txt"), "A body\r\n");
    Put(QStringLiteral("files/B.txt"), "B body\r\n");
    Start("[g]\r\nB = B\r\nA = A\r\n"); // rows A, B
    ClickRow(0);
    QCOMPARE(Q(app::CurrentRecordFile()), QStringLiteral("A.txt"));
    Type(QStringLiteral("!"));
    QVERIFY(app::HasUnsavedEdits());
    // Set only now, before the step that raises the question. No question may come up while A is
    // opened and typed into.
    m_answer = answer;

    if (answer == tk::IDCANCEL) {
        if (action == QLatin1String("close")) {
            tk::WindowID(app::MainWindow)->close();
            // A true result keeps the loop running, so a cancelled close must return true even
            // though the event was a close request.
            QVERIFY(app::HandleEvent(tk::WindowEvent())); // the loop goes on
            QVERIFY(tk::IsWindow(app::MainWindow));
        } else {
            ClickRow(action == QLatin1String("other") ? 1 : 0);
        }
        QCOMPARE(Questions(), 1);
        QCOMPARE(Q(app::CurrentRecordFile()), QStringLiteral("A.txt"));
        // The click on B had already moved the selection. It has to go back to A, as Delete acts
        // on the selected row and would otherwise hit a record that is not the one in the editor.
        QCOMPARE(tk::GetGadgetState(app::RecordList), 0); // A's row, selected again
        QCOMPARE(Editor()->toPlainText(), editor);
        QVERIFY(app::HasUnsavedEdits());
        QCOMPARE(Get(QStringLiteral("files/A.txt")), fileA);
        return;
    }
    // For Yes and No the close goes through: the handler returns false and the window is already
    // gone by then, so nothing below may use a gadget.
    if (action == QLatin1String("close")) {
        tk::WindowID(app::MainWindow)->close(); // the close box: a close request
        const int event = tk::WindowEvent();
        QCOMPARE(event, tk::kEventCloseWindow);
        QVERIFY(!app::HandleEvent(event)); // the loop ends
        QVERIFY(!tk::IsWindow(app::MainWindow));
    } else {
        ClickRow(action == QLatin1String("other") ? 1 : 0);
        QCOMPARE(Editor()->toPlainText(), editor);
        QVERIFY(!app::HasUnsavedEdits());
    }
    // A click on another row raises two events, yet the user may be asked just once for it.
    QCOMPARE(Questions(), 1);
    QVERIFY2(m_boxes[0].text.contains(U(u8"«A»")), qPrintable(m_boxes[0].text));
    QCOMPARE(Get(QStringLiteral("files/A.txt")), fileA);
    // B is opened in some of the rows and never edited, so its file must come through unchanged
    // whatever the answer was.
    QCOMPARE(Get(QStringLiteral("files/B.txt")), QByteArray("B body\r\n"));
    if (action != QLatin1String("close")) {
        // A later click reloads silently.
        ClickRow(action == QLatin1String("other") ? 1 : 0);
        QCOMPARE(Questions(), 1);
    }
}

// Opening a body sets the editor's text, which must not count as an edit. Three opens and a close
// therefore pass without a single box.
void RecordActionsTest::clickWithoutEditsAsksNothing() {
    Put(QStringLiteral("files/A.txt"), "A\r\n");
    Start("[g]\r\nB = B\r\nA = A\r\n");
    ClickRow(0);
    ClickRow(1);
    ClickRow(0);
    QCOMPARE(Editor()->toPlainText(), QStringLiteral("A\n"));
    tk::WindowID(app::MainWindow)->close();
    QVERIFY(!app::HandleEvent(tk::WindowEvent()));
    QVERIFY(m_boxes.isEmpty());
}

// Yes, but the edits cannot be saved: the open record stays with its edits, and the click's
// second event neither asks again nor opens.
void RecordActionsTest::failedSaveHoldsOpenBack() {
    Put(QStringLiteral("files/A.txt"), "A\r\n");
    Put(QStringLiteral("files/B.txt"), "B\r\n");
    Start("[g]\r\nB = B\r\nA = A\r\n");
    ClickRow(0);
    Type(QStringLiteral("edit"));
    // A directory in the place of A's body makes only the save of A fail; B can still be read, so
    // what holds the open back is the failed save.
    QVERIFY(QFile::remove(QStringLiteral("files/A.txt")));
    QVERIFY(QDir().mkdir(QStringLiteral("files/A.txt")));
    m_answer = tk::IDYES;
    ClickRow(1);
    QCOMPARE(Questions(), 1);
    QCOMPARE(Errors().size(), 1);
    QCOMPARE(Q(app::CurrentRecordFile()), QStringLiteral("A.txt"));
    // The name field has to agree with the record that is really open, and not with the row that
    // was clicked.
    QCOMPARE(Q(tk::GetGadgetText(app::NameField)), QStringLiteral("A"));
    QCOMPARE(Editor()->toPlainText(), QStringLiteral("A\nedit"));
    QVERIFY(Get(QStringLiteral("files/B.txt")) == "B\r\n");

    // A new click on B asks again; No opens B.
    m_answer = tk::IDNO;
    // The edits are still unsaved after the failure, so a fresh click has to ask again; only the
    // second event of the same click stays silent.
    ClickRow(1);
    QCOMPARE(Questions(), 2);
    QCOMPARE(Q(app::CurrentRecordFile()), QStringLiteral("B.txt"));
    QCOMPARE(Editor()->toPlainText(), QStringLiteral("B\n"));
}

void RecordActionsTest::failedSaveKeepsMainWindowOpen() {
    Put(QStringLiteral("files/A.txt"), "A\r\n");
    Start("[g]\r\nA = A\r\n");
    ClickRow(0);
    Type(QStringLiteral("x"));
    // With the directory gone the save that Yes asks for must fail. Closing anyway would lose the
    // only copy of the edits, so the close is called off.
    QVERIFY(QDir(QStringLiteral("files")).removeRecursively());
    m_answer = tk::IDYES;
    tk::WindowID(app::MainWindow)->close();
    QVERIFY(app::HandleEvent(tk::WindowEvent())); // the loop goes on
    QVERIFY(tk::IsWindow(app::MainWindow));
    QCOMPARE(Questions(), 1);
    QCOMPARE(Errors().size(), 1);
    QVERIFY(app::HasUnsavedEdits());
}

// --- deleting ------------------------------------------------------------------------------

void RecordActionsTest::deleteRemovesSelectedRecordOfShownGroup() {
    Put(QStringLiteral("files/x.txt"), "X\r\n");
    Put(QStringLiteral("files/y.txt"), "Y\r\n");
    // The group shown is the second one, not "Мои записи".
    Start(B(u8"[Мои записи]\r\na = a\r\n[two]\r\nx = x\r\ny = y\r\n; note\r\n"));
    tk::SetGadgetState(app::GroupCombo, 1);
    // The choice in the combo is made by the program here, so the list is refreshed by a direct
    // call instead of an event.
    app::RefreshRecordList();
    QCOMPARE(Rows(), (Ls({"y", "x"})));
    ClickRow(1); // x
    tk::PostGadgetEvent(app::DeleteButton, tk::GadgetEventType::LeftClick);
    Drain();
    // Only the line of x goes. The comment line and the other group stay byte for byte, although
    // the group shown is not the first in the file.
    QCOMPARE(Get(QStringLiteral("codalune.cdl")),
             B(u8"[Мои записи]\r\na = a\r\n[two]\r\ny = y\r\n; note\r\n"));
    QVERIFY(!QFileInfo::exists(QStringLiteral("files/x.txt")));
    QCOMPARE(Get(QStringLiteral("files/y.txt")), QByteArray("Y\r\n"));
    QCOMPARE(Rows(), Ls({"y"}));
    // With no unsaved edits a record is deleted without any question.
    QVERIFY(m_boxes.isEmpty());
}

void RecordActionsTest::deleteWithoutSelectionDoesNothing() {
    const QByteArray index("[g]\r\na = a\r\nb = b\r\n");
    Put(QStringLiteral("files/a.txt"), "A\r\n");
    Start(index);
    ClickRow(1); // open a
    // Record a stays open while no row is selected. Delete goes by the selection, so it must do
    // nothing here and not fall back on the open record.
    tk::SetGadgetState(app::RecordList, -1);
    app::DeleteRecord();
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), index);
    QVERIFY(QFileInfo::exists(QStringLiteral("files/a.txt")));
    QCOMPARE(Rows(), (Ls({"b", "a"})));
    QVERIFY(m_boxes.isEmpty());
}

// The selected row and the open record are two separate things. Deleting b must leave a open with
// its text, as closing the editor is right only when the deleted record is the open one.
void RecordActionsTest::deleteActsOnRowNotOpenRecord() {
    Put(QStringLiteral("files/a.txt"), "A\r\n");
    Put(QStringLiteral("files/b.txt"), "B\r\n");
    Start("[g]\r\na = a\r\nb = b\r\n");
    ClickRow(1);                            // open a
    tk::SetGadgetState(app::RecordList, 0); // b selected, a still open
    app::DeleteRecord();
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), QByteArray("[g]\r\na = a\r\n"));
    QVERIFY(QFileInfo::exists(QStringLiteral("files/a.txt")));
    QVERIFY(!QFileInfo::exists(QStringLiteral("files/b.txt")));
    QCOMPARE(Rows(), Ls({"a"}));
    QCOMPARE(app::CurrentRecordFile(), std::string("a.txt")); // still open
    QCOMPARE(Editor()->toPlainText(), QStringLiteral("A\n"));
}

// Open b, edit it, delete it: nothing is asked, no record is open any more, and a save after it
// brings no body file back.
// The record list takes the focus and the arrow keys without opening anything; Enter (or
// Space) opens the selected row, as a click does. A right click selects its row for the record
// menu and opens nothing either.
void RecordActionsTest::listPicksOnEnterOrClick() {
    Put(QStringLiteral("files/a.txt"), "A\r\n");
    Put(QStringLiteral("files/b.txt"), "B\r\n");
    Start("[g]\r\na = a\r\nb = b\r\n"); // rows b, a
    QWidget* window = tk::WindowID(app::MainWindow);
    // Key events need a focused widget, and focus needs an active window, so the test waits for
    // the activation before it sends any key.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QWidget* list = tk::GadgetID(app::RecordList);
    tk::SetActiveGadget(app::RecordList);
    Drain();
    // With no row selected the first Down goes to row 0; the second one goes on to row 1, which is
    // a.
    QTest::keyClick(list, Qt::Key_Down);
    Drain();
    QCOMPARE(tk::GetGadgetState(app::RecordList), 0);
    QTest::keyClick(list, Qt::Key_Down);
    Drain();
    QCOMPARE(tk::GetGadgetState(app::RecordList), 1);
    QCOMPARE(app::CurrentRecordFile(), std::string()); // nothing opened yet
    QTest::keyClick(list, Qt::Key_Return);
    Drain();
    QCOMPARE(app::CurrentRecordFile(), std::string("a.txt"));
    QCOMPARE(Editor()->toPlainText(), QStringLiteral("A\n"));

    // Away from the list, so that no menu opens over it: the right click alone is tested.
    QCursor::setPos(window->geometry().bottomRight() + QPoint(50, 50));
    auto* table = qobject_cast<QTableWidget*>(list);
    const QPoint row0 = table->visualRect(table->model()->index(0, 0)).center();
    QTest::mouseClick(table->viewport(), Qt::RightButton, {}, row0);
    Drain();
    QCOMPARE(tk::GetGadgetState(app::RecordList), 0);
    QCOMPARE(app::CurrentRecordFile(), std::string("a.txt"));
    QCOMPARE(Editor()->toPlainText(), QStringLiteral("A\n"));
    // The record menu's items act on that row: b is renamed, a stays open.
    QVERIFY(app::DispatchRecordMenu(app::ListRenameItem));
    // The rename window offers b, the row the right click selected, and not a, which is open.
    QCOMPARE(Q(tk::GetGadgetText(app::NameEntryField)), QStringLiteral("b"));
    // Closed without confirming, so b keeps its name and the delete below still finds it.
    tk::CloseWindow(app::NameWindow);
    QVERIFY(app::DispatchRecordMenu(app::ListDeleteItem));
    Drain();
    // The entry of b is gone while a, the open record, is untouched: the menu follows the
    // selection just as the button does.
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), QByteArray("[g]\r\na = a\r\n"));
    QCOMPARE(app::CurrentRecordFile(), std::string("a.txt"));
    QVERIFY(app::DispatchRecordMenu(app::ListNewItem));
    QVERIFY(tk::IsWindow(app::NewRecordWindow));
    QVERIFY(m_boxes.isEmpty());
}

// Tab runs over every gadget in reading order; the editor keeps Tab as text, so Ctrl+Tab and
// Ctrl+Shift+Tab leave it, and F6 goes between the list and the editor.
void RecordActionsTest::focusKeysAndTabOrder_data() {
    // Gadget numbers: where the focus is before the keys and where it has to be after them.
    QTest::addColumn<int>("from");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<int>("to");
    QTest::newRow("F6 from the list")
        << int(app::RecordList) << QKeySequence(Qt::Key_F6) << int(app::NoteEditor);
    QTest::newRow("F6 from the editor")
        << int(app::NoteEditor) << QKeySequence(Qt::Key_F6) << int(app::RecordList);
    QTest::newRow("F6 from the group box")
        << int(app::GroupCombo) << QKeySequence(Qt::Key_F6) << int(app::RecordList);
    QTest::newRow("Ctrl+Tab out of the editor")
        << int(app::NoteEditor) << QKeySequence(QStringLiteral("Ctrl+Tab")) << int(app::FontToggle);
    QTest::newRow("Ctrl+Shift+Tab out of the editor")
        << int(app::NoteEditor) << QKeySequence(QStringLiteral("Ctrl+Shift+Tab"))
        << int(app::NameField);
    QTest::newRow("Tab in the list")
        << int(app::RecordList) << QKeySequence(Qt::Key_Tab) << int(app::NameField);
}

void RecordActionsTest::focusKeysAndTabOrder() {
    QFETCH(int, from);
    QFETCH(QKeySequence, keys);
    QFETCH(int, to);
    Put(QStringLiteral("files/a.txt"), "A\r\n");
    Start("[g]\r\na = a\r\n");
    // A record is opened because the editor takes no typing without one; the later check that no
    // key became text would then prove nothing.
    ClickRow(0);
    QWidget* window = tk::WindowID(app::MainWindow);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    tk::SetActiveGadget(from);
    QCOMPARE(tk::GetActiveGadget(), from);
    // The keys go to the widget that really holds the focus and not to the gadget's outer widget,
    // as a keyboard would send them.
    QTest::keySequence(QApplication::focusWidget(), keys);
    Drain();
    QCOMPARE(tk::GetActiveGadget(), to);
    QCOMPARE(Editor()->toPlainText(), QStringLiteral("A\n")); // no key became text

    // The whole Tab order, from the group box round to it again.
    const QList<int> order = {
        app::GroupCombo,   app::RecordList, app::NameField,  app::NoteEditor,    app::FontToggle,
        app::DeleteButton, app::NewButton,  app::SaveButton, app::CommunityLink, app::AboutLink};
    // Collects the gadgets in the order the focus chain reaches them, starting with the group box.
    // A gadget that is not listed in order is passed over in silence, so a new one has to be added
    // there to be tested.
    QList<int> seen;
    QWidget* w = tk::GadgetID(app::GroupCombo);
    for (int i = 0; i < order.size(); ++i) {
        for (const int g : order)
            if (tk::GadgetID(g) == w)
                seen << g;
        // Steps on past widgets that Tab would not stop at, those of other windows, and inner
        // parts that are no gadget themselves. The chain is a ring, so the walk ends at the latest
        // when it meets a listed gadget again.
        do {
            w = w->nextInFocusChain();
        } while (
            !(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() ||
            tk::WindowNumberOf(w) != app::MainWindow ||
            std::none_of(order.begin(), order.end(), [w](int g) { return tk::GadgetID(g) == w; }));
    }
    QCOMPARE(seen, order);
}

// Deleting the open record, or its group, with unsaved edits asks first: Да saves them (they go
// into the trash with the body), Нет gives them up, Отмена deletes nothing.
void RecordActionsTest::deleteOfOpenRecordClosesIt_data() {
    QTest::addColumn<bool>("group"); // the group deleted, not the record
    QTest::addColumn<int>("answer");
    QTest::addColumn<qint64>("trashed"); // the trashed body's size; -1: nothing deleted
    for (bool group : {false, true}) {
        const char* what = group ? "group" : "record";
        // Edits given up leave the body as it was on disk: "B\r\n", 3 bytes.
        QTest::addRow("%s, Нет: edits given up", what) << group << tk::IDNO << qint64(3);
        // The editor holds "B\ntyped", which is saved as "B\r\ntyped\r\n": 3 + 5 + 2 = 10 bytes.
        // The size in the trash thus shows whether the save came before the delete.
        QTest::addRow("%s, Да: edits trashed with the body", what)
            << group << tk::IDYES << qint64(10);
        QTest::addRow("%s, Отмена: nothing deleted", what) << group << tk::IDCANCEL << qint64(-1);
    }
}

void RecordActionsTest::deleteOfOpenRecordClosesIt() {
    QFETCH(bool, group);
    QFETCH(int, answer);
    QFETCH(qint64, trashed);
    Put(QStringLiteral("files/a.txt"), "A\r\n");
    Put(QStringLiteral("files/b.txt"), "B\r\n");
    const QByteArray index("[g]\r\na = a\r\nb = b\r\n[h]\r\n");
    // The empty group h is there so that something remains in the index after g is deleted.
    Start(index); // rows b, a
    ClickRow(0);
    Type(QStringLiteral("typed"));
    QVERIFY(app::HasUnsavedEdits());
    // The group's own question is answered Да; the edits' one with `answer`.
    tk::SetMessageBoxHook([this, answer](std::string_view title, std::string_view text, int flags) {
        m_boxes.push_back({Q(title), Q(text), flags});
        // The two questions differ in their buttons: the one about edits has Cancel, the one about
        // the group only Yes and No. That lets the hook answer each of them in its own way.
        const int kind = flags & 0x0F;
        return kind == tk::MB_YESNOCANCEL ? answer : kind == tk::MB_YESNO ? tk::IDYES : tk::IDOK;
    });
    if (group)
        app::DeleteGroupAsked();
    else
        tk::PostGadgetEvent(app::DeleteButton, tk::GadgetEventType::LeftClick);
    Drain();
    // Looks for the question that names b, as deleting a group also brings up a question of its
    // own.
    const auto asked = std::find_if(m_boxes.begin(), m_boxes.end(), [](const Box& b) {
        return (b.flags & 0x0F) == tk::MB_YESNOCANCEL && b.text.contains(U(u8"«b»"));
    });
    QVERIFY(asked != m_boxes.end());
    // Cancel has to leave everything as it was: the index, the open record, its unsaved text and
    // the body on disk.
    if (trashed < 0) {
        QCOMPARE(Get(QStringLiteral("codalune.cdl")), index);
        QCOMPARE(Q(app::CurrentRecordFile()), QStringLiteral("b.txt"));
        QCOMPARE(Editor()->toPlainText(), QStringLiteral("B\ntyped"));
        QVERIFY(app::HasUnsavedEdits());
        QCOMPARE(Get(QStringLiteral("files/b.txt")), QByteArray("B\r\n"));
        return;
    }
    QCOMPARE(Get(QStringLiteral("codalune.cdl")),
             group ? QByteArray("[h]\r\n") : QByteArray("[g]\r\na = a\r\n[h]\r\n"));
    QVERIFY(!QFileInfo::exists(QStringLiteral("files/b.txt")));
    const auto trash = app::CurrentNotebook().Trash();
    QVERIFY(trash);
    // Searched by name and not by position, as deleting the group takes the record a along too.
    const auto entry = std::find_if(trash.value().begin(), trash.value().end(),
                                    [](const auto& e) { return e.name == "b"; });
    QVERIFY(entry != trash.value().end());
    QCOMPARE(qint64(entry->size), trashed);
    QCOMPARE(app::CurrentRecordFile(), std::string());
    QCOMPARE(Q(tk::GetGadgetText(app::NameField)), U(u8"Имя отсутствует"));
    QCOMPARE(Editor()->toPlainText(), QString());
    QVERIFY(!app::HasUnsavedEdits());

    // Counted first, so the check below is for exactly one new error, whatever was shown before.
    const qsizetype errors = Errors().size();
    // The record is closed, so a save has no target. Had the old file name been kept, this save
    // would bring files/b.txt back without an entry in the index.
    QVERIFY(!app::SaveRecord());
    QCOMPARE(Errors().size(), errors + 1);
    QVERIFY2(Errors().back().text.contains(U(u8"Запись не открыта")),
             qPrintable(Errors().back().text));
    QVERIFY(!QFileInfo::exists(QStringLiteral("files/b.txt")));
}

// With no record open the editor takes no typing (there is nothing to save it to); the name
// field shows the open record's name and takes none ever: renaming is F2's.
void RecordActionsTest::editorAndNameFieldTakeNoStrayText() {
    Put(QStringLiteral("files/a.txt"), "A\r\n");
    Start("[g]\r\na = a\r\n");
    auto* name = qobject_cast<QLineEdit*>(tk::GadgetID(app::NameField));
    QVERIFY(name);
    // No record is open yet, so neither the editor nor the name field may change.
    QTest::keyClicks(Editor(), QStringLiteral("stray"));
    QTest::keyClicks(name, QStringLiteral("stray"));
    Drain();
    QCOMPARE(Editor()->toPlainText(), QString());
    QCOMPARE(name->text(), U(u8"Имя отсутствует"));

    ClickRow(0);
    Type(QStringLiteral("kept"));
    QCOMPARE(Editor()->toPlainText(), QStringLiteral("A\nkept"));
    // With everything selected, typing would replace the name if the field took it, and Return
    // would be the natural way to confirm it.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("other"));
    QTest::keyClick(name, Qt::Key_Return);
    Drain();
    QCOMPARE(name->text(), QStringLiteral("a"));
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), QByteArray("[g]\r\na = a\r\n"));

    // The typed "kept" is still unsaved, so the delete asks. No gives the edits up and lets the
    // deletion close the record.
    m_answer = tk::IDNO;
    tk::PostGadgetEvent(app::DeleteButton, tk::GadgetEventType::LeftClick);
    Drain();
    QCOMPARE(app::CurrentRecordFile(), std::string());
    // Closing a record has to shut the editor again; it is not enough that it starts out shut.
    QTest::keyClicks(Editor(), QStringLiteral("stray"));
    Drain();
    QCOMPARE(Editor()->toPlainText(), QString());
}

void RecordActionsTest::deleteFindsEntryWhoseKeyDiffers() {
    // Rows: "z" (key y), "y" (key x). Deleting the row "y" must not remove the key y.
    Start("[g]\r\nx = y\r\ny = z\r\n");
    QCOMPARE(Rows(), (Ls({"z", "y"})));
    tk::SetGadgetState(app::RecordList, 1);
    app::DeleteRecord();
    // Row 1 shows "y", the value of x = y, and that entry is the one removed. A search by key
    // would have hit y = z and left the wrong record in the list.
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), QByteArray("[g]\r\ny = z\r\n"));
    QCOMPARE(Rows(), Ls({"z"}));
}

// Both groups name the same body file. Deleting n from the first removes only its entry, because
// the second still needs files/n.txt.
void RecordActionsTest::deleteKeepsBodySharedWithOtherGroup() {
    Put(QStringLiteral("files/n.txt"), "N\r\n");
    Start("[one]\r\nn = n\r\n[two]\r\nn = n\r\n");
    tk::SetGadgetState(app::RecordList, 0);
    app::DeleteRecord();
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), QByteArray("[one]\r\n[two]\r\nn = n\r\n"));
    QCOMPARE(Get(QStringLiteral("files/n.txt")), QByteArray("N\r\n"));
}

void RecordActionsTest::deleteRefusesNameLeavingFiles() {
    const QByteArray index("[g]\r\n../victim = ../victim\r\n");
    // The name ../victim leads from files/ to this file in the notebook's directory, which a
    // delete taking the name as a path would remove.
    Put(QStringLiteral("victim.txt"), "keep\r\n");
    Start(index);
    tk::SetGadgetState(app::RecordList, 0);
    app::DeleteRecord();
    QCOMPARE(Get(QStringLiteral("victim.txt")), QByteArray("keep\r\n"));
    // The delete is refused as a whole: the entry stays too, so the index and the list go on
    // agreeing.
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), index);
    QCOMPARE(Rows(), Ls({"../victim"}));
    QCOMPARE(Errors().size(), 1);
}

void RecordActionsTest::deleteRefusesStaleList() {
    Put(QStringLiteral("files/a.txt"), "A\r\n");
    Start("[g]\r\na = a\r\nb = b\r\n");
    const QByteArray edited("[g]\r\nb = b\r\nc = c\r\na = a\r\n"); // another program's edit
    Put(QStringLiteral("codalune.cdl"), edited);
    // In the old list row 0 is b; in the file as it is now the last entry, and so row 0, is a.
    // Deleting by position alone would remove the wrong record. No events are run in between, so
    // the list is still the old one.
    tk::SetGadgetState(app::RecordList, 0); // "b", now in another place
    app::DeleteRecord();
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), edited);
    QVERIFY(QFileInfo::exists(QStringLiteral("files/a.txt")));
    QCOMPARE(Errors().size(), 1);
    // The refusal also refreshes the list: the entries b, c, a appear as a, c, b.
    QCOMPARE(Rows(), (Ls({"a", "c", "b"}))); // what the file holds
}

// --- failures of the index -----------------------------------------------------------------

void RecordActionsTest::indexFailureIsTold_data() {
    QTest::addColumn<QString>("operation"); // "create" or "delete"
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");

    for (const char* op : {"create", "delete"}) {
        const QString o = QString::fromLatin1(op);
        QTest::addRow("%s: index file missing", op) << o << "missing" << U(u8"файл не найден");
        QTest::addRow("%s: a directory in its place", op)
            << o << "directory" << U(u8"на месте файла находится каталог");
        QTest::addRow("%s: held for writing by another Codalune", op)
            << o << "lockedWrite" << U(u8"файл занят другой программой Codalune");
        // A shared lock lets others read the index but not lock it for writing, so the action has
        // to fail here as it does under an exclusive lock.
        QTest::addRow("%s: only readable (another Codalune reads it)", op)
            << o << "lockedRead" << U(u8"файл занят другой программой Codalune");
    }
}

void RecordActionsTest::indexFailureIsTold() {
    QFETCH(QString, operation);
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    const QByteArray index("[g]\r\na = a\r\n");
    Put(QStringLiteral("files/a.txt"), "A\r\n");
    Start(index);
    QCOMPARE(Rows(), Ls({"a"}));

    if (fault == QLatin1String("missing")) {
        QVERIFY(QFile::remove(QStringLiteral("codalune.cdl")));
    } else if (fault == QLatin1String("directory")) {
        QVERIFY(QFile::remove(QStringLiteral("codalune.cdl")));
        QVERIFY(QDir().mkdir(QStringLiteral("codalune.cdl")));
    } else {
        // A flock belongs to the open file and not to the process, so this second open of the
        // index stands in the program's way just as another program's would.
        const int fd = ::open("codalune.cdl", O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        m_lockFds.push_back(fd);
        // LOCK_NB makes the call fail at once instead of hanging the test if something else still
        // holds the index.
        QCOMPARE(::flock(fd, (fault == QLatin1String("lockedWrite") ? LOCK_EX : LOCK_SH) | LOCK_NB),
                 0);
    }

    if (operation == QLatin1String("create")) {
        QVERIFY(!app::CreateRecord("new"));
    } else {
        tk::SetGadgetState(app::RecordList, 0);
        app::DeleteRecord();
        // The index could not be changed, so the body must stay; without it the entry would point
        // to a file that is gone.
        QCOMPARE(Get(QStringLiteral("files/a.txt")), QByteArray("A\r\n"));
    }
    QCOMPARE(Errors().size(), 1);
    QVERIFY2(Errors()[0].text.contains(QStringLiteral("codalune.cdl")),
             qPrintable(Errors()[0].text));
    QVERIFY2(Errors()[0].text.contains(reason), qPrintable(Errors()[0].text));
    // The list keeps its row even when the index cannot be read, so a passing fault does not look
    // like an empty notebook.
    QCOMPARE(Rows(), Ls({"a"}));
    if (fault == QLatin1String("missing"))
        QVERIFY(!QFileInfo::exists(QStringLiteral("codalune.cdl"))); // never created
    else if (fault == QLatin1String("directory"))
        QVERIFY(QFileInfo(QStringLiteral("codalune.cdl")).isDir());
    else
        QCOMPARE(Get(QStringLiteral("codalune.cdl")), index);
}

// --- the messages in both languages --------------------------------------------------------

void RecordActionsTest::messagesInBothLanguages_data() {
    QTest::addColumn<QLocale>("language");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("flags");
    const int error = tk::MB_OK | tk::MB_ICONERROR;
    // One message in both languages. The title and the flags stand once because they do not change
    // with the language.
    struct Message {
        const char* situation;
        const char* title;
        int flags;
        const char8_t* russian;
        const char8_t* english;
    };
    const Message messages[] = {
        {"saved", "Ok", tk::MB_OK, u8"Фаил сохранен", u8"File saved"},
        {"nothing to save", "Codalune", error,
         u8"Запись не открыта, сохранять нечего. Выберите запись в списке.",
         u8"No record is open, so there is nothing to save. Choose a record in the list."},
        {"unsaved edits", "Codalune", tk::MB_YESNOCANCEL | tk::MB_ICONQUESTION,
         u8"В записи «A» есть несохранённые изменения. Сохранить их?",
         u8"The record “A” has unsaved changes. Save them?"},
        {"a character the code page cannot hold", "Codalune", error,
         u8"Файл files/A.txt не сохранён: в тексте есть знаки, которых нет в кодировке "
         u8"Windows-1251: U+2713 (первый из них в строке 2). Замените или удалите их и сохраните "
         u8"снова.",
         u8"The file files/A.txt was not saved: the text has characters that Windows-1251 cannot "
         u8"hold: U+2713 (the first of them on line 2). Replace or remove them and save again."},
        {"save fails", "Codalune", error,
         u8"Не удалось сохранить файл files/A.txt: на месте файла находится каталог. Прежнее "
         u8"содержимое файла не изменено.",
         u8"Could not save the file files/A.txt: there is a directory in the file's place. The "
         u8"file's previous contents are unchanged."},
        {"open of a name leaving files", "", error,
         u8"Файл не обноружен! В названии не допустимый знак! Удалить вручную запись из "
         u8"codalune.cdl!",
         u8"File not found! The name contains a character that is not allowed! Remove the "
         u8"record from codalune.cdl by hand!"},
        {"delete of a stale list", "Codalune", error,
         u8"Запись «B» не удалена: список записей не совпадает с codalune.cdl (файл изменён "
         u8"другой программой). Список обновлён.",
         u8"The record “B” was not deleted: the record list no longer matches codalune.cdl "
         u8"(another program changed the file). The list has been refreshed."},
        {"delete without the index", "Codalune", error,
         u8"Запись «B» не удалена: codalune.cdl: файл не найден.",
         u8"The record “B” was not deleted: codalune.cdl: file not found."},
        {"create of a name taken", "Codalune", error,
         u8"Запись «a» не создана: в группе «g» уже есть запись «A».",
         u8"The record “a” was not created: group “g” already has a record “A”."},
        {"create of a name refused", "Codalune", error, u8"Имя записи не может содержать знак «=».",
         u8"A record name cannot contain “=”."},
    };
    // Gives two rows per message, so a new entry in the table is checked in Russian and in English
    // without further code.
    for (const Message& m : messages) {
        QTest::addRow("ru: %s", m.situation)
            << languages::Russian() << L(m.situation) << L(m.title) << U(m.russian) << m.flags;
        QTest::addRow("en: %s", m.situation)
            << languages::English() << L(m.situation) << L(m.title) << U(m.english) << m.flags;
    }
}

// Each message of the record actions as the user gets it, whole, in the row's language.
void RecordActionsTest::messagesInBothLanguages() {
    QFETCH(QLocale, language);
    QFETCH(QString, situation);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, flags);
    // The language is set before the window is built, so the whole program runs in it from the
    // start.
    languages::Use(language);
    Put(QStringLiteral("files/A.txt"), "A\r\n");
    Start(situation == QLatin1String("open of a name leaving files") ? "[g]\r\na/b = a/b\r\n"
                                                                     : "[g]\r\nB = B\r\nA = A\r\n");
    const auto is = [&](const char* name) { return situation == QLatin1String(name); };
    if (is("saved")) {
        ClickRow(0);
        QVERIFY(app::SaveRecord());
    } else if (is("nothing to save")) {
        QVERIFY(!app::SaveRecord());
    } else if (is("unsaved edits")) {
        ClickRow(0);
        Type(QStringLiteral("!"));
        // The edits typed into A are unsaved, so the click on B raises the question this row is
        // about.
        ClickRow(1);
    } else if (is("a character the code page cannot hold")) {
        ClickRow(0);
        editor::RichEditProbe::View(Editor())->setPlainText(U(u8"Debug 1\nDebug \"✓\""));
        QVERIFY(!app::SaveRecord());
    } else if (is("save fails")) {
        ClickRow(0);
        QVERIFY(QFile::remove(QStringLiteral("files/A.txt")));
        QVERIFY(QDir().mkdir(QStringLiteral("files/A.txt")));
        QVERIFY(!app::SaveRecord());
    } else if (is("open of a name leaving files")) {
        tk::SetGadgetState(app::RecordList, 0);
        // Called directly, without the loop, so the message can be checked in this process; here
        // EndProgram is just a returned value.
        QCOMPARE(app::OpenRecord(), app::AfterOpen::EndProgram);
    } else if (is("delete of a stale list")) {
        // The new entry C moves B from the first to the second place in the group. Counted from
        // the top of the list B stays in row 1, and the delete still has to be refused.
        Put(QStringLiteral("codalune.cdl"), "[g]\r\nC = C\r\nB = B\r\nA = A\r\n");
        tk::SetGadgetState(app::RecordList, 1);
        app::DeleteRecord();
    } else if (is("delete without the index")) {
        QVERIFY(QFile::remove(QStringLiteral("codalune.cdl")));
        tk::SetGadgetState(app::RecordList, 1);
        app::DeleteRecord();
    } else if (is("create of a name taken")) {
        // Record A exists, and "a" counts as the same name: names that differ only in case are
        // taken. The message shows both spellings.
        QVERIFY(!app::CreateRecord("a"));
    } else if (is("create of a name refused")) {
        // An equals sign parts key and value in an entry of the index, so a name that contains one
        // could not be read back.
        QVERIFY(!app::CreateRecord("a=b"));
    } else {
        // A situation added to the table without a branch here fails with this text instead of a
        // puzzling box count.
        QFAIL("no such situation");
    }
    // Shared by all branches: each situation must show exactly one box, so nothing is told twice.
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].title, title);
    QCOMPARE(m_boxes[0].text, text);
    QCOMPARE(m_boxes[0].flags, flags);
}

// The child of openFailureEndsProgram: clicks the first row of the notebook it is given, runs the
// loop as StartUp does and reports every message box on its standard output. The loop ends only
// when the program is to end.
static int RunOpenFailureChild(const QString& notebook) {
    // The program finds codalune.cdl and files/ by relative paths, so the directory has to be
    // changed before anything is built.
    QDir::setCurrent(notebook);
    tk::SetMessageBoxHook([](std::string_view title, std::string_view text, int flags) {
        std::printf("BOX|%d|%s|%s\n", flags, Q(title).toUtf8().constData(),
                    Q(text).toUtf8().constData());
        // Flushed per box, so the parent gets the line even if the process then ends without a
        // regular exit.
        std::fflush(stdout);
        return tk::IDOK;
    });
    app::ResetProgram(QFile::encodeName(QDir::currentPath()).toStdString());
    app::BuildMainWindow();
    tk::SetGadgetState(app::RecordList, 0);
    // The event is queued before the loop starts and is handled once the loop runs.
    tk::PostGadgetEvent(app::RecordList, tk::GadgetEventType::LeftClick);
    app::RunMainLoop();
    app::Shutdown();
    return 0;
}

// Written out instead of QTEST_MAIN because the same program also serves as the child. The
// variable is checked before any test starts; otherwise the child would run the whole suite and
// start children of its own. The application object and the toolkit come first, as both ways need
// them for their windows.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    tk::InitToolkit(argc, argv);
    if (qEnvironmentVariableIsSet(kChildVariable))
        return RunOpenFailureChild(qEnvironmentVariable(kChildVariable));
    RecordActionsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "record_actions_widget_test.moc"
