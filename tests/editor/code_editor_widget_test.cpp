// The code features on the editor control, on the offscreen platform: what Enter, closing words,
// Tab and Shift+Tab leave in the text (and that one undo takes each back), the comment toggle,
// the bracket marks and the key to the partner, the zoom over the program's fonts, the line
// numbers, the completion list, and the full colouring and the dark scheme through the
// highlight cycle (the text and its undo history untouched). Texts are written with "\n"
// between lines and "^" for the caret.

#include "base/codepage.h"
#include "editor/code_editor.h"
#include "editor/editor_gadget.h"
#include "editor/highlight_cycle.h"
#include "editor/line_gutter.h"
#include "editor/rich_edit.h"
#include "highlight/full_colouring.h"
#include "highlight/highlight_engine.h"
#include "highlight/vocabulary.h"
#include "support/code_editor_gadget.h"
#include "support/rich_edit_probe.h"
#include "toolkit/toolkit.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QWheelEvent>

using editor::CodeEditor;
using editor::RichEdit;

using codetest::Code;
using codetest::Editor;
using codetest::kEditor;

namespace {

// The text without its "^", the caret where the "^" stood.
void Put(QString text) {
    // Found before the removal; with a single "^" the characters in front of it don't move, so the
    // index stays right afterwards.
    const qsizetype caret = text.indexOf(QLatin1Char('^'));
    text.remove(QLatin1Char('^'));
    Editor()->SetText(codepage::FromQString(text));
    // Without a "^" the caret goes to the end. An index into the "\n" text serves as an editor
    // position because a line break counts as one position there.
    const int at = int(caret < 0 ? text.size() : caret);
    Editor()->SetSelection(at, at);
}

QString Text() {
    // The editor gives its text with "\r\n"; folding the breaks lets the tests compare with the
    // form they write.
    return codepage::ToQString(Editor()->GetText())
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Types keys: "\n" is Enter, "\t" Tab, every other character itself.
void Type(const QString& keys) {
    // Each character goes in as a key event of its own, so the editor's reactions to Enter, Tab
    // and a finished word run as they do for a user. Setting the text directly would bypass them.
    for (QChar c : keys) {
        if (c == QLatin1Char('\n'))
            QTest::keyClick(Editor(), Qt::Key_Return);
        else if (c == QLatin1Char('\t'))
            QTest::keyClick(Editor(), Qt::Key_Tab);
        else
            QTest::keyClicks(Editor(), QString(c));
    }
}

void SelectLines(int first, int lastColumnLine, int column) {
    Editor()->SetSelection(Editor()->LineIndex(first),
                           Editor()->LineIndex(lastColumnLine) + column);
}

} // namespace

class CodeEditorTest : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(codetest::OpenCodeEditor(700, 400)); }
    void cleanup() {
        // Done here and not at the end of a test, because a failing QCOMPARE leaves its test at
        // once while cleanup still runs.
        editor::SetColouring(kEditor, false, highlight::SchemeKind::Light);
        tk::CloseAllWindows();
    }

    void typingIndents_data();
    void typingIndents();
    void oneUndoTakesBackEnterAndItsOutdent();
    void tabOverLines();
    void tabInOneLineTypesATab();
    void commentToggleIsOneStep();
    void bracketMarks_data();
    void bracketMarks();
    void goesToTheMatchingBracket();
    void codeMarksLeaveOtherMarks();
    void zoomOverTheProgramsFonts();
    void lineNumbers();
    void lineNumbersOfALongLine();
    void completionList();
    void fullColouringAndDarkScheme();
};

