/*
 * Drives the note editor's clipboard commands, shortcut keys and context menu through a real main
 * window, then compares the text, selection and clipboard left behind. A command gets to the
 * editor by a direct RunEditorCommand call, by a key click on the widget, or by a right-button
 * release on the window followed by RunQueuedEvents, which lets the application's loop act on it.
 * MenuWatch must exist before such a release, because an open menu runs a modal loop and something
 * already listening has to record it and close it. Window, clipboard and highlight state are set
 * up again before each data row, so rows stay independent.
 */
#include "app/main_window.h"
#include "base/codepage.h"
#include "editor/editor_menu.h"
#include "editor/highlight_cycle.h"
#include "editor/rich_edit.h"
#include "support/notebook_fixture.h"
#include "support/rich_edit_probe.h"
#include "toolkit/clipboard.h"
#include "toolkit/toolkit_testing.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <functional>

using codepage::Ansi;
using editor::RichEdit;

namespace {

// Texts are set through this number while commands are addressed to app::NoteEditor, so the two
// must name the same gadget; otherwise a command would act on one editor and the checks would read
// another.
constexpr int kNoteEditor = 5;

using editor::EditorCommand;
// Unscoped, so that a value converts to the int that RunEditorCommand is given and that the data
// tables store. Taking the values from EditorCommand keeps them from drifting apart.
enum Item {
    Undo = int(EditorCommand::Undo),
    Redo = int(EditorCommand::Redo),
    Cut = int(EditorCommand::Cut),
    Copy = int(EditorCommand::Copy),
    Paste = int(EditorCommand::Paste),
    SelectAll = int(EditorCommand::SelectAll),
};

// Clipboard contents for a row: null QString means "no text at all".
void PutOnClipboard(const QString& text) {
    // The test is for null, not for empty: QString() clears the clipboard, while "" goes on below
    // and leaves a text entry of length zero. paste_data has rows for both.
    if (text.isNull()) {
        QGuiApplication::clipboard()->clear();
        return;
    }
    auto* data = new QMimeData;
    data->setText(text);
    // The clipboard takes ownership of the data object, so a new one is allocated for each call
    // and none is deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

QString ClipboardText() {
    return QGuiApplication::clipboard()->text();
}

// Takes character positions in which a line break counts one, though GetText returns a break as CR
// LF. A position below the anchor makes a selection dragged from right to left: (10, 6) covers the
// same text as (6, 10) but leaves the caret at 6.
void Select(RichEdit* e, int anchor, int position) {
    QTextCursor c = editor::RichEditProbe::View(e)->textCursor();
    c.setPosition(anchor);
    c.setPosition(position, QTextCursor::KeepAnchor);
    // textCursor() hands out a copy, so the moved cursor has no effect on the editor until it is
    // set back.
    editor::RichEditProbe::View(e)->setTextCursor(c);
}

// Watches for popup menus while the loop runs one: records where each one opened and what it
// offered, then does what the test asks of it inside the menu's own modal loop.
class MenuWatch : public QObject {
public:
    enum class Then { Escape, LeftClickItem, RightClickItem };

    // A filter on the application sees the events of other objects before they do, so a menu is
    // caught without the test holding a pointer to it.
    MenuWatch() { qApp->installEventFilter(this); }
    ~MenuWatch() override { qApp->removeEventFilter(this); }

    Then then = Then::Escape;
    QString item; // the text of the item to click

    // Counts over the watch's whole life, whereas the fields below describe the latest menu. A
    // second menu opened by the same click shows up here as 2.
    int shown = 0;
    QPoint topLeft;
    QStringList entries; // item texts, "-" for a separator
    QStringList enabled; // the texts of the enabled items
    QStringList keys;    // each item's shortcut as shown, in order

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* menu = qobject_cast<QMenu*>(watched);
        // The record list has a menu of its own: it is closed, and not counted.
        if (menu && menu != tk::MenuID(app::EditorMenu) && event->type() == QEvent::Show) {
            // The menu is still being shown at this point, so closing waits for a later turn of
            // the event loop. The menu is also the timer's context, which drops the call if the
            // menu is destroyed first.
            QTimer::singleShot(0, menu, [menu] { menu->close(); });
            return false;
        }
        if (menu && event->type() == QEvent::Show) {
            ++shown;
            topLeft = menu->pos();
            entries.clear();
            enabled.clear();
            keys.clear();
            for (QAction* a : menu->actions()) {
                entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
                // A separator leaves "-" in entries but nothing in enabled or keys, so the
                // positions differ: with two items and a separator in front, the next item is
                // fourth in entries and third in keys.
                if (a->isSeparator())
                    continue;
                if (a->isEnabled())
                    enabled << a->text();
                keys << a->shortcut().toString(QKeySequence::PortableText);
            }
            // Posted rather than called: at the Show event the menu's modal loop is not yet
            // running, and a key or click sent now would come too early. The zero timer fires
            // inside that loop, while the code that opened the menu still waits for it to close.
            QTimer::singleShot(0, menu, [this, menu] { Act(menu); });
        }
        return false;
    }

private:
    // Finds the item by its text and clicks the middle of its rectangle. It returns right after
    // the click, since that may have closed the menu and the list of actions is of no more use.
    void Act(QMenu* menu) {
        if (then == Then::Escape) {
            QTest::keyClick(menu, Qt::Key_Escape);
            return;
        }
        for (QAction* a : menu->actions()) {
            if (a->text() != item)
                continue;
            const QPoint at = menu->actionGeometry(a).center();
            QTest::mouseClick(menu, then == Then::LeftClickItem ? Qt::LeftButton : Qt::RightButton,
                              {}, at);
            return;
        }
        // No item has the wanted text. Closing the menu ends its modal loop, so a wrong text fails
        // the test's checks instead of hanging the run.
        menu->close();
    }
};

} // namespace

