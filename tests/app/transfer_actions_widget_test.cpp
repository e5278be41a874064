// The window's copies with colours and drops, on the real MainWindow: Копировать как HTML puts
// text/html in the editor's colours beside the plain text, Копировать как BBCode a [code] block,
// of the selection when there is one and of the whole record else, the unsaved edits included;
// files dropped on the record list are imported into the shown group, a dropped text becomes a
// record once its name is confirmed; a record dragged onto a group's name in the group box's list
// moves there, and carries its .pb file out for a file manager.

#include "app/main_window.h"
#include "app/menu_bar.h"
#include "app/new_record_window.h"
#include "app/record_actions.h"
#include "app/transfer_actions.h"
#include "editor/rich_edit.h"
#include "store/export.h"
#include "support/notebook_fixture.h"
#include "support/rich_edit_probe.h"
#include "toolkit/toolkit_testing.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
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

    QComboBox* GroupBox() const { return qobject_cast<QComboBox*>(tk::GadgetID(app::GroupCombo)); }

    // A drag onto the group box, which opens its list (the group shown first), and a drop on
    // its row `row`, as the pointer makes them; whether the list took the drop.
    bool DropOnGroup(const QMimeData* data, int row) {
        QComboBox* box = GroupBox();
        const Qt::DropActions actions = Qt::MoveAction | Qt::CopyAction;
        QDragEnterEvent enter(QPoint(20, 10), actions, data, Qt::LeftButton, {});
        QApplication::sendEvent(box, &enter);
        if (!box->view()->isVisible())
            return false;
        QWidget* rows = box->view()->viewport();
        const QPoint at = box->view()->visualRect(box->model()->index(row, 0)).center();
        // The list opens over the box: the pointer enters it on the group shown, then moves.
        const QPoint first = box->view()->visualRect(box->model()->index(0, 0)).center();
        QDragEnterEvent over(first, actions, data, Qt::LeftButton, {});
        QApplication::sendEvent(rows, &over);
        if (!over.isAccepted()) // a refused enter is the last the list would hear of the drag
            return false;
        QDragMoveEvent move(at, actions, data, Qt::LeftButton, {});
        QApplication::sendEvent(rows, &move);
        bool taken = false;
        if (move.isAccepted()) {
            QDropEvent drop(QPointF(at), actions, data, Qt::LeftButton, {});
            QApplication::sendEvent(rows, &drop);
            taken = drop.isAccepted();
        }
        box->hidePopup(); // as the drag's end does
        Drain();
        return taken;
    }

    // The group whose section of the index holds that line; "?" when no section does.
    static QString SectionOf(const QString& line) {
        QString group = QStringLiteral("?");
        for (const QString& l : Q(Get(QStringLiteral("codalune.cdl")).toStdString())
                                    .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            if (l.startsWith(u'['))
                group = l.mid(1, l.size() - 2);
            else if (l == line)
                return group;
        }
        return QStringLiteral("?");
    }

