// The record actions where a notebook's files are odd: body files that are links, names that
// fill a file name, an index whose entries repeat or do not decode. The real MainWindow on a
// temporary notebook, message boxes answered by the hook, the files checked byte for byte.

#include "app/main_window.h"
#include "app/record_actions.h"
#include "editor/rich_edit.h"
#include "support/folder_tree.h"
#include "support/notebook_fixture.h"
#include "support/rich_edit_probe.h"
#include "toolkit/toolkit_testing.h"

#include <QApplication>

using namespace fixture;

namespace {

editor::RichEdit* Editor() {
    return qobject_cast<editor::RichEdit*>(tk::GadgetID(app::NoteEditor));
}

// What a user does to open a row: select it, and the list's event runs OpenRecord.
app::AfterOpen OpenRow(int row) {
    tk::SetGadgetState(app::RecordList, row);
    return app::OpenRecord();
}

void Append(const QString& text) {
    editor::RichEditProbe::View(Editor())->moveCursor(QTextCursor::End);
    Editor()->ReplaceSelectionText(text);
    Drain();
}

} // namespace

class RecordSafetyTest : public NotebookTest {
    Q_OBJECT

private slots:
    void init() { EnterNotebook(tk::IDYES); }
    void cleanup() { LeaveNotebook(); }

    void linkedBodies_data();
    void linkedBodies();
    void linkMadeAfterTheOpenIsNotWritten();
    void longNamesSaveAndClose_data();
    void longNamesSaveAndClose();
    void deleteTakesTheRowsOwnEntry_data();
    void deleteTakesTheRowsOwnEntry();
};

void RecordSafetyTest::linkedBodies_data() {
    QTest::addColumn<QString>("target"); // of files/y.txt; "@" stands for the test's folder
    QTest::addColumn<QString>("shown");  // empty: refused

    QTest::newRow("a dangling link leading out: nothing is made there")
        << "@elsewhere/new.txt" << QString();
    QTest::newRow("a link to a file outside: not shown") << "@elsewhere/x.txt" << QString();
    QTest::newRow("a link to another body in files: opens and saves")
        << "z.txt" << QStringLiteral("inside\n");
}

// A body that leads out is told, no record is open and the program goes on; one inside files
// works as a plain body, through the link.
void RecordSafetyTest::linkedBodies() {
    QFETCH(QString, target);
    QFETCH(QString, shown);
    Put(QStringLiteral("elsewhere/x.txt"), "outside\r\n");
    Put(QStringLiteral("files/z.txt"), "inside\r\n");
    QDir().mkdir(QStringLiteral("files"));
    if (target.startsWith(QLatin1Char('@')))
        target = m_dir.path() + QLatin1Char('/') + target.mid(1);
    QVERIFY(QFile::link(target, QStringLiteral("files/y.txt")));
    const FolderTree elsewhere = ReadTree(QStringLiteral("elsewhere"));
    Start("[g]\r\ny = y\r\n");

    QCOMPARE(OpenRow(0), app::AfterOpen::Continue);
    if (shown.isEmpty()) {
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].flags, tk::MB_OK | tk::MB_ICONERROR);
        QCOMPARE(m_boxes[0].text,
                 U(u8"Запись «y» не открыта. Файл files/y.txt: символическая ссылка ведёт за "
                   u8"пределы папки записей. Codalune не читает и не пишет файлы вне папки files "
                   u8"записной книжки."));
        QCOMPARE(app::CurrentRecordFile(), std::string());
        QCOMPARE(Q(tk::GetGadgetText(app::NameField)), U(u8"Имя отсутствует"));
        QCOMPARE(Editor()->toPlainText(), QString());
        QVERIFY(!app::SaveRecord()); // no record open: nothing to write anywhere
    } else {
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(Editor()->toPlainText(), shown);
        Append(QStringLiteral("more"));
        QVERIFY(app::SaveRecord());
        QCOMPARE(Get(QStringLiteral("files/z.txt")), QByteArray("inside\r\nmore\r\n"));
        QVERIFY(QFileInfo(QStringLiteral("files/y.txt")).isSymLink());
    }
    const FolderTree after = ReadTree(QStringLiteral("elsewhere"));
    QVERIFY2(after == elsewhere, qPrintable(TreeDifference(elsewhere, after)));
}

