/*
 * Checks the line lexer against hand-written pictures of its results. Each test is driven by a
 * table: Qt Test runs the slot ending in _data first, then calls its partner once for every row. A
 * row's line is turned from QString into the 8-bit code page before it reaches Tokenize,
 * CommentStart or StatementWords, so the expected positions are byte offsets that equal character
 * columns, for Cyrillic letters too.
 */
#include "base/codepage.h"
#include "highlight/pb_lexer.h"

#include <QTest>

using highlight::TokenKind;

namespace {

// One letter per character: w word, k constant, n number, s string, c comment, o other, and a
// blank where no token is; a token that follows another without a gap starts with a capital.
QString Shape(const std::string& line) {
    std::vector<highlight::Token> tokens;
    highlight::Tokenize(line, tokens);
    QString out(qsizetype(line.size()), QLatin1Char(' '));
    // No token of a line can start at this value, so the first token keeps a small letter even
    // when it starts at 0.
    uint32_t lastEnd = ~0u;
    for (const auto& t : tokens) {
        char letter = 'o';
        switch (t.Kind) {
        case TokenKind::Word:
            letter = 'w';
            break;
        case TokenKind::Constant:
            letter = 'k';
            break;
        case TokenKind::Number:
            letter = 'n';
            break;
        case TokenKind::String:
            letter = 's';
            break;
        case TokenKind::Comment:
            letter = 'c';
            break;
        case TokenKind::Other:
            letter = 'o';
            break;
        }
        for (uint32_t i = t.Start; i < t.Start + t.Length; ++i)
            out[qsizetype(i)] = QLatin1Char(letter);
        // Only the first letter of a touching token is raised, which shows where it begins:
        // "Str(12)" gives "wwwONnO", four tokens without a gap.
        if (t.Start == lastEnd)
            out[qsizetype(t.Start)] = out[qsizetype(t.Start)].toUpper();
        lastEnd = t.Start + t.Length;
    }
    return out;
}

} // namespace

class PbLexerTest : public QObject {
    Q_OBJECT
private slots:
    void tokens_data();
    void tokens();
    void commentStart_data();
    void commentStart();
    void statementWords_data();
    void statementWords();
};

void PbLexerTest::tokens_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("shape");
    // Lines are UTF-16 literals so that Cyrillic can be written directly; shapes need nothing
    // beyond Latin-1.
    const auto row = [](const char* name, const char16_t* line, const char* shape) {
        QTest::newRow(name) << QString::fromUtf16(line) << QString::fromLatin1(shape);
    };
    row("assignment", u"a = 1", "w o n");
    row("string name and call", u"Name$ = Str(12)", "wwwww o wwwONnO");
    row("comment after code", u"x ; a \"b\" (c)", "w ccccccccccc");
    row("semicolon in a string is no comment", u"s$ = \"a;b\" ; c", "ww o sssss ccc");
    row("unclosed string runs to the end", u"a = \"ab ; c", "w o sssssss");
    row("escaped string", u"~\"a\\\"b\" + 1", "sssssss o n");
    row("character constant", u"c = 'A'", "w o sss");
    row("constants, the user's own too", u"#PB_Any + #MY_TEXT$", "kkkkkkk o kkkkkkkkk");
    row("lone hash", u"# 1", "o n");
    row("hexadecimal and binary", u"x = $FF00 + %101", "w o nnnnn o nnnn");
    row("remainder is no binary number", u"x % 10", "w o nn");
    row("hexadecimal after a type", u"Data.l $FF", "wwwwOW nnn");
    // What stands before "%" decides its meaning: in "+ %101" it opens one binary number, while
    // after ")" it is an operator of its own and "1" is a separate number.
    row("remainder after a bracket", u"(a)%1", "oWOON");
    row("fraction and exponent", u"f = 1.5e-3 + 2.", "w o nnnnnn o nO");
    row("digits inside a name", u"Base64Decoder(x2)", "wwwwwwwwwwwwwOWwO");
    // The quoted name takes six cells, four letters and two quotes. This holds only with one byte
    // per letter; in UTF-8 it would take ten.
    row("Russian names", u"Имя.s = \"Пётр\"", "wwwOW o ssssss");
    row("module access", u"Mod::Proc()", "wwwOOWwwwOO");
    row("pointer", u"*p\\x", "oWOW");
    row("tabs are blanks", u"\tIf", " ww");
}

void PbLexerTest::tokens() {
    QFETCH(QString, line);
    QFETCH(QString, shape);
    QCOMPARE(Shape(codepage::FromQString(line)), shape);
}

void PbLexerTest::commentStart_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("start");
    // Without a comment the result is the length of the line, here 5, not a special value. The
    // unclosed string below gives 3 for the same reason.
    QTest::newRow("none") << QStringLiteral("a = 1") << 5;
    QTest::newRow("whole line") << QStringLiteral(";{ region") << 0;
    QTest::newRow("after a string") << QStringLiteral("a = \";\" ; b") << 8;
    QTest::newRow("after a character constant") << QStringLiteral("c = ';' ;") << 8;
    // The characters are ~"\";" ;x. The quote at 3 is escaped, so the string ends at 5, the
    // semicolon at 4 belongs to it, and the comment starts at 7.
    QTest::newRow("after an escaped quote") << QStringLiteral("~\"\\\";\" ;x") << 7;
    QTest::newRow("inside an unclosed string") << QStringLiteral("\"a;") << 3;
}

void PbLexerTest::commentStart() {
    QFETCH(QString, line);
    QFETCH(int, start);
    QCOMPARE(int(highlight::CommentStart(codepage::FromQString(line))), start);
}

void PbLexerTest::statementWords_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("words");
    QTest::newRow("first word") << QStringLiteral("  If a = 1") << QStringLiteral("If@2");
    QTest::newRow("statements after colons")
        << QStringLiteral("If a : b = 1 : EndIf") << QStringLiteral("If@0 b@7 EndIf@15");
    // A double colon does not end a statement, so "If" after it is not reported, whereas the
    // single colon of a label lets "Repeat" count as a new statement.
    QTest::newRow("module access is no statement")
        << QStringLiteral("M::If()") << QStringLiteral("M@0");
    QTest::newRow("words in strings and comments")
        << QStringLiteral("s = \": If\" ; : EndIf") << QStringLiteral("s@0");
    QTest::newRow("label") << QStringLiteral("Start: Repeat") << QStringLiteral("Start@0 Repeat@7");
    // A statement that opens with a sign yields no word at all; the "p" behind the star is not
    // taken instead.
    QTest::newRow("starts with a sign") << QStringLiteral("*p = 0") << QString();
}

void PbLexerTest::statementWords() {
    QFETCH(QString, line);
    QFETCH(QString, words);
    // Kept in a named variable, not passed as a temporary, so that the line is still alive when
    // w.Text is read below.
    const std::string ansi = codepage::FromQString(line);
    std::vector<highlight::StatementWord> got;
    highlight::StatementWords(ansi, got);
    QStringList parts;
    for (const auto& w : got)
        parts << QStringLiteral("%1@%2").arg(codepage::ToQString(w.Text)).arg(w.Start);
    QCOMPARE(parts.join(QLatin1Char(' ')), words);
}

QTEST_GUILESS_MAIN(PbLexerTest)
#include "pb_lexer_test.moc"