// Qt Test runs each test slot once for every row its _data partner adds, with init and cleanup
// around each row. The helpers under the second private: are no slots, so they are not taken for
// tests.
class EditorMenuWidgetTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void copyAndCut_data();
    void copyAndCut();
    void cutIsUndoneAndRedone();

    void paste_data();
    void paste();
    void pasteIsUndoneAndRedone();
    void pasteIsAStepOfItsOwn();
    void pasteTakesPlainTextOnly();

    void selectAllSurvivesHighlightCycles();
    void otherItemsDoNothing_data();
    void otherItemsDoNothing();

    void keysDoWhatTheMenuDoes_data();
    void keysDoWhatTheMenuDoes();

    void rightReleaseShowsMenuOnlyOverEditor_data();
    void rightReleaseShowsMenuOnlyOverEditor();
    void rightPressShowsNoMenu();
    void menuShowsKeysAndEnablesWhatCanAct_data();
    void menuShowsKeysAndEnablesWhatCanAct();
    void eitherButtonChoosesAnItem_data();
    void eitherButtonChoosesAnItem();

private:
    void SetText(std::string_view ansi) { tk::SetGadgetText(kNoteEditor, ansi); }
    // Hands every queued event to the loop's iteration, as RunMainLoop would.
    void RunQueuedEvents() {
        // Goes on until the queue is empty, so events posted while others are handled are handled
        // too. HandleEvent must return true for each one; on false, QVERIFY marks the test failed
        // and returns from this helper, not from the test that called it.
        for (int e = tk::WindowEvent(); e != tk::kEventNone; e = tk::WindowEvent())
            QVERIFY(app::HandleEvent(e));
    }
    // A right-button release delivered to MainWindow at a screen position, the cursor there.
    void RightReleaseAt(QPoint global) {
        // The cursor is moved first because the event carries one position and QCursor holds
        // another; the menu is expected beside the cursor, so the two must agree.
        QCursor::setPos(global);
        QTest::mouseRelease(m_window, Qt::RightButton, {}, m_window->mapFromGlobal(global));
    }

    fixture::WorkingDir m_dir;
    // Both pointers are borrowed, not owned: init fetches them from the toolkit and cleanup sets
    // them to null, so that no row can reach a widget of the row before.
    QWidget* m_window = nullptr;
    RichEdit* m_editor = nullptr;
};

