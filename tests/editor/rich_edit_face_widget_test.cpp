// The editor control's face: it is a widget that has its text view, not a text view itself, and
// the view behind it takes the focus, the keys, the read-only state and the name a screen reader
// says, whichever way they reach the control (its window's keyboard, a key sent to the control,
// Tab, the toolkit's requests).

#include "base/codepage.h"
#include "editor/editor_gadget.h"
#include "editor/rich_edit.h"
#include "support/event_count.h"
#include "support/rich_edit_probe.h"
#include "toolkit/toolkit.h"

#include <QAccessible>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <type_traits>

using editor::RichEdit;
using editor::RichEditProbe;

static_assert(!std::is_base_of_v<QPlainTextEdit, RichEdit>,
              "the control has its text view; callers reach none of its calls");
static_assert(!std::is_base_of_v<QAbstractScrollArea, RichEdit>);

namespace {

constexpr int kField = 3;
constexpr int kEditor = 5;
constexpr int kLabel = 6;
constexpr int kButton = 7;

RichEdit* Editor() {
    return qobject_cast<RichEdit*>(tk::GadgetID(kEditor));
}

} // namespace

class RichEditFaceTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_window = tk::OpenWindow(0, 0, 0, 700, 400, "Editor");
        tk::StringGadget(kField, 20, 5, 200, 20, "");
        tk::TextGadget(kLabel, 230, 5, 200, 20, codepage::Ansi(u8"Текст записи :"));
        editor::EditorGadget(kEditor, 20, 30, 650, 300);
        tk::ButtonGadget(kButton, 20, 340, 100, 25, "OK");
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }
    void cleanup() { tk::CloseAllWindows(); }

    // The control asked for the focus hands it to its view; what the window's keyboard types
    // then goes into the text, and the toolkit sees the editor gadget as the active one.
    void keysOfTheWindowEditTheText() {
        tk::SetActiveGadget(kEditor);
        QCOMPARE(QApplication::focusWidget(), RichEditProbe::View(Editor()));
        QVERIFY(Editor()->hasFocus());
        QCOMPARE(tk::GetActiveGadget(), kEditor);
        QTest::keyClick(m_window->windowHandle(), 'a');
        QTest::keyClick(m_window->windowHandle(), 'b');
        QTest::keyClick(m_window->windowHandle(), Qt::Key_Return);
        QTest::keyClick(m_window->windowHandle(), Qt::Key_C);
        QCOMPARE(Editor()->GetText(), std::string("ab\r\nc"));
        QCOMPARE(Editor()->LineCount(), 2);
    }

    // Tab from the field before the editor lands in its text; in the text, Tab is a character.
    // The toolkit's next and previous gadget (the menu's keys for them) pass through the text
    // in the tab order.
    void tabComesIntoTheTextAndStaysThere() {
        tk::SetTabOrder({kField, kEditor, kButton});
        tk::SetActiveGadget(kField);
        QTest::keyClick(m_window->windowHandle(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), RichEditProbe::View(Editor()));
        QTest::keyClick(m_window->windowHandle(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), RichEditProbe::View(Editor()));
        QCOMPARE(Editor()->GetText(), std::string("\t"));
        tk::FocusNextGadget(0, false);
        QCOMPARE(QApplication::focusWidget(), tk::GadgetID(kButton));
        tk::FocusNextGadget(0, true);
        QCOMPARE(QApplication::focusWidget(), RichEditProbe::View(Editor()));
        QCOMPARE(tk::GetActiveGadget(), kEditor);
        tk::FocusNextGadget(0, true);
        QCOMPARE(QApplication::focusWidget(), tk::GadgetID(kField));
    }

    // A key sent to the control itself (not to its focus) edits the text as one typed does, and
    // one the view leaves (F5) goes on up to the window, once.
    void keysSentToTheControlReachTheView() {
        QTest::keyClicks(Editor(), QStringLiteral("xy"));
        QCOMPARE(Editor()->GetText(), std::string("xy"));
        support::EventCount window(m_window, QEvent::KeyPress);
        QTest::keyClick(Editor(), Qt::Key_F5);
        QCOMPARE(window.count, 1);
        QCOMPARE(Editor()->GetText(), std::string("xy"));
        tk::SetActiveGadget(kEditor);
        QTest::keyClick(m_window->windowHandle(), Qt::Key_F5);
        QCOMPARE(window.count, 2);
    }

    // Read-only through the toolkit: the view takes no text, but its text can still be selected
    // by the keyboard (and so copied without the mouse); editable again, it takes keys again.
    void readOnlyKeepsKeyboardSelection() {
        Editor()->SetText("alpha");
        tk::SetGadgetReadOnly(kEditor, true);
        QVERIFY(Editor()->IsReadOnly());
        QVERIFY(RichEditProbe::View(Editor())->isReadOnly());
        tk::SetActiveGadget(kEditor);
        QTest::keyClick(m_window->windowHandle(), Qt::Key_X);
        QTest::keyClick(m_window->windowHandle(), Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(Editor()->GetText(), std::string("alpha"));
        QCOMPARE(Editor()->SelectedText(), std::string("alpha"));
        tk::SetGadgetReadOnly(kEditor, false);
        QVERIFY(!Editor()->IsReadOnly());
        QTest::keyClick(m_window->windowHandle(), Qt::Key_X);
        QCOMPARE(Editor()->GetText(), std::string("x"));
    }

    // The name a label or the program gives the gadget is on the view too, which a screen reader
    // comes to as an editable text.
    void theViewIsTheNamedEditableText_data() {
        QTest::addColumn<bool>("byLabel");
        QTest::newRow("its label") << true;
        QTest::newRow("a name of its own") << false;
    }
    void theViewIsTheNamedEditableText() {
        QFETCH(bool, byLabel);
        if (byLabel)
            tk::SetGadgetLabel(kLabel, kEditor);
        else
            tk::SetGadgetAccessibleName(kEditor, codepage::Ansi(u8"Текст записи"));
        const QString name = QString::fromUtf8(u8"Текст записи");
        QCOMPARE(Editor()->accessibleName(), name);
        QAccessibleInterface* view =
            QAccessible::queryAccessibleInterface(RichEditProbe::View(Editor()));
        QVERIFY(view);
        QCOMPARE(view->role(), QAccessible::EditableText);
        QCOMPARE(view->text(QAccessible::Name), name);
        QVERIFY(view->state().focusable);
    }

private:
    QWidget* m_window = nullptr;
};

QTEST_MAIN(RichEditFaceTest)
#include "rich_edit_face_widget_test.moc"
