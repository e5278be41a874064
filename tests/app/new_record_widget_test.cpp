// NewRecordWindow on a real notebook: typing into NewNameField, ConfirmButton clicked with the
// mouse, events through the loop's HandleEvent, message boxes answered by a hook.

#include "app/main_window.h"
#include "app/new_record_window.h"
#include "app/record_actions.h"
#include "support/languages.h"
#include "support/notebook_fixture.h"
#include "toolkit/toolkit_testing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace fixture;

// Checks how a record is created through its small window: which names are taken, where the new
// line goes in codalune.cdl, and what stays untouched after a refusal. A test starts a notebook on
// an index given as bytes, opens the window by a posted NewButton click or by OpenNewRecordWindow,
// fills Field() and ends with ClickConfirm() or the close box. It then compares the windows, the
// listed rows, the files on disk and the boxes gathered in m_boxes. Start has to come before any
// gadget is looked up.
class NewRecordTest : public NotebookTest {
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each test function, and again for each data row, so no
    // row sees the notebook of another.
    void init();
    void cleanup();

    void opensEmptyAndReplacesItself();
    void storedInGroupShown_data();
    void storedInGroupShown();
    void refusedNameKeepsDialogOpen_data();
    void refusedNameKeepsDialogOpen();
    void indexMissingKeepsDialogOpen();
    void closeBoxCreatesNothing();
    void textsInBothLanguages_data();
    void textsInBothLanguages();

private:
    // Kept out of the slots section: Qt Test would run a private slot without arguments as a test.
    QLineEdit* Field() const;
    void ClickConfirm();
};

void NewRecordTest::init() {
    EnterNotebook(tk::IDOK);
}

void NewRecordTest::cleanup() {
    LeaveNotebook();
    // textsInBothLanguages may leave English set, while the other tests compare Russian texts;
    // cleanup also runs after a failed test.
    languages::Use(languages::Russian());
}

// Looked up on each call, not kept: a second NewButton click replaces the window, and a stored
// pointer would still mean the old field.
QLineEdit* NewRecordTest::Field() const {
    return qobject_cast<QLineEdit*>(tk::GadgetID(app::NewNameField));
}

void NewRecordTest::ClickConfirm() {
    auto* button = qobject_cast<QPushButton*>(tk::GadgetID(app::ConfirmButton));
    // A failed QVERIFY returns from this helper only; the calling test goes on to its next line.
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    // The click's events are handled here, so callers can check boxes, windows and files straight
    // away.
    Drain();
}

void NewRecordTest::opensEmptyAndReplacesItself() {
    Start("[g]\r\na = a\r\n");
    tk::PostGadgetEvent(app::NewButton, tk::GadgetEventType::LeftClick);
    Drain();
    QWidget* window = tk::WindowID(app::NewRecordWindow);
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), U(u8"Набери новое имя записи"));
    QCOMPARE(window->size(), QSize(450, 70));
    QVERIFY(Field());
    // The margins are 10 pixels: 10 + 430 + 10 gives the width of 450, and the buttons' row, 20
    // high at 40, leaves 10 of the height of 70.
    QCOMPARE(Field()->geometry(), QRect(10, 10, 430, 20));
    QCOMPARE(Field()->text(), QString());
    auto* button = qobject_cast<QPushButton*>(tk::GadgetID(app::ConfirmButton));
    QVERIFY(button);
    QCOMPARE(button->text(), U(u8"Согласны ?"));
    // Beside "Отмена", the two centred under the field.
    QCOMPARE(button->geometry(), QRect(tk::CancelButtonFirst() ? 230 : 90, 40, 130, 20));
    QCOMPARE(tk::WindowNumberOf(button), int(app::NewRecordWindow));

    // The typed text is a marker: the field found empty after the second click shows that nothing
    // of the first opening is carried over.
    QTest::keyClicks(Field(), QStringLiteral("typed"));
    tk::PostGadgetEvent(app::NewButton, tk::GadgetEventType::LeftClick);
    Drain();
    QVERIFY(tk::IsWindow(app::NewRecordWindow));
    QCOMPARE(Field()->text(), QString());
    QVERIFY(tk::IsWindow(app::MainWindow));
}

