// The find bar and the go-to-line bar over the real editor, driven from the keyboard: what is
// found (case as the code page folds it, whole words, no overlaps), every match marked without
// touching the text's colours, Enter, F3 and Shift+F3 stepping round, Esc giving the editor
// the focus back, replace and replace all (one undo step), going to a line.

#include "app/find_bar.h"
#include "base/codepage.h"
#include "editor/rich_edit.h"
#include "support/notebook_fixture.h"
#include "support/rich_edit_probe.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using app::FindBar;
using app::GoToLineBar;
using app::TextRange;
using editor::RichEdit;

using fixture::TypeInto;
using fixture::U;

namespace {

struct Window {
    QWidget top;
    RichEdit* editor = new RichEdit(&top);
    FindBar* bar = new FindBar(editor, &top);
    GoToLineBar* lineBar = new GoToLineBar(editor, &top);
    explicit Window(const QString& text) {
        auto* layout = new QVBoxLayout(&top);
        layout->addWidget(editor);
        layout->addWidget(bar);
        layout->addWidget(lineBar);
        editor->SetText(codepage::FromQString(text));
        top.resize(600, 400);
        top.show();
        if (!QTest::qWaitForWindowActive(&top))
            qWarning("the window did not become active");
        editor->setFocus();
    }
    QString Selected() const {
        return editor::RichEditProbe::View(editor)->textCursor().selectedText();
    }
    int SelectionStart() const {
        return editor::RichEditProbe::View(editor)->textCursor().selectionStart();
    }
};

} // namespace