void CodeEditorTest::typingIndents_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("after");
    // The text has no indented line to learn a step from, so the default of two spaces shows.
    QTest::newRow("opener indents the next line")
        << QStringLiteral("If a = 1^") << QStringLiteral("\nx") << QStringLiteral("If a = 1\n  x");
    QTest::newRow("a plain line keeps its indentation")
        << QStringLiteral("  a^") << QStringLiteral("\nb") << QStringLiteral("  a\n  b");
    // The step is taken from the text, here one tab. "If c" stands at one tab and opens a block,
    // so the next line gets two.
    QTest::newRow("the record's tabs")
        << QStringLiteral("If a\n\tb\n\tIf c^") << QStringLiteral("\nd")
        << QStringLiteral("If a\n\tb\n\tIf c\n\t\td");
    QTest::newRow("the record's four spaces")
        << QStringLiteral("If a\n    b\nIf c^") << QStringLiteral("\nd")
        << QStringLiteral("If a\n    b\nIf c\n    d");
    // Enter first gives the new line the two spaces of "  b". The next Enter finds EndIf on it and
    // moves it back to the column of its If, and "c" starts from there.
    QTest::newRow("closer goes back on Enter")
        << QStringLiteral("If a\n  b^") << QStringLiteral("\nEndIf\nc")
        << QStringLiteral("If a\n  b\nEndIf\nc");
    // The blank after the word is enough to move the line back, without waiting for Enter, and
    // lower case counts as well.
    QTest::newRow("closer goes back on a blank")
        << QStringLiteral("If a\n  b^") << QStringLiteral("\nendif ; done")
        << QStringLiteral("If a\n  b\nendif ; done");
    // Else acts twice: it moves back to its If like a closer and then indents the following line
    // like an opener.
    QTest::newRow("Else back, its body in")
        << QStringLiteral("If a\n  b^") << QStringLiteral("\nElse\nc")
        << QStringLiteral("If a\n  b\nElse\n  c");
    // "Case 2" is typed at four spaces and goes back to two, the column of the other Case, not to
    // that of Select.
    QTest::newRow("Case one step in from Select")
        << QStringLiteral("Select x\n  Case 1\n    a^") << QStringLiteral("\nCase 2\nb")
        << QStringLiteral("Select x\n  Case 1\n    a\n  Case 2\n    b");
    // Each closer finds its own opener: x is at 6 spaces, EndIf goes to 4, Next to 2 and
    // EndProcedure to 0. The last Enter leaves an empty line without indentation.
    QTest::newRow("nested blocks")
        << QStringLiteral("Procedure p()\n  For i = 1 To 2\n    If i^")
        << QStringLiteral("\nx\nEndIf\nNext\nEndProcedure\n")
        << QStringLiteral("Procedure p()\n  For i = 1 To 2\n    If i\n      x\n    EndIf\n  Next\n"
                          "EndProcedure\n");
    // The closer must be a whole word: "Next" is followed by a letter here, so the line keeps its
    // two spaces.
    QTest::newRow("a name that starts with a closer stays")
        << QStringLiteral("If a\n  b^") << QStringLiteral("\nNextElement(x)")
        << QStringLiteral("If a\n  b\n  NextElement(x)");
    QTest::newRow("a word in a comment opens nothing")
        << QStringLiteral("; If a^") << QStringLiteral("\nb") << QStringLiteral("; If a\nb");
}

void CodeEditorTest::typingIndents() {
    QFETCH(QString, before);
    QFETCH(QString, keys);
    QFETCH(QString, after);
    Put(before);
    Type(keys);
    QCOMPARE(Text(), after);
}

void CodeEditorTest::oneUndoTakesBackEnterAndItsOutdent() {
    // EndIf is put in with the text and not typed, so Enter is the one edit to undo. It adds the
    // break and takes two spaces from the line above, and a single undo must bring back both.
    Put(QStringLiteral("If a\n  b\n  EndIf^"));
    Type(QStringLiteral("\n"));
    QCOMPARE(Text(), QStringLiteral("If a\n  b\nEndIf\n"));
    Editor()->UndoEdit();
    QCOMPARE(Text(), QStringLiteral("If a\n  b\n  EndIf"));
}