void NewRecordTest::storedInGroupShown_data() {
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<int>("group"); // GroupCombo's entry chosen before
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QStringList>("rows");

    // The new line goes to the end of the chosen section, after "x = x" and before "[three]". The
    // list runs the other way round from the file, so the new name comes first and x second.
    QTest::newRow("second group shown: stored in the second, not the first")
        << QByteArray("[one]\r\na = a\r\n[two]\r\nx = x\r\n[three]\r\n") << 1 << U(u8"Новая")
        << (B(u8"[one]\r\na = a\r\n[two]\r\nx = x\r\nНовая = Новая\r\n[three]\r\n"))
        << QStringList{U(u8"Новая"), QStringLiteral("x")};
    // A comment at the end of the section counts as part of it: "b = b" lands after "; end", not
    // between it and "a = a".
    QTest::newRow("first group shown, after its comment")
        << QByteArray("[one]\r\na = a\r\n; end\r\n[two]\r\n") << 0 << QStringLiteral("b")
        << QByteArray("[one]\r\na = a\r\n; end\r\nb = b\r\n[two]\r\n")
        << QStringList{QStringLiteral("b"), QStringLiteral("a")};
    // With no group to choose, -1 leaves GroupCombo alone. The row expected for "k = v" is "v":
    // the list shows the value, not the key.
    QTest::newRow("no groups: the top section")
        << QByteArray("; mine\r\nk = v\r\n") << -1 << QStringLiteral("n")
        << QByteArray("; mine\r\nk = v\r\nn = n\r\n")
        << QStringList{QStringLiteral("n"), QStringLiteral("v")};
    QTest::newRow("empty index file")
        << QByteArray("") << -1 << QStringLiteral("n") << QByteArray("n = n\r\n")
        << QStringList{QStringLiteral("n")};
    QTest::newRow("inner blanks and dots are fine")
        << QByteArray("[g]\r\n") << 0 << QStringLiteral("a  b. c...")
        << QByteArray("[g]\r\na  b. c... = a  b. c...\r\n")
        << QStringList{QStringLiteral("a  b. c...")};
}

void NewRecordTest::storedInGroupShown() {
    QFETCH(QByteArray, index);
    QFETCH(int, group);
    QFETCH(QString, name);
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, rows);
    Start(index);
    if (group >= 0) {
        tk::SetGadgetState(app::GroupCombo, group);
        tk::PostGadgetEvent(app::GroupCombo, tk::GadgetEventType::Change);
        Drain();
    }
    app::OpenNewRecordWindow();
    TypeInto(Field(), name);
    Drain();
    ClickConfirm();
    // The message is guarded too, since QVERIFY2 may evaluate it even when the check passes, and
    // m_boxes[0] does not exist then.
    QVERIFY2(m_boxes.isEmpty(), m_boxes.isEmpty() ? "" : qPrintable(m_boxes[0].text));
    QVERIFY(!tk::IsWindow(app::NewRecordWindow));
    // The whole file is compared, so a change to another group, a comment or a line ending fails
    // as well.
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), stored);
    QCOMPARE(Rows(), rows);
    // Creating a record writes its index line only; no body file appears yet.
    QVERIFY(!QFileInfo::exists(QStringLiteral("files/") + name + QStringLiteral(".txt")));

    // After the next start the record is listed in the same group, in the first row.
    EndProgram();
    // No index is handed over: the rows below can hold the new name only if the file written by
    // the first run is read back.
    Start(QByteArray());
    if (group >= 0) {
        tk::SetGadgetState(app::GroupCombo, group);
        app::RefreshRecordList();
    }
    QCOMPARE(Rows(), rows);
}

