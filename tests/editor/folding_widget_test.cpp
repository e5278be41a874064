// Folding in the code editor, on the offscreen platform: a block folded and shown again on a
// record of grouped short lines, of one line per block, and with a line held in rows inside the
// block, as its first line or right after it; the text, its undo history and its saved mark
// untouched by folding; the numbers beside the lines shown; the keys that step over folded
// lines; and everything that puts the caret into them or edits them showing them again.

#include "editor/line_gutter.h"
#include "support/code_editor_gadget.h"

#include <QTest>

using editor::RichEdit;
using highlight::FoldRange;

using codetest::Code;
using codetest::Editor;

namespace {

editor::LineGutter* Gutter() {
    return Editor()->findChild<editor::LineGutter*>();
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i ? "\r\n" : "") + lines[i];
    return text;
}

// Lines 0..2 before the procedure, its lines 3..9 (Procedure on 3, EndProcedure on 9), lines
// 10..14 after it; `longAt` (if any) becomes a line held in rows, its words kept at its start.
std::vector<std::string> Record(int longAt) {
    std::vector<std::string> lines = {"; before",
                                      "x = 1",
                                      "y = 2",
                                      "Procedure Sum(a, b)",
                                      "  s = a + b",
                                      "  ; inside",
                                      "  t = s * 2",
                                      "  u = t",
                                      "  ProcedureReturn u",
                                      "EndProcedure",
                                      "Debug Sum(1, 2)",
                                      "z = 3",
                                      "; after",
                                      "w = 4",
                                      "End"};
    if (longAt >= 0)
        lines[size_t(longAt)] += " ;" + std::string(RichEdit::kLongLine * 2 + 7, 'q');
    return lines;
}

// The numbers the gutter shows, in order.
std::vector<int> Numbers() {
    std::vector<int> lines;
    for (const editor::LineGutter::Shown& s : Gutter()->ShownNumbers())
        lines.push_back(s.Line);
    return lines;
}

void Caret(int line, int column) {
    const int at = Editor()->LineIndex(line) + column;
    Editor()->SetSelection(at, at);
}

int CaretLine() {
    return Editor()->LineFromChar(Editor()->Caret().cpMax);
}

} // namespace

class FoldingTest : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(codetest::OpenCodeEditor(700, 520)); }
    void cleanup() { tk::CloseAllWindows(); }

    void foldAndUnfold_data();
    void foldAndUnfold();
    void foldAllAndUnfoldAll();
    void keysStepOverFoldedLines();
    void showsFoldedLines_data();
    void showsFoldedLines();
    void typingOnTheFirstLineKeepsTheFold();
    void undoTakesBackTheEditBeforeTheFold();
    void gutterMarkers();
};

void FoldingTest::foldAndUnfold_data() {
    QTest::addColumn<int>("linesPerBlock");
    QTest::addColumn<int>("longAt");
    QTest::addColumn<int>("caretLine");
    QTest::newRow("grouped short lines") << 8 << -1 << 3;
    QTest::newRow("grouped, caret inside") << 8 << -1 << 6;
    QTest::newRow("one line a block") << 1 << -1 << 3;
    QTest::newRow("long line inside") << 8 << 5 << 3;
    QTest::newRow("long line first") << 8 << 3 << 3;
    QTest::newRow("long line last") << 8 << 9 << 3;
    QTest::newRow("long line after") << 8 << 10 << 3;
    QTest::newRow("long line before") << 8 << 2 << 3;
}

