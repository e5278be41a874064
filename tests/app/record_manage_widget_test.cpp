// Managing records through the real windows: rename by F2 and by a double-click, move, groups,
// the trash window and the versions window, on a temporary notebook with the real MainWindow,
// events through the loop and message boxes answered by a hook.

#include "app/about_window.h"
#include "app/main_window.h"
#include "app/new_record_window.h"
#include "app/record_actions.h"
#include "app/record_manage_actions.h"
#include "app/versions_window.h"
#include "editor/rich_edit.h"
#include "support/languages.h"
#include "support/notebook_fixture.h"
#include "support/rich_edit_probe.h"
#include "toolkit/list_columns.h"
#include "toolkit/toolkit_testing.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QTest>
#include <map>

using namespace fixture;

// Exercises record management end to end: a test plays user actions on the open windows, then
// compares the bytes of codalune.cdl and the body files, the state of the gadgets and the message
// boxes gathered in m_boxes. Most of the window tests follow one path: Put lays down body files,
// Start opens the program on a given index, ClickRow selects a record, a menu item or posted event
// opens a window, and Drain lets the loop act before anything is checked. m_answer sets the hook's
// reply where a box asks a question. Slots ending in _data supply the rows for the slot they are
// named after.
class RecordManageTest : public NotebookTest {
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each data row too, so a row cannot see the files or
    // windows of the one before it.
    void init() { EnterNotebook(tk::IDYES); }
    void cleanup() {
        LeaveNotebook();
        // The language is process-wide state. A row that switched to English would otherwise hand
        // it on to later tests, and tests such as dialogKeys compare Russian texts.
        languages::Use(languages::Russian());
    }

    void renameByKeyOrDoubleClick_data();
    void renameByKeyOrDoubleClick();
    void refusedNameKeepsWindow();
    void dialogKeys_data();
    void dialogKeys();
    void windowsCloseOnEsc_data();
    void windowsCloseOnEsc();
    void datesFollowTheLocale_data();
    void datesFollowTheLocale();
    void moveListsOtherGroups();
    void groupsNewRenameDelete();
    void trashWindowRestoresAndEmpties();
    void versionsWindowShowsAndRestores();
    void versionsWindowMarksChangedLines_data();
    void versionsWindowMarksChangedLines();
    void textsFitTheirGadgets_data();
    void textsFitTheirGadgets();
    void messagesInBothLanguages_data();
    void messagesInBothLanguages();
    void lineDiff_data();
    void lineDiff();

private:
    void ClickRow(int row, bool twice = false);
    void Confirm(const QString& name);
    // Gives null when the gadget is not a RichEdit. Callers use the result unchecked, so the
    // window that owns the pane has to be open first.
    editor::RichEdit* Pane(int gadget) const {
        return qobject_cast<editor::RichEdit*>(tk::GadgetID(gadget));
    }
};

void RecordManageTest::ClickRow(int row, bool twice) {
    auto* list = qobject_cast<QTableWidget*>(tk::GadgetID(app::RecordList));
    // A failed QVERIFY in a helper marks the test as failed but returns from the helper only; the
    // calling test runs on.
    QVERIFY(list);
    // visualRect answers in the viewport's coordinates, which is why the clicks below go to the
    // viewport and not to the list itself.
    const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
    if (twice)
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    else
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    // Lets the selection and whatever it triggers finish, so callers can check the result straight
    // after the click.
    Drain();
}

// Types the name into NameWindow's field and presses its button.
void RecordManageTest::Confirm(const QString& name) {
    // NameWindow must already be open. It serves renaming a record, a new group and renaming a
    // group alike, so the caller's choice of menu item decides what the name is for.
    auto* field = qobject_cast<QLineEdit*>(tk::GadgetID(app::NameEntryField));
    QVERIFY(field);
    // Replaces the whole text whatever is selected; dialogKeys types real keys instead, to prove
    // that the selection is what gets replaced.
    field->setText(name);
    // The click is only queued here and takes effect in Drain, after which the window is either
    // closed or, for a refused name, still open.
    tk::PostGadgetEvent(app::NameConfirmButton, tk::GadgetEventType::LeftClick);
    Drain();
}

void RecordManageTest::renameByKeyOrDoubleClick_data() {
    QTest::addColumn<bool>("byKey");
    QTest::newRow("F2") << true;
    QTest::newRow("a double-click on the row") << false;
}

