// The window toolkit on the offscreen platform: numbered windows and gadgets and their
// lifetimes, close requests that ask instead of closing, and the input that reaches the
// program's windows arriving in the queue as window-message events, each input once.

#include "base/codepage.h"
#include "editor/editor_gadget.h"
#include "editor/rich_edit.h"
#include "support/rich_edit_probe.h"
#include "toolkit/toolkit_testing.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>

namespace {

// Set in the environment of a copy of this program that runs as a program of its own: it lets
// the toolkit make the application object and end it (see main()).
constexpr char kEndChild[] = "CODALUNE_TOOLKIT_END_CHILD";

// One event with the window and gadget it came from, copied out of the toolkit while it is the
// current event, so that a test can look at several events after they have left the queue.
struct Seen {
    int code = 0;
    int window = -1;
    int gadget = -1;
};

// Lets Qt deliver what is pending, then takes every queued toolkit event.
QList<Seen> TakeAll() {
    QCoreApplication::processEvents();
    QList<Seen> seen;
    // Asking first keeps the wait from blocking on an empty queue. Window and gadget are read
    // before the next wait takes another event.
    while (tk::EventPending()) {
        const int code = tk::WaitWindowEvent();
        seen.append({code, tk::EventWindow(), tk::EventGadget()});
    }
    return seen;
}

// Matches code and window but not the gadget: for kEventGadget it counts the events of all gadgets
// in that window. Tests that mean one gadget compare s.gadget themselves.
int Count(const QList<Seen>& seen, int code, int window) {
    int n = 0;
    for (const Seen& s : seen)
        n += s.code == code && s.window == window ? 1 : 0;
    return n;
}

// Lists events as code@window in queue order, for failure messages: code 7 of window 1, then code
// 9 of window 0, reads "7@1 9@0".
QString Describe(const QList<Seen>& seen) {
    QStringList parts;
    for (const Seen& s : seen)
        parts << QStringLiteral("%1@%2").arg(s.code).arg(s.window);
    return parts.join(QLatin1Char(' '));
}

} // namespace

// Each test function, and each row of a data-driven one, starts with the same two windows: window
// 0 holds button 8 and editor 5, window 1 holds label 3. The tests rely on these numbers, and on
// TakeAll() to separate the events of their preparations from those under test.
class ToolkitTest : public QObject {
    Q_OBJECT

private slots:
    // The order of calls matters: a gadget goes into the window opened last, so the button and the
    // editor must be made before the second window is opened.
    void init() {
        QWidget* first = tk::OpenWindow(0, 0, 0, 400, 300, "First");
        tk::ButtonGadget(8, 10, 10, 100, 20, "Button");
        editor::EditorGadget(5, 10, 40, 300, 200);
        QWidget* second = tk::OpenWindow(1, 0, 0, 200, 100, "Second");
        tk::TextGadget(3, 10, 10, 60, 15, "Label");
        // Showing and exposing windows can raise events of its own. Waiting for both windows
        // before emptying the queue keeps those events out of the test's counts.
        QVERIFY(QTest::qWaitForWindowExposed(first));
        QVERIFY(QTest::qWaitForWindowExposed(second));
        TakeAll();
    }
    // Closing can queue events too; they are thrown away here so that the next test does not find
    // them.
    void cleanup() {
        tk::CloseAllWindows();
        TakeAll();
    }

    void closeRequestAsksAndLeavesTheWindowOpen() {
        QWidget* second = tk::WindowID(1);
        QVERIFY(second);
        second->close(); // what the close box, the system menu and Alt+F4 come to
        QVERIFY(tk::IsWindow(1));
        QVERIFY(second->isVisible());
        // Both windows are counted, so the request must be reported once and under the number of
        // the window that was asked to close. Taking the event must not close the window either,
        // hence the last check.
        const QList<Seen> seen = TakeAll();
        QCOMPARE(Count(seen, tk::kEventCloseWindow, 1), 1);
        QCOMPARE(Count(seen, tk::kEventCloseWindow, 0), 0);
        QVERIFY(tk::IsWindow(1));
    }