void EditorMenuWidgetTest::initTestCase() {
    int argc = 0;
    // QTEST_MAIN has already built the QApplication from the real arguments, so the toolkit gets
    // an empty list.
    tk::InitToolkit(argc, nullptr);
    // MainWindow reads its notebook from the working directory: give it an empty one.
    m_dir.Enter();
}

void EditorMenuWidgetTest::cleanupTestCase() {
    m_dir.Leave();
}

void EditorMenuWidgetTest::init() {
    // Highlight state lives outside the window, so building a new window would not by itself clear
    // what an earlier row left.
    editor::ResetHighlightState();
    app::BuildMainWindow();
    m_window = tk::WindowID(0);
    // The cast gives null if the gadget is missing or is another kind of widget, and the check
    // below then stops the row before a test uses it.
    m_editor = qobject_cast<RichEdit*>(tk::GadgetID(kNoteEditor));
    QVERIFY(m_window && m_editor);
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    // Building and activating the window can queue events. They are thrown away unhandled, so that
    // a later RunQueuedEvents starts from what the test itself did.
    while (tk::WindowEvent() != tk::kEventNone) {
    }
    PutOnClipboard(QString());
    // As when a record is open: with none, the editor takes no text.
    tk::SetGadgetReadOnly(kNoteEditor, false);
}

void EditorMenuWidgetTest::cleanup() {
    app::Shutdown();
    while (tk::WindowEvent() != tk::kEventNone) {
    }
    m_window = nullptr;
    m_editor = nullptr;
}

// --- copy and cut ----------------------------------------------------------------------------

void EditorMenuWidgetTest::copyAndCut_data() {
    QTest::addColumn<QByteArray>("text"); // Windows-1251
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("clipboard"); // afterwards; it held "before" to begin with
    QTest::addColumn<QByteArray>("after");

    const QByteArray text("alpha beta\r\ngamma");
    // With anchor equal to position there is nothing to take, so neither copy nor cut may touch
    // the text or overwrite what the clipboard held.
    QTest::newRow("copy, nothing selected") << text << 3 << 3 << int(Copy) << "before" << text;
    QTest::newRow("cut, nothing selected") << text << 3 << 3 << int(Cut) << "before" << text;
    QTest::newRow("copy, dragged left to right") << text << 6 << 10 << int(Copy) << "beta" << text;
    QTest::newRow("copy, dragged right to left") << text << 10 << 6 << int(Copy) << "beta" << text;
    QTest::newRow("cut, dragged right to left")
        << text << 10 << 6 << int(Cut) << "beta" << QByteArray("alpha \r\ngamma");
    // "beta" is 6 to 10, the break is the character at 10 and "gamma" starts at 11, so 6 to 13
    // takes "beta", the break and "ga". On the clipboard the break is a lone LF, while the
    // editor's own text uses CR LF.
    QTest::newRow("cut across the line break")
        << text << 6 << 13 << int(Cut) << "beta\nga" << QByteArray("alpha mma");
    const QByteArray russian = QByteArray::fromStdString(Ansi(u8"Привет, мир"));
    QTest::newRow("copy Cyrillic: other programs read Unicode")
        << russian << 0 << 6 << int(Copy) << QString::fromUtf8(u8"Привет") << russian;
}

void EditorMenuWidgetTest::copyAndCut() {
    QFETCH(QByteArray, text);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(int, item);
    QFETCH(QString, clipboard);
    QFETCH(QByteArray, after);

    SetText(text.toStdString());
    Select(m_editor, anchor, position);
    // Put there just before the command, so that finding "before" afterwards proves that the
    // command wrote nothing.
    PutOnClipboard(QStringLiteral("before"));

    editor::RunEditorCommand(app::NoteEditor, item);

    QCOMPARE(ClipboardText(), clipboard);
    QCOMPARE(QByteArray::fromStdString(m_editor->GetText()), after);
}

