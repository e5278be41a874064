// The line-level code features: a bracket's partner, commenting lines out and in, and the
// blocks that fold. Texts as in support/text_lines.h.

#include "highlight/brackets.h"
#include "highlight/comment_toggle.h"
#include "highlight/folding.h"
#include "support/text_lines.h"

#include <QTest>

namespace {

// An absent position prints as "none", so a missing partner can be compared with a table cell like
// any other. Lines and columns count from zero: the "(" of "a(b)" is "0:1".
QString Position(const std::optional<highlight::TextPosition>& p) {
    return p ? QStringLiteral("%1:%2").arg(p->Line).arg(p->Column) : QStringLiteral("none");
}

} // namespace

// Qt Test runs each slot once for every row of the `_data` slot of the same name. QFETCH finds a
// value by column name and type, so a column renamed or retyped in one of the two must change in
// the other too.
class CodeLinesTest : public QObject {
    Q_OBJECT
private slots:
    void brackets_data();
    void brackets();
    void bracketSearchStaysInItsLines();
    void toggleComment_data();
    void toggleComment();
    void foldRanges_data();
    void foldRanges();
    void innermostFold();
};

// The caret's column counts the gaps between characters: in "a(b)" column 1 stands before "(" and
// column 4 after ")". A "|" in a text breaks the line, so "1:0" is the first character after it.
void CodeLinesTest::brackets_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("bracket"); // "none" when there is none beside the caret
    QTest::addColumn<QString>("partner");
    QTest::addColumn<bool>("matches");
    QTest::newRow("caret before an opening bracket")
        << QStringLiteral("a(b)") << 0 << 1 << QStringLiteral("0:1") << QStringLiteral("0:3")
        << true;
    QTest::newRow("caret after a closing bracket")
        << QStringLiteral("a(b)") << 0 << 4 << QStringLiteral("0:3") << QStringLiteral("0:1")
        << true;
    // The caret stands between ")" at 2 and "(" at 3. The bracket after it wins, giving 3 and 4;
    // taking the one before would give 2 and 1.
    QTest::newRow("the one after the caret first")
        << QStringLiteral("f()()") << 0 << 3 << QStringLiteral("0:3") << QStringLiteral("0:4")
        << true;
    QTest::newRow("nested") << QStringLiteral("((a)[b])") << 0 << 0 << QStringLiteral("0:0")
                            << QStringLiteral("0:7") << true;
    QTest::newRow("square brackets") << QStringLiteral("a[(1)]") << 0 << 6 << QStringLiteral("0:5")
                                     << QStringLiteral("0:1") << true;
    QTest::newRow("brackets in a string skipped")
        << QStringLiteral("f(\")\")") << 0 << 1 << QStringLiteral("0:1") << QStringLiteral("0:5")
        << true;
    // The ")" at 0:6 follows a ";" and so belongs to the comment. The search has to go on to the
    // next line for the partner.
    QTest::newRow("brackets in a comment skipped")
        << QStringLiteral("f(a ; )|)") << 0 << 1 << QStringLiteral("0:1") << QStringLiteral("1:0")
        << true;
    QTest::newRow("across lines backwards")
        << QStringLiteral("f(a,|b)") << 1 << 2 << QStringLiteral("1:1") << QStringLiteral("0:1")
        << true;
    // A closer of the wrong kind still ends the search and is given as the partner; only `matches`
    // tells that the two don't belong together.
    QTest::newRow("other kind") << QStringLiteral("f(a]") << 0 << 1 << QStringLiteral("0:1")
                                << QStringLiteral("0:3") << false;
    // The one ")" closes the inner "(" at 2, so the outer one is left without a partner. The
    // bracket itself is still reported, unlike in the rows where `bracket` is "none".
    QTest::newRow("unmatched") << QStringLiteral("f((a)") << 0 << 1 << QStringLiteral("0:1")
                               << QStringLiteral("none") << false;
    QTest::newRow("unmatched closing") << QStringLiteral("a)") << 0 << 2 << QStringLiteral("0:1")
                                       << QStringLiteral("none") << false;
    // The caret touches the quote and the "(" inside the string. Neither counts as a bracket, so
    // there is no pair at all, not a pair without a partner.
    QTest::newRow("bracket inside a string is none")
        << QStringLiteral("\"(\"") << 0 << 1 << QStringLiteral("none") << QString() << false;
    QTest::newRow("caret before a closing bracket")
        << QStringLiteral("a(b)") << 0 << 3 << QStringLiteral("0:3") << QStringLiteral("0:1")
        << true;
    QTest::newRow("nothing near") << QStringLiteral("ab") << 0 << 1 << QStringLiteral("none")
                                  << QString() << false;
}

