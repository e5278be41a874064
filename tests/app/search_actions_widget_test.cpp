// The search in MainWindow, from the keyboard only, with the loop's iterations run by hand: the
// search window opened by its key, a result of another group opened with its match selected (the
// unsaved-edits question first), F3 and Shift+F3 stepping through the results, the index
// following saves, new and deleted records and a notebook switch; the find bar below the editor
// (no gadget overlapped, the colours untouched, replace all one undo step, the focus kept in the
// bar while replacing), and go to line.

#include "app/find_bar.h"
#include "app/main_window.h"
#include "app/notebook_location_ui.h"
#include "app/outside_changes.h"
#include "app/record_actions.h"
#include "app/search_actions.h"
#include "app/search_actions_testing.h"
#include "app/search_panel.h"
#include "app/search_rows.h"
#include "base/codepage.h"
#include "editor/highlight_cycle.h"
#include "editor/rich_edit.h"
#include "store/search_index.h"
#include "support/notebook_fixture.h"
#include "support/rich_edit_probe.h"
#include "toolkit/toolkit_testing.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <QWindow>

using fixture::B;
using fixture::Drain;
using fixture::Get;
using fixture::Put;
using fixture::Q;
using fixture::TypeInto;
using fixture::U;

namespace {

// Two groups; the word "Пауза" in records of both, once in a name.
const QByteArray kIndex =
    B(u8"[Окна]\r\nOpenWindow = OpenWindow\r\nКнопки = Кнопки\r\n"
      u8"[Время]\r\nЗадержка = Задержка\r\nПауза в цикле = Пауза в цикле\r\n");

void PutBodies() {
    Put(QStringLiteral("files/OpenWindow.txt"),
        B(u8"OpenWindow(0, 0, 0, 200, 100, \"Окно\")\r\nRepeat\r\nUntil WaitWindowEvent() = "
          u8"#PB_Event_CloseWindow\r\n"));
    Put(QStringLiteral("files/Кнопки.txt"), B(u8"ButtonGadget(1, 5, 5, 80, 20, \"Да\")\r\n"));
    Put(QStringLiteral("files/Задержка.txt"),
        B(u8"; ждём\r\nFor i = 1 To 10\r\n  Delay(100) ; пауза\r\nNext\r\n"));
    Put(QStringLiteral("files/Пауза в цикле.txt"), B(u8"Repeat\r\n  Delay(10)\r\nForEver\r\n"));
}

editor::RichEdit* Editor() {
    return qobject_cast<editor::RichEdit*>(tk::GadgetID(app::NoteEditor));
}

// What takes the editor's focus and keys.
QWidget* View() {
    return editor::RichEditProbe::View(Editor());
}

QWidget* Main() {
    return tk::WindowID(app::MainWindow);
}

// A key as the user presses it: to the widget with the focus, then the loop's iterations.
void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* to = QApplication::focusWidget();
    if (!to)
        to = QApplication::activeWindow() ? QApplication::activeWindow() : Main();
    QTest::keyClick(to, Qt::Key(key), modifiers);
    Drain();
}

void Type(const QString& text) {
    TypeInto(QApplication::focusWidget(), text);
    Drain();
}

QString EditorText() {
    return Editor()->toPlainText();
}

QString Selected() {
    return editor::RichEditProbe::View(Editor())->textCursor().selectedText();
}

int CaretLine() {
    return Editor()->LineFromChar(Editor()->GetSelection().cpMin) + 1;
}

} // namespace

class SearchActionsTest : public fixture::NotebookTest {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_cache;

    void Begin() {
        PutBodies();
        fixture::Start(kIndex);
        QVERIFY(QTest::qWaitForWindowActive(Main()));
        app::StartNotebookSearch();
        app::WaitForSearchIndex();
        Drain();
    }

    app::SearchPanel* OpenSearch() {
        Press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        app::SearchPanel* panel = app::SearchWindowPanel();
        if (!panel)
            return nullptr;
        panel->SetPause(0);
        if (!QTest::qWaitForWindowActive(panel))
            qWarning("the search window did not become active");
        return panel;
    }

    // Types the query into the search window and waits for its answer.
    static bool Search(app::SearchPanel* panel, const QString& query) {
        QSignalSpy answered(panel, &app::SearchPanel::Answered);
        panel->Field()->selectAll();
        TypeInto(panel->Field(), query);
        return answered.wait(5000) || !answered.isEmpty();
    }