void EditorMenuWidgetTest::cutIsUndoneAndRedone() {
    SetText("alpha beta gamma");
    // Characters 6 up to 11 are "beta" and the space after it, which leaves "alpha gamma" with a
    // single space.
    Select(m_editor, 6, 11);
    editor::RunEditorCommand(app::NoteEditor, Cut);
    QCOMPARE(ClipboardText(), QStringLiteral("beta "));
    QCOMPARE(m_editor->GetText(), std::string("alpha gamma"));

    editor::RunEditorCommand(app::NoteEditor, Undo);
    QCOMPARE(m_editor->GetText(), std::string("alpha beta gamma"));
    editor::RunEditorCommand(app::NoteEditor, Redo);
    QCOMPARE(m_editor->GetText(), std::string("alpha gamma"));
}

// --- paste -----------------------------------------------------------------------------------

void EditorMenuWidgetTest::paste_data() {
    QTest::addColumn<int>("anchor"); // in "alpha beta"
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("clipboard"); // null: the clipboard holds no text
    QTest::addColumn<QString>("after");     // the editor's text, as the user sees it

    QTest::newRow("at the caret") << 5 << 5 << "XY"
                                  << "alphaXY beta";
    QTest::newRow("over a selection dragged right to left") << 10 << 6 << "XY"
                                                            << "alpha XY";
    // CR LF is one break, and so is a lone LF or CR: the text has four breaks, not five, and the
    // last of them puts " beta" on a line of its own.
    QTest::newRow("several lines, every kind of break") << 5 << 5 << "1\n2\r\n3\r4\n"
                                                        << "alpha1\n2\n3\n4\n beta";
    QTest::newRow("no text on the clipboard removes the selection")
        << 6 << 10 << QString() << "alpha ";
    QTest::newRow("empty text on the clipboard removes the selection") << 6 << 10 << ""
                                                                       << "alpha ";
    QTest::newRow("no text on the clipboard, nothing selected")
        << 3 << 3 << QString() << "alpha beta";
    // Five characters are on the clipboard, but the paste takes "ab" and drops the NUL and the
    // "cd" after it.
    QTest::newRow("text ends at its first NUL")
        << 5 << 5 << QString(QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"))
        << "alphaab beta";
    QTest::newRow("Cyrillic from another program")
        << 0 << 5 << QString::fromUtf8(u8"Привет") << QString::fromUtf8(u8"Привет beta");
    // Saving the record names such characters; turning them into '?' here would lose them
    // without a word.
    QTest::newRow("characters outside the code page are kept")
        << 0 << 0 << QString::fromUtf8(u8"→ ✓ ") << QString::fromUtf8(u8"→ ✓ alpha beta");
}

// The menu item and the keyboard both, each on the same starting point: the same result.
void EditorMenuWidgetTest::paste() {
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, clipboard);
    QFETCH(QString, after);

    const std::pair<const char*, std::function<void()>> ways[] = {
        {"menu", [] { editor::RunEditorCommand(app::NoteEditor, Paste); }},
        {"Ctrl+V", [this] { QTest::keyClick(m_editor, Qt::Key_V, Qt::ControlModifier); }},
        {"Shift+Insert", [this] { QTest::keyClick(m_editor, Qt::Key_Insert, Qt::ShiftModifier); }},
    };
    for (const auto& [way, run] : ways) {
        // Text, selection and clipboard are set again for each way, since the paste before has
        // changed the text and dropped the selection.
        SetText("alpha beta");
        Select(m_editor, anchor, position);
        PutOnClipboard(clipboard);
        run();
        // Compared as Unicode, because some rows hold characters that a Windows-1251 string cannot
        // carry. The way's name is printed on failure, as the row's name alone would not tell
        // which of the three failed.
        QVERIFY2(m_editor->toPlainText() == after, way);
        QVERIFY2(!m_editor->HasSelection(), way);
    }
}

