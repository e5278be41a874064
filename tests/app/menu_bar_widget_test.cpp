// MainWindow's menu bar on a notebook, on the offscreen platform: its items and their shortcuts
// do what the buttons do, Выход follows the close box's rule, Правка runs the editor menu's
// commands, "Max" and the check box stay in step, the last notebooks open again; the title's
// "*" follows the unsaved edits; the window's size and place come back on the next start.

#include "app/main_window.h"
#include "app/menu_bar.h"
#include "app/notebook_location_ui.h"
#include "app/record_actions.h"
#include "editor/editor_menu.h"
#include "editor/rich_edit.h"
#include "session/settings.h"
#include "support/notebook_fixture.h"
#include "support/rich_edit_probe.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QDirIterator>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

using fixture::B;
using fixture::Get;
using fixture::Put;
using fixture::Q;
using fixture::U;

namespace {

// The notebook every test starts on: two records, "a" open (RecordList's first row) and edited.
const QByteArray kIndex = "[g]\r\nb = b\r\na = a\r\n";

editor::RichEdit* Editor() {
    return qobject_cast<editor::RichEdit*>(tk::GadgetID(app::NoteEditor));
}

QAction* Item(int item) {
    return tk::MenuItemID(app::MainMenuBar, item);
}

// Runs the loop over what is queued; false when an iteration ended the loop.
bool Loop() {
    bool goOn = true;
    for (;;) {
        const int event = tk::WindowEvent();
        if (event == tk::kEventNone && !tk::EventPending())
            break;
        goOn = app::HandleEvent(event) && goOn;
        if (!goOn)
            break;
    }
    return goOn;
}

void ActivateMainWindow() {
    QWidget* window = tk::WindowID(app::MainWindow);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// Everything an action can change that the user can see or that is on the disk.
struct Snapshot {
    QMap<QString, QByteArray> files;
    QStringList rows;
    QString nameField;
    QString editor;
    bool newRecordWindow = false;
    bool aboutWindow = false;
    int fontToggle = 0;
    bool checkBox = false;
    bool maxItem = false;
    QStringList boxes;
    bool operator==(const Snapshot&) const = default;
};

QString Title() {
    return tk::WindowID(app::MainWindow)->windowTitle();
}

} // namespace

class MenuBarTest : public fixture::NotebookTest {
    Q_OBJECT

public slots:
    void openUrl(const QUrl&) {}

private:
    Snapshot Take() {
        Snapshot s;
        QDirIterator it(QDir::currentPath(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            s.files[QDir::current().relativeFilePath(path)] = Get(path);
        }
        s.rows = fixture::Rows();
        s.nameField = Q(tk::GetGadgetText(app::NameField));
        s.editor = Q(tk::GetGadgetText(app::NoteEditor));
        s.newRecordWindow = tk::IsWindow(app::NewRecordWindow);
        s.aboutWindow = tk::IsWindow(app::AboutWindow);
        s.fontToggle = app::FontToggleState();
        s.checkBox = tk::GetGadgetState(app::FontToggle) != 0;
        s.maxItem = tk::GetMenuItemState(app::MainMenuBar, app::MaxFontItem);
        for (const fixture::Box& box : m_boxes)
            s.boxes << box.title + QLatin1Char('|') + box.text;
        return s;
    }

    // A fresh notebook with "a" open and edited.
    void StartEdited() {
        fixture::EndProgram();
        QDir(QStringLiteral("files")).removeRecursively();
        Put(QStringLiteral("files/a.txt"), "alpha");
        Put(QStringLiteral("files/b.txt"), "beta");
        fixture::Start(kIndex);
        tk::SetGadgetState(app::RecordList, 0);
        tk::PostGadgetEvent(app::RecordList, tk::GadgetEventType::Change);
        Loop();
        QCOMPARE(Q(tk::GetGadgetText(app::NameField)), QStringLiteral("a"));
        editor::RichEditProbe::View(Editor())->moveCursor(QTextCursor::End);
        fixture::TypeInto(Editor(), QStringLiteral(" edited"));
        Loop();
        QVERIFY(app::HasUnsavedEdits());
        m_boxes.clear();
    }

private slots:
    void initTestCase() {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
    }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    void init() { EnterNotebook(tk::IDNO); }
    void cleanup() { LeaveNotebook(); }

    // Each item, chosen in the menu or by its shortcut, leaves the notebook and the windows
    // exactly as its button (or check box, or link) does, and that is not "nothing".
    void itemsDoWhatTheirButtonsDo_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<QKeySequence>("keys"); // empty: the item has no shortcut
        QTest::addColumn<int>("gadget");
        QTest::newRow("Запись > Сохранить, Ctrl+S: SaveButton")
            << int(app::SaveRecordItem) << QKeySequence(QKeySequence::Save) << int(app::SaveButton);
        QTest::newRow("Запись > Новая, Ctrl+N: NewButton")
            << int(app::NewRecordItem) << QKeySequence(QKeySequence::New) << int(app::NewButton);
        QTest::newRow("Запись > Удалить, Ctrl+Shift+D: DeleteButton")
            << int(app::DeleteRecordItem) << QKeySequence(QStringLiteral("Ctrl+Shift+D"))
            << int(app::DeleteButton);
        QTest::newRow("Вид > Max, Ctrl+M: FontToggle")
            << int(app::MaxFontItem) << QKeySequence(QStringLiteral("Ctrl+M"))
            << int(app::FontToggle);
        QTest::newRow("Справка > О программе, F1: the ? link")
            << int(app::AboutItem) << QKeySequence(QStringLiteral("F1")) << int(app::AboutLink);
    }
    void itemsDoWhatTheirButtonsDo() {
        QFETCH(int, item);
        QFETCH(QKeySequence, keys);
        QFETCH(int, gadget);

        StartEdited();
        const Snapshot before = Take();
        QWidget* widget = tk::GadgetID(gadget);
        const QPoint at =
            qobject_cast<QCheckBox*>(widget) ? QPoint(6, 10) : widget->rect().center();
        QTest::mouseClick(widget, Qt::LeftButton, {}, at);
        Loop();
        const Snapshot byButton = Take();
        QVERIFY(!(byButton == before));

        StartEdited();
        QVERIFY(Item(item));
        QCOMPARE(Item(item)->shortcut(), keys);
        Item(item)->trigger();
        Loop();
        QVERIFY(Take() == byButton);

        if (keys.isEmpty())
            return;
        StartEdited();
        ActivateMainWindow();
        tk::SetActiveGadget(app::NoteEditor);
        QTest::keySequence(Editor(), keys);
        Loop();
        QVERIFY(Take() == byButton);
    }