// Each reason is a piece of the message that belongs to one rule, so a name refused on other
// grounds fails its row.
void NewRecordTest::refusedNameKeepsDialogOpen_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");

    const QString empty = U(u8"пустое имя");
    const QString blank = U(u8"пробелом");
    QTest::newRow("empty") << QString() << empty;
    // Blanks alone count as an empty name, not as a name that starts with a blank.
    QTest::newRow("only blanks") << QStringLiteral("   ") << empty;
    QTest::newRow("leading blank") << QStringLiteral(" a") << blank;
    QTest::newRow("trailing blank") << QStringLiteral("a ") << blank;
    // A tab at the end falls under the blanks rule; the same tab between letters, as in "a\tb"
    // below, is reported as a control character.
    QTest::newRow("trailing tab") << QStringLiteral("a\t") << blank;
    // A record is stored as "name = name", so ";a" would give the line ";a = ;a", which is a
    // comment.
    QTest::newRow("reads back as a comment") << QStringLiteral(";a") << U(u8"«;»");
    QTest::newRow("reads back as a group") << QStringLiteral("[a]") << U(u8"«[»");
    QTest::newRow("reads back cut at =") << QStringLiteral("a=b") << U(u8"«=»");
    QTest::newRow("line feed") << QStringLiteral("a\nb") << U(u8"переводы строки");
    QTest::newRow("carriage return") << QStringLiteral("a\rb") << U(u8"переводы строки");
    QTest::newRow("tab inside") << QStringLiteral("a\tb") << U(u8"управляющие");
    for (const char* c : {"/", "\\", "<", ">", ":", "\"", "|", "?", "*"})
        QTest::addRow("file name cannot hold %s", c)
            << (QStringLiteral("a") + QString::fromLatin1(c) + QStringLiteral("b"))
            << U(u8"не может содержать знаки");
    QTest::newRow("dot") << QStringLiteral(".") << U(u8"«.»");
    QTest::newRow("dot dot") << QStringLiteral("..") << U(u8"«..»");
    // 130 Cyrillic letters take two bytes each in UTF-8, 260 in all, more than the 255 bytes that
    // common Linux file systems allow for a name.
    QTest::newRow("too long for a file name") << QString(130, QChar(0x0416)) << U(u8"длинное");
    // Letter case does not matter, nor does what follows the first dot: "aux.tar.gz" is still the
    // device aux. The rows apply on every platform.
    for (const char* device : {"con", "NUL", "Com1", "lpt9.txt", "aux.tar.gz"})
        QTest::addRow("Windows device name %s", device)
            << QString::fromLatin1(device) << U(u8"занято Windows для устройства");
    QTest::newRow("not in Windows-1251") << U(u8"Готово ✓") << QStringLiteral("U+2713");
    QTest::newRow("names a record of the group") << QStringLiteral("x") << U(u8"уже есть");
    QTest::newRow("same name in other letter case") << QStringLiteral("X") << U(u8"уже есть");
    QTest::newRow("same Cyrillic name in other case") << U(u8"пауза") << U(u8"уже есть");
    // The record "k = v" is listed as v, yet its key k is taken too, so comparing with the visible
    // rows alone would miss this clash.
    QTest::newRow("key of another record") << QStringLiteral("k") << U(u8"уже есть");
}

void NewRecordTest::refusedNameKeepsDialogOpen() {
    QFETCH(QString, name);
    QFETCH(QString, reason);
    const QByteArray index = B(u8"[one]\r\nother = other\r\n[two]\r\nx = x\r\nПауза = Пауза\r\n"
                               u8"k = v\r\n");
    Start(index);
    // Entry 1 is "[two]", the group with x, Пауза and k that the "уже есть" rows clash with.
    tk::SetGadgetState(app::GroupCombo, 1);
    app::RefreshRecordList();
    const QStringList rows = Rows();
    tk::PostGadgetEvent(app::NewButton, tk::GadgetEventType::LeftClick);
    Drain();
    Field()->setText(name); // pasted: not every one of these can be typed
    ClickConfirm();
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].flags, tk::MB_OK | tk::MB_ICONERROR);
    QVERIFY2(m_boxes[0].text.contains(reason), qPrintable(m_boxes[0].text));
    QVERIFY(tk::IsWindow(app::NewRecordWindow));
    QCOMPARE(Field()->text(), name);
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), index);
    QCOMPARE(Rows(), rows);
    // Directories are listed as well as files, so a name such as "a/b" cannot leave a folder
    // behind unnoticed.
    QCOMPARE(QDir(QStringLiteral("files")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{});
}