    void closingAWindowFreesItsGadgetsOnly() {
        // A QPointer turns null when its widget is destroyed, so the test sees the label really
        // deleted and not just its number forgotten.
        QPointer<QWidget> label = tk::GadgetID(3);
        QVERIFY(label);
        // Unlike the widget's own close(), this closes the window for good. No events are
        // processed before the checks, so the label must be gone on return, not through a deletion
        // left for later.
        tk::CloseWindow(1);
        QVERIFY(!tk::IsWindow(1));
        QVERIFY(!tk::WindowID(1));
        QVERIFY(!tk::IsGadget(3));
        QVERIFY(label.isNull());
        QVERIFY(tk::IsGadget(8));
        QVERIFY(tk::IsGadget(5));
        // New gadgets go into the window that is left.
        QWidget* field = tk::StringGadget(6, 10, 250, 100, 20, "x");
        // Window 1 was the current one until it closed. Without naming a window first, the field
        // must land in window 0.
        QCOMPARE(tk::WindowNumberOf(field), 0);
    }

    void reusingANumberFreesTheOldObject() {
        QPointer<QWidget> oldButton = tk::GadgetID(8);
        // init() opened window 1 last, so window 0 has to be chosen again before its button's
        // number is reused.
        tk::UseGadgetList(0);
        QWidget* box = tk::CheckBoxGadget(8, 10, 10, 60, 20, "Box");
        QVERIFY(oldButton.isNull());
        QCOMPARE(tk::GadgetID(8), box);
        QVERIFY(qobject_cast<QCheckBox*>(box));

        QPointer<QWidget> oldWindow = tk::WindowID(1);
        QPointer<QWidget> oldLabel = tk::GadgetID(3);
        // Opening a window under a number in use replaces the old window and takes its gadgets
        // along: label 3 goes although nothing new was made with its number.
        QWidget* fresh = tk::OpenWindow(1, 0, 0, 100, 100, "Fresh");
        QVERIFY(oldWindow.isNull());
        QVERIFY(oldLabel.isNull());
        QVERIFY(!tk::IsGadget(3));
        QCOMPARE(tk::WindowID(1), fresh);
    }

    void checkBoxTogglesItselfAndStateRaisesNoEvent() {
        tk::UseGadgetList(0);
        // At y = 250 the box lies below the editor, which covers 40 to 240, and inside the 300
        // high window.
        auto* box = static_cast<QCheckBox*>(tk::CheckBoxGadget(18, 10, 250, 60, 20, "Max"));
        tk::SetGadgetState(18, 1);
        QCOMPARE(tk::GetGadgetState(18), 1);
        tk::SetGadgetState(18, 0);
        // Setting the state from code must leave the queue without gadget events; otherwise the
        // program would take its own change for a click. Emptying the queue here also leaves the
        // later count to the mouse click alone.
        QCOMPARE(Count(TakeAll(), tk::kEventGadget, 0), 0);
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(tk::GetGadgetState(18), 1);
        const QList<Seen> seen = TakeAll();
        int clicks = 0;
        for (const Seen& s : seen)
            clicks += s.code == tk::kEventGadget && s.gadget == 18 ? 1 : 0;
        QCOMPARE(clicks, 1);
    }

    void textCommittedWithoutAKeyIsAnEventOfTheEditor() {
        // An input method commits text with no key press or release the loop would see.
        auto* editor = static_cast<editor::RichEdit*>(tk::GadgetID(5));
        // Focus is given and its messages are dropped before the commit, so that what is counted
        // below comes from the commit.
        editor->setFocus();
        TakeAll();
        QInputMethodEvent commit;
        commit.setCommitString(QString::fromUtf8(u8"Привет"));
        QCoreApplication::sendEvent(editor, &commit);
        QCOMPARE(editor->toPlainText(), QString::fromUtf8(u8"Привет"));
        // Six letters arrive in one commit and must give one event, not one for each letter.
        int edits = 0;
        for (const Seen& s : TakeAll())
            edits += s.code == tk::kEventGadget && s.gadget == 5 ? 1 : 0;
        QCOMPARE(edits, 1);
        // Colouring changes no text and raises nothing.
        editor->SetLineColours(0, std::vector<base::Colour>(6, base::Rgb(29, 111, 196)));
        // The line just coloured holds six characters and got six colours, so the colouring did
        // apply to text and still must stay silent.
        QCOMPARE(Count(TakeAll(), tk::kEventGadget, 0), 0);
    }