    // Выход (and Ctrl+Q) is the close box: unsaved edits are offered for saving, and when
    // saving them fails MainWindow stays open with the edits.
    void exitFollowsTheCloseRule_data() {
        QTest::addColumn<QString>("way"); // "close box", "menu", "keys"
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saveFails");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QByteArray>("body"); // files/a.txt afterwards; null: not a file
        for (const char* way : {"close box", "menu", "keys"}) {
            const QByteArray w(way);
            QTest::addRow("%s, edits dropped", way)
                << QString::fromLatin1(w) << tk::IDNO << false << true << QByteArray("alpha");
            QTest::addRow("%s, edits saved", way) << QString::fromLatin1(w) << tk::IDYES << false
                                                  << true << QByteArray("alpha edited\r\n");
            QTest::addRow("%s, saving fails", way)
                << QString::fromLatin1(w) << tk::IDYES << true << false << QByteArray();
        }
    }
    void exitFollowsTheCloseRule() {
        QFETCH(QString, way);
        QFETCH(int, answer);
        QFETCH(bool, saveFails);
        QFETCH(bool, closed);
        QFETCH(QByteArray, body);
        StartEdited();
        m_answer = answer;
        if (saveFails) { // a directory where the body file is to go
            QVERIFY(QFile::remove(QStringLiteral("files/a.txt")));
            QVERIFY(QDir().mkdir(QStringLiteral("files/a.txt")));
        }
        if (way == QLatin1String("close box")) {
            tk::WindowID(app::MainWindow)->close();
        } else if (way == QLatin1String("menu")) {
            Item(app::ExitItem)->trigger();
        } else {
            ActivateMainWindow();
            QTest::keySequence(tk::WindowID(app::MainWindow), Item(app::ExitItem)->shortcut());
        }
        QCOMPARE(Loop(), !closed);
        QCOMPARE(!tk::IsWindow(app::MainWindow), closed);
        QVERIFY(!m_boxes.isEmpty());
        QVERIFY2(m_boxes[0].text.contains(U(u8"несохранённые изменения")),
                 qPrintable(m_boxes[0].text));
        QCOMPARE(Get(QStringLiteral("files/a.txt")), body);
        if (!closed)
            QCOMPARE(Q(tk::GetGadgetText(app::NoteEditor)), QStringLiteral("alpha edited"));
    }

