// Completion: the word before the caret, the names a record gives, and the order of the
// candidates for a prefix.

#include "highlight/completion.h"
#include "support/text_lines.h"

#include <QTest>

using highlight::CandidateKind;

namespace {

// There is no `default`, so a compiler can warn when a new kind is left without a name here.
QString KindName(CandidateKind k) {
    switch (k) {
    case CandidateKind::Procedure:
        return QStringLiteral("procedure");
    case CandidateKind::Structure:
        return QStringLiteral("structure");
    case CandidateKind::Constant:
        return QStringLiteral("constant");
    case CandidateKind::Variable:
        return QStringLiteral("variable");
    case CandidateKind::Reserved:
        return QStringLiteral("reserved");
    case CandidateKind::Vocabulary:
        return QStringLiteral("vocabulary");
    case CandidateKind::Word:
        return QStringLiteral("word");
    }
    return {};
}

highlight::RecordNames NamesOf(const QString& text) {
    const std::vector<std::string> lines = LinesOf(text);
    highlight::RecordNames names;
    names.AddText(int(lines.size()), Reader(lines));
    return names;
}

} // namespace

class CompletionTest : public QObject {
    Q_OBJECT
private slots:
    void wordBefore_data();
    void wordBefore();
    void recordNames_data();
    void recordNames();
    void candidates_data();
    void candidates();
};

// The column is the caret's, and the word is what stands to the left of it: at 4 in "OpenWindow"
// that is "Open", whatever follows.
void CompletionTest::wordBefore_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("word");
    QTest::newRow("name") << QStringLiteral("x = OpenWi") << 10 << QStringLiteral("OpenWi");
    QTest::newRow("inside a word") << QStringLiteral("OpenWindow") << 4 << QStringLiteral("Open");
    // The "(" ends the word but the "#" belongs to it, so a constant's prefix can be compared with
    // names that carry the sign.
    QTest::newRow("constant keeps its hash")
        << QStringLiteral("(#PB_W") << 6 << QStringLiteral("#PB_W");
    // The column counts letters, so 2 takes two Cyrillic ones.
    QTest::newRow("Russian name") << QStringLiteral("Имя") << 2 << QStringLiteral("Им");
    QTest::newRow("after a blank") << QStringLiteral("a ") << 2 << QString();
    QTest::newRow("start of line") << QStringLiteral("a") << 0 << QString();
    // A caret beyond the text, here at 5 in a line of one character, gives an empty word rather
    // than the nearest one or a read past the end.
    QTest::newRow("past the end") << QStringLiteral("a") << 5 << QString();
}

void CompletionTest::wordBefore() {
    QFETCH(QString, line);
    QFETCH(int, column);
    QFETCH(QString, word);
    QCOMPARE(codepage::ToQString(highlight::WordBefore(AnsiLine(line), column)), word);
}

void CompletionTest::recordNames_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("names"); // sorted "name:kind"
    // The type after the dot is no part of the procedure's name, and the parameter is a mere word
    // that keeps its "$".
    QTest::newRow("procedure with a type")
        << QStringLiteral("Procedure.s Greet(who$)") << QStringLiteral("Greet:procedure who$:word");
    // The field `x` is missing from the names because it has one letter, as in the last row.
    QTest::newRow("structure and its field") << QStringLiteral("Structure Point|··x.l|EndStructure")
                                             << QStringLiteral("Point:structure");
    // Only a constant given a value counts as one. `#Height` is merely used, so it is a word,
    // though it keeps its "#".
    QTest::newRow("own constant and a used one")
        << QStringLiteral("#Width = 10|ab = #Height")
        << QStringLiteral("#Height:word #Width:constant ab:variable");
    // The type after Define gives no name, and the pointer's star is dropped, so `*buffer` is
    // listed as `buffer`.
    QTest::newRow("declared variables")
        << QStringLiteral("Define.i count, *buffer, total = 0")
        << QStringLiteral("buffer:variable count:variable total:variable");
    QTest::newRow("assignment and a typed one") << QStringLiteral("name$ = \"x\" : size.l = 4")
                                                << QStringLiteral("name$:variable size:variable");
    // The first line makes `total` a word, and the assignment raises the same name, case ignored,
    // to a variable. The spelling stays that of the first line.
    QTest::newRow("best kind wins, first spelling kept")
        << QStringLiteral("total + 1|TOTAL = 2") << QStringLiteral("total:variable");
    // `a` is left out for its single letter, while `b$` stays, since its sign makes it two
    // characters long.
    QTest::newRow("strings, comments and reserved words give nothing")
        << QStringLiteral("If a ; comment words|b$ = \"string words\"")
        << QStringLiteral("b$:variable");
    QTest::newRow("one-letter names are left out") << QStringLiteral("x = y") << QString();
}