void FoldingTest::foldAndUnfold() {
    QFETCH(int, linesPerBlock);
    QFETCH(int, longAt);
    QFETCH(int, caretLine);
    RichEdit* e = Editor();
    e->SetLinesPerBlock(linesPerBlock);
    const std::string text = Joined(Record(longAt));
    e->SetText(text);
    e->MarkUnmodified(); // as the program does when it opens a record
    Caret(caretLine, 1);
    QCoreApplication::processEvents();
    const std::vector<int> all = Numbers();
    QVERIFY(Code()->ToggleFoldAtCaret());
    QCoreApplication::processEvents();

    QCOMPARE(e->Folds(), (std::vector<FoldRange>{{3, 9}}));
    for (int line = 0; line < e->LineCount(); ++line) {
        QCOMPARE(e->IsLineHidden(line), line > 3 && line <= 9);
        QCOMPARE(e->IsHeldInRows(line), line == longAt);
    }
    QVERIFY(e->IsFoldHead(3));
    QCOMPARE(CaretLine(), 3);
    // The text, its undo history and its saved mark are as they were.
    QCOMPARE(e->GetText(), text);
    QVERIFY(!e->IsModified());
    QVERIFY(!e->CanUndo());
    e->SetSelection(0, -1);
    QCOMPARE(e->SelectedText(), text);
    Caret(3, 0);
    // The numbers go on from the first line to the one after the block, a row apart.
    const std::vector<int> shown = Numbers();
    QVERIFY(shown.size() >= 8);
    QCOMPARE(std::vector<int>(shown.begin(), shown.begin() + 6),
             (std::vector<int>{0, 1, 2, 3, 10, 11}));
    const auto tops = Gutter()->ShownNumbers();
    if (longAt != 3) // a line held in rows is as high as its rows
        QCOMPARE(tops[4].Top - tops[3].Top, tops[1].Top - tops[0].Top);
    QCOMPARE(e->LineAtHeight(tops[4].Top + 1), 10);
    QCOMPARE(e->ShownLineFrom(5), 10);

    QVERIFY(Code()->ToggleFold(3));
    QCoreApplication::processEvents();
    QVERIFY(e->Folds().empty());
    QVERIFY(!e->IsLineHidden(6));
    QCOMPARE(Numbers(), all);
    QCOMPARE(e->GetText(), text);
    QVERIFY(!e->IsModified());
}

void FoldingTest::foldAllAndUnfoldAll() {
    RichEdit* e = Editor();
    const std::string text = "Structure P\r\n  x.i\r\n  y.i\r\nEndStructure\r\n"
                             "Procedure A()\r\n  If 1\r\n    a = 1\r\n  EndIf\r\nEndProcedure\r\n"
                             ";{ region\r\nb = 2\r\n;}\r\nEnd";
    e->SetText(text);
    e->MarkUnmodified();
    Code()->FoldAll();
    QCOMPARE(e->Folds(), (std::vector<FoldRange>{{0, 3}, {4, 8}, {9, 11}}));
    QCOMPARE(e->GetText(), text);
    QVERIFY(!e->IsModified());
    QCoreApplication::processEvents();
    QCOMPARE(Numbers(), (std::vector<int>{0, 4, 9, 12}));
    Code()->UnfoldAll();
    QVERIFY(e->Folds().empty());
    QCOMPARE(Numbers().size(), size_t(13));
}