    void exitItemHasTheQuitShortcut() {
        fixture::Start(kIndex);
        const QKeySequence quit(QKeySequence::Quit);
        QCOMPARE(Item(app::ExitItem)->shortcut(),
                 quit.isEmpty() ? QKeySequence(QStringLiteral("Ctrl+Q")) : quit);
        QCOMPARE(Item(app::OpenNotebookItem)->shortcut(), QKeySequence(QKeySequence::Open));
        QCOMPARE(Q(tk::GetMenuItemText(app::MainMenuBar, app::ExitItem)), U(u8"&Выход"));
    }

    // Правка's items run the editor menu's commands on NoteEditor, with the standard keys
    // shown beside them.
    void editItemsRunTheEditorMenusCommands_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<QKeySequence>("keys");
        using editor::EditorCommand;
        QTest::newRow("Отменить") << int(EditorCommand::Undo) << QKeySequence(QKeySequence::Undo);
        QTest::newRow("Повторить") << int(EditorCommand::Redo) << QKeySequence(QKeySequence::Redo);
        QTest::newRow("Вырезать") << int(EditorCommand::Cut) << QKeySequence(QKeySequence::Cut);
        QTest::newRow("Копировать") << int(EditorCommand::Copy) << QKeySequence(QKeySequence::Copy);
        QTest::newRow("Вставить") << int(EditorCommand::Paste) << QKeySequence(QKeySequence::Paste);
        QTest::newRow("Выделить всё")
            << int(EditorCommand::SelectAll) << QKeySequence(QKeySequence::SelectAll);
    }
    void editItemsRunTheEditorMenusCommands() {
        QFETCH(int, command);
        QFETCH(QKeySequence, keys);
        const int number = app::kEditItemBase + command;
        fixture::Start(kIndex);
        QVERIFY(Item(number));
        QCOMPARE(Item(number)->shortcut(), keys);
        QCOMPARE(Item(number)->text().remove(QLatin1Char('&')),
                 tk::MenuItemID(app::EditorMenu, command)->text());

        // The same text, selection and clipboard, once through EditorMenu and once through
        // the bar.
        struct Result {
            QString text, clipboard;
            int from, to;
        };
        auto run = [&](int menu, int item) {
            tk::CloseAllWindows();
            fixture::Start(kIndex);
            editor::RichEdit* editor = Editor();
            fixture::TypeInto(editor, QStringLiteral("one two"));
            fixture::TypeInto(editor, QStringLiteral(" three"));
            Loop();
            editor->SetSelection(4, 7);
            QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
            tk::MenuItemID(menu, item)->trigger();
            Loop();
            const editor::RichEdit::CharRange sel = editor->GetSelection();
            return Result{editor->toPlainText(), QGuiApplication::clipboard()->text(), sel.cpMin,
                          sel.cpMax};
        };
        const Result byPopup = run(app::EditorMenu, command);
        const Result byBar = run(app::MainMenuBar, number);
        QCOMPARE(byBar.text, byPopup.text);
        QCOMPARE(byBar.clipboard, byPopup.clipboard);
        QCOMPARE(byBar.from, byPopup.from);
        QCOMPARE(byBar.to, byPopup.to);
    }