void CodeEditorTest::tabOverLines() {
    Put(QStringLiteral("If a\n  b\nc"));
    SelectLines(0, 1, 1); // into the second line: both lines
    QTest::keyClick(Editor(), Qt::Key_Tab);
    QCOMPARE(Text(), QStringLiteral("  If a\n    b\nc"));
    // The lines stay selected whole, for the next Tab or Shift+Tab.
    QCOMPARE(codepage::ToQString(Editor()->SelectedText()), QStringLiteral("  If a\r\n    b"));
    // The first press restores the text as it was. The second takes two spaces from "  b" and
    // leaves "If a", which has none to lose. The undo after it takes back the second press alone.
    QTest::keyClick(Editor(), Qt::Key_Backtab);
    QTest::keyClick(Editor(), Qt::Key_Backtab);
    QCOMPARE(Text(), QStringLiteral("If a\nb\nc"));
    Editor()->UndoEdit();
    QCOMPARE(Text(), QStringLiteral("If a\n  b\nc"));
    // A line's whole with its break: that line alone, none of the text replaced by a tab.
    SelectLines(1, 2, 0);
    QTest::keyClick(Editor(), Qt::Key_Tab);
    QCOMPARE(Text(), QStringLiteral("If a\n    b\nc"));
    // The step is the record's own: its one indented line now goes in by four.
    SelectLines(0, 2, 0);
    // With "    b" as the sole indented line the step has become four, so one press brings it to
    // the margin; a step of two would leave two spaces.
    QTest::keyClick(Editor(), Qt::Key_Backtab);
    QCOMPARE(Text(), QStringLiteral("If a\nb\nc"));
}

void CodeEditorTest::tabInOneLineTypesATab() {
    Put(QStringLiteral("abc"));
    // A selection within one line is replaced by the tab character, unlike one over several lines,
    // which is indented.
    Editor()->SetSelection(1, 2);
    QTest::keyClick(Editor(), Qt::Key_Tab);
    QCOMPARE(Text(), QStringLiteral("a\tc"));
}

void CodeEditorTest::commentToggleIsOneStep() {
    Put(QStringLiteral("If a\n  b\nc"));
    // The end lies in the indentation of the second line, before its "b", and that line is still
    // commented.
    SelectLines(0, 1, 2);
    Code()->ToggleComment();
    // The mark goes behind a line's indentation, not into the first column, so the lines keep
    // their shape.
    QCOMPARE(Text(), QStringLiteral(";If a\n  ;b\nc"));
    Code()->ToggleComment();
    QCOMPARE(Text(), QStringLiteral("If a\n  b\nc"));
    // Both toggles are steps of their own: the first undo brings the comment marks back, the
    // second removes them.
    Editor()->UndoEdit();
    QCOMPARE(Text(), QStringLiteral(";If a\n  ;b\nc"));
    Editor()->UndoEdit();
    QCOMPARE(Text(), QStringLiteral("If a\n  b\nc"));
    // Without a selection, the caret's line, and the caret stays by its character.
    Put(QStringLiteral("a\n  b^c"));
    // The inserted ";" moves the caret one position on, so it still stands between b and c; the
    // typed x below proves it.
    Code()->ToggleComment();
    QCOMPARE(Text(), QStringLiteral("a\n  ;bc"));
    Type(QStringLiteral("x"));
    QCOMPARE(Text(), QStringLiteral("a\n  ;bxc"));
}

void CodeEditorTest::bracketMarks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("marked"); // document positions
    // Chooses the colour expected for the marks: the match colour or the mismatch colour. It has
    // no effect when no mark is expected.
    QTest::addColumn<bool>("matches");
    QTest::newRow("pair") << QStringLiteral("f^(a, (b))") << QList<int>{1, 8} << true;
    // The caret stands behind the bracket at 7, so a bracket on either side of it counts. Its
    // partner is at 5, not the outer one at 1.
    QTest::newRow("inner pair") << QStringLiteral("f(a, (b)^ )") << QList<int>{5, 7} << true;
    QTest::newRow("unmatched") << QStringLiteral("f^(a") << QList<int>{1} << false;
    // The nearest closer is of another kind, so both brackets are marked, in the mismatch colour.
    QTest::newRow("other kind") << QStringLiteral("f^(a]") << QList<int>{1, 3} << false;
    QTest::newRow("in a string: none") << QStringLiteral("\"^(\"") << QList<int>{} << true;
    // The break is one position: "(" is 1, the break 4, "b" 5 and ")" 6.
    QTest::newRow("across lines") << QStringLiteral("f(a,\nb)^") << QList<int>{1, 6} << true;
}