void RecordManageTest::renameByKeyOrDoubleClick() {
    QFETCH(bool, byKey);
    // Only a gets a body file; it must exist before Start so that the rename has something on disk
    // to carry along.
    Put(QStringLiteral("files/a.txt"), "body\r\n");
    Start("[g]\r\na = a\r\nb = b\r\n");
    // The list runs opposite to the index: a comes first in codalune.cdl and so sits in row 1,
    // below b. For the double-click row this call already opens the rename window; for F2 it only
    // selects.
    ClickRow(1, !byKey); // a, the last row
    QCOMPARE(Q(tk::GetGadgetText(app::NameField)), QStringLiteral("a"));
    if (byKey) {
        QTest::keyClick(tk::WindowID(app::MainWindow), Qt::Key_F2);
        Drain();
    }
    QVERIFY(tk::IsWindow(app::NameWindow));
    auto* field = qobject_cast<QLineEdit*>(tk::GadgetID(app::NameEntryField));
    QCOMPARE(field->text(), QStringLiteral("a"));
    QCOMPARE(field->selectedText(), QStringLiteral("a")); // typing replaces it

    Confirm(U(u8"Ёлка"));
    QVERIFY(!tk::IsWindow(app::NameWindow));
    // The entry keeps its place, first under [g], while both its name and its file part change.
    // The body moves with it unaltered, and no a.txt may stay behind.
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), B(u8"[g]\r\nЁлка = Ёлка\r\nb = b\r\n"));
    QCOMPARE(Get(U(u8"files/Ёлка.txt")), QByteArray("body\r\n"));
    QVERIFY(!QFileInfo::exists(QStringLiteral("files/a.txt")));
    QCOMPARE(Rows(), (QStringList{QStringLiteral("b"), U(u8"Ёлка")}));
    // The open record followed: the next save writes the new body file.
    QCOMPARE(Q(tk::GetGadgetText(app::NameField)), U(u8"Ёлка"));
    QCOMPARE(Q(app::CurrentRecordFile()), U(u8"Ёлка.txt"));
    // Saving after the rename catches an editor that still remembers the old file: it would bring
    // files/a.txt back.
    QVERIFY(app::SaveRecord());
    QVERIFY(!QFileInfo::exists(QStringLiteral("files/a.txt")));
    // Exactly one box, the one from the save, shows that the rename itself succeeded without a
    // message.
    QVERIFY(m_boxes.size() == 1 && m_boxes[0].title == QStringLiteral("Ok"));
}

void RecordManageTest::refusedNameKeepsWindow() {
    Start("[g]\r\na = a\r\nb = b\r\n");
    // Row 0 is b, the last entry of the index, so the name typed below collides with the other
    // record and not with the one being renamed.
    ClickRow(0);
    app::OpenRenameRecordWindow();
    Confirm(QStringLiteral("A")); // "a" in another case
    QVERIFY(tk::IsWindow(app::NameWindow));
    QCOMPARE(m_boxes.size(), 1);
    // The message quotes the existing record as it is stored, «a», and not the "A" that was typed.
    QVERIFY2(m_boxes[0].text.contains(U(u8"уже есть запись «a»")), qPrintable(m_boxes[0].text));
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), QByteArray("[g]\r\na = a\r\nb = b\r\n"));

    // The refused window is still open and must go first, or the check below could not tell that
    // the second call opened nothing.
    tk::CloseWindow(app::NameWindow);
    // State -1 clears the selection.
    tk::SetGadgetState(app::RecordList, -1);
    app::OpenRenameRecordWindow(); // no row selected: told, nothing opened
    QVERIFY(!tk::IsWindow(app::NameWindow));
    QCOMPARE(m_boxes.size(), 2);
}

// Every dialog that asks for a name or a group: the text shown is selected (typing replaces it),
// Enter confirms as the confirm button does, Esc, "Отмена" and the close box close it having
// done nothing.
void RecordManageTest::dialogKeys_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QByteArray>("after"); // codalune.cdl afterwards
    // The starting index doubles as the expected result of the three ways that cancel.
    const QByteArray before("[g]\r\na = a\r\n[h]\r\n");
    // For each dialog, the index expected once it is confirmed. The name typed is "b" throughout,
    // except in "move", where nothing is typed and the first group offered, h, is taken.
    const struct {
        const char* dialog;
        QByteArray done;
    } dialogs[] = {
        {"new record", "[g]\r\na = a\r\nb = b\r\n[h]\r\n"},
        {"rename", "[g]\r\nb = b\r\n[h]\r\n"},
        {"new group", "[g]\r\na = a\r\n[h]\r\n[b]\r\n"},
        {"rename group", "[b]\r\na = a\r\n[h]\r\n"},
        {"move", "[g]\r\n[h]\r\na = a\r\n"},
    };
    // Five dialogs by six ways give 30 rows: the three confirming ways expect the changed index,
    // the three cancelling ones expect it untouched.
    for (const auto& d : dialogs) {
        for (const char* way : {"Return", "Enter", "confirm button"})
            QTest::addRow("%s: %s", d.dialog, way) << d.dialog << way << d.done;
        for (const char* way : {"Esc", "cancel button", "close box"})
            QTest::addRow("%s: %s", d.dialog, way) << d.dialog << way << before;
    }
}