    // "Max" and the check box: either one, chosen, sets the other.
    void maxItemAndCheckBoxStayInStep() {
        fixture::Start(kIndex);
        auto* box = qobject_cast<QCheckBox*>(tk::GadgetID(app::FontToggle));
        QVERIFY(Item(app::MaxFontItem)->isCheckable());
        QVERIFY(!Item(app::MaxFontItem)->isChecked());
        Item(app::MaxFontItem)->trigger();
        Loop();
        QVERIFY(box->isChecked());
        QCOMPARE(app::FontToggleState(), 1);
        QCOMPARE(tk::FontID(app::EditorFont)->family(), QStringLiteral("Courier New"));
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, 10));
        Loop();
        QVERIFY(!Item(app::MaxFontItem)->isChecked());
        QVERIFY(!box->isChecked());
        QCOMPARE(app::FontToggleState(), 0);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, 10));
        Loop();
        QVERIFY(Item(app::MaxFontItem)->isChecked());
    }

    // The title names the notebook's folder; "*" stands before it exactly while the open record
    // has edits that are not saved: typed, saved, typed, undone, typed and another record
    // opened with the edits dropped.
    void titleShowsUnsavedEdits() {
        StartEdited();
        const QString name = QFileInfo(QDir::currentPath()).fileName();
        const QString clean = U(u8"Codalune — ") + name;
        QCOMPARE(Title(), QLatin1Char('*') + clean);
        Item(app::SaveRecordItem)->trigger();
        Loop();
        QCOMPARE(Title(), clean);
        // Away from the saved edits, so that undo takes back this one alone.
        editor::RichEditProbe::View(Editor())->moveCursor(QTextCursor::Start);
        fixture::TypeInto(Editor(), QStringLiteral("x"));
        Loop();
        QCOMPARE(Title(), QLatin1Char('*') + clean);
        Item(app::kEditItemBase + int(editor::EditorCommand::Undo))->trigger();
        Loop();
        QCOMPARE(Title(), clean);
        fixture::TypeInto(Editor(), QStringLiteral("y"));
        Loop();
        QCOMPARE(Title(), QLatin1Char('*') + clean);
        m_answer = tk::IDNO;
        tk::SetGadgetState(app::RecordList, 1);
        tk::PostGadgetEvent(app::RecordList, tk::GadgetEventType::Change);
        Loop();
        QCOMPARE(Q(tk::GetGadgetText(app::NameField)), QStringLiteral("b"));
        QCOMPARE(Title(), clean);
        // Events that change nothing leave the title alone.
        int changes = 0;
        connect(tk::WindowID(app::MainWindow), &QWidget::windowTitleChanged,
                [&changes] { ++changes; });
        for (int i = 0; i < 20; ++i)
            tk::PostMessageEvent(app::MainWindow, tk::WM_MOUSEMOVE);
        Loop();
        QCOMPARE(changes, 0);
    }

    // The last notebooks, most recent first; choosing one opens it, and it heads the list.
    void recentNotebooksOpenAgain() {
        app::settings::UseSettingsFile(m_dir.path() + QStringLiteral("/settings.ini"));
        const QString first = m_dir.path() + QStringLiteral("/first");
        const QString second = m_dir.path() + QStringLiteral("/R&D");
        for (const QString& folder : {first, second}) {
            Put(folder + QStringLiteral("/codalune.cdl"), B(u8"[Мои записи]\r\n"));
            QVERIFY(QDir().mkpath(folder + QStringLiteral("/files")));
        }
        fixture::Start(kIndex);
        QVERIFY(app::SwitchNotebook(first));
        QVERIFY(app::SwitchNotebook(second));
        Loop();
        QCOMPARE(Title(), U(u8"Codalune — R&D"));
        QCOMPARE(Q(tk::GetMenuItemText(app::MainMenuBar, app::RecentNotebookItem)),
                 QStringLiteral("&1 ") +
                     QString(second).replace(QStringLiteral("&"), QStringLiteral("&&")));
        QCOMPARE(Q(tk::GetMenuItemText(app::MainMenuBar, app::RecentNotebookItem + 1)),
                 QStringLiteral("&2 ") + first);
        QVERIFY(Item(app::RecentNotebookItem + 1)->isVisible());
        for (int i = 2; i < app::settings::kRecentNotebookCount; ++i)
            QVERIFY(!Item(app::RecentNotebookItem + i)->isVisible());

        Item(app::RecentNotebookItem + 1)->trigger();
        QVERIFY(Loop());
        QCOMPARE(QDir::currentPath(), first);
        QCOMPARE(Title(), U(u8"Codalune — first"));
        QCOMPARE(Q(tk::GetMenuItemText(app::MainMenuBar, app::RecentNotebookItem)),
                 QStringLiteral("&1 ") + first);

        // A folder that lost its notebook is asked about; "quit" leaves everything as it is.
        QVERIFY(QFile::remove(second + QStringLiteral("/codalune.cdl")));
        m_boxes.clear();
        tk::SetMessageBoxHook([this](std::string_view title, std::string_view text, int flags) {
            m_boxes.push_back({Q(title), Q(text), flags});
            return int(app::QuitAnswer);
        });
        Item(app::RecentNotebookItem + 1)->trigger();
        QVERIFY(Loop());
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY(m_boxes[0].flags & tk::kQuestionBox);
        QCOMPARE(QDir::currentPath(), first);
        QVERIFY(!QFile::exists(second + QStringLiteral("/codalune.cdl")));
        app::settings::CloseSettings();
    }

    // Открыть…: the folder dialog; the folder chosen holds a notebook, which is opened.
    void openItemShowsTheFolderDialog() {
        const QString other = m_dir.path() + QStringLiteral("/other");
        Put(other + QStringLiteral("/codalune.cdl"), "[B]\r\nNew = New\r\n");
        QVERIFY(QDir().mkpath(other + QStringLiteral("/files")));
        fixture::Start(kIndex);
        bool shown = false;
        QTimer poll; // until the dialog is up
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll.stop();
            shown = true;
            dialog->setDirectory(other);
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
        poll.start();
        Item(app::OpenNotebookItem)->trigger();
        QVERIFY(Loop());
        QVERIFY(shown);
        QCOMPARE(QDir::currentPath(), other);
        QCOMPARE(fixture::Rows(), QStringList{QStringLiteral("New")});
        QCOMPARE(Title(), U(u8"Codalune — other"));
    }

    // Новая…: a folder typed in that is not there yet is made and becomes the notebook; an
    // empty one too; one holding other files only after a question, its files kept.
    void newItemMakesTheFolderOrAsks_data() {
        QTest::addColumn<QString>("before"); // "", "empty" or "files": the folder as it is
        QTest::addColumn<int>("answer");     // to the question: 0 makes the notebook
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("made");
        QTest::newRow("a folder not there yet") << "" << -1 << false << true;
        QTest::newRow("an empty folder") << "empty" << -1 << false << true;
        QTest::newRow("a folder of files, made a notebook") << "files" << 0 << true << true;
        QTest::newRow("a folder of files, Отмена") << "files" << 1 << true << false;
    }
    void newItemMakesTheFolderOrAsks() {
        QFETCH(QString, before);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, made);
        const QString fresh = m_dir.path() + QStringLiteral("/fresh");
        if (before == QLatin1String("empty"))
            QVERIFY(QDir().mkpath(fresh));
        if (before == QLatin1String("files"))
            Put(fresh + QStringLiteral("/notes.txt"), "mine");
        fixture::Start(kIndex);
        const QString home = QDir::currentPath();
        QStringList questions;
        tk::SetMessageBoxHook([&](std::string_view, std::string_view text, int flags) {
            if (flags & tk::kQuestionBox)
                questions << Q(text);
            return flags & tk::kQuestionBox ? answer : tk::IDOK;
        });
        QTimer poll; // until the dialog is up
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll.stop();
            dialog->setDirectory(m_dir.path());
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(QStringLiteral("fresh"));
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
        poll.start();
        Item(app::NewNotebookItem)->trigger();
        QVERIFY(Loop());
        QCOMPARE(questions.size(), asked ? 1 : 0);
        if (asked)
            QVERIFY2(questions[0].contains(QStringLiteral("fresh")), qPrintable(questions[0]));
        QCOMPARE(QFile::exists(fresh + QStringLiteral("/codalune.cdl")), made);
        QCOMPARE(QDir::currentPath(), made ? fresh : home);
        if (made)
            QCOMPARE(Get(fresh + QStringLiteral("/codalune.cdl")), B(u8"[Мои записи]\r\n"));
        if (before == QLatin1String("files"))
            QCOMPARE(Get(fresh + QStringLiteral("/notes.txt")), QByteArray("mine"));
    }

    // The window's size and place are remembered when it closes and come back on the next
    // start, with the gadgets placed for that size.
    void geometryComesBackOnTheNextStart() {
        app::settings::UseSettingsFile(m_dir.path() + QStringLiteral("/settings.ini"));
        fixture::Start(kIndex);
        QWidget* window = tk::WindowID(app::MainWindow);
        const int bar = window->height() - tk::WindowClientHeight(app::MainWindow);
        window->resize(1100, 700 + bar);
        Loop();
        window->close();
        QVERIFY(!Loop());
        QVERIFY(!app::settings::MainWindowGeometry().isEmpty());

        app::BuildMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(tk::WindowID(app::MainWindow)));
        Loop();
        QCOMPARE(tk::WindowClientWidth(app::MainWindow), 1100);
        QCOMPARE(tk::WindowClientHeight(app::MainWindow), 700);
        QCOMPARE(tk::GadgetID(app::NoteEditor)->geometry(), QRect(285, 95, 810, 555));
        QCOMPARE(tk::GadgetID(app::SaveButton)->geometry(), QRect(900, 665, 130, 20));
        app::settings::CloseSettings();
    }
};

QTEST_MAIN(MenuBarTest)
#include "menu_bar_widget_test.moc"