class FindBarTest : public QObject {
    Q_OBJECT

private slots:
    void whatIsFound_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<QList<int>>("starts");
        const QString pause = U(u8"Пауза пауза ПАУЗА паузами");
        QTest::newRow("Cyrillic, case ignored")
            << pause << U(u8"пАуза") << false << false << QList<int>{0, 6, 12, 18};
        QTest::newRow("Cyrillic, match case")
            << pause << U(u8"пауза") << true << false << QList<int>{6, 18};
        QTest::newRow("Cyrillic, whole word")
            << pause << U(u8"пауза") << false << true << QList<int>{0, 6, 12};
        QTest::newRow("Latin, case ignored")
            << QStringLiteral("OpenWindow openwindow MyOpenWindow") << QStringLiteral("OPENWINDOW")
            << false << false << QList<int>{0, 11, 24};
        QTest::newRow("whole word: '_' is a word character")
            << QStringLiteral("if x_if if_ (if)") << QStringLiteral("if") << false << true
            << QList<int>{0, 13};
        QTest::newRow("yo and Yo")
            << U(u8"ёлка Ёлка") << U(u8"Ё") << false << false << QList<int>{0, 5};
        QTest::newRow("no overlaps") << QStringLiteral("aaaaa") << QStringLiteral("aa") << false
                                     << false << QList<int>{0, 2};
        QTest::newRow("over lines") << QStringLiteral("end\nend\n end") << QStringLiteral("end")
                                    << false << true << QList<int>{0, 4, 9};
        QTest::newRow("not found")
            << pause << QStringLiteral("zz") << false << false << QList<int>{};
    }
    // Typed into the field: every match found and marked, the first selected in the editor,
    // the focus kept in the field.
    void whatIsFound() {
        QFETCH(QString, text);
        QFETCH(QString, needle);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(QList<int>, starts);
        Window w(text);
        w.bar->OpenFind();
        w.bar->MatchCaseBox()->setChecked(matchCase);
        w.bar->WholeWordBox()->setChecked(wholeWord);
        QVERIFY(w.bar->FindField()->hasFocus());
        TypeInto(w.bar->FindField(), needle);
        QList<int> found;
        for (const TextRange& r : w.bar->Matches()) {
            found << r.Start;
            QCOMPARE(r.Length, int(needle.size()));
        }
        QCOMPARE(found, starts);
        QCOMPARE(qsizetype(w.editor->Marks().size()), starts.size());
        QVERIFY(w.bar->FindField()->hasFocus());
        if (starts.isEmpty()) {
            QCOMPARE(w.bar->StatusText(), U(u8"Не найдено"));
        } else {
            QCOMPARE(w.SelectionStart(), starts.first());
            QCOMPARE(w.bar->StatusText(), U(u8"1 из %1").arg(starts.size()));
        }
    }

    // Enter and F3 go forward, Shift+Enter and Shift+F3 back, both round the ends; Esc closes
    // the bar, drops the marks and gives the editor the focus.
    void steppingAndClosing() {
        Window w(QStringLiteral("Delay(1)\nx = 1 : Delay(2)\nDelay(3)"));
        w.bar->OpenFind();
        TypeInto(w.bar->FindField(), QStringLiteral("delay"));
        QCOMPARE(w.bar->CurrentMatch(), 0);
        QTest::keyClick(w.bar->FindField(), Qt::Key_Return);
        QCOMPARE(w.bar->CurrentMatch(), 1);
        QTest::keyClick(w.bar->FindField(), Qt::Key_F3);
        QCOMPARE(w.bar->CurrentMatch(), 2);
        QTest::keyClick(w.bar->FindField(), Qt::Key_F3);
        QCOMPARE(w.bar->CurrentMatch(), 0);
        QTest::keyClick(w.bar->FindField(), Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(w.bar->CurrentMatch(), 2);
        QTest::keyClick(w.bar->FindField(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(w.bar->CurrentMatch(), 1);
        QCOMPARE(w.bar->StatusText(), U(u8"2 из 3"));
        QCOMPARE(w.Selected(), QStringLiteral("Delay"));

        QTest::keyClick(w.bar->FindField(), Qt::Key_Escape);
        QVERIFY(!w.bar->isVisible());
        QVERIFY(w.editor->hasFocus());
        QVERIFY(w.editor->Marks().empty());
        QCOMPARE(w.Selected(), QStringLiteral("Delay")); // the match found stays selected

        // Opened again with a selection: the selection is what it looks for.
        w.bar->OpenFind();
        QCOMPARE(w.bar->FindField()->text(), QStringLiteral("Delay"));
        QCOMPARE(w.bar->Matches().size(), 3);
    }

    // The marks lie over the text: the colours of its lines stay as they were, and the marks
    // set a background only.
    void marksLeaveTheColoursAlone() {
        Window w(QStringLiteral("OpenWindow(0)\n; OpenWindow"));
        std::vector<base::Colour> first(13, base::Rgb(251, 87, 2));
        first[10] = first[12] = base::Rgb(0, 0, 255);
        const std::vector<base::Colour> second(12, base::Rgb(29, 111, 196));
        w.editor->SetLineColours(0, first);
        w.editor->SetLineColours(1, second);
        const quint64 revision = w.editor->Revision();

        w.bar->OpenFind();
        TypeInto(w.bar->FindField(), QStringLiteral("window"));
        QCOMPARE(w.editor->Marks().size(), size_t(2));
        QTest::keyClick(w.bar->FindField(), Qt::Key_F3);
        QCOMPARE(w.editor->LineColours(0), first);
        QCOMPARE(w.editor->LineColours(1), second);
        QCOMPARE(w.editor->Revision(), revision);
        QTest::keyClick(w.bar->FindField(), Qt::Key_Escape);
        QCOMPARE(w.editor->LineColours(0), first);
        QCOMPARE(w.editor->LineColours(1), second);
    }

    // The marks follow edits of the text while the bar is open.
    void marksFollowEdits() {
        Window w(QStringLiteral("abc abc"));
        w.bar->OpenFind();
        TypeInto(w.bar->FindField(), QStringLiteral("abc"));
        QCOMPARE(w.bar->Matches().size(), 2);
        editor::RichEditProbe::View(w.editor)->moveCursor(QTextCursor::End);
        w.editor->setFocus();
        TypeInto(w.editor, QStringLiteral(" abc"));
        QTRY_COMPARE(w.bar->Matches().size(), 3);
        QCOMPARE(w.editor->Marks().size(), size_t(3));
    }

    // Enter in the replace field replaces the selected match and goes on to the next one;
    // Replace all changes every match in one step that one undo takes back.
    void replace() {
        const QString text = U(u8"Пауза(1)\nпауза(2) ПАУЗА(3)\nпаузами");
        Window w(text);
        w.bar->OpenReplace();
        QVERIFY(w.bar->ReplaceShown());
        TypeInto(w.bar->FindField(), U(u8"пауза"));
        w.bar->WholeWordBox()->setChecked(true);
        w.bar->ReplaceField()->setFocus();
        TypeInto(w.bar->ReplaceField(), QStringLiteral("Delay"));
        QCOMPARE(w.bar->CurrentMatch(), 0); // found as typed, kept as the option changed
        QTest::keyClick(w.bar->ReplaceField(), Qt::Key_Return);
        QCOMPARE(w.editor->toPlainText(), U(u8"Delay(1)\nпауза(2) ПАУЗА(3)\nпаузами"));
        QCOMPARE(w.Selected(), U(u8"пауза"));
        editor::RichEditProbe::View(w.editor)->undo();
        QCOMPARE(w.editor->toPlainText(), text);

        w.bar->ReplaceAll();
        QCOMPARE(w.editor->toPlainText(), U(u8"Delay(1)\nDelay(2) Delay(3)\nпаузами"));
        QCOMPARE(w.bar->StatusText(), U(u8"Заменено: 3"));
        w.editor->setFocus();
        QTest::keyClick(w.editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.editor->toPlainText(), text);

        // A replacement that holds what it replaces is not replaced again.
        w.bar->WholeWordBox()->setChecked(false);
        w.bar->ReplaceField()->setText(U(u8"паузапауза"));
        w.bar->ReplaceAll();
        QCOMPARE(w.editor->toPlainText(),
                 U(u8"паузапауза(1)\nпаузапауза(2) паузапауза(3)\nпаузапаузами"));
    }

    // A line over the editor's limit is held in rows: a match across the join of two rows is
    // found, selected and replaced as any other, and the go-to-line bar counts lines.
    void longLines() {
        const int k = RichEdit::kLongLine;
        QString line(k + 20, QLatin1Char('a'));
        line.replace(k - 3, 6, QStringLiteral("Delay("));
        Window w(QStringLiteral("one\n") + line + QStringLiteral("\nDelay(2)"));
        QVERIFY(editor::RichEditProbe::Document(w.editor)->blockCount() > 3);
        w.bar->OpenReplace();
        TypeInto(w.bar->FindField(), QStringLiteral("delay("));
        QCOMPARE(w.bar->Matches().size(), 2);
        QCOMPARE(w.bar->CurrentMatch(), 0);
        QCOMPARE(w.editor->SelectedText(), std::string("Delay("));
        QCOMPARE(w.editor->GetSelection().cpMin, 4 + k - 3);
        w.bar->ReplaceField()->setText(QStringLiteral("Pause("));
        w.bar->ReplaceAll();
        QString replaced = line;
        replaced.replace(k - 3, 6, QStringLiteral("Pause("));
        QCOMPARE(w.editor->toPlainText(),
                 QStringLiteral("one\n") + replaced + QStringLiteral("\nPause(2)"));

        w.lineBar->Open();
        TypeInto(w.lineBar->Field(), QStringLiteral("3"));
        QTest::keyClick(w.lineBar->Field(), Qt::Key_Return);
        QCOMPARE(w.editor->GetSelection().cpMin, w.editor->LineIndex(2));
        QCOMPARE(w.editor->LineFromChar(w.editor->GetSelection().cpMin), 2);
        w.lineBar->Open();
        QCOMPARE(w.lineBar->Field()->text(), QStringLiteral("3"));
    }

    void goToLine_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("line");
        QTest::newRow("a line") << QStringLiteral("3") << 2;
        QTest::newRow("past the end: the last line") << QStringLiteral("99") << 3;
        QTest::newRow("nothing: the first line") << QString() << 0;
    }
    // Enter puts the caret at the start of the line and the focus in the editor; Esc only
    // closes.
    void goToLine() {
        QFETCH(QString, typed);
        QFETCH(int, line);
        Window w(QStringLiteral("one\ntwo\nthree\nfour"));
        editor::RichEditProbe::View(w.editor)->moveCursor(QTextCursor::End);
        w.lineBar->Open();
        QCOMPARE(w.lineBar->Field()->text(), QStringLiteral("4"));
        QVERIFY(w.lineBar->Field()->hasFocus());
        QTest::keyClick(w.lineBar->Field(), Qt::Key_Backspace);
        TypeInto(w.lineBar->Field(), typed);
        QTest::keyClick(w.lineBar->Field(), Qt::Key_Return);
        QVERIFY(!w.lineBar->isVisible());
        QVERIFY(w.editor->hasFocus());
        QCOMPARE(w.editor->LineFromChar(w.editor->GetSelection().cpMin), line);
        QCOMPARE(w.editor->GetSelection().cpMin, w.editor->LineIndex(line));

        w.lineBar->Open();
        TypeInto(w.lineBar->Field(), QStringLiteral("1"));
        QTest::keyClick(w.lineBar->Field(), Qt::Key_Escape);
        QVERIFY(!w.lineBar->isVisible());
        QCOMPARE(w.editor->LineFromChar(w.editor->GetSelection().cpMin), line);
    }
};

QTEST_MAIN(FindBarTest)
#include "find_bar_widget_test.moc"