void RecordManageTest::dialogKeys() {
    QFETCH(QString, dialog);
    QFETCH(QString, way);
    QFETCH(QByteArray, after);
    Start("[g]\r\na = a\r\n[h]\r\n");
    // Renaming and moving act on the selected record, so a has to be selected before the menu item
    // is dispatched.
    ClickRow(0);
    // These gadgets fit the three dialogs that share NameWindow; the new-record and move branches
    // replace all four.
    int window = app::NameWindow;
    int field = app::NameEntryField;
    int confirm = app::NameConfirmButton;
    int cancel = app::NameCancelButton;
    if (dialog == QLatin1String("new record")) {
        app::OpenNewRecordWindow();
        window = app::NewRecordWindow;
        field = app::NewNameField;
        confirm = app::ConfirmButton;
        cancel = app::NewRecordCancelButton;
    } else if (dialog == QLatin1String("rename")) {
        app::DispatchRecordMenu(app::ListRenameItem);
    } else if (dialog == QLatin1String("new group")) {
        app::DispatchRecordMenu(app::ListNewGroupItem);
    } else if (dialog == QLatin1String("rename group")) {
        // Acts on the group being shown, g, hence the expected [b] with record a still under it.
        app::DispatchRecordMenu(app::ListRenameGroupItem);
    } else {
        app::DispatchRecordMenu(app::ListMoveItem);
        window = app::MoveWindow;
        field = app::MoveGroupList;
        confirm = app::MoveConfirmButton;
        cancel = app::MoveCancelButton;
    }
    Drain();
    QVERIFY(tk::IsWindow(window));
    QWidget* input = tk::GadgetID(field);
    // In the move window the input is a list, so the cast gives null and both the selection check
    // and the typing are skipped.
    if (auto* edit = qobject_cast<QLineEdit*>(input)) {
        QCOMPARE(edit->selectedText(), edit->text());
        // Real key presses go in at the cursor, so the name comes out as plain "b" only if the old
        // text was selected; otherwise the index comparison at the end fails.
        QTest::keyClicks(edit, QStringLiteral("b")); // replaces what the field showed
    }
    // The confirm button is the default one, beside "Отмена" in the desktop's order.
    auto* yes = qobject_cast<QPushButton*>(tk::GadgetID(confirm));
    auto* no = qobject_cast<QPushButton*>(tk::GadgetID(cancel));
    QVERIFY(yes && no);
    QVERIFY(yes->isDefault());
    QCOMPARE(no->text(), U(u8"Отмена"));
    // Which button stands on the left depends on the desktop, so the test compares the layout with
    // what CancelButtonFirst reports instead of fixing one order. Equal y values put both in one
    // row.
    QCOMPARE(no->x() < yes->x(), tk::CancelButtonFirst());
    QCOMPARE(yes->y(), no->y());

    // Keys go to the input field, where a user's focus would be, and not to a button. Return and
    // the keypad's Enter are different key codes, so each has its own row.
    if (way == QLatin1String("Return"))
        QTest::keyClick(input, Qt::Key_Return);
    else if (way == QLatin1String("Enter"))
        QTest::keyClick(input, Qt::Key_Enter, Qt::KeypadModifier);
    else if (way == QLatin1String("Esc"))
        QTest::keyClick(input, Qt::Key_Escape);
    else if (way == QLatin1String("confirm button"))
        QTest::mouseClick(yes, Qt::LeftButton);
    else if (way == QLatin1String("cancel button"))
        QTest::mouseClick(no, Qt::LeftButton);
    else
        tk::WindowID(window)->close();
    Drain();
    // Both outcomes close the dialog alone: the main window stays, and neither confirming nor
    // cancelling may raise a message box.
    QVERIFY(!tk::IsWindow(window));
    QVERIFY(tk::IsWindow(app::MainWindow));
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), after);
    QVERIFY(m_boxes.isEmpty());
}

// The windows that show things close on Esc, whatever of theirs has the focus.
void RecordManageTest::windowsCloseOnEsc_data() {
    QTest::addColumn<int>("window");
    QTest::newRow("Корзина") << int(app::TrashWindow);
    QTest::newRow("Версии") << int(app::VersionsWindow);
    QTest::newRow("About") << int(app::AboutWindow);
}

