// PureBasic's blocks as the editor indents them: the line after a line, a closing word's place,
// the record's own step, and lines going in and out by one step. Texts are written with "|"
// between lines and "·" for a space, "→" for a tab.

#include "base/codepage.h"
#include "highlight/indentation.h"
#include "support/text_lines.h"

#include <QTest>

using highlight::IndentStep;

Q_DECLARE_METATYPE(IndentStep)

class IndentationTest : public QObject {
    Q_OBJECT
private slots:
    void indentAfter_data();
    void indentAfter();
    void indentOfCloser_data();
    void indentOfCloser();
    void detectStep_data();
    void detectStep();
    void inAndOut_data();
    void inAndOut();
};

// The expected value is the indentation of the next line: the blanks of the given line plus one
// step of two spaces for each block it leaves open.
void IndentationTest::indentAfter_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("indent");
    const auto row = [](const char* name, const char16_t* line, const char16_t* indent) {
        QTest::newRow(name) << QString::fromUtf16(line) << QString::fromUtf16(indent);
    };
    row("plain line keeps its blanks", u"··a = 1", u"··");
    // The line's own blanks are copied, not rebuilt from the step: the tab and the space survive
    // although the step is two spaces.
    row("tabs kept as they are", u"→·a = 1", u"→·");
    row("If opens", u"If a = 1", u"··");
    row("case ignored", u"··iF a", u"····");
    row("Else continues", u"Else", u"··");
    row("ElseIf continues", u"··ElseIf b", u"····");
    // The word ends at the full stop before the type. ProcedureDLL and ProcedureReturn below are
    // words of their own: the first opens a block, the second doesn't.
    row("Procedure with a type", u"Procedure.s Name(a)", u"··");
    row("ProcedureDLL", u"ProcedureDLL Name()", u"··");
    row("Select", u"Select x", u"··");
    row("Case", u"··Case 1, 2", u"····");
    row("Default", u"··Default", u"····");
    row("Repeat", u"Repeat", u"··");
    row("ForEach", u"ForEach list()", u"··");
    row("Structure", u"Structure Point", u"··");
    row("DeclareModule", u"DeclareModule M", u"··");
    row("CompilerIf", u"CompilerIf #PB_Compiler_OS", u"··");
    row("CompilerCase", u"··CompilerCase 1", u"····");
    row("DataSection", u"DataSection", u"··");
    // Blocks are counted over the whole line: If adds one, EndIf takes it away, and two spaces
    // stay two.
    row("opened and closed on one line", u"··If a : b = 1 : EndIf", u"··");
    row("For and Next on one line", u"For i = 1 To 3 : Next", u"");
    row("two opened on one line", u"If a : If b", u"····");
    // A closer with no opener before it on the line takes nothing off, as its line already stands
    // at the outer level. So in "EndIf : If c" below the count goes 0, 0, 1 and not 0, -1, 0, and
    // the result is one step.
    row("closer closes an outer block", u"··EndIf", u"··");
    row("closer then opener", u"EndIf : If c", u"··");
    row("word in a comment", u"a = 1 ; If", u"");
    row("word in a string", u"a$ = \"If\"", u"");
    row("ProcedureReturn is no opener", u"··ProcedureReturn 1", u"··");
    row("Declare is no opener", u"Declare Name()", u"");
    row("name that starts like a word", u"Iffy = 1", u"");
    // The double colon joins a module and its name; read as two statement separators it would
    // leave If as an opener.
    row("module access is no opener", u"M::If()", u"");
    row("blank line keeps its blanks", u"····", u"····");
}

void IndentationTest::indentAfter() {
    QFETCH(QString, line);
    QFETCH(QString, indent);
    QCOMPARE(ShownLine(highlight::IndentAfter(AnsiLine(line), IndentStep{false, 2})), indent);
}

void IndentationTest::indentOfCloser_data() {
    QTest::addColumn<QString>("text");   // the last line is the one asked about
    QTest::addColumn<QString>("indent"); // "-" for nothing
    const auto row = [](const char* name, const char16_t* text, const char16_t* indent) {
        QTest::newRow(name) << QString::fromUtf16(text) << QString::fromUtf16(indent);
    };
    // The result is the opener's own indentation, wherever the closer stands now: four spaces
    // become two.
    row("EndIf to its If", u"··If a|····b|····EndIf", u"··");
    row("Else to its If", u"If a|··b|··Else", u"");
    // Going up from the last line, the EndIf met first belongs to the inner If, so that pair must
    // be passed before the outer If can answer.
    row("inner block skipped", u"··If a|····If b|····EndIf|····c|····EndIf", u"··");
    row("Next to For", u"→For i = 1 To 2|→→a|→→Next", u"→");
    row("Next to ForEach", u"ForEach l()|··Next", u"");
    row("Until to Repeat", u"··Repeat|····Until a", u"··");
    row("ForEver to Repeat", u"Repeat|··ForEver", u"");
    row("Wend to While", u"While a|··Wend", u"");
    // Case is placed from Select, 0 + 2 spaces, unlike EndSelect below, which goes back to 0.
    row("Case one step in from Select", u"Select x|··Case 1|····a|····Case 2", u"··");
    row("Default one step in from Select", u"Select x|··Case 1|····a|····Default", u"··");
    row("EndSelect to Select", u"Select x|··Case 1|····a|····EndSelect", u"");
    row("CompilerEndIf", u"CompilerIf 1|··a|··CompilerEndIf", u"");
    row("CompilerCase", u"CompilerSelect 1|··CompilerCase 1|····a|····CompilerCase 2", u"··");
    row("EndProcedure over an If in it", u"Procedure a()|··If b|····c|··EndIf|··EndProcedure", u"");
    row("one-line block above skipped", u"If a|··If b : c : EndIf|··EndIf", u"");
    row("case ignored", u"IF a|··endif", u"");
    // The nearest open block is an If, which Wend can't close, so there is no answer.
    row("closer of the wrong kind", u"If a|··Wend", u"-");
    row("no opener at all", u"a|··EndIf", u"-");
    row("not a closer", u"If a|··b = 1", u"-");
    row("opener", u"If a|··If b", u"-");
    row("closer inside a comment", u"If a|··; EndIf", u"-");
    row("closer after code", u"If a|··b : EndIf", u"-");
}