void EditorMenuWidgetTest::pasteIsUndoneAndRedone() {
    SetText("alpha beta");
    Select(m_editor, 6, 10);
    PutOnClipboard(QStringLiteral("X\nY"));
    editor::RunEditorCommand(app::NoteEditor, Paste);
    QCOMPARE(m_editor->GetText(), std::string("alpha X\r\nY"));

    // The paste both removed "beta" and inserted two lines; a single Undo has to take back the two
    // together.
    editor::RunEditorCommand(app::NoteEditor, Undo);
    QCOMPARE(m_editor->GetText(), std::string("alpha beta"));
    editor::RunEditorCommand(app::NoteEditor, Redo);
    QCOMPARE(m_editor->GetText(), std::string("alpha X\r\nY"));
}

void EditorMenuWidgetTest::pasteIsAStepOfItsOwn() {
    SetText("");
    m_editor->setFocus();
    // QTextDocument can join insertions that follow one another into one undo step. Typing on both
    // sides of the paste shows that it merges with neither: the first Undo takes off "ef", the
    // second "cd".
    QTest::keyClicks(m_editor, QStringLiteral("ab"));
    PutOnClipboard(QStringLiteral("cd"));
    editor::RunEditorCommand(app::NoteEditor, Paste);
    QTest::keyClicks(m_editor, QStringLiteral("ef"));
    QCOMPARE(m_editor->toPlainText(), QStringLiteral("abcdef"));

    editor::RunEditorCommand(app::NoteEditor, Undo);
    QCOMPARE(m_editor->toPlainText(), QStringLiteral("abcd"));
    editor::RunEditorCommand(app::NoteEditor, Undo);
    QCOMPARE(m_editor->toPlainText(), QStringLiteral("ab"));
}

void EditorMenuWidgetTest::pasteTakesPlainTextOnly() {
    SetText("alpha");
    m_editor->SetSelection(5, 5);
    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<b style=\"font-size:30pt;color:#ff0000\">bold</b>"));
    // Both forms are offered, so a paste that preferred rich text would bring in the bold, the
    // size and the red colour.
    data->setText(QStringLiteral("bold"));
    QGuiApplication::clipboard()->setMimeData(data);

    QTest::keyClick(m_editor, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(m_editor->toPlainText(), QStringLiteral("alphabold"));
    // The pasted characters take the editor's own format and start in the automatic colour.
    const QTextBlock line = editor::RichEditProbe::Document(m_editor)->firstBlock();
    for (const QTextLayout::FormatRange& r : line.textFormats())
        QCOMPARE(r.format, line.textFormats().front().format);
    for (int column = 0; column < 9; ++column)
        QCOMPARE(m_editor->ColourAt(0, column), base::kAutoColour);

    // HTML alone is no text: nothing to paste, nothing selected, nothing changes.
    auto* htmlOnly = new QMimeData;
    htmlOnly->setHtml(QStringLiteral("<i>x</i>"));
    QGuiApplication::clipboard()->setMimeData(htmlOnly);
    editor::RunEditorCommand(app::NoteEditor, Paste);
    QCOMPARE(m_editor->toPlainText(), QStringLiteral("alphabold"));
}

// --- select all and the rest -----------------------------------------------------------------

void EditorMenuWidgetTest::selectAllSurvivesHighlightCycles() {
    SetText("If a = 1 ; comment\r\n  OpenWindow(0, 10, 10)\r\nEndIf");
    editor::RunHighlightCycle(kNoteEditor);
    m_editor->SetSelection(3, 3);

    editor::RunEditorCommand(app::NoteEditor, SelectAll);
    // QTextDocument counts a closing paragraph end that is no part of the text, hence the minus
    // one.
    const int end = editor::RichEditProbe::Document(m_editor)->characterCount() - 1;
    QCOMPARE(m_editor->GetSelection().cpMin, 0);
    QCOMPARE(m_editor->GetSelection().cpMax, end);

    for (int i = 0; i < 3; ++i) {
        editor::RunHighlightCycle(kNoteEditor);
        // The posted mouse move gives the loop an event to handle, so each round passes through
        // HandleEvent as well as through the highlighter, and neither may disturb the selection.
        tk::PostMessageEvent(0, tk::WM_MOUSEMOVE);
        RunQueuedEvents();
    }
    QCOMPARE(m_editor->GetSelection().cpMin, 0);
    QCOMPARE(m_editor->GetSelection().cpMax, end);
    QCOMPARE(m_editor->SelectedText(), m_editor->GetText());
}