    void hyperlinkRaisesAnEventOnlyForAReleaseOverIt() {
        tk::UseGadgetList(0);
        QWidget* link =
            tk::HyperLinkGadget(19, 10, 260, 100, 15, "www.example.org", base::Rgb(255, 0, 0));
        // The link is 100 wide: the press at x = 5 is on it, the release at x = 150 is beyond it.
        // Neither that nor a right click may count as following the link.
        QTest::mousePress(link, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(150, 5));
        QTest::mouseClick(link, Qt::RightButton, {}, QPoint(5, 5));
        for (const Seen& s : TakeAll())
            QVERIFY2(!(s.code == tk::kEventGadget && s.gadget == 19), "no release over the link");
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(5, 5));
        int releases = 0;
        for (const Seen& s : TakeAll())
            releases += s.code == tk::kEventGadget && s.gadget == 19 ? 1 : 0;
        QCOMPARE(releases, 1);
        QCOMPARE(tk::GetGadgetText(19), std::string("www.example.org"));
    }

    void inputBecomesWindowMessages_data() {
        QTest::addColumn<int>("gadget"); // -1: the window itself
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QList<int>>("messages"); // each exactly once

        // In a data function a failed comparison stops the rows from being added, so a wrong
        // constant shows up here before any input is sent.
        QCOMPARE(tk::WM_RBUTTONUP, 517); // the number the loop looks for
        const QList<int> rightClick{tk::WM_RBUTTONDOWN, tk::WM_RBUTTONUP};
        const QList<int> leftClick{tk::WM_LBUTTONDOWN, tk::WM_LBUTTONUP};
        const QList<int> key{tk::WM_KEYDOWN, tk::WM_KEYUP};
        QTest::newRow("right click on the editor") << 5 << 0 << "rightClick" << rightClick;
        QTest::newRow("right release on the editor")
            << 5 << 0 << "rightRelease" << QList<int>{tk::WM_RBUTTONUP};
        QTest::newRow("right click on a button") << 8 << 0 << "rightClick" << rightClick;
        // A label and a bare window do nothing with a click of their own, yet the message must
        // reach the queue, once, under the number of the window that holds them.
        QTest::newRow("right click on a label of the second window")
            << 3 << 1 << "rightClick" << rightClick;
        QTest::newRow("right click on the bare second window")
            << -1 << 1 << "rightClick" << rightClick;
        QTest::newRow("left click on a button") << 8 << 0 << "leftClick" << leftClick;
        QTest::newRow("left click on a label") << 3 << 1 << "leftClick" << leftClick;
        // The row names just the double-click message. Codes that are not listed in a row are not
        // checked, so other messages queued beside it would not fail the test.
        QTest::newRow("double click on the editor")
            << 5 << 0 << "doubleClick" << QList<int>{tk::WM_LBUTTONDBLCLK};
        // Qt hands a move without a button only to widgets that track the mouse.
        QTest::newRow("drag over the editor")
            << 5 << 0 << "drag"
            << QList<int>{tk::WM_LBUTTONDOWN, tk::WM_MOUSEMOVE, tk::WM_LBUTTONUP};
        QTest::newRow("drag over a label")
            << 3 << 1 << "drag"
            << QList<int>{tk::WM_LBUTTONDOWN, tk::WM_MOUSEMOVE, tk::WM_LBUTTONUP};
        // The message is looked for under the window that becomes active; what the window losing
        // activation reports is not compared.
        QTest::newRow("activating the first window")
            << -1 << 0 << "activate" << QList<int>{tk::WM_ACTIVATE};
        QTest::newRow("activating the second window")
            << -1 << 1 << "activate" << QList<int>{tk::WM_ACTIVATE};
        // Both messages belong to window 0: the editor loses the focus and the button in the same
        // window gains it.
        QTest::newRow("focus moving to a button")
            << 8 << 0 << "focus" << QList<int>{tk::WM_KILLFOCUS, tk::WM_SETFOCUS};
        QTest::newRow("key typed into the editor") << 5 << 0 << "key" << key;
        // A message repeated in the list is expected that many times: here two key presses and two
        // releases.
        QTest::newRow("two keys typed into the editor")
            << 5 << 0 << "twoKeys"
            << QList<int>{tk::WM_KEYDOWN, tk::WM_KEYUP, tk::WM_KEYDOWN, tk::WM_KEYUP};
    }

    // Runs one row in three steps: bring windows and focus into the state the input needs, empty
    // the queue, then send the input and compare how often each listed message arrived for the
    // row's window. The order in which the messages arrived is not compared.
    void inputBecomesWindowMessages() {
        QFETCH(int, gadget);
        QFETCH(int, window);
        QFETCH(QString, input);
        QFETCH(QList<int>, messages);

        QWidget* target = gadget < 0 ? tk::WindowID(window) : tk::GadgetID(gadget);
        QVERIFY(target);
        const bool keys = input == QLatin1String("key") || input == QLatin1String("twoKeys");
        if (auto* editor = qobject_cast<editor::RichEdit*>(target)) {
            // Keys go to the control, the mouse to the area that shows the text.
            editor->setFocus();
            if (!keys)
                target = editor::RichEditProbe::Viewport(editor);
        }
        // Activation and focus give messages only when they change, so these inputs first need
        // another holder. For "activate" that is the other window, 1 - window; for "focus" window
        // 0 is made active and its editor focused, so that the button can take the focus from it.
        if (input == QLatin1String("activate") || input == QLatin1String("focus")) {
            QWidget* other = tk::WindowID(input == QLatin1String("focus") ? 0 : 1 - window);
            other->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(other));
            if (input == QLatin1String("focus")) {
                tk::SetActiveGadget(5);
                QVERIFY(tk::GadgetID(5)->hasFocus());
            }
        }
        // Has to stand between the preparations and the input: the setup itself activates windows
        // and moves the focus, which would otherwise be counted.
        TakeAll();
        const QPoint at(5, 5);
        if (input == QLatin1String("rightClick")) {
            QTest::mouseClick(target, Qt::RightButton, {}, at);
        } else if (input == QLatin1String("rightRelease")) {
            QTest::mouseRelease(target, Qt::RightButton, {}, at);
        } else if (input == QLatin1String("leftClick")) {
            QTest::mouseClick(target, Qt::LeftButton, {}, at);
        } else if (input == QLatin1String("doubleClick")) {
            QTest::mouseDClick(target, Qt::LeftButton, {}, at);
        } else if (input == QLatin1String("drag")) {
            QTest::mousePress(target, Qt::LeftButton, {}, at);
            // The pointer goes from (5, 5) to (25, 8), still inside the 60 by 15 label, and the
            // button is held since the move lies between press and release.
            QTest::mouseMove(target, at + QPoint(20, 3));
            QTest::mouseRelease(target, Qt::LeftButton, {}, at + QPoint(20, 3));
        } else if (input == QLatin1String("activate")) {
            target->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(target));
        } else if (input == QLatin1String("focus")) {
            tk::SetActiveGadget(gadget);
            QVERIFY(target->hasFocus());
        } else if (input == QLatin1String("key")) {
            QTest::keyClick(target, Qt::Key_A);
        } else if (input == QLatin1String("twoKeys")) {
            QTest::keyClick(target, Qt::Key_A);
            QTest::keyClick(target, Qt::Key_B);
        }
        const QList<Seen> seen = TakeAll();
        // Each distinct message is checked once, with its count taken from the untouched list:
        // down, up, down, up shrinks to down and up, each expected twice. std::unique drops only
        // neighbours that are equal, so the sort must come first.
        QList<int> expected = messages;
        std::sort(expected.begin(), expected.end());
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        for (int message : expected) {
            const int times = int(std::count(messages.begin(), messages.end(), message));
            // Equality, not "at least": a message that reached the queue a second time, say
            // through the gadget's parent, fails as a lost one does.
            QVERIFY2(Count(seen, message, window) == times,
                     qPrintable(QStringLiteral("message %1 for window %2 expected %3 time(s); "
                                               "queued: %4")
                                    .arg(message)
                                    .arg(window)
                                    .arg(times)
                                    .arg(Describe(seen))));
        }
    }

    // Every gadget kind answers the generic operations it has; the others answer nothing.
    void genericOperationsByKind_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("count");     // after two items were added
        QTest::addColumn<QString>("item1"); // the second item's text
        QTest::addColumn<int>("state");     // after SetGadgetState(1)
        QTest::addColumn<QString>("text");  // after SetGadgetText("Новый") (or the items)
        QTest::newRow("combo box: items, the chosen one is state and text")
            << "combo" << 2 << "Второй" << 1 << "Второй";
        QTest::newRow("list view: rows, the selected one is state and text")
            << "list" << 2 << "Второй" << 1 << "Второй";
        // The state stays 0 although 1 is set: an editor has text and lines but no state.
        QTest::newRow("editor: items are lines, text is the whole")
            << "editor" << 2 << "b" << 0 << "Новый";
        QTest::newRow("check box: a text and a state") << "check" << 0 << "" << 1 << "Новый";
        QTest::newRow("button: a text, no state") << "button" << 0 << "" << 0 << "Новый";
        QTest::newRow("label: a text") << "label" << 0 << "" << 0 << "Новый";
        QTest::newRow("string field: a text") << "string" << 0 << "" << 0 << "Новый";
        QTest::newRow("hyperlink: a text") << "link" << 0 << "" << 0 << "Новый";
        // A plain widget has no items, state or text for the toolkit, so setting them must be
        // harmless and reading them must give zero or an empty text.
        QTest::newRow("adopted widget: nothing") << "adopted" << 0 << "" << 0 << "";
    }
    void genericOperationsByKind() {
        QFETCH(QString, kind);
        QFETCH(int, count);
        QFETCH(QString, item1);
        QFETCH(int, state);
        QFETCH(QString, text);
        tk::UseGadgetList(0);
        // A number that init() does not use, so making the gadget frees no other.
        constexpr int n = 40;
        if (kind == QLatin1String("combo"))
            tk::ComboBoxGadget(n, 10, 250, 100, 20, 100);
        else if (kind == QLatin1String("list"))
            tk::ListIconGadget(n, 10, 250, 100, 40, "Col", 50);
        else if (kind == QLatin1String("editor"))
            editor::EditorGadget(n, 10, 250, 100, 40);
        else if (kind == QLatin1String("check"))
            tk::CheckBoxGadget(n, 10, 250, 100, 20, "x");
        else if (kind == QLatin1String("button"))
            tk::ButtonGadget(n, 10, 250, 100, 20, "x");
        else if (kind == QLatin1String("label"))
            tk::TextGadget(n, 10, 250, 100, 20, "x");
        else if (kind == QLatin1String("string"))
            tk::StringGadget(n, 10, 250, 100, 20, "x");
        else if (kind == QLatin1String("link"))
            tk::HyperLinkGadget(n, 10, 250, 100, 20, "x", base::Rgb(255, 0, 0));
        else
            tk::AdoptGadget(n, new QWidget, 10, 250, 100, 20);
        const auto ansi = [](const QString& t) { return codepage::FromQString(t); };
        if (kind == QLatin1String("editor")) {
            // Set as a whole with a CR LF break, which must count as one line end: two items, the
            // second one "b".
            tk::SetGadgetText(n, "a\r\nb");
        } else {
            tk::AddGadgetItem(n, -1, ansi(QStringLiteral("Второй")));
            // Put at index 0, it moves the item added before it to index 1, which is why the rows
            // expect "Второй" there. Kinds without items must ignore both calls and still count 0.
            tk::AddGadgetItem(n, 0, ansi(QStringLiteral("Первый")));
        }
        QCOMPARE(tk::CountGadgetItems(n), count);
        QCOMPARE(codepage::ToQString(tk::GetGadgetItemText(n, 1)), item1);
        tk::SetGadgetState(n, 1);
        QCOMPARE(tk::GetGadgetState(n), state);
        // Combo box and list are left out so that their text shows the item chosen by the state
        // just set: index 1, "Второй".
        if (count == 0 || kind == QLatin1String("editor"))
            tk::SetGadgetText(n, ansi(QStringLiteral("Новый")));
        QCOMPARE(codepage::ToQString(tk::GetGadgetText(n)), text);
        // Neither items nor state raise events; only what the user does.
        const QList<Seen> seen = TakeAll();
        for (const Seen& s : seen)
            QVERIFY2(s.code != tk::kEventGadget || s.gadget != n || kind == QLatin1String("editor"),
                     qPrintable(Describe(seen)));
        tk::ClearGadgetItems(n);
        // Holds for each kind, the editor included: once cleared it counts no lines, not one empty
        // line.
        QCOMPARE(tk::CountGadgetItems(n), 0);
        tk::FreeGadget(n);
    }

    // deleteLater from the program's loop code (between two waits, outside any Qt event
    // handler) is honoured in the next wait, before the wait hands out an event.
    void deferredDeletesRunInTheWait() {
        QPointer<QObject> before = new QObject;
        before->deleteLater();
        // The queued event lets the wait return at once. Since the object must be gone by then,
        // the wait has to run deferred deletions even when it has no need to block.
        tk::PostGadgetEvent(8, tk::GadgetEventType::LeftClick);
        QCOMPARE(tk::WaitWindowEvent(), tk::kEventGadget);
        QVERIFY(before.isNull());

        // Deferred while the wait is blocked (from a Qt handler that runs inside it).
        QPointer<QWidget> widget = new QWidget;
        // The queue is empty now, so the next wait blocks and the timer fires inside it. The event
        // posted after deleteLater ends that wait, and the deletion must still come before it
        // returns. The pointer is captured by reference, which holds because the timer runs before
        // this function ends.
        QTimer::singleShot(0, [&widget] {
            widget->deleteLater();
            tk::PostGadgetEvent(8, tk::GadgetEventType::LeftClick);
        });
        QCOMPARE(tk::WaitWindowEvent(), tk::kEventGadget);
        QVERIFY(widget.isNull());
    }

    // With the application object the toolkit made itself, EndToolkit destroys it (Qt's
    // platform teardown runs then); a test's own application object it leaves alone.
    void endToolkitDestroysOnlyTheApplicationItMade() {
        // A process has one application object, and this one's must survive for the remaining
        // tests. Its destruction is therefore watched in a second process running this same
        // program; the added variable sends it down the other branch of main().
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kEndChild), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        // Fails as well when the child could not start or still runs after 20 seconds.
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        const QByteArray out = child.readAllStandardOutput();
        // "destroyed " is written while the application object dies and "gone" after EndToolkit
        // returns, so the exact text proves both the destruction and that qApp was cleared.
        QCOMPARE(out, QByteArray("destroyed gone\n"));
        QCOMPARE(child.exitCode(), 0);

        // The same call in this process, where main() made the application object: it must stay,
        // and be fit for opening another window.
        tk::EndToolkit();
        QVERIFY(qApp);
        QCOMPARE(tk::OpenWindow(2, 0, 0, 50, 50, "After")->isVisible(), true);
    }
};

int main(int argc, char** argv) {
    // The test's own application object outlives every Shutdown of the program it runs.
    if (qEnvironmentVariableIsSet(kEndChild)) {
        // The program's own start and end: the toolkit makes the application object and ends
        // it, with a deletion still deferred.
        tk::InitToolkit(argc, argv);
        // The object exists only after InitToolkit, so the signal can be connected no earlier. It
        // writes to the same stream as the final puts, which keeps the two words in order.
        QObject::connect(qApp, &QObject::destroyed, [] { std::fputs("destroyed ", stdout); });
        tk::OpenWindow(0, 0, 0, 100, 100, "Child");
        (new QObject(qApp))->deleteLater();
        tk::CloseAllWindows();
        tk::EndToolkit();
        std::puts(qApp ? "kept" : "gone");
        return 0;
    }
    // Made before InitToolkit, so that the toolkit finds an application object and does not make
    // one. The child's branch above must therefore be left before this line.
    QApplication application(argc, argv);
    tk::InitToolkit(argc, argv);
    ToolkitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "toolkit_widget_test.moc"