void RecordManageTest::windowsCloseOnEsc() {
    QFETCH(int, window);
    Put(QStringLiteral("files/a.txt"), "one\r\n");
    Start("[g]\r\na = a\r\n");
    ClickRow(0);
    // The record must differ from its file when saved: the save then keeps the former text, "one",
    // as the version to list.
    editor::RichEditProbe::View(Pane(app::NoteEditor))
        ->setPlainText(QStringLiteral("two")); // a version to show
    QVERIFY(app::SaveRecord());
    if (window == app::TrashWindow)
        app::DispatchRecordMenu(app::ListTrashItem);
    else if (window == app::VersionsWindow)
        app::DispatchRecordMenu(app::ListVersionsItem);
    else
        app::OpenAboutWindow();
    Drain();
    QWidget* shown = tk::WindowID(window);
    QVERIFY(shown);
    // Esc is sent to the child that holds the focus, since that is where a real key press arrives;
    // the window itself is used if no child has it.
    QWidget* focus = shown->focusWidget() ? shown->focusWidget() : shown;
    QTest::keyClick(focus, Qt::Key_Escape);
    Drain();
    QVERIFY(!tk::IsWindow(window));
    QVERIFY(tk::IsWindow(app::MainWindow));
    // Nothing was deleted in this notebook, so the window opened again here shows an empty trash.
    if (window == app::TrashWindow) {
        // An empty trash offers nothing to restore or to empty.
        app::DispatchRecordMenu(app::ListTrashItem);
        QVERIFY(!tk::GadgetID(app::TrashRestoreButton)->isEnabled());
        QVERIFY(!tk::GadgetID(app::TrashEmptyButton)->isEnabled());
    }
}

// The trash's and the versions' dates as the user's locale writes them, seconds kept.
void RecordManageTest::datesFollowTheLocale_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("date");
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates)
                           << QStringLiteral("12/25/26");
    QTest::newRow("ru_RU") << QLocale(QLocale::Russian, QLocale::Russia)
                           << QStringLiteral("25.12.2026");
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany)
                           << QStringLiteral("25.12.26");
}

void RecordManageTest::datesFollowTheLocale() {
    QFETCH(QLocale, locale);
    QFETCH(QString, date);
    // A default-constructed QLocale copies the current default, which makes it the value to put
    // back.
    const QLocale before;
    QLocale::setDefault(locale);
    // 2026-12-25 12:00:07 UTC: the same day in every time zone of a working day's hours.
    const QString shown = Q(app::ShownDateTime(1798200007));
    // Restored before the checks, because a failing QVERIFY returns at once and would leave the
    // foreign locale to the tests that follow.
    QLocale::setDefault(before);
    // The space marks where the date must end, so a longer form that merely begins with the
    // expected characters does not pass.
    QVERIFY2(shown.startsWith(date + QLatin1Char(' ')), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral(":07")), qPrintable(shown)); // the seconds
}

void RecordManageTest::moveListsOtherGroups() {
    Start("[g]\r\na = a\r\n[h]\r\n[k]\r\n");
    ClickRow(0);
    app::DispatchRecordMenu(app::ListMoveItem);
    QVERIFY(tk::IsWindow(app::MoveWindow));
    // The notebook has three groups, but g already holds the record and is left out, so h and k
    // take positions 0 and 1.
    QCOMPARE(tk::CountGadgetItems(app::MoveGroupList), 2);
    QCOMPARE(tk::GetGadgetItemText(app::MoveGroupList, 0), std::string("h"));
    QCOMPARE(tk::GetGadgetItemText(app::MoveGroupList, 1), std::string("k"));
    tk::SetGadgetState(app::MoveGroupList, 1);
    tk::PostGadgetEvent(app::MoveConfirmButton, tk::GadgetEventType::LeftClick);
    Drain();
    QVERIFY(!tk::IsWindow(app::MoveWindow));
    // The entry now stands under [k], the group at position 1. The list goes on showing g, which
    // is why it has no rows left.
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), QByteArray("[g]\r\n[h]\r\n[k]\r\na = a\r\n"));
    QVERIFY(Rows().isEmpty());
    QCOMPARE(Q(tk::GetGadgetText(app::NameField)), QStringLiteral("a")); // still open
}