void IndentationTest::indentOfCloser() {
    QFETCH(QString, text);
    QFETCH(QString, indent);
    const std::vector<std::string> lines = LinesOf(text);
    const auto got =
        highlight::IndentOfCloser(int(lines.size()) - 1, Reader(lines), IndentStep{false, 2});
    // No value, shown as "-", differs from an empty indentation, which is a real answer: the
    // closer then goes to column 0.
    QCOMPARE(got ? ShownLine(*got) : QStringLiteral("-"), indent);
}

void IndentationTest::detectStep_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("tabs");
    QTest::addColumn<int>("spaces");
    QTest::newRow("no indentation: two spaces") << QStringLiteral("a|b") << false << 2;
    QTest::newRow("four spaces") << QStringLiteral("If a|····b|····If c|········d") << false << 4;
    // The step is 3 although one line stands at 6: that depth is two steps, not a step of its own.
    QTest::newRow("three spaces, deeper")
        << QStringLiteral("If a|···If b|······c|···d") << false << 3;
    // Spaces is 4 even when the step is a tab; outdenting uses that width on lines indented with
    // spaces.
    QTest::newRow("tabs") << QStringLiteral("If a|→b|→If c|→→d") << true << 4;
    QTest::newRow("mostly spaces") << QStringLiteral("If a|··b|··c|→d") << false << 2;
    QTest::newRow("only deep lines: their smallest indentation")
        << QStringLiteral("····a|····b") << false << 4;
    // A tab on an otherwise blank line must not turn this into a text with tabs, so the default of
    // two spaces stands.
    QTest::newRow("blank lines tell nothing") << QStringLiteral("a|→|b") << false << 2;
    // A step of four occurs twice and a step of two once. Taking the smallest indentation, as for
    // the deep lines above, would give 2.
    QTest::newRow("the commoner step wins")
        << QStringLiteral("If a|··b|If c|····d|If e|····f") << false << 4;
}

void IndentationTest::detectStep() {
    QFETCH(QString, text);
    QFETCH(bool, tabs);
    QFETCH(int, spaces);
    const std::vector<std::string> lines = LinesOf(text);
    const IndentStep step = highlight::DetectIndentStep(int(lines.size()), Reader(lines));
    QCOMPARE(step.Tabs, tabs);
    QCOMPARE(step.Spaces, spaces);
}

void IndentationTest::inAndOut_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("tabs");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("spaces") << QStringLiteral("····a") << false << QStringLiteral("······a")
                            << QStringLiteral("··a");
    // Going out takes at most the blanks that are there: the one space goes and the letter is
    // untouched.
    QTest::newRow("fewer spaces than a step")
        << QStringLiteral("·a") << false << QStringLiteral("···a") << QStringLiteral("a");
    QTest::newRow("no indentation")
        << QStringLiteral("a") << false << QStringLiteral("··a") << QStringLiteral("a");
    QTest::newRow("tab step") << QStringLiteral("→a") << true << QStringLiteral("→→a")
                              << QStringLiteral("a");
    // Going in puts a tab before the spaces; going out finds no tab and removes the step's four
    // spaces, 6 - 4 = 2.
    QTest::newRow("tab step over spaces")
        << QStringLiteral("······a") << true << QStringLiteral("→······a") << QStringLiteral("··a");
    QTest::newRow("blank line: nothing added, its blanks go out")
        << QStringLiteral("··") << false << QStringLiteral("··") << QString();
    QTest::newRow("empty line") << QString() << false << QString() << QString();
}

void IndentationTest::inAndOut() {
    QFETCH(QString, line);
    QFETCH(bool, tabs);
    QFETCH(QString, in);
    QFETCH(QString, out);
    const IndentStep step{tabs, tabs ? 4 : 2};
    // Both calls start from the original line, so the rows need not be a round trip: one space
    // before the letter becomes three going in and none going out.
    QCOMPARE(ShownLine(highlight::IndentLine(AnsiLine(line), step)), in);
    QCOMPARE(ShownLine(highlight::OutdentLine(AnsiLine(line), step)), out);
}

QTEST_GUILESS_MAIN(IndentationTest)
#include "indentation_test.moc"