void CodeLinesTest::brackets() {
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, bracket);
    QFETCH(QString, partner);
    QFETCH(bool, matches);
    const std::vector<std::string> lines = LinesOf(text);
    // The two line numbers are the first and last line to search, both included, hence the size
    // less one.
    const auto pair =
        highlight::MatchBracket({line, column}, 0, int(lines.size()) - 1, Reader(lines));
    // With no bracket beside the caret there is no pair to look into, so the row's `partner` and
    // `matches` are not checked.
    if (bracket == QStringLiteral("none")) {
        QVERIFY(!pair);
        return;
    }
    QVERIFY(pair);
    QCOMPARE(Position(pair->Bracket), bracket);
    QCOMPARE(Position(pair->Partner), partner);
    QCOMPARE(pair->Matches, matches);
}

void CodeLinesTest::bracketSearchStaysInItsLines() {
    const std::vector<std::string> lines = LinesOf(QStringLiteral("f(|a|)"));
    std::vector<int> read;
    const highlight::LineAt reader = [&](int i) {
        read.push_back(i);
        return lines[size_t(i)];
    };
    const auto pair = highlight::MatchBracket({0, 1}, 0, 1, reader);
    QVERIFY(pair && !pair->Partner);
    QCOMPARE(read, (std::vector<int>{0, 1}));
}

// `commented` is what the toggle returns: true when it put signs in, false when it took them out.
// One decision holds for the whole block: signs go out only if each line that isn't blank already
// starts with one after its indentation.
void CodeLinesTest::toggleComment_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("commented");
    QTest::newRow("at each line's indentation")
        << QStringLiteral("If·a|··b|→c") << QStringLiteral(";If·a|··;b|→;c") << true;
    QTest::newRow("uncomment") << QStringLiteral(";If·a|··;b") << QStringLiteral("If·a|··b")
                               << false;
    // One ";" goes from each line and nothing else: the blank after it stays, so two blanks of
    // indentation become three, and ";;x" keeps its second sign.
    QTest::newRow("only the sign goes")
        << QStringLiteral("··;·note|;;x") << QStringLiteral("···note|;x") << false;
    // The line that already has a sign gets another. Taking one sign off each line later then
    // gives back ";a" as a comment and "b" as code.
    QTest::newRow("mixed lines are all commented")
        << QStringLiteral(";a|b") << QStringLiteral(";;a|;b") << true;
    QTest::newRow("blank lines stay")
        << QStringLiteral("a||··|b") << QStringLiteral(";a||··|;b") << true;
    // A blank line has no sign, yet it must not count as uncommented code, or this block would be
    // commented a second time.
    QTest::newRow("blank lines stay when uncommenting")
        << QStringLiteral(";a|··") << QStringLiteral("a|··") << false;
    // Blank lines are passed over only beside lines with text. A block of nothing else does get
    // its sign, after the indentation.
    QTest::newRow("only blank lines") << QStringLiteral("··") << QStringLiteral("··;") << true;
    QTest::newRow("code with a comment after it")
        << QStringLiteral("a·;·b") << QStringLiteral(";a·;·b") << true;
}

