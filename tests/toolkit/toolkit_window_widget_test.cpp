// The toolkit's menu bars, resizable windows and questions with buttons of their own, on the
// offscreen platform: the client area keeps its size and its gadgets their place under a bar,
// every chosen item arrives in the queue with its number, sizes arrive as events, and a
// question answers the index of the button chosen.

#include "base/codepage.h"
#include "toolkit/toolkit_testing.h"

#include "support/languages.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using codepage::Ansi;

namespace {

// Number of the bar's menu, a separate range from item numbers: calls such as MenuItemID(kBar,
// 101) take both.
constexpr int kBar = 10;
constexpr int kPopup = 1;

// One event copied out of the toolkit's queue. The -1 defaults stand for no window and no item.
struct Seen {
    int code = 0;
    int window = -1;
    int item = -1;
};

// Lets Qt deliver what is pending, then empties the toolkit's queue in order. Waiting only while
// EventPending says so keeps an empty queue from blocking the test. The tests also call it just to
// throw away events that came before the step they measure.
QList<Seen> TakeAll() {
    QCoreApplication::processEvents();
    QList<Seen> seen;
    while (tk::EventPending()) {
        // Taken first, because EventWindow and EventMenu are then read for this same event.
        const int code = tk::WaitWindowEvent();
        seen.append({code, tk::EventWindow(), tk::EventMenu()});
    }
    return seen;
}

// Item numbers of the menu events alone, in queue order, so that size or other window events in
// between do not upset a comparison.
QList<int> MenuEvents(const QList<Seen>& seen) {
    QList<int> items;
    for (const Seen& s : seen)
        if (s.code == tk::kEventMenu)
            items.append(s.item);
    return items;
}

// Counts the size events of one window. The comparisons bind tighter than && and the conditional
// comes last, so each event adds 1 or 0.
int SizeEvents(const QList<Seen>& seen, int window) {
    int n = 0;
    for (const Seen& s : seen)
        n += s.code == tk::kEventSizeWindow && s.window == window ? 1 : 0;
    return n;
}

// Null when the number has no menu, or when its menu is not a QMenuBar.
QMenuBar* Bar() {
    return qobject_cast<QMenuBar*>(tk::MenuID(kBar));
}

// The bar of the main window as the program builds it: two menus, a submenu, a checkable item.
void BuildBar() {
    // A failed QVERIFY returns from this helper alone; the calling test is marked as failed but
    // runs on without a bar.
    QVERIFY(tk::CreateMenuBar(kBar, 0));
    // MenuTitle, MenuItem and OpenSubMenu take no menu number: they add to the menu being built,
    // so the order of these calls is what shapes the bar.
    tk::MenuTitle(Ansi(u8"&Записная книжка"));
    tk::MenuItem(101, Ansi(u8"&Открыть…"), QKeySequence::Open);
    tk::OpenSubMenu(Ansi(u8"Последние"));
    // Items 110 to 114 with a placeholder text. Tests later trigger 112, rename 110 and hide 111.
    for (int i = 0; i < 5; ++i)
        tk::MenuItem(110 + i, "-");
    // Ends the submenu, so that the items after it go to the menu that holds it.
    tk::CloseSubMenu();
    tk::MenuBar();
    tk::MenuItem(102, Ansi(u8"&Выход"), QKeySequence::Quit, "Ctrl+Q");
    tk::MenuItem(103, Ansi(u8"&Сохранить"), QKeySequence::Save);
    tk::MenuTitle(Ansi(u8"&Вид"));
    tk::MenuItem(120, "Max", "Ctrl+Shift+M");
    // Setting a state, even false, is what makes 120 checkable; no other call here sets it apart
    // from its neighbours.
    tk::SetMenuItemState(kBar, 120, false);
    tk::MenuItem(121, Ansi(u8"Переименовать…"), "F2");
}

// Answers the modal box that comes next, once it is up, with the given button or key.
void AnswerNextBox(std::function<void(QMessageBox*)> answer) {
    // Must be called before the box is opened: the requester blocks, and the timer fires inside
    // the box's own event loop. The answer is captured by value because this function has returned
    // by then. If the active modal widget is not a QMessageBox, nothing is answered.
    QTimer::singleShot(0, [answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box)
            answer(box);
    });
}

} // namespace