private slots:
    void init() {
        EnterNotebook(tk::IDNO);
        Start(B(u8"[Код]\r\nокно = окно\r\n[Графика]\r\nСпрайт = Спрайт\r\n[Окна]\r\nОКНО = "
                u8"ОКНО\r\n"));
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
        editor::RichEditProbe::View(Editor())->moveCursor(QTextCursor::End);
        QTest::keyClick(Editor(), Qt::Key_Return);
        QTest::keyClicks(Editor(), QStringLiteral("If"));
        Drain();
        editor::RichEditProbe::View(Editor())->moveCursor(QTextCursor::StartOfLine,
                                                          QTextCursor::KeepAnchor);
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

    // Its name asked as Новая запись asks it, the first line proposed: a name the group holds
    // already is refused and stays to be corrected; the record made is opened and saved.
    void dropped_text_becomes_a_record_once_named() {
        auto* data = new QMimeData;
        data->setText(U(u8"\n  Окно  \nOpenWindow(0, 0, 0, 9, 9, \"Окно\")\r\n"));
        Drop(data);
        auto* field = qobject_cast<QLineEdit*>(tk::GadgetID(app::NewNameField));
        QVERIFY(field && field->isVisible());
        QCOMPARE(field->text(), U(u8"Окно"));
        QCOMPARE(field->selectedText(), U(u8"Окно"));
        QVERIFY(m_boxes.isEmpty());
        auto* confirm = qobject_cast<QPushButton*>(tk::GadgetID(app::ConfirmButton));
        QTest::mouseClick(confirm, Qt::LeftButton);
        Drain();
        QCOMPARE(m_boxes.size(), 1); // "окно" is there in another letter case
        QVERIFY(tk::IsWindow(app::NewRecordWindow));

        field->setText(U(u8"Рамка"));
        QTest::mouseClick(confirm, Qt::LeftButton);
        Drain();
        QVERIFY(!tk::IsWindow(app::NewRecordWindow));
        QCOMPARE(Get(QStringLiteral("files/Рамка.txt")),
                 B(u8"\r\n  Окно  \r\nOpenWindow(0, 0, 0, 9, 9, \"Окно\")\r\n"));
        QCOMPARE(Rows().first(), U(u8"Рамка"));
        QCOMPARE(Q(app::OpenRecordName()), U(u8"Рамка"));
        QVERIFY(!app::HasUnsavedEdits());
    }

    // The plain Новая запись after a dropped text makes an empty record again.
    void new_record_after_a_dropped_text_is_empty() {
        auto* data = new QMimeData;
        data->setText(QStringLiteral("Debug 1"));
        Drop(data);
        app::OpenNewRecordWindow();
        qobject_cast<QLineEdit*>(tk::GadgetID(app::NewNameField))->setText(QStringLiteral("e"));
        app::ConfirmNewRecord();
        Drain();
        QVERIFY(Rows().contains(QStringLiteral("e")));
        QVERIFY(!QFile::exists(QStringLiteral("files/e.txt")));
    }

    void dropped_text_windows_1251_cannot_hold_is_refused() {
        auto* data = new QMimeData;
        data->setText(U(u8"ok\nDebug \"✓\"\n"));
        Drop(data);
        QVERIFY(!tk::IsWindow(app::NewRecordWindow));
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY2(m_boxes[0].text.contains(QStringLiteral("U+2713")) &&
                     m_boxes[0].text.contains(U(u8"строка 2")),
                 qPrintable(m_boxes[0].text));
    }

    void dragged_record_moves_to_the_group_dropped_on_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("fromThisProgram");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("groupOfOkno"); // where окно stands after the drop
        QTest::addColumn<int>("boxes");
        QTest::newRow("another group") << 1 << true << true << U(u8"Графика") << 0;
        QTest::newRow("its own group") << 0 << true << false << U(u8"Код") << 0;
        // Refused as Переместить в группу… refuses it: the name is there in another case.
        QTest::newRow("a group holding its name") << 2 << true << true << U(u8"Код") << 1;
        QTest::newRow("from another program") << 1 << false << false << U(u8"Код") << 0;
    }
    void dragged_record_moves_to_the_group_dropped_on() {
        QFETCH(int, row);
        QFETCH(bool, fromThisProgram);
        QFETCH(bool, taken);
        QFETCH(QString, groupOfOkno);
        QFETCH(int, boxes);
        std::unique_ptr<QMimeData> data(app::RecordDragData());
        QVERIFY(data);
        if (!fromThisProgram) {
            const QString format = data->formats().first();
            QByteArray payload = data->data(format);
            data->setData(format, "1" + payload);
        }
        QCOMPARE(DropOnGroup(data.get(), row), taken);
        QCOMPARE(m_boxes.size(), boxes);
        QCOMPARE(SectionOf(U(u8"окно = окно")), groupOfOkno);
        // The group shown stays; the open record follows its record wherever it went.
        QCOMPARE(Q(tk::GetGadgetText(app::GroupCombo)), U(u8"Код"));
        QCOMPARE(Rows().contains(U(u8"окно")), groupOfOkno == U(u8"Код"));
        QCOMPARE(Q(app::OpenRecordName()), U(u8"окно"));
        QCOMPARE(Get(QStringLiteral("files/окно.txt")),
                 B(u8"OpenWindow(0, 0, 0, 9, 9, \"Окно\")\r\nx < 1"));
    }

    // Out to a file manager: the record's .pb file, as the export writes it, and its text for an
    // editor; dropped back on the list it came from, it imports nothing.
    void dragged_record_carries_its_pb_file() {
        std::unique_ptr<QMimeData> data(app::RecordDragData());
        QVERIFY(data);
        QCOMPARE(data->urls().size(), 1);
        const QString file = data->urls().first().toLocalFile();
        QCOMPARE(QFileInfo(file).fileName(), U(u8"окно.pb"));
        const std::string body = codepage::Ansi(u8"OpenWindow(0, 0, 0, 9, 9, \"Окно\")\r\nx < 1");
        QCOMPARE(Get(file), QByteArray::fromStdString(
                                store::PbFileBytes(body, store::PbEncoding::Utf8WithMark)));
        QCOMPARE(Get(file).left(3), QByteArray("\xEF\xBB\xBF"));
        QCOMPARE(data->text(), U(u8"OpenWindow(0, 0, 0, 9, 9, \"Окно\")\nx < 1")); // for editors

        auto* list = qobject_cast<QTableWidget*>(tk::GadgetID(app::RecordList));
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(list->viewport(), &enter);
        QVERIFY(!enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(list->viewport(), &drop);
        Drain();
        QCOMPARE(Rows(), QStringList{U(u8"окно")});
        QVERIFY(m_boxes.isEmpty());
    }

    void nothing_is_dragged_without_a_selected_row() {
        tk::SetGadgetState(app::RecordList, -1);
        QVERIFY(!std::unique_ptr<QMimeData>(app::RecordDragData()));
    }
};

QTEST_MAIN(TransferActionsWidgetTest)
#include "transfer_actions_widget_test.moc"