void RecordManageTest::groupsNewRenameDelete() {
    Put(QStringLiteral("files/a.txt"), "A\r\n");
    Start("[g]\r\na = a\r\n");
    app::DispatchRecordMenu(app::ListNewGroupItem);
    // A group is written as [name] in the index, so a "]" inside the name would end it early. The
    // refusal leaves the window open, and the next Confirm relies on that to try again without
    // reopening it.
    Confirm(QStringLiteral("n]"));
    QVERIFY2(!m_boxes.isEmpty() && m_boxes.back().text.contains(QStringLiteral("]")),
             "a name the index cannot hold is refused");
    Confirm(QStringLiteral("new"));
    QVERIFY(!tk::IsWindow(app::NameWindow));
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), QByteArray("[g]\r\na = a\r\n[new]\r\n"));
    QCOMPARE(tk::GetGadgetText(app::GroupCombo), std::string("new")); // shown at once

    // The group just created is the one shown, so this renames "new" and leaves g alone.
    app::DispatchRecordMenu(app::ListRenameGroupItem);
    Confirm(QStringLiteral("old"));
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), QByteArray("[g]\r\na = a\r\n[old]\r\n"));
    QCOMPARE(tk::GetGadgetText(app::GroupCombo), std::string("old"));

    // A group with records asks first; No keeps it, Yes sends its records to the trash and
    // closes the open record among them.
    tk::SetGadgetState(app::GroupCombo, 0);
    // Brings the list in line with the combo after its state was set from code, so that row 0 is
    // g's record a.
    app::RefreshRecordList();
    ClickRow(0);
    // The refused name above has already left a box, so the question is counted from here.
    const qsizetype boxes = m_boxes.size();
    m_answer = tk::IDNO;
    app::DispatchRecordMenu(app::ListDeleteGroupItem);
    QCOMPARE(m_boxes.size(), boxes + 1);
    // The low four bits of the flags hold the set of buttons; the mask drops the icon and other
    // options before comparing.
    QCOMPARE(m_boxes.back().flags & 0x0F, tk::MB_YESNO);
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), QByteArray("[g]\r\na = a\r\n[old]\r\n"));
    m_answer = tk::IDYES;
    app::DispatchRecordMenu(app::ListDeleteGroupItem);
    // After Yes the group and its record are both gone from the index, the remaining group is
    // shown, the editor has no current record, and the body has left files for the trash, where
    // one entry is found.
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), QByteArray("[old]\r\n"));
    QCOMPARE(tk::GetGadgetText(app::GroupCombo), std::string("old"));
    QVERIFY(app::CurrentRecordFile().empty());
    QVERIFY(!QFileInfo::exists(QStringLiteral("files/a.txt")));
    QCOMPARE(app::CurrentNotebook().Trash().value().size(), std::size_t(1));
}

void RecordManageTest::trashWindowRestoresAndEmpties() {
    Put(QStringLiteral("files/a.txt"), "A\r\n");
    Put(QStringLiteral("files/b.txt"), "B\r\n");
    Start("[g]\r\na = a\r\nb = b\r\n[h]\r\n");
    // As the list runs opposite to the index, a is in row 1. Once it is deleted, b is the only row
    // left, at 0. Deleting a before b also fixes the trash's order, with b on top.
    ClickRow(1); // a
    tk::PostGadgetEvent(app::DeleteButton, tk::GadgetEventType::LeftClick);
    Drain();
    ClickRow(0); // b
    tk::PostGadgetEvent(app::DeleteButton, tk::GadgetEventType::LeftClick);
    Drain();
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), QByteArray("[g]\r\n[h]\r\n"));

    // Shows a group other than the one the records came from, so that the later switch to g can
    // only be the work of the restore.
    tk::SetGadgetState(app::GroupCombo, 1); // h shown
    app::RefreshRecordList();
    app::DispatchRecordMenu(app::ListTrashItem);
    QVERIFY(tk::IsWindow(app::TrashWindow));
    QCOMPARE(tk::CountGadgetItems(app::TrashList), 2);
    QCOMPARE(tk::GetGadgetItemText(app::TrashList, 0), std::string("b")); // newest first
    // Column 1 holds the group the record was deleted from, which is where restoring puts it back.
    QCOMPARE(tk::GetListCell(app::TrashList, 0, 1), std::string("g"));
    QVERIFY(!tk::GetListCell(app::TrashList, 0, 2).empty()); // the date

    tk::SetGadgetState(app::TrashList, 1); // a
    tk::PostGadgetEvent(app::TrashRestoreButton, tk::GadgetEventType::LeftClick);
    Drain();
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), QByteArray("[g]\r\na = a\r\n[h]\r\n"));
    QCOMPARE(Get(QStringLiteral("files/a.txt")), QByteArray("A\r\n"));
    QCOMPARE(tk::GetGadgetText(app::GroupCombo), std::string("g")); // shown where it went
    QCOMPARE(Q(tk::GetGadgetText(app::RecordList)), QStringLiteral("a"));
    QCOMPARE(tk::CountGadgetItems(app::TrashList), 1);

    // The question must appear both times, but No has to leave the remaining entry b in place;
    // only Yes clears the list and the notebook's trash behind it.
    const qsizetype boxes = m_boxes.size();
    m_answer = tk::IDNO;
    tk::PostGadgetEvent(app::TrashEmptyButton, tk::GadgetEventType::LeftClick);
    Drain();
    QCOMPARE(m_boxes.size(), boxes + 1);
    QCOMPARE(tk::CountGadgetItems(app::TrashList), 1);
    m_answer = tk::IDYES;
    tk::PostGadgetEvent(app::TrashEmptyButton, tk::GadgetEventType::LeftClick);
    Drain();
    QCOMPARE(tk::CountGadgetItems(app::TrashList), 0);
    QVERIFY(app::CurrentNotebook().Trash().value().empty());
}