void CodeLinesTest::toggleComment() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(bool, commented);
    std::vector<std::string> lines = LinesOf(before);
    QCOMPARE(highlight::ToggleComment(lines), commented);
    QCOMPARE(Joined(lines), after);
    // Only commenting can be undone exactly. Taking signs out may shift the indentation:
    // "··;·note" becomes "···note", and commenting that again would give "···;note".
    if (commented) {
        // And back again, byte for byte.
        QVERIFY(!highlight::ToggleComment(lines));
        QCOMPARE(Joined(lines), before);
    }
}

// A range is written "first-last", lines counted from zero and the closing line included. The
// order is checked too, and an empty cell means that nothing folds.
void CodeLinesTest::foldRanges_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("ranges");
    QTest::newRow("procedure") << QStringLiteral("Procedure a()|··b|EndProcedure|c")
                               << QStringLiteral("0-2");
    QTest::newRow("every kind")
        << QStringLiteral("Macro m|EndMacro|Module M|EndModule|DeclareModule D|EndDeclareModule|"
                          "Structure S|EndStructure|Enumeration|EndEnumeration|DataSection|"
                          "EndDataSection|ProcedureC p()|EndProcedure|Interface I|EndInterface")
        << QStringLiteral("0-1 2-3 4-5 6-7 8-9 10-11 12-13 14-15");
    // The inner block closes first, but ranges come in the order of their opening lines, so the
    // module precedes its procedure.
    QTest::newRow("nested, outer first")
        << QStringLiteral("Module M|Procedure a()|EndProcedure|EndModule")
        << QStringLiteral("0-3 1-2");
    QTest::newRow("regions") << QStringLiteral(";{ data|a|;{|b|;}|c ;}")
                             << QStringLiteral("0-5 2-4");
    QTest::newRow("region sign in a string is none")
        << QStringLiteral("a$ = \";{\"|b|;}") << QString();
    QTest::newRow("If does not fold") << QStringLiteral("If a|b|EndIf") << QString();
    QTest::newRow("one line folds nothing")
        << QStringLiteral("Procedure a() : EndProcedure") << QString();
    // EndProcedure closes the procedure over the structure still open inside it. The structure
    // gets no range and doesn't keep the outer block from folding.
    QTest::newRow("unclosed inner block dropped")
        << QStringLiteral("Procedure a()|Structure S|EndProcedure") << QStringLiteral("0-2");
    QTest::newRow("closer without opener")
        << QStringLiteral("EndProcedure|Macro m|b|EndMacro") << QStringLiteral("1-3");
    QTest::newRow("case ignored") << QStringLiteral("procedure a()|endprocedure")
                                  << QStringLiteral("0-1");
}

void CodeLinesTest::foldRanges() {
    QFETCH(QString, text);
    QFETCH(QString, ranges);
    const std::vector<std::string> lines = LinesOf(text);
    QStringList got;
    for (const auto& r : highlight::FoldRanges(int(lines.size()), Reader(lines)))
        got << QStringLiteral("%1-%2").arg(r.First).arg(r.Last);
    QCOMPARE(got.join(QLatin1Char(' ')), ranges);
    // The gutter's marker stands on each range's first line and nowhere else.
    QStringList firsts;
    for (int i = 0; i < int(lines.size()); ++i)
        if (highlight::OpensFold(lines[size_t(i)]))
            firsts << QString::number(i);
    // The part before the dash is the range's first line: "2-4" gives "2".
    for (const QString& r : got)
        QVERIFY2(firsts.contains(r.section(QLatin1Char('-'), 0, 0)), qPrintable(r));
}

void CodeLinesTest::innermostFold() {
    const std::vector<highlight::FoldRange> ranges = {{0, 9}, {2, 5}, {3, 4}, {6, 8}};
    QCOMPARE(highlight::InnermostFold(ranges, 3), (highlight::FoldRange{3, 4}));
    QCOMPARE(highlight::InnermostFold(ranges, 5), (highlight::FoldRange{2, 5}));
    QCOMPARE(highlight::InnermostFold(ranges, 9), (highlight::FoldRange{0, 9}));
    QVERIFY(!highlight::InnermostFold(ranges, 10));
}

QTEST_GUILESS_MAIN(CodeLinesTest)
#include "code_lines_test.moc"