void NewRecordTest::indexMissingKeepsDialogOpen() {
    Start("[g]\r\na = a\r\n");
    // The file goes after the start, so the list is already filled and still shows "a" when the
    // confirm fails.
    QVERIFY(QFile::remove(QStringLiteral("codalune.cdl")));
    app::OpenNewRecordWindow();
    QTest::keyClicks(Field(), QStringLiteral("b"));
    ClickConfirm();
    QCOMPARE(m_boxes.size(), 1);
    QVERIFY2(m_boxes[0].text.contains(QStringLiteral("codalune.cdl")), qPrintable(m_boxes[0].text));
    QVERIFY(tk::IsWindow(app::NewRecordWindow));
    QCOMPARE(Field()->text(), QStringLiteral("b"));
    QCOMPARE(Rows(), QStringList{QStringLiteral("a")});
    // The refusal must not make a new index either: it would lack the records of the lost one.
    QVERIFY(!QFileInfo::exists(QStringLiteral("codalune.cdl")));
}

void NewRecordTest::closeBoxCreatesNothing() {
    const QByteArray index("[g]\r\na = a\r\n");
    Start(index);
    app::OpenNewRecordWindow();
    QTest::keyClicks(Field(), QStringLiteral("b"));
    // Empties the queue first, so that the close event is the next one WindowEvent returns.
    Drain();
    tk::WindowID(app::NewRecordWindow)->close();
    // The event is taken by hand, not by Drain, to check both its kind and what HandleEvent
    // returns for it.
    const int event = tk::WindowEvent();
    QCOMPARE(event, tk::kEventCloseWindow);
    QVERIFY(app::HandleEvent(event)); // the program goes on
    QVERIFY(!tk::IsWindow(app::NewRecordWindow));
    QVERIFY(tk::IsWindow(app::MainWindow));
    QCOMPARE(Get(QStringLiteral("codalune.cdl")), index);
    QCOMPARE(Rows(), QStringList{QStringLiteral("a")});
    QVERIFY(m_boxes.isEmpty());
}

void NewRecordTest::textsInBothLanguages_data() {
    QTest::addColumn<QLocale>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("unrepresentable"); // the box for a name Windows-1251 cannot hold
    QTest::newRow("ru") << languages::Russian() << U(u8"Набери новое имя записи")
                        << U(u8"Согласны ?")
                        << U(u8"В имени есть знаки, которых нет в кодировке Windows-1251: "
                             u8"U+2713.");
    QTest::newRow("en") << languages::English() << QStringLiteral("Type the new record's name")
                        << QStringLiteral("Create")
                        << QStringLiteral("The name has characters that are not in the "
                                          "Windows-1251 code page: U+2713.");
}

void NewRecordTest::textsInBothLanguages() {
    QFETCH(QLocale, language);
    QFETCH(QString, title);
    QFETCH(QString, button);
    QFETCH(QString, unrepresentable);
    // Set before Start, so that the windows are built with this language's texts.
    languages::Use(language);
    Start("[g]\r\na = a\r\n");
    app::OpenNewRecordWindow();
    QCOMPARE(tk::WindowID(app::NewRecordWindow)->windowTitle(), title);
    auto* confirm = qobject_cast<QPushButton*>(tk::GadgetID(app::ConfirmButton));
    QVERIFY(confirm);
    QCOMPARE(confirm->text(), button);
    // The button shows its text whole.
    QVERIFY(confirm->fontMetrics().horizontalAdvance(button) + 8 <= confirm->width());

    Field()->setText(U(u8"Готово ✓"));
    ClickConfirm();
    QCOMPARE(m_boxes.size(), 1);
    // Compared whole, unlike the refusal rows: the character's code has to stand in the right
    // place in both languages.
    QCOMPARE(m_boxes[0].text, unrepresentable);
    QVERIFY(tk::IsWindow(app::NewRecordWindow));
}

QTEST_MAIN(NewRecordTest)
#include "new_record_widget_test.moc"