void EditorMenuWidgetTest::otherItemsDoNothing_data() {
    QTest::addColumn<int>("item");
    QTest::newRow("0") << 0;
    QTest::newRow("7") << 7;
    QTest::newRow("-1") << -1;
}

void EditorMenuWidgetTest::otherItemsDoNothing() {
    QFETCH(int, item);
    SetText("alpha beta");
    // Made backwards, so that the checks below also notice a selection put back with its ends in
    // ascending order.
    Select(m_editor, 8, 2);
    PutOnClipboard(QStringLiteral("clip"));
    editor::RunEditorCommand(app::NoteEditor, item);
    QCOMPARE(m_editor->GetText(), std::string("alpha beta"));
    QCOMPARE(editor::RichEditProbe::View(m_editor)->textCursor().anchor(), 8);
    QCOMPARE(editor::RichEditProbe::View(m_editor)->textCursor().position(), 2);
    QCOMPARE(ClipboardText(), QStringLiteral("clip"));
}

// --- the keyboard ----------------------------------------------------------------------------

void EditorMenuWidgetTest::keysDoWhatTheMenuDoes_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("clipboard");

    // Starting point: "alpha beta\ngamma" edited to "alpha BETA\nGAMMA", the last edit undone,
    // "alpha" selected from right to left, "CLIP" on the clipboard.
    const int ctrl = Qt::ControlModifier;
    const int shift = Qt::ShiftModifier;
    // The edit to GAMMA is already undone, so the next step back is the one that made BETA.
    QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << ctrl << int(Undo) << "alpha beta\ngamma"
                            << "CLIP";
    QTest::newRow("Ctrl+Y") << int(Qt::Key_Y) << ctrl << int(Redo) << "alpha BETA\nGAMMA"
                            << "CLIP";
    QTest::newRow("Ctrl+Shift+Z") << int(Qt::Key_Z) << (ctrl | shift) << int(Redo)
                                  << "alpha BETA\nGAMMA"
                                  << "CLIP";
    QTest::newRow("Ctrl+X") << int(Qt::Key_X) << ctrl << int(Cut) << " BETA\ngamma"
                            << "alpha";
    QTest::newRow("Shift+Delete") << int(Qt::Key_Delete) << shift << int(Cut) << " BETA\ngamma"
                                  << "alpha";
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << ctrl << int(Copy) << "alpha BETA\ngamma"
                            << "alpha";
    QTest::newRow("Ctrl+Insert") << int(Qt::Key_Insert) << ctrl << int(Copy) << "alpha BETA\ngamma"
                                 << "alpha";
    QTest::newRow("Ctrl+V") << int(Qt::Key_V) << ctrl << int(Paste) << "CLIP BETA\ngamma"
                            << "CLIP";
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << ctrl << int(SelectAll) << "alpha BETA\ngamma"
                            << "CLIP";
}

void EditorMenuWidgetTest::keysDoWhatTheMenuDoes() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, item);
    QFETCH(QString, after);
    QFETCH(QString, clipboard);

    struct Outcome {
        QString text;
        QString clipboard;
        int anchor;
        int position;
    };
    // Builds the starting point from nothing for each action, so the menu and the key act on equal
    // states. Undoing GAMMA leaves one step to undo and one to redo, which gives both commands
    // something to do.
    auto run = [&](const std::function<void()>& action) {
        SetText("alpha beta\ngamma");
        Select(m_editor, 6, 10);
        m_editor->ReplaceSelection("BETA");
        Select(m_editor, 11, 16);
        m_editor->ReplaceSelection("GAMMA");
        m_editor->UndoEdit();
        Select(m_editor, 5, 0);
        PutOnClipboard(QStringLiteral("CLIP"));
        action();
        const QTextCursor c = editor::RichEditProbe::View(m_editor)->textCursor();
        return Outcome{m_editor->toPlainText(), ClipboardText(), c.anchor(), c.position()};
    };
    const Outcome byMenu = run([item] { editor::RunEditorCommand(app::NoteEditor, item); });
    const Outcome byKey =
        run([&] { QTest::keyClick(m_editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers)); });

    QCOMPARE(byMenu.text, after);
    QCOMPARE(byMenu.clipboard, clipboard);
    QCOMPARE(byKey.text, byMenu.text);
    QCOMPARE(byKey.clipboard, byMenu.clipboard);
    // The table holds no selection, so the menu's result is the measure for the key's. For Ctrl+A
    // this matters most, as text and clipboard do not change there.
    QCOMPARE(byKey.anchor, byMenu.anchor);
    QCOMPARE(byKey.position, byMenu.position);
}