    static QStringList Names(const app::SearchPanel* panel) {
        QStringList names;
        for (int i = 0; i < panel->RowCount(); ++i)
            names << panel->Row(i).Name + QLatin1Char(':') + QString::number(panel->Row(i).Line);
        return names;
    }

    // The rows the search window shows for query, once the index holds every change.
    static QStringList Found(app::SearchPanel* panel, const QString& query) {
        QSignalSpy answered(panel, &app::SearchPanel::Answered);
        app::WaitForSearchIndex();
        panel->Field()->setText(query);
        panel->Refresh();
        if (answered.isEmpty())
            answered.wait(5000);
        return Names(panel);
    }

    // The record to open in GroupCombo's group: its row selected, then the loop.
    static void OpenRow(const QString& group, const QString& name) {
        for (int i = 0; i < tk::CountGadgetItems(app::GroupCombo); ++i)
            if (Q(tk::GetGadgetItemText(app::GroupCombo, i)) == group)
                tk::SetGadgetState(app::GroupCombo, i);
        app::RefreshRecordList();
        const int row = int(fixture::Rows().indexOf(name));
        QVERIFY(row >= 0);
        tk::SetGadgetState(app::RecordList, row);
        tk::PostGadgetEvent(app::RecordList, tk::GadgetEventType::Change);
        Drain();
        Main()->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), Main());
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        m_cache = std::make_unique<QTemporaryDir>();
        QVERIFY(m_cache->isValid());
        app::UseSearchCacheFolder(m_cache->path().toStdString());
    }
    void cleanupTestCase() { app::UseSearchCacheFolder({}); }
    void init() { EnterNotebook(tk::IDNO); }
    void cleanup() {
        app::StopNotebookSearch();
        LeaveNotebook();
    }

    // The search window is a tool window of MainWindow (it stays above it), its group, record
    // and line columns show their texts whole, and the lines are in the editor's face.
    void searchWindowStaysAboveAndShowsWholeNames() {
        Begin();
        app::SearchPanel* panel = OpenSearch();
        QVERIFY(panel);
        QCOMPARE(panel->windowType(), Qt::Tool);
        QVERIFY(panel->windowHandle());
        QCOMPARE(panel->windowHandle()->transientParent(), Main()->windowHandle());
        QVERIFY(Search(panel, U(u8"пауза")));
        QVERIFY(panel->RowCount() > 0);
        QTreeWidget* list = panel->ResultList();
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            const QTreeWidgetItem* item = list->topLevelItem(row);
            for (int column = 0; column < 3; ++column) {
                const int needed = QFontMetrics(list->font()).horizontalAdvance(item->text(column));
                QVERIFY2(list->columnWidth(column) > needed, qPrintable(item->text(column)));
            }
            QCOMPARE(item->font(3).family(), Editor()->font().family());
        }
    }

    // Typed in the search window, chosen with the arrows and Enter: the result's group is
    // selected, its record open, the match selected on its line; Esc closes the window.
    void chosenResultOpensItsRecord_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("downs");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("selected");
        // The name match ranks first, then the body's.
        QTest::newRow("another group's body, case ignored")
            << U(u8"ПАУЗА") << 1 << U(u8"Время") << U(u8"Задержка") << 3 << U(u8"пауза");
        QTest::newRow("a name: nothing selected")
            << U(u8"пауза") << 0 << U(u8"Время") << U(u8"Пауза в цикле") << 1 << QString();
        QTest::newRow("the first group") << U(u8"closewindow") << 0 << U(u8"Окна")
                                         << U(u8"OpenWindow") << 3 << U(u8"CloseWindow");
    }
    void chosenResultOpensItsRecord() {
        QFETCH(QString, query);
        QFETCH(int, downs);
        QFETCH(QString, group);
        QFETCH(QString, name);
        QFETCH(int, line);
        QFETCH(QString, selected);
        Begin();
        app::SearchPanel* panel = OpenSearch();
        QVERIFY(panel && panel->isVisible());
        QCOMPARE(QApplication::focusWidget(), panel->Field());
        QVERIFY(Search(panel, query));
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(panel->Field(), Qt::Key_Down);
        QTest::keyClick(panel->Field(), Qt::Key_Return);
        Drain();
        QCOMPARE(Q(tk::GetGadgetText(app::GroupCombo)), group);
        QCOMPARE(Q(tk::GetGadgetText(app::NameField)), name);
        QCOMPARE(Q(app::CurrentRecordFile()), name + QStringLiteral(".txt"));
        QCOMPARE(Selected(), selected);
        QCOMPARE(CaretLine(), line);
        QCOMPARE(QApplication::focusWidget(), View());
        // The next iterations keep the selection: the record was coloured before it was made.
        tk::PostMessageEvent(app::MainWindow, tk::WM_MOUSEMOVE);
        Drain();
        QCOMPARE(Selected(), selected);

        QVERIFY(panel->isVisible());
        panel->activateWindow();
        panel->Field()->setFocus();
        QTest::keyClick(panel->Field(), Qt::Key_Escape);
        QVERIFY(!panel->isVisible());
    }

    // F3 and Shift+F3 in MainWindow step through the search window's results, each opened.
    void f3StepsThroughResults() {
        Begin();
        app::SearchPanel* panel = OpenSearch();
        QVERIFY(panel);
        QVERIFY(Search(panel, QStringLiteral("delay")));
        QCOMPARE(Names(panel), (QStringList{U(u8"Задержка:3"), U(u8"Пауза в цикле:2")}));
        QTest::keyClick(panel->Field(), Qt::Key_Return);
        Drain();
        QCOMPARE(Q(tk::GetGadgetText(app::NameField)), U(u8"Задержка"));
        QCOMPARE(Selected(), QStringLiteral("Delay"));
        Press(Qt::Key_F3);
        QCOMPARE(Q(tk::GetGadgetText(app::NameField)), U(u8"Пауза в цикле"));
        QCOMPARE(CaretLine(), 2);
        QCOMPARE(Selected(), QStringLiteral("Delay"));
        Press(Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(Q(tk::GetGadgetText(app::NameField)), U(u8"Задержка"));
        QCOMPARE(CaretLine(), 3);
    }

    // A result chosen while the open record has unsaved edits: the question first; "yes" saves
    // them, then the result opens.
    void unsavedEditsAreSettledFirst() {
        Begin();
        OpenRow(U(u8"Окна"), U(u8"Кнопки"));
        Editor()->setFocus();
        Press(Qt::Key_End, Qt::ControlModifier);
        Type(QStringLiteral("; ok"));
        QVERIFY(app::HasUnsavedEdits());
        m_answer = tk::IDYES;
        m_boxes.clear();
        app::SearchPanel* panel = OpenSearch();
        QVERIFY(panel);
        QVERIFY(Search(panel, QStringLiteral("forever")));
        QTest::keyClick(panel->Field(), Qt::Key_Return);
        Drain();
        QVERIFY(!m_boxes.isEmpty());
        QVERIFY2(m_boxes.first().text.contains(U(u8"несохранённые")),
                 qPrintable(m_boxes.first().text));
        QCOMPARE(Get(QStringLiteral("files/Кнопки.txt")),
                 B(u8"ButtonGadget(1, 5, 5, 80, 20, \"Да\")\r\n; ok\r\n"));
        QCOMPARE(Q(tk::GetGadgetText(app::NameField)), U(u8"Пауза в цикле"));
        QCOMPARE(Selected(), QStringLiteral("ForEver"));
    }

    // Saves, new and deleted records reach the index; a switch moves the search to the new
    // notebook.
    void indexFollowsTheNotebook() {
        Begin();
        app::SearchPanel* panel = OpenSearch();
        QVERIFY(panel);
        const auto found = [panel](const QString& query) { return Found(panel, query); };
        QCOMPARE(found(QStringLiteral("zebra")), QStringList());

        OpenRow(U(u8"Окна"), U(u8"Кнопки"));
        Editor()->setFocus();
        Type(QStringLiteral("zebra "));
        tk::PostGadgetEvent(app::SaveButton, tk::GadgetEventType::LeftClick);
        Drain();
        QCOMPARE(found(QStringLiteral("zebra")), QStringList{U(u8"Кнопки:1")});

        QVERIFY(app::CreateRecord(codepage::Ansi(u8"Зебра")));
        QCOMPARE(found(U(u8"зебр")), QStringList{U(u8"Зебра:0")});

        tk::SetGadgetState(app::RecordList, int(fixture::Rows().indexOf(U(u8"Кнопки"))));
        tk::PostGadgetEvent(app::DeleteButton, tk::GadgetEventType::LeftClick);
        Drain();
        QCOMPARE(found(QStringLiteral("zebra")), QStringList());

        // A rename, then a move to another group.
        OpenRow(U(u8"Окна"), QStringLiteral("OpenWindow"));
        QVERIFY(app::RenameRecord(codepage::Ansi(u8"Окно")));
        tk::SetGadgetState(app::RecordList, int(fixture::Rows().indexOf(U(u8"Окно"))));
        QVERIFY(app::MoveRecord(codepage::Ansi(u8"Время")));
        QCOMPARE(found(QStringLiteral("closewindow")), QStringList{U(u8"Окно:3")});
        QCOMPARE(Q(panel->Row(0).Data.value<app::SearchTarget>().Group), U(u8"Время"));

        QTemporaryDir other;
        QVERIFY(QDir(other.path()).mkpath(QStringLiteral("files")));
        Put(other.path() + QStringLiteral("/codalune.cdl"), B(u8"[Другая]\r\nЗебра = Зебра\r\n"));
        Put(other.path() + QStringLiteral("/files/Зебра.txt"), B(u8"zebra\r\n"));
        const QString back = QDir::currentPath();
        QVERIFY(app::SwitchNotebook(other.path()));
        QCOMPARE(found(QStringLiteral("zebra")), QStringList{U(u8"Зебра:1")});
        QCOMPARE(found(QStringLiteral("delay")), QStringList());
        app::StopNotebookSearch();
        QDir::setCurrent(back);
    }

    // A body that another program writes while the record is open reaches the index as the
    // watch reports it: the new word is found, the old one no longer.
    void outsideChangeReachesTheIndex() {
        Begin();
        app::SearchPanel* panel = OpenSearch();
        QVERIFY(panel);
        const auto found = [panel](const QString& query) { return Found(panel, query); };
        OpenRow(U(u8"Окна"), U(u8"Кнопки"));
        QCOMPARE(found(QStringLiteral("ButtonGadget")), QStringList{U(u8"Кнопки:1")});
        Put(QStringLiteral("files/Кнопки.txt"), B(u8"quokka\r\n"));
        app::HandleOutsideChange();
        Drain();
        QCOMPARE(EditorText(), QStringLiteral("quokka\n"));
        QCOMPARE(found(QStringLiteral("quokka")), QStringList{U(u8"Кнопки:1")});
        QCOMPARE(found(QStringLiteral("ButtonGadget")), QStringList());
    }

    // Ctrl+F: the bar takes the bottom of the editor's area, nothing overlaps; typing marks and
    // selects, Enter steps, the colours stay the highlighter's; Esc closes it, the editor gets its
    // area and the focus back.
    // Files dropped on the record list are imported straight into the notebook: the search
    // finds them at once, as it finds a record typed in.
    void importedRecordsAreFound() {
        Begin();
        QTemporaryDir source;
        Put(source.filePath(QStringLiteral("Timer.pb")), "AddWindowTimer(0, 1, 250)\n");
        auto* list = qobject_cast<QTableWidget*>(tk::GadgetID(app::RecordList));
        QVERIFY(list);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(source.filePath(QStringLiteral("Timer.pb")))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(list->viewport(), &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(list->viewport(), &drop);
        Drain();
        QVERIFY(QFile::exists(QStringLiteral("files/Timer.txt")));
        Main()->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), Main());
        app::SearchPanel* panel = OpenSearch();
        QVERIFY(panel);
        QCOMPARE(Found(panel, QStringLiteral("AddWindowTimer")),
                 QStringList{QStringLiteral("Timer:1")});
    }

    void findBarBelowTheEditor() {
        Begin();
        OpenRow(U(u8"Окна"), U(u8"OpenWindow"));
        editor::RichEdit* editor = Editor();
        const QRect full = editor->geometry();
        std::vector<std::vector<base::Colour>> colours;
        for (int line = 0; line < editor->LineCount(); ++line)
            colours.push_back(editor->LineColours(line));
        editor->setFocus();

        Press(Qt::Key_F, Qt::ControlModifier);
        app::FindBar* bar = app::MainFindBar();
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(QApplication::focusWidget(), bar->FindField());
        QCOMPARE(editor->geometry().topLeft(), full.topLeft());
        QCOMPARE(bar->geometry().bottom(), full.bottom());
        QCOMPARE(bar->geometry().top(), editor->geometry().bottom() + 1);
        for (int gadget : {int(app::SaveButton), int(app::NewButton), int(app::DeleteButton),
                           int(app::RecordList), int(app::NameField), int(app::CommunityLink)})
            QVERIFY2(!tk::GadgetID(gadget)->geometry().intersects(bar->geometry()),
                     qPrintable(QString::number(gadget)));

        Type(QStringLiteral("window"));
        QCOMPARE(bar->Matches().size(), 3);
        QCOMPARE(Selected(), QStringLiteral("Window"));
        Press(Qt::Key_Return);
        Press(Qt::Key_Return);
        QCOMPARE(bar->CurrentMatch(), 2);
        QCOMPARE(Selected(), QStringLiteral("Window"));
        QCOMPARE(CaretLine(), 3);
        for (int line = 0; line < editor->LineCount(); ++line)
            QCOMPARE(editor->LineColours(line), colours[size_t(line)]);

        // The window's layout gives the editor another area: the bar follows it.
        const QRect grown(full.x(), full.y(), full.width() + 100, full.height() + 50);
        tk::ResizeGadget(app::NoteEditor, grown.x(), grown.y(), grown.width(), grown.height());
        QCOMPARE(bar->geometry().bottom(), grown.bottom());
        QCOMPARE(bar->geometry().width(), grown.width());
        QCOMPARE(editor->geometry().bottom() + 1, bar->geometry().top());
        tk::ResizeGadget(app::NoteEditor, full.x(), full.y(), full.width(), full.height());

        Press(Qt::Key_Escape);
        QVERIFY(!bar->isVisible());
        QCOMPARE(QApplication::focusWidget(), View());
        QCOMPARE(editor->geometry(), full);
        QVERIFY(editor->Marks().empty());
    }

    // Ctrl+H: Enter replaces one match at a time with the focus staying in the bar; Ctrl+Enter
    // replaces the rest in one step, which one undo takes back whole; the colours are what the
    // plain passes give; the save writes the text as the editor shows it.
    void replaceFromTheBar() {
        Begin();
        OpenRow(U(u8"Время"), U(u8"Задержка"));
        Editor()->setFocus();
        Press(Qt::Key_H, Qt::ControlModifier);
        app::FindBar* bar = app::MainFindBar();
        QVERIFY(bar && bar->isVisible() && bar->ReplaceShown());
        Type(QStringLiteral("1"));
        QCOMPARE(bar->Matches().size(), 3); // "i = 1", "10", "100"
        for (int i = 0; i < 12 && QApplication::focusWidget() != bar->ReplaceField(); ++i)
            Press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), bar->ReplaceField());
        Type(QStringLiteral("2"));
        const QString before = EditorText();
        Press(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), bar->ReplaceField());
        QCOMPARE(EditorText(),
                 QString(before).replace(QStringLiteral("i = 1"), QStringLiteral("i = 2")));
        QCOMPARE(Selected(), QStringLiteral("1"));
        Press(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(EditorText(), U(u8"; ждём\nFor i = 2 To 20\n  Delay(200) ; пауза\nNext\n"));
        QCOMPARE(QApplication::focusWidget(), bar->ReplaceField());
        std::vector<std::vector<base::Colour>> engine;
        for (int line = 0; line < Editor()->LineCount(); ++line)
            engine.push_back(Editor()->LineColours(line));
        editor::RunReferenceHighlightCycle(app::NoteEditor);
        for (int line = 0; line < Editor()->LineCount(); ++line)
            QCOMPARE(Editor()->LineColours(line), engine[size_t(line)]);

        Editor()->setFocus();
        Press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(EditorText(), U(u8"; ждём\nFor i = 2 To 10\n  Delay(100) ; пауза\nNext\n"));
        tk::PostGadgetEvent(app::SaveButton, tk::GadgetEventType::LeftClick);
        Drain();
        QCOMPARE(Get(QStringLiteral("files/Задержка.txt")),
                 B(u8"; ждём\r\nFor i = 2 To 10\r\n  Delay(100) ; пауза\r\nNext\r\n"));
    }

    // Ctrl+G: the line typed, Enter; the caret at its start, the bar gone.
    void goToLine() {
        Begin();
        OpenRow(U(u8"Окна"), U(u8"OpenWindow"));
        Editor()->setFocus();
        const QRect full = Editor()->geometry();
        Press(Qt::Key_G, Qt::ControlModifier);
        app::GoToLineBar* go = app::MainGoToLineBar();
        QVERIFY(go && go->isVisible());
        QCOMPARE(go->geometry().bottom(), full.bottom());
        Type(QStringLiteral("3"));
        Press(Qt::Key_Return);
        QVERIFY(!go->isVisible());
        QCOMPARE(CaretLine(), 3);
        QCOMPARE(Editor()->GetSelection().cpMin, Editor()->LineIndex(2));
        QCOMPARE(Editor()->geometry(), full);
        QCOMPARE(QApplication::focusWidget(), View());
    }
};

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    tk::InitToolkit(argc, argv);
    SearchActionsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "search_actions_widget_test.moc"