void CompletionTest::recordNames() {
    QFETCH(QString, text);
    QFETCH(QString, names);
    QStringList got;
    for (const auto& c : NamesOf(text).Names())
        got << codepage::ToQString(c.Text) + QLatin1Char(':') + KindName(c.Kind);
    // Sorted with case ignored, as the table's names are written, so the order in which Names()
    // gives them is not tested.
    got.sort(Qt::CaseInsensitive);
    QCOMPARE(got.join(QLatin1Char(' ')), names);
}

// `first` lists only the head of the candidates, since the vocabulary may add more after them. An
// empty cell is stricter: there must be no candidate at all.
void CompletionTest::candidates_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("first"); // the first candidates, in order
    QTest::newRow("reserved before vocabulary")
        << QString() << QStringLiteral("EndI") << QStringLiteral("EndIf EndImport EndInterface");
    QTest::newRow("record's procedure first, as it is spelled")
        << QStringLiteral("Procedure OpenAll()") << QStringLiteral("open")
        << QStringLiteral("OpenAll OpenFTP");
    QTest::newRow("vocabulary constant")
        << QString() << QStringLiteral("#PB_Window_S")
        << QStringLiteral("#PB_Window_SizeGadget #PB_Window_SystemMenu");
    QTest::newRow("record's constant before the vocabulary's")
        << QStringLiteral("#PB_Mine = 1") << QStringLiteral("#PB_M") << QStringLiteral("#PB_Mine");
    // The kind outranks the alphabet: by letters alone the order would be the reverse, pta, ptr,
    // Ptx.
    QTest::newRow("structure, then variable, then word")
        << QStringLiteral("Structure Ptx|EndStructure|ptr = 0|Debug pta") << QStringLiteral("pt")
        << QStringLiteral("Ptx ptr pta");
    QTest::newRow("prefix itself is no candidate")
        << QStringLiteral("abc = 1") << QStringLiteral("abc") << QString();
    // Both names are plain words and zqX comes first by the alphabet, but Zqy has the very case of
    // the typed "Zq" and so goes ahead.
    QTest::newRow("typed case first among equals")
        << QStringLiteral("Debug zqX|Debug Zqy") << QStringLiteral("Zq")
        << QStringLiteral("Zqy zqX");
    // The small letter typed finds the capital one, so case has to be ignored for Cyrillic as well
    // as Latin letters.
    QTest::newRow("Russian names")
        << QStringLiteral("Имя = 1") << QStringLiteral("им") << QStringLiteral("Имя");
}

void CompletionTest::candidates() {
    QFETCH(QString, text);
    QFETCH(QString, prefix);
    QFETCH(QString, first);
    const auto names = NamesOf(text);
    const auto got = highlight::Complete(AnsiLine(prefix), names);
    // Splitting an empty string would otherwise give one empty part, and `want` would never be
    // empty.
    const QStringList want = first.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList head;
    // Takes as many candidates as are wanted, or one when none is: that one then makes `head`
    // differ from the empty `want` and the row fail.
    for (size_t i = 0; i < got.size() && head.size() < want.size() + (want.isEmpty() ? 1 : 0); ++i)
        head << codepage::ToQString(got[i].Text);
    QCOMPARE(head, want);
    // Every candidate starts with the prefix, case ignored, and each comes once.
    QSet<QString> seen;
    for (const auto& c : got) {
        // This `text` hides the record's text fetched above; from here on it is the candidate's
        // name.
        const QString text = codepage::ToQString(c.Text);
        QVERIFY2(text.startsWith(prefix, Qt::CaseInsensitive), qPrintable(text));
        // The set holds names in lower case, so two spellings of one name count as a repeat.
        QVERIFY2(!seen.contains(text.toLower()), qPrintable(text));
        seen.insert(text.toLower());
    }
}

// The main function needs no GUI. The .moc file goes after the class because the class, with its
// Q_OBJECT, is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(CompletionTest)
#include "completion_test.moc"