// --- the menu on the screen ------------------------------------------------------------------

void EditorMenuWidgetTest::rightReleaseShowsMenuOnlyOverEditor_data() {
    QTest::addColumn<QPoint>("offset"); // from the editor's top-left corner, screen pixels
    QTest::addColumn<bool>("shown");

    QTest::newRow("inside the editor") << QPoint(20, 30) << true;
    // The left and top edges belong to the editor; one pixel further out, as in the next two rows,
    // does not.
    QTest::newRow("on its left and top edges") << QPoint(0, 0) << true;
    QTest::newRow("left of it") << QPoint(-1, 30) << false;
    QTest::newRow("above it") << QPoint(20, -1) << false;
    QTest::newRow("over the record list") << QPoint(-100, 30) << false; // RecordList: x 5 to 280
}

void EditorMenuWidgetTest::rightReleaseShowsMenuOnlyOverEditor() {
    QFETCH(QPoint, offset);
    QFETCH(bool, shown);

    SetText("alpha beta");
    Select(m_editor, 0, 5);
    PutOnClipboard(QStringLiteral("clip"));

    MenuWatch watch;
    const QPoint cursor = tk::WindowRect(m_editor).topLeft() + offset;
    RightReleaseAt(cursor);
    RunQueuedEvents();

    QCOMPARE(watch.shown, shown ? 1 : 0);
    if (shown) {
        // The menu opens one pixel up and to the left of the cursor, which puts the cursor just
        // inside its corner.
        QCOMPARE(watch.topLeft, cursor - QPoint(1, 1));
        const QStringList entries = {
            QString::fromUtf8(u8"Отменить"),
            QString::fromUtf8(u8"Повторить"),
            QStringLiteral("-"),
            QString::fromUtf8(u8"Вырезать"),
            QString::fromUtf8(u8"Копировать"),
            QString::fromUtf8(u8"Вставить"),
            QStringLiteral("-"),
            QString::fromUtf8(u8"Выделить всё"),
        };
        QCOMPARE(watch.entries, entries);
    }
    // Shown or not, closing it with Esc ran nothing.
    QCOMPARE(m_editor->GetText(), std::string("alpha beta"));
    QCOMPARE(m_editor->GetSelection().cpMax, 5);
    QCOMPARE(ClipboardText(), QStringLiteral("clip"));
}

// The menu shows the editor's keys, and only what can act is enabled: cut and copy over a
// selection, undo and redo with a step to take, nothing that edits while no record is open.
void EditorMenuWidgetTest::menuShowsKeysAndEnablesWhatCanAct_data() {
    QTest::addColumn<bool>("selection");
    QTest::addColumn<bool>("typed"); // one undoable edit made
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QStringList>("enabled");
    const QString undo = QString::fromUtf8(u8"Отменить");
    const QString cut = QString::fromUtf8(u8"Вырезать");
    const QString copy = QString::fromUtf8(u8"Копировать");
    const QString paste = QString::fromUtf8(u8"Вставить");
    const QString all = QString::fromUtf8(u8"Выделить всё");
    QTest::newRow("nothing selected, nothing typed")
        << false << false << false << QStringList{paste, all};
    QTest::newRow("selection") << true << false << false << QStringList{cut, copy, paste, all};
    QTest::newRow("typed") << false << true << false << QStringList{undo, paste, all};
    // An edit was made, yet undo is missing along with cut and paste: read-only outweighs a step
    // that could be undone. Copy and select all stay, since they change no text.
    QTest::newRow("no record open, selection") << true << true << true << QStringList{copy, all};
}