void CodeEditorTest::bracketMarks() {
    QFETCH(QString, text);
    QFETCH(QList<int>, marked);
    QFETCH(bool, matches);
    Put(text);
    const highlight::ColourScheme& s = highlight::SchemeOf(highlight::SchemeKind::Light);
    QCOMPARE(Editor()->CaretLineBand(), s.CurrentLine);
    QList<int> got;
    const base::Colour want = matches ? s.BracketMatch : s.BracketMismatch;
    for (const editor::RichEdit::RangeMark& mark : Editor()->CodeMarks()) {
        got << mark.range.cpMin;
        QCOMPARE(mark.range.cpMax - mark.range.cpMin, 1);
        QCOMPARE(mark.background, want);
    }
    // Sorted because the test is about which positions are marked, not in what order the editor
    // lists them.
    std::sort(got.begin(), got.end());
    QCOMPARE(got, marked);
}

void CodeEditorTest::goesToTheMatchingBracket() {
    // The opener is at 5 and its partner at 17. The "(" in the string at 10 and the ")" in the
    // comment must not count, and the pair at 14 and 16 is nested.
    Put(QStringLiteral("x = f^(a, \"(\", (b)) ; )"));
    QVERIFY(Code()->GoToMatchingBracket());
    QCOMPARE(Editor()->GetSelection().cpMin, 18); // after the closing partner
    // From 18 the bracket before the caret is the closing one, and the jump lands in front of its
    // partner, so two jumps end where they began.
    QVERIFY(Code()->GoToMatchingBracket());
    QCOMPARE(Editor()->GetSelection().cpMin, 5); // and back before the opening one
    Put(QStringLiteral("a^b"));
    QVERIFY(!Code()->GoToMatchingBracket());
    QCOMPARE(Editor()->GetSelection().cpMin, 1);
}

// The found words' marks and the code editor's (band, brackets) stand side by side: setting
// either leaves the other.
void CodeEditorTest::codeMarksLeaveOtherMarks() {
    const base::Colour found = base::Rgb(255, 226, 110);
    const auto brackets = [] {
        // Counts by background, so marks of another colour in the same list would not be mistaken
        // for a pair.
        int n = 0;
        for (const editor::RichEdit::RangeMark& m : Editor()->CodeMarks())
            n += m.background == highlight::SchemeOf(highlight::SchemeKind::Light).BracketMatch;
        return n;
    };
    const highlight::ColourScheme& s = highlight::SchemeOf(highlight::SchemeKind::Light);
    // The two "a" are at 0 and 5. The caret behind "c" touches no bracket, so no pair is marked
    // yet.
    Put(QStringLiteral("a(b) a\nc^"));
    Editor()->MarkRanges({{0, 1}, {5, 6}}, found);
    QCOMPARE(Editor()->Marks().size(), size_t(2));
    QCOMPARE(Editor()->CaretLineBand(), s.CurrentLine);
    QCOMPARE(brackets(), 0);
    Editor()->SetSelection(1, 1); // beside the bracket: its pair marked
    QCOMPARE(Editor()->Marks().size(), size_t(2));
    QCOMPARE(brackets(), 2);
    // An empty list clears the found words; the caret has not moved, so the pair beside it must
    // stay.
    Editor()->MarkRanges({}, found);
    QVERIFY(Editor()->Marks().empty());
    QCOMPARE(brackets(), 2);
}

void CodeEditorTest::zoomOverTheProgramsFonts() {
    QFont courier(QStringLiteral("Courier"));
    courier.setPointSize(10);
    Editor()->setFont(courier);
    // Lets pending events run, so that the font change is dealt with before the size is read.
    QTest::qWait(0);
    QCOMPARE(Editor()->font().pointSize(), 10);
    // The zoom is added to the size the program set: 10 + 3 = 13.
    Code()->SetZoom(3);
    QCOMPARE(Editor()->font().pointSize(), 13);
    // The program sets the other face of the font toggle: the zoom stays on it.
    QFont courierNew(QStringLiteral("Courier New"));
    courierNew.setPointSize(10);
    Editor()->setFont(courierNew);
    // Retries while events run, because the zoom may be put on the new font some time after
    // setFont has returned.
    QTRY_COMPARE(Editor()->font().pointSize(), 13);
    QCOMPARE(Editor()->font().family(), QStringLiteral("Courier New"));
    // Ctrl and the wheel: one point per notch, told to the program.
    QSignalSpy told(Code(), &CodeEditor::ZoomChanged);
    const QPointF at(10, 10);
    QWidget* viewport = editor::RichEditProbe::Viewport(Editor());
    // An angle delta of 120 is one wheel notch. The zoom goes from 3 to 4 and the font from 13 to
    // 14; the signal carries the zoom, not the point size.
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &wheel);
    QCOMPARE(Editor()->font().pointSize(), 14);
    QCOMPARE(told.count(), 1);
    QCOMPARE(told.at(0).at(0).toInt(), 4);
    // Back to exactly 10, so the zoom works from the program's size and does not build up on the
    // enlarged one.
    Code()->SetZoom(0);
    QCOMPARE(Editor()->font().pointSize(), 10);
}