// Qt Test runs init before and cleanup after each test, and once per row where a _data slot
// supplies rows. The windows, menus, hook and event queue belong to the toolkit and not to this
// object, so cleanup has to empty them between tests.
class ToolkitWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QWidget* w = tk::OpenWindow(0, 0, 0, 940, 645, "Main");
        // Made before any bar exists, so the layout test can compare it with gadget 6, which is
        // made after.
        tk::ButtonGadget(8, 740, 610, 130, 20, "Save");
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Drops the events of opening and showing, so each test counts from an empty queue.
        TakeAll();
    }
    void cleanup() {
        // Goes first: a hook left behind would answer the boxes of later tests, and it may hold
        // references to locals of a test that has ended.
        tk::SetMessageBoxHook({});
        tk::CloseAllWindows();
        // Closing may queue events too; they must not reach the next test.
        TakeAll();
    }

    // A window manager may leave no window active after a dialog closes (openbox does): the
    // program's window that had the keys before takes them back, and the keyboard works on.
    void keysComeBackAfterADialogCloses_data() {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("a window of the program") << "window";
        QTest::newRow("a message box") << "box";
    }
    void keysComeBackAfterADialogCloses() {
        QFETCH(QString, dialog);
        QWidget* main = tk::WindowID(0);
        main->activateWindow();
        // The main window has to be really active first, otherwise there would be no earlier
        // holder of the keys to return to.
        QVERIFY(QTest::qWaitForWindowActive(main));
        if (dialog == QLatin1String("window")) {
            QWidget* w = tk::OpenWindow(1, 0, 0, 200, 100, "Dialog");
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w));
            tk::CloseWindow(1);
        } else {
            // Queued before MessageRequester blocks and run by its event loop. The checks inside
            // return from the lambda alone, so if one fails the Return key is not sent.
            QTimer::singleShot(0, [] {
                QWidget* box = QApplication::activeModalWidget();
                QVERIFY(box);
                box->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(box));
                QTest::keyClick(box, Qt::Key_Return);
            });
            QCOMPARE(tk::MessageRequester("Codalune", "Done.", 0), tk::IDOK);
        }
        QApplication::setActiveWindow(nullptr); // as the window manager leaves it
        // Polls for up to two seconds while events are processed, since the window need not be
        // active again at once.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), main, 2000);
    }

    // Gadgets made before and after the bar sit at the same client coordinates below it, and
    // the client area keeps its size.
    void menuBarLeavesTheClientAreaAsItWas() {
        QWidget* window = tk::WindowID(0);
        BuildBar();
        tk::StringGadget(6, 360, 54, 470, 20, "after");
        QMenuBar* bar = Bar();
        QVERIFY(bar);
        const int barHeight = bar->height();
        QVERIFY(barHeight > 10);
        QCOMPARE(bar->geometry(), QRect(0, 0, 940, barHeight));
        QCOMPARE(tk::WindowClientWidth(0), 940);
        QCOMPARE(tk::WindowClientHeight(0), 645);
        // The widget grows by the bar, the client area does not: with a bar 25 high, the widget
        // would be 670 high and the client area still 645.
        QCOMPARE(window->size(), QSize(940, 645 + barHeight));
        for (const auto& [gadget, rect] :
             {std::pair{8, QRect(740, 610, 130, 20)}, std::pair{6, QRect(360, 54, 470, 20)}}) {
            QWidget* g = tk::GadgetID(gadget);
            // Geometry is relative to the gadget's parent and stays as the program gave it; only
            // the position mapped to the window moves down. Gadget 8 keeps (740, 610) but lies at
            // (740, 610 + barHeight) in the window.
            QCOMPARE(g->geometry(), rect);
            QCOMPARE(g->mapTo(window, QPoint(0, 0)), rect.topLeft() + QPoint(0, barHeight));
            QVERIFY(g->isVisible());
            QCOMPARE(tk::WindowNumberOf(g), 0);
        }
        // Only the two titles are actions of the bar itself; the submenu sits inside the first
        // menu.
        QCOMPARE(bar->actions().size(), 2);
        QCOMPARE(bar->actions()[0]->text(), QStringLiteral("&Записная книжка"));
    }

    void chosenItemsArriveAsMenuEvents_data() {
        QTest::addColumn<int>("item");
        QTest::newRow("an item of the first menu") << 101;
        QTest::newRow("an item of a submenu") << 112;
        QTest::newRow("a checkable item") << 120;
        QTest::newRow("an item of the second menu") << 121;
    }
    void chosenItemsArriveAsMenuEvents() {
        QFETCH(int, item);
        BuildBar();
        QVERIFY(tk::CreatePopupMenu(kPopup));
        // Goes to the popup, because that menu was created last. Item numbers are looked up per
        // menu, hence the kPopup below.
        tk::MenuItem(1, "Undo");
        tk::MenuItemID(kBar, item)->trigger();
        tk::MenuItemID(kPopup, 1)->trigger();
        const QList<Seen> seen = TakeAll();
        // Both menus feed one queue, and the order of choosing is kept.
        QCOMPARE(MenuEvents(seen), (QList<int>{item, 1}));
        // The comparison above has shown that the list is not empty, so index 0 is valid here.
        QCOMPARE(seen[0].window, 0);
    }

    void shortcutsAreShownAndWork_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("a standard key") << 103 << QKeySequence(QKeySequence::Save);
        // Ctrl+Q where the platform binds no key to Quit.
        QTest::newRow("a standard key, else its fallback")
            << 102
            << QKeySequence::keyBindings(QKeySequence::Quit)
                   .value(0, QKeySequence(QStringLiteral("Ctrl+Q")));
        QTest::newRow("a key text with modifiers")
            << 120 << QKeySequence(QStringLiteral("Ctrl+Shift+M"));
        QTest::newRow("a function key") << 121 << QKeySequence(Qt::Key_F2);
    }
    void shortcutsAreShownAndWork() {
        QFETCH(int, item);
        QFETCH(QKeySequence, keys);
        BuildBar();
        QCOMPARE(tk::MenuItemID(kBar, item)->shortcut(), keys);
        QWidget* window = tk::WindowID(0);
        // Qt matches a window's shortcuts only while that window is active, so the keys would be
        // lost without this wait.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        TakeAll();
        QTest::keySequence(window, keys);
        QCOMPARE(MenuEvents(TakeAll()), QList<int>{item});
    }

    void itemStateEnabledTextAndVisibility() {
        BuildBar();
        // The pointer stays in use through the state changes below, which alter the action in
        // place.
        QAction* max = tk::MenuItemID(kBar, 120);
        QVERIFY(max->isCheckable());
        QVERIFY(!tk::GetMenuItemState(kBar, 120));
        tk::SetMenuItemState(kBar, 120, true); // set by the program: no event
        QVERIFY(tk::GetMenuItemState(kBar, 120));
        QCOMPARE(MenuEvents(TakeAll()), QList<int>{});
        max->trigger(); // chosen by the user: flips, and is an event
        QVERIFY(!tk::GetMenuItemState(kBar, 120));
        QCOMPARE(MenuEvents(TakeAll()), QList<int>{120});

        tk::DisableMenuItem(kBar, 101, true);
        QVERIFY(!tk::MenuItemID(kBar, 101)->isEnabled());
        // QAction ignores a trigger while it is disabled, so no event may follow.
        tk::MenuItemID(kBar, 101)->trigger();
        QCOMPARE(MenuEvents(TakeAll()), QList<int>{});
        tk::DisableMenuItem(kBar, 101, false);
        QVERIFY(tk::MenuItemID(kBar, 101)->isEnabled());

        tk::SetMenuItemText(kBar, 110, Ansi(u8"&1 Рецепты"));
        // The text is read back in the ANSI code page with its ampersand, while the action holds
        // the same text as Unicode.
        QCOMPARE(tk::GetMenuItemText(kBar, 110), Ansi(u8"&1 Рецепты"));
        QCOMPARE(tk::MenuItemID(kBar, 110)->text(), QStringLiteral("&1 Рецепты"));
        tk::HideMenuItem(kBar, 111, true);
        QVERIFY(!tk::MenuItemID(kBar, 111)->isVisible());

        // Items of a number no menu has, and menus that do not exist, are ignored.
        tk::SetMenuItemState(kBar, 999, true);
        tk::DisableMenuItem(77, 101, true);
        QVERIFY(!tk::GetMenuItemState(77, 120));
        QCOMPARE(tk::GetMenuItemText(kBar, 999), std::string());
    }

    void aBarGoesWithItsWindowAndANumberInUseIsFreed() {
        BuildBar();
        // QPointer turns null when its object is destroyed, so the old bar's deletion can be
        // checked without touching freed memory.
        QPointer<QMenuBar> first = Bar();
        // Same number again: the old bar is deleted at once and the new one takes its place, with
        // the client height still 645.
        QVERIFY(tk::CreateMenuBar(kBar, 0));
        QVERIFY(first.isNull());
        QCOMPARE(tk::WindowClientHeight(0), 645);
        QVERIFY(!tk::CreateMenuBar(11, 5)); // no such window
        tk::CloseWindow(0);
        // Closing the window takes the bar and its items out of the lookup, so both calls give
        // null instead of stale pointers.
        QVERIFY(!tk::MenuID(kBar));
        QVERIFY(!tk::MenuItemID(kBar, 101));
    }

    void aResizableWindowReportsItsClientSize() {
        QWidget* window = tk::WindowID(0);
        BuildBar();
        const int barHeight = Bar()->height();
        tk::SetWindowResizable(0, 940, 645);
        QVERIFY(window->isVisible());
        // The limits are given as client size; the widget's minimum adds the bar's height.
        QCOMPARE(window->minimumSize(), QSize(940, 645 + barHeight));
        // Making the window resizable is no size event. Taking the queue here also leaves it empty
        // for the count below.
        QCOMPARE(SizeEvents(TakeAll(), 0), 0);
        // The user (the window manager) makes it larger.
        window->resize(1200, 800 + barHeight);
        QList<Seen> seen = TakeAll();
        QCOMPARE(SizeEvents(seen, 0), 1);
        // The bar is subtracted again: a widget of 800 + barHeight reports a client height of 800.
        QCOMPARE(tk::WindowClientWidth(0), 1200);
        QCOMPARE(tk::WindowClientHeight(0), 800);
        QCOMPARE(Bar()->width(), 1200);
        // The program places its gadgets for the new size.
        tk::ResizeGadget(8, 1200 - 200, 800 - 35, 130, 20);
        QCOMPARE(tk::GadgetID(8)->geometry(), QRect(1000, 765, 130, 20));
        // A size the program sets is no event; below the smallest size is the smallest.
        tk::ResizeWindow(0, 500, 300);
        QCOMPARE(SizeEvents(TakeAll(), 0), 0);
        QCOMPARE(tk::WindowClientWidth(0), 940);
        QCOMPARE(tk::WindowClientHeight(0), 645);
        QCOMPARE(window->size(), QSize(940, 645 + barHeight));
    }

    void aFixedWindowRaisesNoSizeEvent() {
        QWidget* w = tk::OpenWindow(1, 0, 0, 300, 200, "Fixed");
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->resize(500, 400);
        // The resize goes straight to the widget, yet a window not made resizable keeps 300 by 200
        // and queues nothing.
        QCOMPARE(SizeEvents(TakeAll(), 1), 0);
        QCOMPARE(w->size(), QSize(300, 200));
        QCOMPARE(tk::WindowClientWidth(1), 300);
        QCOMPARE(tk::WindowClientWidth(7), 0); // no such window
    }

    void geometryIsRememberedAndDamagedBytesChangeNothing() {
        QWidget* window = tk::WindowID(0);
        tk::SetWindowResizable(0, 940, 645);
        tk::ResizeWindow(0, 1000, 700);
        const QByteArray saved = tk::WindowGeometry(0);
        QVERIFY(!saved.isEmpty());
        // Moves away from the saved size, so that the restore has a visible effect to check.
        tk::ResizeWindow(0, 1100, 900);
        QVERIFY(tk::RestoreWindowGeometry(0, saved));
        QCOMPARE(window->size(), QSize(1000, 700));
        QVERIFY(!tk::RestoreWindowGeometry(0, QByteArray("not a geometry")));
        QVERIFY(!tk::RestoreWindowGeometry(0, QByteArray()));
        // The bytes are good but there is no window 4. All three refusals must leave window 0 as
        // the last restore set it.
        QVERIFY(!tk::RestoreWindowGeometry(4, saved));
        QCOMPARE(window->size(), QSize(1000, 700));
    }

    void titleChanges() {
        tk::SetWindowTitle(0, Ansi(u8"Codalune — *Рецепты"));
        QCOMPARE(tk::WindowID(0)->windowTitle(), QStringLiteral("Codalune — *Рецепты"));
    }

    void questionAnswersTheButtonChosen_data() {
        QTest::addColumn<QString>("action"); // a button's index, "esc" or "close"
        QTest::addColumn<int>("answer");
        QTest::newRow("the first button") << "0" << 0;
        QTest::newRow("the second button") << "1" << 1;
        QTest::newRow("the last button") << "2" << 2;
        QTest::newRow("Enter: the first button is the default") << "enter" << 0;
        QTest::newRow("Esc: the cancel index") << "esc" << 2;
        QTest::newRow("the close box: the cancel index") << "close" << 2;
    }
    void questionAnswersTheButtonChosen() {
        QFETCH(QString, action);
        QFETCH(int, answer);
        const std::vector<std::string> buttons = {Ansi(u8"Создать"),
                                                  Ansi(u8"Выбрать другую папку…"), Ansi(u8"Выход")};
        QStringList shown;
        // The local list may be captured by reference because the requester returns only after the
        // box is answered. Rows with an index click box->buttons()[n], so they rely on the box
        // listing its buttons in the order they were passed.
        AnswerNextBox([action, &shown](QMessageBox* box) {
            for (QAbstractButton* b : box->buttons())
                shown << b->text();
            if (action == QLatin1String("esc"))
                QTest::keyClick(box, Qt::Key_Escape);
            else if (action == QLatin1String("enter"))
                QTest::keyClick(box, Qt::Key_Return);
            else if (action == QLatin1String("close"))
                box->close();
            else
                box->buttons()[action.toInt()]->click();
        });
        // The 2 is the cancel index. It is also the last button's index, so Esc, the close box and
        // that button all answer 2.
        const int got = tk::QuestionRequester(Ansi(u8"Нет записной книжки"), Ansi(u8"Создать?"),
                                              buttons, 2, tk::MB_ICONQUESTION);
        QCOMPARE(got, answer);
        // Would be 0 if no box had come up for the lambda to read.
        QCOMPARE(shown.size(), 3);
        QVERIFY(shown.contains(QStringLiteral("Выбрать другую папку…")));
    }

    void questionIsAnsweredByTheHook() {
        std::string seenTitle;
        int seenFlags = 0;
        std::vector<std::string> seenButtons;
        // Stands in for the box, so nothing is shown. The title is copied into a string since a
        // view need not outlive the call, and the buttons are read inside the hook because
        // QuestionButtons is empty again once the question returns.
        tk::SetMessageBoxHook([&](std::string_view title, std::string_view, int flags) {
            seenTitle = title;
            seenFlags = flags;
            seenButtons = tk::QuestionButtons();
            return 1;
        });
        const std::vector<std::string> buttons = {"A", "B", "C"};
        // The hook's 1 comes back as it is, here meaning the second button.
        QCOMPARE(tk::QuestionRequester("T", "Q", buttons, 2, tk::MB_ICONWARNING), 1);
        QCOMPARE(seenTitle, std::string("T"));
        QCOMPARE(seenFlags, tk::kQuestionBox | tk::MB_ICONWARNING);
        QCOMPARE(seenButtons, buttons);
        QVERIFY(tk::QuestionButtons().empty());
        // Plain message boxes go to the same hook, without the question's flag.
        QCOMPARE(tk::MessageRequester("T", "M", tk::MB_YESNO), 1);
        QCOMPARE(seenFlags, tk::MB_YESNO);
    }

    void yesNoBoxAnswers_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("answer");
        QTest::newRow("Да") << tk::MB_YESNO << "Да" << tk::IDYES;
        QTest::newRow("Нет") << tk::MB_YESNO << "Нет" << tk::IDNO;
        // With no cancel button in the box, Esc answers No; the rows with MB_YESNOCANCEL expect
        // IDCANCEL for the same key.
        QTest::newRow("Esc is Нет") << tk::MB_YESNO << "esc" << tk::IDNO;
        QTest::newRow("Enter is Да") << tk::MB_YESNO << "enter" << tk::IDYES;
        QTest::newRow("with Отмена: Да") << tk::MB_YESNOCANCEL << "Да" << tk::IDYES;
        QTest::newRow("with Отмена: Нет") << tk::MB_YESNOCANCEL << "Нет" << tk::IDNO;
        QTest::newRow("with Отмена: Отмена") << tk::MB_YESNOCANCEL << "Отмена" << tk::IDCANCEL;
        QTest::newRow("with Отмена: Esc") << tk::MB_YESNOCANCEL << "esc" << tk::IDCANCEL;
        QTest::newRow("with Отмена: close box") << tk::MB_YESNOCANCEL << "close" << tk::IDCANCEL;
    }
    void yesNoBoxAnswers() {
        QFETCH(int, kind);
        QFETCH(QString, action);
        QFETCH(int, answer);
        AnswerNextBox([action](QMessageBox* box) {
            if (action == QLatin1String("esc") || action == QLatin1String("enter")) {
                QTest::keyClick(box,
                                action == QLatin1String("esc") ? Qt::Key_Escape : Qt::Key_Return);
                // Keys and the close box end here, so their action names are not compared with
                // button texts.
                return;
            }
            if (action == QLatin1String("close")) {
                box->close();
                return;
            }
            // Clicks by the text shown. If no button bears that text, nothing is clicked and the
            // box stays open.
            for (QAbstractButton* b : box->buttons())
                if (b->text() == action)
                    b->click();
        });
        QCOMPARE(tk::MessageRequester("T", "Q", kind | tk::MB_ICONQUESTION), answer);
    }

    void yesNoBoxSpeaksTheProgramsLanguage_data() {
        QTest::addColumn<QLocale>("language");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("ru") << languages::Russian()
                            << QStringList{QStringLiteral("Да"), QStringLiteral("Нет")};
        QTest::newRow("en") << languages::English()
                            << QStringList{QStringLiteral("Yes"), QStringLiteral("No")};
    }
    void yesNoBoxSpeaksTheProgramsLanguage() {
        QFETCH(QLocale, language);
        QFETCH(QStringList, buttons);
        languages::Use(language);
        QStringList shown;
        AnswerNextBox([&shown](QMessageBox* box) {
            for (QAbstractButton* b : box->buttons())
                shown << b->text();
            // Only closes the box so that the requester returns; its answer is not looked at.
            QTest::keyClick(box, Qt::Key_Escape);
        });
        tk::MessageRequester("T", "Q", tk::MB_YESNO);
        // Put back before the comparison, since a failing QCOMPARE returns at once and would leave
        // later tests, which look for Russian buttons, in another language.
        languages::Use(languages::Russian());
        // Both lists are sorted because the order of the buttons in the box is not what is tested.
        shown.sort();
        buttons.sort();
        QCOMPARE(shown, buttons);
    }
};

// The QApplication must exist before the toolkit and its widgets. qExec returns the number of
// failures, so the exit code is 0 only when all tests pass.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    tk::InitToolkit(argc, argv);
    ToolkitWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "toolkit_window_widget_test.moc"
