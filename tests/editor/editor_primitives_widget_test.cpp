// The line-and-column primitives over a real editor gadget (number 5) on the offscreen
// platform: the off-by-one traps of the numbering (lines from 1 for the caret, from 0 for
// ranges; columns from 1 with the end column excluded), the -1 and 0 requests, the colouring
// that must stay out of the text's history, and the mouse-over rectangle's edges.

#include "base/codepage.h"
#include "editor/editor_gadget.h"
#include "editor/editor_primitives.h"
#include "editor/rich_edit.h"
#include "support/rich_edit_probe.h"
#include "toolkit/toolkit.h"

#include <QApplication>
#include <QCursor>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

using base::kAutoColour;

namespace {

constexpr int kEditor = 5;
constexpr base::Colour kBlue = base::Rgb(0, 0, 255);

// Ten characters on line 2 (counted from 1), an empty line 3, and a last line without break.
const char kText[] = "Procedure Main()\r\n0123456789\r\n\r\n  Debug \"x\"\r\nEndProcedure";

// Looks the gadget up on each call, since init builds a new one for every row and a pointer kept
// from an earlier row would dangle.
editor::RichEdit* Editor() {
    return qobject_cast<editor::RichEdit*>(tk::GadgetID(kEditor));
}

// The characters of line `line` (from 0) whose colour is not automatic, as a string of
// 'x' and '.' one per character.
QString ColourMap(int line) {
    QString map;
    // There is one entry for each character and none for the break, so the map is as long as the
    // line: ten marks for "0123456789", an empty string for the empty line.
    for (base::Colour c : Editor()->LineColours(line))
        map += c == kAutoColour ? QLatin1Char('.') : QLatin1Char('x');
    return map;
}

} // namespace

class EditorPrimitivesTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QWidget* window = tk::OpenWindow(0, 0, 0, 700, 400, "Editor");
        // The rows of isMouseOver are worked out from this size, 650 by 300, so a change here must
        // be made there too.
        editor::EditorGadget(kEditor, 20, 30, 650, 300);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        tk::SetGadgetText(kEditor, kText);
    }
    void cleanup() { tk::CloseAllWindows(); }

    void caretLineAndColumn_data() {
        QTest::addColumn<int>("anchor"); // character positions; a break counts one
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        // Line starts: 0, 17, 28, 29, 41.
        QTest::newRow("start of the text") << 0 << 0 << 1 << 1;
        QTest::newRow("start of line 3, nothing selected") << 28 << 28 << 3 << 1;
        QTest::newRow("end of a line of 10 characters") << 27 << 27 << 2 << 11;
        // The line comes from the selection's start and the column from its end, both measured
        // from the line start 17: 24 - 17 + 1 = 8. The next row shows that the direction of
        // dragging makes no difference.
        QTest::newRow("characters 3 to 7 of line 2 selected") << 19 << 24 << 2 << 8;
        QTest::newRow("the same selection made backwards") << 24 << 19 << 2 << 8;
        // The end, 31, lies two lines further down, but the column is still counted from the start
        // of the first line: 31 - 17 + 1 = 15.
        QTest::newRow("selection over a break: column beyond the first line")
            << 25 << 31 << 2 << 15;
        QTest::newRow("end of the last line") << 53 << 53 << 5 << 13;
    }

    void caretLineAndColumn() {
        QFETCH(int, anchor);
        QFETCH(int, position);
        QFETCH(int, line);
        QFETCH(int, column);
        // The selection is set through the view's own cursor, so the getters are tested apart from
        // SelectRange and can be given a backwards selection.
        QTextCursor c = editor::RichEditProbe::View(Editor())->textCursor();
        c.setPosition(anchor);
        c.setPosition(position, QTextCursor::KeepAnchor);
        editor::RichEditProbe::View(Editor())->setTextCursor(c);
        QCOMPARE(editor::GetCaretLine(kEditor), line);
        QCOMPARE(editor::GetCaretColumn(kEditor), column);
    }

    void setCaret_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("position");
        QTest::newRow("column 1 is the start of the line") << 1 << 2 << 17;
        QTest::newRow("column 5") << 5 << 2 << 21;
        // A line of 10 characters has 11 caret places: column 11 is 17 + 10 = 27, just before the
        // break. Beyond that the caret does not stop at the end but falls back to the start, so
        // column 12 gives 17.
        QTest::newRow("column 11 of a line of 10 is its end") << 11 << 2 << 27;
        QTest::newRow("column 12 of a line of 10 is its start") << 12 << 2 << 17;
        QTest::newRow("far beyond the end is the start") << 400 << 2 << 17;
        QTest::newRow("empty line, column 1") << 1 << 3 << 28;
        QTest::newRow("empty line, column 2 is its start") << 2 << 3 << 28;
        QTest::newRow("end of the last line") << 13 << 5 << 53;
    }

    void setCaret() {
        QFETCH(int, column);
        QFETCH(int, line);
        QFETCH(int, position);
        editor::SelectRange(kEditor, 0, 1, -1, -1); // a selection that SetCaret must drop
        // The column comes before the line here, while SelectRange takes the line before the
        // column; both are ints, so a swap would compile.
        editor::SetCaret(kEditor, column, line);
        const QTextCursor c = editor::RichEditProbe::View(Editor())->textCursor();
        QVERIFY(!c.hasSelection());
        QCOMPARE(c.position(), position);
    }

    void caretRoundTrip() {
        // What the highlighter does: read the caret, move the selection about, put it back.
        editor::SetCaret(kEditor, 7, 4);
        const int column = editor::GetCaretColumn(kEditor);
        const int line = editor::GetCaretLine(kEditor);
        QCOMPARE(line, 4);
        QCOMPARE(column, 7);
        editor::SelectRange(kEditor, 0, 1, -1, -1);
        editor::SetCaret(kEditor, column, line);
        QCOMPARE(editor::RichEditProbe::View(Editor())->textCursor().position(), 35);
    }

    void selectRange_data() {
        QTest::addColumn<int>("fromLine");
        QTest::addColumn<int>("fromColumn");
        QTest::addColumn<int>("toLine");
        QTest::addColumn<int>("toColumn");
        QTest::addColumn<QByteArray>("selected"); // CR LF for a break
        QTest::newRow("whole line without its break")
            << 1 << 1 << 1 << -1 << QByteArray("0123456789");
        QTest::newRow("an empty line selects nothing") << 2 << 1 << 2 << -1 << QByteArray();
        // The end column is excluded: from 4 up to but not including 9 is five characters, the
        // digits 3 to 7.
        QTest::newRow("columns 4 to 8: five characters") << 1 << 4 << 1 << 9 << QByteArray("34567");
        QTest::newRow("start of the text to the end of the last line")
            << 0 << 1 << -1 << -1 << QByteArray(kText);
        QTest::newRow("to line -1, column 4 of the last line")
            << 3 << 3 << -1 << 4 << QByteArray("Debug \"x\"\r\nEnd");
        QTest::newRow("over two breaks") << 1 << 9 << 3 << 3 << QByteArray("89\r\n\r\n  ");
        QTest::newRow("the last line, which has no break")
            << 4 << 1 << 4 << -1 << QByteArray("EndProcedure");
    }

    void selectRange() {
        QFETCH(int, fromLine);
        QFETCH(int, fromColumn);
        QFETCH(int, toLine);
        QFETCH(int, toColumn);
        QFETCH(QByteArray, selected);
        editor::SelectRange(kEditor, fromLine, fromColumn, toLine, toColumn);
        QCOMPARE(QByteArray::fromStdString(Editor()->SelectedText()), selected);
        QCOMPARE(Editor()->HasSelection(), !selected.isEmpty());
    }

    void selectRangeZeroDropsTheSelection() {
        editor::SelectRange(kEditor, 1, 2, 3, 2);
        QVERIFY(Editor()->HasSelection());
        // Columns count from 1, so zeros name no place in the text: they ask for the selection to
        // be dropped. The text is compared as well, since dropping a selection must not delete it.
        editor::SelectRange(kEditor, 0, 0, 0, 0);
        QVERIFY(!Editor()->HasSelection());
        QCOMPARE(Editor()->SelectedText(), std::string());
        QCOMPARE(tk::GetGadgetText(kEditor), std::string(kText));
    }

    void colourSelectionColoursExactlyTheSelection() {
        editor::SelectRange(kEditor, 1, 4, 1, 9);
        editor::ColourSelection(kEditor, kBlue);
        QCOMPARE(ColourMap(1), QStringLiteral("...xxxxx.."));
        // ColourAt counts columns from 0, so column 4 of SelectRange is 3 here.
        QCOMPARE(Editor()->ColourAt(1, 3), kBlue);
        QCOMPARE(ColourMap(0), QString(16, QLatin1Char('.')));

        // Over breaks: the tail of one line, an empty line, the head of the next.
        editor::SelectRange(kEditor, 0, 11, 3, 3);
        editor::ColourSelection(kEditor, kBlue);
        QCOMPARE(ColourMap(0), QStringLiteral("..........xxxxxx"));
        QCOMPARE(ColourMap(1), QString(10, QLatin1Char('x')));
        QCOMPARE(ColourMap(3), QStringLiteral("xx........."));
        QCOMPARE(ColourMap(4), QString(12, QLatin1Char('.')));
        // And what the control draws follows: line 3's head is one blue run, whatever block of
        // the document holds it.
        const int at = editor::RichEditProbe::DocumentPosition(Editor(), Editor()->LineIndex(3));
        const QTextBlock block = editor::RichEditProbe::Document(Editor())->findBlock(at);
        const int head = at - block.position();
        int runs = 0;
        for (const QTextLayout::FormatRange& r : block.layout()->formats()) {
            if (r.start + r.length <= head || r.start >= head + 10)
                continue; // another line's
            ++runs;
            QVERIFY(r.start <= head); // a run from the lines before may go on into it
            QCOMPARE(r.start + r.length, head + 2);
            QCOMPARE(r.format.foreground().color(), QColor(0, 0, 255));
        }
        // Zero would mean that the colour never got as far as the layout; more than one, that the
        // two characters are drawn in pieces.
        QCOMPARE(runs, 1);
    }

    void colourSelectionWithNothingSelectedColoursNoText() {
        // Nothing is selected in two ways here: first a caret standing inside a line, then the
        // request with zeros. In neither case may the colour spread to the character beside the
        // caret or to the rest of the text.
        editor::SetCaret(kEditor, 4, 2);
        editor::ColourSelection(kEditor, kBlue);
        for (int line = 0; line < 5; ++line)
            QVERIFY2(!ColourMap(line).contains(QLatin1Char('x')), qPrintable(ColourMap(line)));
        editor::SelectRange(kEditor, 0, 0, 0, 0);
        editor::ColourSelection(kEditor, kBlue);
        for (int line = 0; line < 5; ++line)
            QVERIFY2(!ColourMap(line).contains(QLatin1Char('x')), qPrintable(ColourMap(line)));
    }

    void colouringStaysOutOfTheTextsHistory() {
        editor::RichEdit* e = Editor();
        QVERIFY(!editor::RichEditProbe::Document(e)->isUndoAvailable());
        // Taken before the colouring, so that the later comparison shows whether colouring was
        // counted as a change of the text.
        const quint64 revision = e->Revision();
        // The empty line is among these five, so the loop also colours a selection without
        // characters.
        for (int line = 0; line < 5; ++line) {
            editor::SelectRange(kEditor, line, 1, line, -1);
            editor::ColourSelection(kEditor, kBlue);
        }
        editor::SelectRange(kEditor, 0, 0, 0, 0);
        QVERIFY(!editor::RichEditProbe::Document(e)->isUndoAvailable());
        QVERIFY(!editor::RichEditProbe::Document(e)->isModified());
        QCOMPARE(e->Revision(), revision);
        QCOMPARE(tk::GetGadgetText(kEditor), std::string(kText));
        // Without this check the ones above would pass even if nothing had been coloured.
        QCOMPARE(e->ColourAt(4, 0), kBlue);

        // An edit after the colouring is undone alone, and the undo leaves the text as it was.
        editor::SetCaret(kEditor, 1, 2);
        e->ReplaceSelection("X");
        QVERIFY(e->Revision() != revision);
        QVERIFY(editor::RichEditProbe::Document(e)->isUndoAvailable());
        e->UndoEdit();
        QCOMPARE(tk::GetGadgetText(kEditor), std::string(kText));
        // One undo has emptied the history, so the colouring left no step of its own beneath the
        // edit.
        QVERIFY(!editor::RichEditProbe::Document(e)->isUndoAvailable());
    }

    void colouringWhileRedrawIsOffShowsWhenItIsBackOn() {
        editor::RichEdit* e = Editor();
        editor::SetEditorRedraw(kEditor, false);
        editor::SelectRange(kEditor, 4, 1, 4, 4);
        editor::ColourSelection(kEditor, kBlue);
        // The stored colour must be readable while redraw is off; the highlighter's results do not
        // wait for the next paint.
        QCOMPARE(e->ColourAt(4, 0), kBlue);
        editor::SetEditorRedraw(kEditor, true);
        editor::RichEditProbe::Viewport(e)->grab(); // the colours are in what the next paint draws
        const int at = editor::RichEditProbe::DocumentPosition(e, e->LineIndex(4));
        const QTextBlock block = editor::RichEditProbe::Document(e)->findBlock(at);
        const QList<QTextLayout::FormatRange> formats = block.layout()->formats();
        // Columns 1 up to 4 are three characters, so the layout should hold a single range of
        // length 3 that begins where the line does.
        QCOMPARE(formats.size(), 1);
        QCOMPARE(formats.first().start, at - block.position());
        QCOMPARE(formats.first().length, 3);
    }

    void lineCountAndLineText_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("line0");
        QTest::addColumn<QByteArray>("line1");
        // An empty text counts 0 lines, yet a single break counts 2, since it opens a line after
        // it even when nothing follows. Asking for a line that does not exist gives an empty
        // string, as line1 of the next row shows.
        QTest::newRow("empty editor") << QByteArray() << 0 << QByteArray() << QByteArray();
        QTest::newRow("one line") << QByteArray("abc") << 1 << QByteArray("abc") << QByteArray();
        QTest::newRow("a line ending with a break, returned without CR")
            << QByteArray("abc\r\n") << 2 << QByteArray("abc") << QByteArray();
        QTest::newRow("two lines")
            << QByteArray("abc\r\ndef") << 2 << QByteArray("abc") << QByteArray("def");
        QTest::newRow("only a break") << QByteArray("\r\n") << 2 << QByteArray() << QByteArray();
        QTest::newRow("LF and lone CR breaks")
            << QByteArray("a\nb\rc") << 3 << QByteArray("a") << QByteArray("b");
        QTest::newRow("Windows-1251 letters")
            << QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2\r\n\xB8\xE6") << 2
            << QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2") << QByteArray("\xB8\xE6");
    }

    void lineCountAndLineText() {
        QFETCH(QByteArray, text);
        QFETCH(int, count);
        QFETCH(QByteArray, line0);
        QFETCH(QByteArray, line1);
        tk::SetGadgetText(kEditor, text.toStdString());
        QCOMPARE(editor::GetLineCount(kEditor), count);
        QCOMPARE(QByteArray::fromStdString(editor::GetLineText(kEditor, 0)), line0);
        QCOMPARE(QByteArray::fromStdString(editor::GetLineText(kEditor, 1)), line1);
    }

    void editorTextHasCrLfBetweenLines_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("CR LF stays") << QByteArray(kText) << QByteArray(kText);
        // Three breaks in three forms all come back as CR LF, and the one at the very end is kept.
        QTest::newRow("LF and CR become CR LF")
            << QByteArray("a\nb\rc\r\n") << QByteArray("a\r\nb\r\nc\r\n");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        // Byte 0x98 has no character assigned in Windows-1251, so it is the one most easily lost
        // on the way into Unicode and back.
        QTest::newRow("a tab and every upper byte survive")
            << QByteArray("\t\x80\x98\xA0\xFF") << QByteArray("\t\x80\x98\xA0\xFF");
    }

    void editorTextHasCrLfBetweenLines() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        tk::SetGadgetText(kEditor, text.toStdString());
        QCOMPARE(QByteArray::fromStdString(editor::GetEditorText(kEditor)), expected);
    }

    void isMouseOver_data() {
        QTest::addColumn<QPoint>("offset"); // from the rectangle's top left
        QTest::addColumn<bool>("over");
        // 650 x 300: x = 650 and y = 300 are the first points outside.
        QTest::newRow("top-left corner") << QPoint(0, 0) << true;
        QTest::newRow("left edge") << QPoint(0, 150) << true;
        QTest::newRow("top edge") << QPoint(300, 0) << true;
        QTest::newRow("inside") << QPoint(325, 150) << true;
        QTest::newRow("last column inside") << QPoint(649, 150) << true;
        QTest::newRow("right edge") << QPoint(650, 150) << false;
        QTest::newRow("bottom edge") << QPoint(300, 300) << false;
        QTest::newRow("left of it") << QPoint(-1, 150) << false;
        QTest::newRow("above it") << QPoint(300, -1) << false;
    }

    void isMouseOver() {
        QFETCH(QPoint, offset);
        QFETCH(bool, over);
        // The local name hides the namespace except in front of "::", where C++ looks up no
        // variables, so editor::IsMouseOver(editor) below still means the function.
        QWidget* editor = tk::GadgetID(kEditor);
        const QRect r = tk::WindowRect(editor);
        // The offsets in the table hold for this size alone, so a different size fails here rather
        // than as a puzzling edge case.
        QCOMPARE(r.size(), QSize(650, 300));
        QCOMPARE(r.topLeft(), editor->mapToGlobal(QPoint(0, 0)));
        const QPoint at = r.topLeft() + offset;
        QCursor::setPos(at);
        // Where the pointer cannot be moved, the answer would depend on where it happens to be, so
        // the row is skipped rather than failed.
        if (QCursor::pos() != at)
            QSKIP("this platform does not move the pointer");
        QCOMPARE(editor::IsMouseOver(editor), over);
    }

    void primitivesOnNoEditorDoNothing() {
        // From here on the number names no gadget. The getters have to answer with zero or an
        // empty string; the calls without a check pass by returning at all.
        tk::FreeGadget(kEditor);
        QCOMPARE(editor::GetLineCount(kEditor), 0);
        QCOMPARE(editor::GetEditorText(kEditor), std::string());
        QCOMPARE(editor::GetLineText(kEditor, 0), std::string());
        editor::SelectRange(kEditor, 0, 1, -1, -1);
        editor::ColourSelection(kEditor, kBlue);
        editor::SetCaret(kEditor, 1, 1);
        editor::SetEditorRedraw(kEditor, false);
        QVERIFY(!editor::IsMouseOver(nullptr));
    }
};

int main(int argc, char** argv) {
    // Stands in place of QTEST_MAIN. qExec builds no application object and init opens a window at
    // once, so the toolkit has to be started before the tests run.
    tk::InitToolkit(argc, argv);
    EditorPrimitivesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "editor_primitives_widget_test.moc"