// Up, Down, Left and Right pass over the folded lines and leave them folded; a selection
// made across them holds them.
void FoldingTest::keysStepOverFoldedLines() {
    RichEdit* e = Editor();
    const std::string text = Joined(Record(-1));
    e->SetText(text);
    Caret(3, 0);
    Code()->ToggleFoldAtCaret();
    QTest::keyClick(e, Qt::Key_Down);
    QCOMPARE(CaretLine(), 10);
    QTest::keyClick(e, Qt::Key_Up);
    QCOMPARE(CaretLine(), 3);
    QTest::keyClick(e, Qt::Key_End);
    QTest::keyClick(e, Qt::Key_Right);
    QCOMPARE(e->Caret().cpMax, e->LineIndex(10));
    QTest::keyClick(e, Qt::Key_Left);
    QCOMPARE(CaretLine(), 3);
    QTest::keyClick(e, Qt::Key_Home);
    QTest::keyClick(e, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(CaretLine(), 10);
    QCOMPARE(e->Folds(), (std::vector<FoldRange>{{3, 9}}));
    const std::string selected = e->SelectedText();
    QVERIFY(selected.find("ProcedureReturn u") != std::string::npos);
    QCOMPARE(e->GetText(), text);
}

void FoldingTest::showsFoldedLines_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("shown");
    // Requests that put the caret or a selection's end into folded lines: the find bar's
    // match, go to line, the search window's jump (each a selection set on the control).
    QTest::newRow("a match selected in them") << QStringLiteral("select") << true;
    QTest::newRow("a selection that ends in them") << QStringLiteral("selectInto") << true;
    QTest::newRow("go to a folded line") << QStringLiteral("goto") << true;
    QTest::newRow("undo of an edit in them") << QStringLiteral("undo") << true;
    QTest::newRow("redo of an edit in them") << QStringLiteral("redo") << true;
    QTest::newRow("a replacement in them") << QStringLiteral("replace") << true;
    QTest::newRow("Enter at the end of the first line") << QStringLiteral("enter") << true;
    QTest::newRow("Delete at the end of the first line") << QStringLiteral("delete") << true;
    QTest::newRow("Backspace after them") << QStringLiteral("backspace") << true;
    QTest::newRow("go to the first line") << QStringLiteral("gotoHead") << false;
    QTest::newRow("a selection over the whole text") << QStringLiteral("selectAll") << false;
    QTest::newRow("an edit after them") << QStringLiteral("editAfter") << false;
}

void FoldingTest::showsFoldedLines() {
    QFETCH(QString, how);
    QFETCH(bool, shown);
    RichEdit* e = Editor();
    std::vector<std::string> lines = Record(-1);
    e->SetText(Joined(lines));
    const auto fold = [&] {
        Caret(3, 0);
        Code()->ToggleFoldAtCaret();
        QCOMPARE(e->Folds(), (std::vector<FoldRange>{{3, 9}}));
    };
    const int inside = e->LineIndex(6) + 2;
    const int afterHead = e->LineIndex(3) + int(lines[3].size());
    if (how == QLatin1String("redo")) {
        // The block's edges are block edges already, so that folding changes nothing that redo
        // would step over.
        fold();
        Code()->ToggleFoldAtCaret();
    }
    if (how == QLatin1String("undo") || how == QLatin1String("redo")) {
        e->SetSelection(inside, inside);
        QTest::keyClicks(e, QStringLiteral("k"));
        lines[6].insert(2, "k");
        if (how == QLatin1String("redo")) {
            e->UndoEdit();
            lines[6].erase(2, 1);
        }
    }
    fold();
    if (how == QLatin1String("select")) {
        e->SetSelection(inside, inside + 3);
    } else if (how == QLatin1String("selectInto")) {
        e->SetSelection(e->LineIndex(1), inside);
    } else if (how == QLatin1String("goto")) {
        Caret(7, 0);
    } else if (how == QLatin1String("undo")) {
        e->UndoEdit();
        lines[6].erase(2, 1);
    } else if (how == QLatin1String("redo")) {
        e->RedoEdit();
        lines[6].insert(2, "k");
    } else if (how == QLatin1String("replace")) {
        e->ReplaceRanges({{inside, inside + 1}}, QStringLiteral("Z"));
        lines[6][2] = 'Z';
    } else if (how == QLatin1String("enter")) {
        e->SetSelection(afterHead, afterHead);
        QTest::keyClick(e, Qt::Key_Return);
        lines.insert(lines.begin() + 4, "  "); // the opener's indentation and a step
    } else if (how == QLatin1String("delete")) {
        e->SetSelection(afterHead, afterHead);
        QTest::keyClick(e, Qt::Key_Delete);
        lines[3] += lines[4];
        lines.erase(lines.begin() + 4);
    } else if (how == QLatin1String("backspace")) {
        Caret(10, 0);
        QTest::keyClick(e, Qt::Key_Backspace);
        lines[9] += lines[10];
        lines.erase(lines.begin() + 10);
    } else if (how == QLatin1String("gotoHead")) {
        Caret(3, 4);
    } else if (how == QLatin1String("selectAll")) {
        e->SetSelection(0, -1);
    } else if (how == QLatin1String("editAfter")) {
        Caret(12, 0);
        QTest::keyClicks(e, QStringLiteral("m"));
        lines[12].insert(0, "m");
    }
    QCOMPARE(e->Folds().empty(), shown);
    QCOMPARE(e->IsLineHidden(6), !shown);
    QCOMPARE(e->GetText(), Joined(lines));
}