// The body file was swapped for a link leading out while the record was open: the save is
// refused, the outside file untouched, the edits still there.
void RecordSafetyTest::linkMadeAfterTheOpenIsNotWritten() {
    Put(QStringLiteral("elsewhere/x.txt"), "outside\r\n");
    Put(QStringLiteral("files/y.txt"), "Y\r\n");
    Start("[g]\r\ny = y\r\n");
    QCOMPARE(OpenRow(0), app::AfterOpen::Continue);
    Append(QStringLiteral("edit"));
    QVERIFY(QFile::remove(QStringLiteral("files/y.txt")));
    QVERIFY(QFile::link(m_dir.path() + QStringLiteral("/elsewhere/x.txt"),
                        QStringLiteral("files/y.txt")));
    QVERIFY(!app::SaveRecord());
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].flags, tk::MB_OK | tk::MB_ICONERROR);
    QCOMPARE(m_boxes[0].text, U(u8"Не удалось сохранить файл files/y.txt: символическая ссылка "
                                u8"ведёт за пределы папки записей."));
    QCOMPARE(Get(QStringLiteral("elsewhere/x.txt")), QByteArray("outside\r\n"));
    QCOMPARE(QDir(QStringLiteral("elsewhere")).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("x.txt")});
    QVERIFY(app::HasUnsavedEdits());
}

void RecordSafetyTest::longNamesSaveAndClose_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("240 Latin letters") << QString(240, QLatin1Char('q'));
    QTest::newRow("125 Cyrillic letters (250 bytes of UTF-8)") << QString(125, QChar(0x436));
}

// A name the dialog takes is one whose body can be saved, by the button and by the close
// question's Yes.
void RecordSafetyTest::longNamesSaveAndClose() {
    QFETCH(QString, name);
    const std::string ansi = codepage::FromQString(name);
    const QString file = QStringLiteral("files/") + name + QStringLiteral(".txt");
    Start(B(u8"[Мои записи]\r\n"));
    QVERIFY(app::CreateRecord(ansi));
    QCOMPARE(OpenRow(0), app::AfterOpen::Continue);
    QVERIFY(QFileInfo(file).isFile());
    Append(QStringLiteral("first"));
    QVERIFY(app::SaveRecord());
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].text, U(u8"Фаил сохранен"));
    QCOMPARE(Get(file), QByteArray("first\r\n"));

    Append(QStringLiteral(" second"));
    tk::WindowID(app::MainWindow)->close(); // the close box: the question, answered Yes
    QVERIFY(!app::HandleEvent(tk::WindowEvent()));
    QCOMPARE(m_boxes.size(), 3); // the question, then the save's confirmation
    QCOMPARE(m_boxes[2].text, U(u8"Фаил сохранен"));
    QCOMPARE(Get(file), QByteArray("first second\r\n"));
    QCOMPARE(QDir(QStringLiteral("files")).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void RecordSafetyTest::deleteTakesTheRowsOwnEntry_data() {
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QStringList>("rows");

    // Listed as "zzz" (key empty) and "" (key and value do not decode).
    const QByteArray utf8("\xEF\xBB\xBF[G]\r\n\xC3\x28 = \xC3\x28\r\n= zzz\r\n");
    QTest::newRow("UTF-8: the empty-named row")
        << utf8 << 1 << QByteArray("\xEF\xBB\xBF[G]\r\n = zzz\r\n")
        << QStringList{QStringLiteral("zzz")};
    QTest::newRow("UTF-8: the row beside it")
        << utf8 << 0 << QByteArray("\xEF\xBB\xBF[G]\r\n\xC3\x28 = \xC3\x28\r\n")
        << QStringList{QString()};
    QTest::newRow("two rows of one key: the later")
        << QByteArray("[g]\r\nk = one\r\nk = two\r\n") << 0 << QByteArray("[g]\r\nk = one\r\n")
        << QStringList{QStringLiteral("one")};
}

void RecordSafetyTest::deleteTakesTheRowsOwnEntry() {
    QFETCH(QByteArray, index);
    QFETCH(int, row);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, rows);
    Start(index);
    tk::SetGadgetState(app::RecordList, row);
    tk::PostGadgetEvent(app::DeleteButton, tk::GadgetEventType::LeftClick);
    Drain();
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), after);
    QCOMPARE(Rows(), rows);
    QVERIFY(m_boxes.isEmpty());
    // What the file holds is what the list showed.
    app::RefreshRecordList();
    QCOMPARE(Rows(), rows);
}

QTEST_MAIN(RecordSafetyTest)

#include "record_safety_widget_test.moc"