void RecordManageTest::versionsWindowShowsAndRestores() {
    Put(QStringLiteral("files/a.txt"), "one\r\n");
    Start("[g]\r\na = a\r\n");
    ClickRow(0);
    // Each save keeps the text it replaces, so two saves give two versions: "one" from the first
    // and "one, two" from the second. The third text is the current one and is not listed.
    for (const char* text : {"one\ntwo", "one\ntwo\nthree"}) {
        editor::RichEditProbe::View(Pane(app::NoteEditor))->setPlainText(QString::fromLatin1(text));
        QVERIFY(app::SaveRecord());
    }
    app::DispatchRecordMenu(app::ListVersionsItem);
    QVERIFY(tk::IsWindow(app::VersionsWindow));
    QCOMPARE(tk::CountGadgetItems(app::VersionList), 2);
    // Row 1 is the older version and column 1 its size in bytes: three letters plus CR and LF make
    // 5.
    QCOMPARE(tk::GetListCell(app::VersionList, 1, 1), std::string("5")); // "one\r\n"
    // The newest is shown at first, beside the text now, both read-only.
    QCOMPARE(Pane(app::VersionShownText)->toPlainText(), QStringLiteral("one\ntwo\n"));
    // The kept version ends in a line break that was never typed, while this pane has the text
    // just as the editor was given it, without one.
    QCOMPARE(Pane(app::VersionCurrentText)->toPlainText(), QStringLiteral("one\ntwo\nthree"));
    QVERIFY(Pane(app::VersionShownText)->IsReadOnly());
    QVERIFY(Pane(app::VersionCurrentText)->IsReadOnly());
    tk::SetGadgetState(app::VersionList, 1);
    // Setting the state from code is followed by the Change event that a user's choice would
    // cause, so the window's own handler swaps the text.
    tk::PostGadgetEvent(app::VersionList, tk::GadgetEventType::Change);
    Drain();
    QCOMPARE(Pane(app::VersionShownText)->toPlainText(), QStringLiteral("one\n"));

    tk::PostGadgetEvent(app::VersionRestoreButton, tk::GadgetEventType::LeftClick);
    Drain();
    // Restoring writes the old text to the body file and loads it into the editor as saved text,
    // so no unsaved edits are left.
    QCOMPARE(Get(QStringLiteral("files/a.txt")), QByteArray("one\r\n"));
    QCOMPARE(Pane(app::NoteEditor)->toPlainText(), QStringLiteral("one\n"));
    QVERIFY(!app::HasUnsavedEdits());
    QCOMPARE(tk::CountGadgetItems(app::VersionList), 3); // the text replaced is kept too
}

// The lines a pane marks, each with how many marks (one per row of the document that holds it).
std::map<int, int> MarkedLines(editor::RichEdit* pane) {
    std::map<int, int> marked;
    // cpMin is where a mark starts, and the lines are numbered from 0: a mark in the third line is
    // counted under key 2. A long line marked in several rows adds up under its one key.
    for (const editor::RichEdit::CharRange& mark : pane->Marks())
        ++marked[pane->LineFromChar(mark.cpMin)];
    return marked;
}

// A record of short lines (which share blocks) and one whose third line is held in rows: lines 3,
// 12 and 40 edited and saved, the versions window marks those lines and no other, on both sides,
// every row of the long line included.
void RecordManageTest::versionsWindowMarksChangedLines_data() {
    QTest::addColumn<int>("longLine"); // the third line's length, 0 for a short line
    QTest::newRow("short lines") << 0;
    QTest::newRow("a line over 10,000 characters") << 25000;
}