void FoldingTest::typingOnTheFirstLineKeepsTheFold() {
    RichEdit* e = Editor();
    std::vector<std::string> lines = Record(-1);
    e->SetText(Joined(lines));
    e->MarkUnmodified();
    Caret(3, 0);
    Code()->ToggleFoldAtCaret();
    QTest::keyClick(e, Qt::Key_End);
    QTest::keyClicks(e, QStringLiteral(" ; sum"));
    QTest::keyClick(e, Qt::Key_Backspace);
    lines[3] += " ; su";
    QCOMPARE(e->Folds(), (std::vector<FoldRange>{{3, 9}}));
    QCOMPARE(e->GetText(), Joined(lines));
    QVERIFY(e->IsModified());
    // One undo takes back the typing (the fold's own change adds no step).
    while (e->CanUndo())
        e->UndoEdit();
    QCOMPARE(e->GetText(), Joined(Record(-1)));
    QVERIFY(!e->IsModified());
}

// Folding right after an edit joins the edit's undo step: one undo takes the edit back, and the
// text is the one before it.
void FoldingTest::undoTakesBackTheEditBeforeTheFold() {
    RichEdit* e = Editor();
    const std::string text = Joined(Record(-1));
    e->SetText(text);
    e->MarkUnmodified();
    Caret(12, 0);
    QTest::keyClicks(e, QStringLiteral("abc"));
    Caret(3, 0);
    Code()->ToggleFoldAtCaret();
    QCOMPARE(e->Folds().size(), size_t(1));
    e->UndoEdit();
    QCOMPARE(e->GetText(), text);
    QVERIFY(!e->IsModified());
    QVERIFY(!e->CanUndo());
    QVERIFY(e->CanRedo());
    QVERIFY(e->Folds().empty());
    e->RedoEdit();
    QCOMPARE(e->GetLine(12), std::string("abc; after"));
}

void FoldingTest::gutterMarkers() {
    RichEdit* e = Editor();
    e->SetText(Joined(Record(-1)));
    QCoreApplication::processEvents();
    using Marker = editor::LineGutter::Marker;
    QCOMPARE(Gutter()->MarkerOf(3), Marker::Open);
    QCOMPARE(Gutter()->MarkerOf(4), Marker::None);
    QCOMPARE(Gutter()->MarkerOf(9), Marker::None);
    // A click on the marker folds the block and a second one shows it again.
    const auto tops = Gutter()->ShownNumbers();
    const QPoint at = Gutter()->MarkerRect(tops[3].Top).center();
    QTest::mouseClick(Gutter(), Qt::LeftButton, {}, at);
    QCOMPARE(e->Folds(), (std::vector<FoldRange>{{3, 9}}));
    QCOMPARE(Gutter()->MarkerOf(3), Marker::Folded);
    QTest::mouseClick(Gutter(), Qt::LeftButton, {}, at);
    QVERIFY(e->Folds().empty());
    // A click beside the numbers of a line that opens nothing does nothing.
    QTest::mouseClick(Gutter(), Qt::LeftButton, {}, Gutter()->MarkerRect(tops[4].Top).center());
    QVERIFY(e->Folds().empty());
}

QTEST_MAIN(FoldingTest)
#include "folding_widget_test.moc"