void EditorMenuWidgetTest::menuShowsKeysAndEnablesWhatCanAct() {
    QFETCH(bool, selection);
    QFETCH(bool, typed);
    QFETCH(bool, readOnly);
    QFETCH(QStringList, enabled);
    SetText("alpha beta");
    if (typed) {
        Select(m_editor, 10, 10);
        QTest::keyClicks(m_editor, QStringLiteral("!"));
    }
    RunQueuedEvents(); // the text's own events first, as the loop has them before a click
    Select(m_editor, 0, selection ? 5 : 0);
    // Comes after the typing, which needs an editor that accepts text.
    tk::SetGadgetReadOnly(kNoteEditor, readOnly);

    MenuWatch watch;
    RightReleaseAt(tk::WindowRect(m_editor).topLeft() + QPoint(20, 30));
    RunQueuedEvents();
    QCOMPARE(watch.shown, 1);
    QCOMPARE(watch.enabled, enabled);
    QStringList keys;
    // The expected keys come from Qt's standard bindings, which differ between platforms. They
    // follow the order of the menu's items without separators, as watch.keys does.
    for (QKeySequence::StandardKey key :
         {QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Cut, QKeySequence::Copy,
          QKeySequence::Paste, QKeySequence::SelectAll})
        keys << QKeySequence(key).toString(QKeySequence::PortableText);
    QCOMPARE(watch.keys, keys);
    // Without a binding for one of these commands, both lists could hold an empty text and still
    // agree; this check rules that out.
    QVERIFY(!keys.contains(QString()));
}

void EditorMenuWidgetTest::rightPressShowsNoMenu() {
    MenuWatch watch;
    const QPoint cursor = tk::WindowRect(m_editor).topLeft() + QPoint(20, 30);
    QCursor::setPos(cursor);
    QWidget* viewport = editor::RichEditProbe::Viewport(m_editor);
    const QPoint local = viewport->mapFromGlobal(cursor);
    QTest::mousePress(viewport, Qt::RightButton, {}, local);
    // What the window system sends with the press: the control's own menu must not open.
    QContextMenuEvent context(QContextMenuEvent::Mouse, local, cursor);
    QApplication::sendEvent(viewport, &context);
    RunQueuedEvents();
    QCOMPARE(watch.shown, 0);
    // watch.shown counts the editor's menu alone, so any other popup still open is asked for
    // separately.
    QVERIFY(!QApplication::activePopupWidget());
}

void EditorMenuWidgetTest::eitherButtonChoosesAnItem_data() {
    QTest::addColumn<int>("button");
    QTest::newRow("left button") << int(Qt::LeftButton);
    QTest::newRow("right button") << int(Qt::RightButton);
}

void EditorMenuWidgetTest::eitherButtonChoosesAnItem() {
    QFETCH(int, button);
    SetText("alpha beta");
    Select(m_editor, 0, 5);

    MenuWatch watch;
    // Set before the release, because Act reads both fields while the menu is open, before control
    // comes back here.
    watch.then =
        button == Qt::LeftButton ? MenuWatch::Then::LeftClickItem : MenuWatch::Then::RightClickItem;
    watch.item = QString::fromUtf8(u8"Выделить всё");
    RightReleaseAt(tk::WindowRect(m_editor).topLeft() + QPoint(20, 30));
    RunQueuedEvents();

    // The release that chose the item belongs to the menu: it opens no second one.
    QCOMPARE(watch.shown, 1);
    QCOMPARE(m_editor->GetSelection().cpMin, 0);
    // The text has ten characters and five were selected before, so an end of 10 shows that the
    // clicked item ran.
    QCOMPARE(m_editor->GetSelection().cpMax, 10);
}

QTEST_MAIN(EditorMenuWidgetTest)
#include "editor_menu_widget_test.moc"