void CodeEditorTest::lineNumbers() {
    auto* gutter = Editor()->findChild<editor::LineGutter*>();
    QVERIFY(gutter && gutter->isVisible());
    std::string text;
    // 120 lines and the empty one after the last break make 121, so the largest number has three
    // digits.
    for (int i = 0; i < 120; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    Editor()->SetText(text);
    QCoreApplication::processEvents();
    const auto shown = gutter->ShownNumbers();
    QVERIFY(shown.size() > 5);
    // Line counts from 0 and the view is at the top, so the entries must begin with the first line
    // and leave no gap.
    for (size_t i = 0; i < shown.size(); ++i) {
        QCOMPARE(shown[i].Line, int(i));
        if (i)
            QVERIFY(shown[i].Top > shown[i - 1].Top);
    }
    // As wide as the largest number, beside the text.
    const int threeDigits = gutter->NeededWidth();
    QCOMPARE(gutter->width(), threeDigits);
    // The viewport's x includes the frame, which is taken off to leave the space given to the
    // numbers.
    const int frame = editor::RichEditProbe::View(Editor())->frameWidth();
    QCOMPARE(Editor()->ViewportRect().x() - frame, threeDigits);
    // A thousand more breaks make 1121 lines and a fourth digit, so the strip must widen.
    Editor()->SetText(text + std::string(1000, '\n'));
    QCoreApplication::processEvents();
    QVERIFY(gutter->width() > threeDigits);
    Code()->SetLineNumbers(false);
    QVERIFY(!gutter->isVisible());
    QCOMPARE(Editor()->ViewportRect().x(), frame);
}

void CodeEditorTest::lineNumbersOfALongLine() {
    auto* gutter = Editor()->findChild<editor::LineGutter*>();
    const int r = RichEdit::kRowLength;
    const std::string longLine(RichEdit::kLongLine * 2 + 5, 'x');
    // Division rounded up: a length one over a multiple of the row length takes a further row.
    const int rows = (int(longLine.size()) + r - 1) / r;
    Editor()->SetText("a\r\n" + longLine + "\r\nb\r\nc");
    QCoreApplication::processEvents();
    const auto shown = gutter->ShownNumbers();
    QVERIFY(shown.size() >= 4);
    for (size_t i = 0; i < 4; ++i)
        QCOMPARE(shown[i].Line, int(i));
    const int row = shown[1].Top - shown[0].Top;
    // The distance between the first two numbers is the height of one row. The next number stands
    // as many rows lower as the long line fills, and its Line is 2, so the continuation rows have
    // no number.
    QCOMPARE(shown[2].Top - shown[1].Top, rows * row);
}

void CodeEditorTest::completionList() {
    Put(QStringLiteral("Procedure OpenAll()\nx = Ope^"));
    QTest::keyClick(Editor(), Qt::Key_Space, Qt::ControlModifier);
    QVERIFY(Code()->IsCompletionOpen());
    const auto entries = Code()->CompletionEntries();
    // The name declared in the text comes first, and there are more entries than that one.
    QVERIFY(entries.size() > 1);
    QCOMPARE(entries[0], std::string("OpenAll"));
    // Typing on narrows the list; Enter puts the entry in as it is spelled.
    Type(QStringLiteral("nW"));
    QCOMPARE(Code()->CompletionEntries().at(0), std::string("OpenWindow"));
    // The open list takes Enter, so the entry replaces "OpenW" and no line break goes in.
    QTest::keyClick(Editor(), Qt::Key_Return);
    QVERIFY(!Code()->IsCompletionOpen());
    QCOMPARE(Text(), QStringLiteral("Procedure OpenAll()\nx = OpenWindow"));
    // One undo takes back the completion alone and leaves the letters typed by hand.
    Editor()->UndoEdit();
    QCOMPARE(Text(), QStringLiteral("Procedure OpenAll()\nx = OpenW"));
    // Esc closes it and leaves the text.
    Editor()->SetSelection(Editor()->TextLength(), Editor()->TextLength());
    QTest::keyClick(Editor(), Qt::Key_Space, Qt::ControlModifier);
    QVERIFY(Code()->IsCompletionOpen());
    QTest::keyClick(Editor(), Qt::Key_Escape);
    QVERIFY(!Code()->IsCompletionOpen());
    QCOMPARE(Text(), QStringLiteral("Procedure OpenAll()\nx = OpenW"));
    // Nothing to complete: no list.
    Put(QStringLiteral("x = ^"));
    // There is no started word before the caret, so Ctrl+Space has nothing to match.
    QTest::keyClick(Editor(), Qt::Key_Space, Qt::ControlModifier);
    QVERIFY(!Code()->IsCompletionOpen());
}

void CodeEditorTest::fullColouringAndDarkScheme() {
    const std::string text = "a = 1 ; Delay(1)\r\nOpenWindow(0) : s$ = \"If\"\r\nEnableExplicit";
    editor::ResetHighlightState();
    Editor()->SetText(text);
    editor::RunHighlightCycle(kEditor);
    // Counted after the first cycle and compared at the end. The one edit in between is undone, so
    // a difference would mean that colouring had added undo steps.
    const int steps = editor::RichEditProbe::Document(Editor())->availableUndoSteps();
    // The expected colours come from the same colouring functions applied to the bare line, so the
    // test checks that the editor shows their result without repeating the colour rules.
    const auto vocabulary = [](const std::string& line) {
        std::vector<base::Colour> c;
        highlight::HighlightEngine::Vocabulary().ColourLine(line, c);
        return c;
    };
    const auto full = [](const std::string& line) {
        std::vector<base::Colour> c;
        highlight::FullColourLine(line, c);
        return c;
    };
    for (int line = 0; line < 3; ++line)
        QCOMPARE(Editor()->LineColours(line), vocabulary(Editor()->GetLine(line)));
    // No cycle runs before the check, so switching the colouring must recolour the lines by
    // itself.
    editor::SetColouring(kEditor, true, highlight::SchemeKind::Light);
    for (int line = 0; line < 3; ++line)
        QCOMPARE(Editor()->LineColours(line), full(Editor()->GetLine(line)));
    // Column 8 is the "D" of Delay behind the ";", so a known command inside a comment must have
    // the comment's colour.
    QCOMPARE(Editor()->ColourAt(0, 8), highlight::CommentColour);
    const highlight::ColourScheme& dark = highlight::SchemeOf(highlight::SchemeKind::Dark);
    editor::SetColouring(kEditor, true, highlight::SchemeKind::Dark);
    QCOMPARE(Editor()->ColourAt(0, 8), dark.Comment);
    QCOMPARE(Editor()->ColourAt(0, 0), dark.Text);
    QCOMPARE(Editor()->ColourAt(2, 0), dark.Keyword);
    // Typing in the dark scheme colours the new text there too.
    Editor()->SetSelection(0, 0);
    Editor()->ReplaceSelection("OpenWindow ");
    // New text gets its colours from a cycle. The undo needs another one, so that the first line
    // has its old colours again before the comparison.
    editor::RunHighlightCycle(kEditor);
    QCOMPARE(Editor()->ColourAt(0, 0), dark.Command);
    Editor()->UndoEdit();
    editor::RunHighlightCycle(kEditor);
    editor::SetColouring(kEditor, false, highlight::SchemeKind::Light);
    for (int line = 0; line < 3; ++line)
        QCOMPARE(Editor()->LineColours(line), vocabulary(Editor()->GetLine(line)));
    // None of it touched the text or its history.
    QCOMPARE(Editor()->GetText(), text);
    QCOMPARE(editor::RichEditProbe::Document(Editor())->availableUndoSteps(), steps);
}

QTEST_MAIN(CodeEditorTest)
#include "code_editor_widget_test.moc"