void RecordManageTest::versionsWindowMarksChangedLines() {
    QFETCH(int, longLine);
    std::vector<std::string> lines;
    for (int i = 1; i <= 50; ++i)
        lines.push_back("line " + std::to_string(i));
    if (longLine > 0)
        lines[2] = std::string(size_t(longLine), 'x');
    // Captures lines by reference, so the first call gives the text before the edits and the
    // second the text after them.
    auto joined = [&] {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\r\n";
        return text;
    };
    Put(QStringLiteral("files/a.txt"), QByteArray::fromStdString(joined()));
    Start("[g]\r\na = a\r\n");
    ClickRow(0);
    lines[2][lines[2].size() / 2] = 'y';
    lines[11] += " edited";
    lines[39] = "changed";
    tk::SetGadgetText(app::NoteEditor, joined());
    QVERIFY(app::SaveRecord());
    app::DispatchRecordMenu(app::ListVersionsItem);
    QVERIFY(tk::IsWindow(app::VersionsWindow));
    const int r = editor::RichEdit::kRowLength;
    // Division rounded up: a line of 25 in rows of 10 would give (25 + 10 - 1) / 10 = 3. A short
    // line counts as one.
    const int rows = longLine > 0 ? (longLine + r - 1) / r : 1;
    const std::map<int, int> expected{{2, rows}, {11, 1}, {39, 1}};
    QCOMPARE(MarkedLines(Pane(app::VersionShownText)), expected);
    QCOMPARE(MarkedLines(Pane(app::VersionCurrentText)), expected);
}

void RecordManageTest::textsFitTheirGadgets_data() {
    QTest::addColumn<QLocale>("language");
    QTest::newRow("ru") << languages::Russian();
    QTest::newRow("en") << languages::English();
}

// A text cut off at its gadget's edge is a text the user cannot read.
void RecordManageTest::textsFitTheirGadgets() {
    QFETCH(QLocale, language);
    // Set before Start, so that the windows are built with their texts in this language.
    languages::Use(language);
    Put(QStringLiteral("files/a.txt"), "one\r\n");
    Start("[g]\r\na = a\r\n");
    ClickRow(0);
    app::DispatchRecordMenu(app::ListTrashItem);
    // The trash window stays open while this one opens, so one loop can measure the gadgets of
    // both.
    app::DispatchRecordMenu(app::ListVersionsItem);
    QVERIFY(tk::IsWindow(app::TrashWindow) && tk::IsWindow(app::VersionsWindow));
    for (const int gadget :
         {app::TrashRestoreButton, app::TrashEmptyButton, app::VersionRestoreButton,
          app::VersionShownLabel, app::VersionCurrentLabel}) {
        QWidget* w = tk::GadgetID(gadget);
        QVERIFY(w);
        const QString text = Q(tk::GetGadgetText(gadget));
        QVERIFY(!text.isEmpty());
        // The whole widget is the starting room; buttons and labels narrow it below to the part
        // where text is drawn.
        QRect room = w->rect();
        if (auto* button = qobject_cast<QPushButton*>(w)) {
            QStyleOptionButton opt;
            opt.initFrom(button);
            opt.text = text;
            room = w->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
            // The style's contents area still includes the button's margin. Half of it is taken
            // from each side: a margin of 8 turns a width of 80 into 72. The height is left alone.
            const int margin = w->style()->pixelMetric(QStyle::PM_ButtonMargin, &opt, button);
            room.adjust(margin / 2, 0, -(margin / 2), 0);
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            room = label->contentsRect();
        }
        const QFontMetrics fm(w->font());
        // The text is measured as a single line in the widget's own font, so it must fit without
        // wrapping. The failure message gives both sizes.
        QVERIFY2(fm.horizontalAdvance(text) <= room.width() && fm.height() <= room.height(),
                 qPrintable(QStringLiteral("\"%1\" needs %2x%3 px, has %4x%5")
                                .arg(text)
                                .arg(fm.horizontalAdvance(text))
                                .arg(fm.height())
                                .arg(room.width())
                                .arg(room.height())));
    }
}

