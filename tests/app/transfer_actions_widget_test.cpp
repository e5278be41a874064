// The window's copies with colours and drops, on the real MainWindow: Копировать как HTML puts
// text/html in the editor's colours beside the plain text, Копировать как BBCode a [code] block,
// of the selection when there is one and of the whole record else, the unsaved edits included;
// files dropped on the record list are imported into the shown group, a dropped text becomes a
// record.

#include "app/main_window.h"
#include "app/menu_bar.h"
#include "app/record_actions.h"
#include "editor/rich_edit.h"
#include "support/notebook_fixture.h"
#include "toolkit/toolkit_testing.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace fixture;

class TransferActionsWidgetTest : public NotebookTest {
    Q_OBJECT

    editor::RichEdit* Editor() const {
        return qobject_cast<editor::RichEdit*>(tk::GadgetID(app::NoteEditor));
    }
    void ClickRow(int row) {
        auto* list = qobject_cast<QTableWidget*>(tk::GadgetID(app::RecordList));
        QVERIFY(list);
        const QRect cell = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        Drain();
    }

    // A drop on RecordList as a file manager or another program makes it.
    void Drop(QMimeData* data) {
        auto* list = qobject_cast<QTableWidget*>(tk::GadgetID(app::RecordList));
        QVERIFY(list);
        const QPointF at(10, 10);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(list->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(list->viewport(), &drop);
        QVERIFY(drop.isAccepted());
        Drain();
        delete data;
    }

private slots:
    void init() {
        EnterNotebook(tk::IDNO);
        Start(B(u8"[Код]\r\nокно = окно\r\n"));
        Put(QStringLiteral("files/окно.txt"), B(u8"OpenWindow(0, 0, 0, 9, 9, \"Окно\")\r\nx < 1"));
        ClickRow(0);
        QCOMPARE(Q(app::OpenRecordName()), U(u8"окно"));
    }
    void cleanup() { LeaveNotebook(); }

    void copies_as_html_beside_plain_text() {
        QGuiApplication::clipboard()->clear();
        QVERIFY(app::RunMenuBarItem(app::CopyHtmlItem));
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data && data->hasHtml());
        const QString html = data->html();
        QVERIFY2(html.contains(QStringLiteral("<span style=\"color:#fb5702\">OpenWindow</span>")),
                 qPrintable(html));
        QVERIFY(html.contains(QStringLiteral("<span style=\"color:#1d6fc4\">Окно</span>")));
        QVERIFY(html.contains(QStringLiteral("&lt;")) && !html.contains(QStringLiteral(" < ")));
        QCOMPARE(data->text(), U(u8"OpenWindow(0, 0, 0, 9, 9, \"Окно\")\nx < 1"));
        QVERIFY(m_boxes.isEmpty());
    }

    // The selection alone, with the edits not saved yet.
    void copies_the_selection_as_bbcode() {
        Editor()->moveCursor(QTextCursor::End);
        QTest::keyClick(Editor(), Qt::Key_Return);
        QTest::keyClicks(Editor(), QStringLiteral("If"));
        Drain();
        Editor()->moveCursor(QTextCursor::StartOfLine, QTextCursor::KeepAnchor);
        QVERIFY(app::RunMenuBarItem(app::CopyBbCodeItem));
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("[code][color=#3e7638]If[/color][/code]"));
    }

    void dropped_files_are_imported_into_the_shown_group() {
        QTemporaryDir source;
        Put(source.filePath(QStringLiteral("a.pb")), "Debug 1\n");
        Put(source.filePath(QStringLiteral("sub/b.pbi")), "Debug 2");
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(source.filePath(QStringLiteral("a.pb"))),
                       QUrl::fromLocalFile(source.filePath(QStringLiteral("sub")))});
        Drop(data);
        QCOMPARE(Get(QStringLiteral("files/a.txt")), QByteArray("Debug 1\r\n"));
        QCOMPARE(Get(QStringLiteral("files/b.txt")), QByteArray("Debug 2"));
        QCOMPARE(Rows(), (QStringList{QStringLiteral("b"), QStringLiteral("a"), U(u8"окно")}));
        QCOMPARE(m_boxes.size(), 1); // the summary
    }

    void dropped_text_becomes_a_record() {
        auto* data = new QMimeData;
        data->setText(U(u8"Окно\nOpenWindow(0, 0, 0, 9, 9, \"Окно\")\n"));
        Drop(data);
        QCOMPARE(Get(QStringLiteral("files/Окно (2).txt")),
                 B(u8"Окно\r\nOpenWindow(0, 0, 0, 9, 9, \"Окно\")\r\n"));
        QVERIFY(Rows().contains(U(u8"Окно (2)")));
    }
};

QTEST_MAIN(TransferActionsWidgetTest)
#include "transfer_actions_widget_test.moc"