void RecordManageTest::messagesInBothLanguages_data() {
    QTest::addColumn<QLocale>("language");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("text");
    // The char8_t literals are UTF-8 whatever character set the compiler assumes, which the
    // guillemets and Cyrillic need; U turns them into a QString.
    struct Message {
        const char* situation;
        const char8_t* russian;
        const char8_t* english;
    };
    const Message messages[] = {
        {"versions with no record open", u8"Запись не открыта. Выберите запись в списке.",
         u8"No record is open. Choose a record in the list."},
        {"emptying the trash", u8"Очистить корзину? Удалённые записи пропадут навсегда.",
         u8"Empty the trash? The deleted records will be gone for good."},
        {"a group name taken", u8"Группа «g» не создана: группа «g» уже есть.",
         u8"The group “g” was not created: group “g” already exists."},
    };
    // One row per situation and language, six in all, each with the complete text expected.
    for (const Message& m : messages) {
        QTest::addRow("ru: %s", m.situation)
            << languages::Russian() << QString::fromLatin1(m.situation) << U(m.russian);
        QTest::addRow("en: %s", m.situation)
            << languages::English() << QString::fromLatin1(m.situation) << U(m.english);
    }
}

// The record and group actions' messages as the user gets them, whole, in the row's language.
void RecordManageTest::messagesInBothLanguages() {
    QFETCH(QLocale, language);
    QFETCH(QString, situation);
    QFETCH(QString, text);
    languages::Use(language);
    Put(QStringLiteral("files/a.txt"), "one\r\n");
    Start("[g]\r\na = a\r\n");
    const auto is = [&](const char* name) { return situation == QLatin1String(name); };
    // No row is clicked in this case, so there is no open record for the versions window to show.
    if (is("versions with no record open")) {
        app::DispatchRecordMenu(app::ListVersionsItem);
    } else if (is("emptying the trash")) {
        ClickRow(0);
        tk::PostGadgetEvent(app::DeleteButton, tk::GadgetEventType::LeftClick);
        Drain();
        // The question's text is recorded whatever the answer, so No is enough here and nothing is
        // emptied.
        m_answer = tk::IDNO;
        app::DispatchRecordMenu(app::ListTrashItem);
        tk::PostGadgetEvent(app::TrashEmptyButton, tk::GadgetEventType::LeftClick);
        Drain();
    } else if (is("a group name taken")) {
        app::DispatchRecordMenu(app::ListNewGroupItem);
        Confirm(QStringLiteral("g"));
    }
    // Also catches a situation name that matches none of the branches, since nothing would then
    // raise a box.
    QVERIFY(!m_boxes.isEmpty());
    QCOMPARE(m_boxes.last().text, text);
}

void RecordManageTest::lineDiff_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("removed"); // one letter per line of before: x changed, . kept
    QTest::addColumn<QString>("added");

    // Turns "a,b,c" into three one-letter lines, which keeps each row of the table readable.
    const auto L = [](const char* text) {
        return QString::fromLatin1(text).split(QLatin1Char(','));
    };
    QTest::newRow("equal") << L("a,b,c") << L("a,b,c") << QStringLiteral("...")
                           << QStringLiteral("...");
    // An added line has no partner on the old side, so only the new text gets a mark.
    QTest::newRow("a line added inside")
        << L("a,c") << L("a,b,c") << QStringLiteral("..") << QStringLiteral(".x.");
    QTest::newRow("a line changed")
        << L("a,b,c") << L("a,B,c") << QStringLiteral(".x.") << QStringLiteral(".x.");
    // Both "a,b" and "c,d" are common runs of two lines, and only one can stay. The row pins the
    // choice: c,d is kept, so a,b is marked at the start of the old text and at the end of the new
    // one.
    QTest::newRow("lines moved: the longest common run stays")
        << L("a,b,c,d") << L("c,d,a,b") << QStringLiteral("xx..") << QStringLiteral("..xx");
    // The sides may differ in length; each has one flag for each of its own lines.
    QTest::newRow("all new") << L("a") << L("b,c") << QStringLiteral("x") << QStringLiteral("xx");
}

void RecordManageTest::lineDiff() {
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QString, removed);
    QFETCH(QString, added);
    const app::LineChanges changes = app::DiffLines(before, after);
    // Written out as strings, a mismatch prints the whole pattern at once, and a wrong number of
    // flags fails the comparison too.
    QString r, a;
    for (const bool c : changes.before)
        r += c ? QLatin1Char('x') : QLatin1Char('.');
    for (const bool c : changes.after)
        a += c ? QLatin1Char('x') : QLatin1Char('.');
    QCOMPARE(r, removed);
    QCOMPARE(a, added);
}

int main(int argc, char** argv) {
    // The QApplication has to exist before any widget does. It takes argc by reference and removes
    // the options it recognises, so the toolkit and Qt Test see only the rest.
    QApplication application(argc, argv);
    tk::InitToolkit(argc, argv);
    RecordManageTest test;
    // qExec reads test names and options from the command line and returns the number of failures,
    // so the process exits with 0 only when nothing failed.
    return QTest::qExec(&test, argc, argv);
}

#include "record_manage_widget_test.moc"
