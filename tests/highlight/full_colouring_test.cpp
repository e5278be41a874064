// The full colouring: per-character cases, the fast form against a plain one written from the
// rules alone (on the corpus and on random lines), and golden files of the corpus.

#include "base/codepage.h"
#include "highlight/full_colouring.h"
#include "highlight/reserved_words.h"
#include "support/colour_classes.h"
#include "support/random_lines.h"

#include <QTest>
#include <regex>
#include <set>

using base::Colour;

namespace {

std::vector<Colour> Fast(const std::string& line) {
    std::vector<Colour> colours;
    highlight::FullColourLine(line, colours);
    return colours;
}

// Takes an unsigned char because a plain char may be signed, and a byte such as 0xC0 would then be
// negative and fail the test. In Windows-1251 the Russian letters run from 0xC0 up, except Ё at
// 0xA8 and ё at 0xB8.
bool Letter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0xC0 || c == 0xA8 ||
           c == 0xB8;
}
bool Digit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// The rules read the plain way: the vocabulary list by list, then a walk over the characters
// that recognises each token by pattern where it starts.
std::vector<Colour> Plain(const std::string& line) {
    // The vocabulary goes first and the walk paints over it: in "Delay(1500)" the brackets keep
    // the vocabulary's colour and the digits take the number colour.
    std::vector<Colour> colours = ListByList(highlight::VocabularyTable, line);
    std::set<std::string> reserved;
    for (std::string_view w : highlight::ReservedWords())
        reserved.insert(codepage::Lower(w));
    // The text searched starts at the token, so ^ ties each pattern to position i. The groups are
    // optional only as wholes: "1.5e-3" is one number, while of "1.x" just the 1 matches.
    static const std::regex decimal("^[0-9]+(\\.[0-9]+)?([eE][-+]?[0-9]+)?");
    static const std::regex hex("^\\$[0-9A-Fa-f]+");
    static const std::regex binary("^%[01]+");
    const auto paint = [&](size_t from, size_t to, Colour c) {
        for (size_t i = from; i < to; ++i)
            colours[i] = c;
    };
    // Decides what a percent sign means. Blanks leave it unchanged: in "a % 10" the name sets it
    // and the sign is a remainder, while "%101" at the start of a line is a binary number.
    bool operand = false; // the last token could end an operand
    size_t i = 0;
    while (i < line.size()) {
        const auto c = static_cast<unsigned char>(line[i]);
        const std::string rest = line.substr(i);
        std::smatch m;
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        if (c == ';') {
            paint(i, line.size(), highlight::CommentColour);
            break;
        }
        size_t end = i + 1;
        if (c == '"' || c == '\'') {
            // Only the same kind of quote closes the string. Without one the colour runs to the
            // line's end, so s = "abc ends in four string characters.
            const size_t close = line.find(char(c), i + 1);
            end = close == std::string::npos ? line.size() : close + 1;
            paint(i, end, highlight::StringColour);
            operand = true;
        } else if (rest.rfind("~\"", 0) == 0) {
            end = i + 2;
            // A backslash takes the next character with it, so an escaped quote doesn't end the
            // string. A backslash at the very end of a line of 4 moves end to 5, which std::min
            // below brings back to 4 before paint uses it as a limit.
            while (end < line.size() && line[end] != '"')
                end += line[end] == '\\' ? 2 : 1;
            end = std::min(end + 1, line.size());
            paint(i, end, highlight::StringColour);
            operand = true;
        } else if (Letter(c) || (c == '#' && i + 1 < line.size() && Letter(line[i + 1]))) {
            end = i + 1;
            while (end < line.size() && (Letter(line[end]) || Digit(line[end])))
                ++end;
            if (end < line.size() && line[end] == '$')
                ++end;
            const std::string word = line.substr(i, end - i);
            // A hash name overrules the vocabulary: the list pass finds the keyword in "#Delay",
            // and this paints all six characters as a constant.
            if (c == '#')
                paint(i, end, highlight::ConstantColour);
            else if (reserved.count(codepage::Lower(word)))
                for (size_t k = i; k < end; ++k)
                    if (colours[k] == 0)
                        colours[k] = highlight::KeywordColour;
            operand = true;
        } else if (std::regex_search(rest, m, decimal) || std::regex_search(rest, m, hex) ||
                   (!operand && std::regex_search(rest, m, binary))) {
            end = i + size_t(m.length(0));
            paint(i, end, highlight::NumberColour);
            operand = true;
        } else {
            // After a closing bracket a percent sign is still a remainder; after another sign,
            // such as = or (, it may start a binary number.
            operand = c == ')' || c == ']';
        }
        // Each branch leaves end beyond i and at most at the line's end, so the walk moves on and
        // terminates.
        i = end;
    }
    return colours;
}

// Random lines with the full colouring's tokens mixed in: reserved words in any case, strings
// of both kinds, constants of the user's, numbers of every form, comments.
std::string MixedLine(RandomLines& maker) {
    static const char* pieces[] = {"~\"a\\\"b\"", "'x'",    "\"q;r\"", "#MY_CONST$", "$1F",
                                   "%101",        "1.5e-3", " ; note", "x$",         ":"};
    const auto words = highlight::ReservedWords();
    std::string line;
    const int parts = 1 + maker.Pick(5);
    for (int p = 0; p < parts; ++p) {
        switch (maker.Pick(3)) {
        case 0:
            line += maker.Line();
            break;
        case 1: {
            std::string w(words[size_t(maker.Pick(int(words.size())))]);
            if (maker.Pick(2))
                w = codepage::Lower(w);
            line += w;
            break;
        }
        default:
            line += pieces[maker.Pick(int(std::size(pieces)))];
            break;
        }
        // Where no blank is added the parts touch, which tests where tokens end: "x$" followed by
        // "%101" reads as a name and a remainder, not as a binary number.
        if (maker.Pick(2))
            line += ' ';
    }
    return line;
}

} // namespace

// QtTest feeds coloursPerCharacter row by row from the slot of the same name ending in _data.
// Those rows fix the rules by hand, Plain carries them over to many more lines, and the reference
// files hold the colours themselves.
class FullColouringTest : public QObject {
    Q_OBJECT
private slots:
    void coloursPerCharacter_data();
    void coloursPerCharacter();
    void reservedWordsSorted();
    void agreesWithPlainOnCorpus();
    void agreesWithPlainOnRandomLines();
    void coloursMatchReferenceFiles();
};

void FullColouringTest::coloursPerCharacter_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("classes");
    // One class letter stands for one character. The line becomes a single-byte string before it
    // is coloured, so a Russian letter takes one class letter too.
    const auto row = [](const char* name, const char16_t* line, const char* classes) {
        QTest::newRow(name) << QString::fromUtf16(line) << QString::fromLatin1(classes);
    };
    row("whole comment", u"x ; Delay(1) Пауза", "..mmmmmmmmmmmmmmmm");
    row("string with a command in it", u"a$ = \"OpenWindow(1)\"", ".....sssssssssssssss");
    row("number whole", u"Delay(1500)", "gggggbnnnnb");
    row("hexadecimal number", u"c = $FF0000", "....nnnnnnn");
    row("user's constant", u"#MY_TEXT$ = \"a\"", "bbbbbbbbb...sss");
    row("vocabulary constant", u"#PB_Particle_Box", "bbbbbbbbbbbbbbbb");
    row("keyword of the vocabulary over a hash", u"#Delay", "bbbbbb");
    row("reserved words the vocabulary lacks", u"EnableExplicit : Global a, b : Protected c",
        "gggggggggggggg...gggggg........ggggggggg..");
    row("reserved words in any case", u"procedurereturn NEWLIST", "ggggggggggggggg.ggggggg");
    // A name with digits is no reserved word; the vocabulary's own boundaries still hold in it.
    row("a name that holds a reserved word", u"Ifx = Next2", "......ggggb");
    row("vocabulary command keeps its colour", u"OpenWindow(0)", "oooooooooobnb");
    row("Russian letters outside strings", u"Имя = \"Имя\"", "ccc...sssss");
    row("escaped string", u"~\"a\\\"b;\" ; c", "ssssssss.mmm");
    row("remainder sign", u"a % 10", "....nn");
    row("unclosed string", u"s = \"abc", "....ssss");
    row("empty line", u"", "");
}

void FullColouringTest::coloursPerCharacter() {
    QFETCH(QString, line);
    QFETCH(QString, classes);
    const std::string ansi = codepage::FromQString(line);
    QCOMPARE(Classes(Fast(ansi)), classes);
    // Plain is held to the same rows, so an error in it shows here and not as a puzzling
    // difference in the tests that rely on it.
    QCOMPARE(Classes(Plain(ansi)), classes);
}

void FullColouringTest::reservedWordsSorted() {
    const auto words = highlight::ReservedWords();
    // Strictly less also forbids duplicates. Both sides are folded first, because the order must
    // hold regardless of case.
    for (size_t i = 1; i < words.size(); ++i)
        QVERIFY2(codepage::Lower(words[i - 1]) < codepage::Lower(words[i]),
                 std::string(words[i]).c_str());
    for (std::string_view w : words) {
        QVERIFY(highlight::IsReservedWord(w));
        QVERIFY(highlight::IsReservedWord(codepage::Lower(w)));
        QVERIFY(!highlight::IsReservedWord(std::string(w) + "x"));
    }
}

void FullColouringTest::agreesWithPlainOnCorpus() {
    const QList<CorpusFile> corpus = Corpus();
    QVERIFY(!corpus.isEmpty());
    for (const CorpusFile& file : corpus)
        for (qsizetype i = 0; i < file.lines.size(); ++i)
            QVERIFY2(Fast(file.lines[i]) == Plain(file.lines[i]),
                     qPrintable(QStringLiteral("%1 line %2").arg(file.name).arg(i + 1)));
}

void FullColouringTest::agreesWithPlainOnRandomLines() {
    RandomLines maker(20261225);
    for (int i = 0; i < 20000; ++i) {
        const std::string line = MixedLine(maker);
        const auto fast = Fast(line);
        const auto plain = Plain(line);
        if (fast != plain)
            QFAIL(qPrintable(QStringLiteral("line %1 \"%2\":\n  fast  %3\n  plain %4")
                                 .arg(i)
                                 .arg(codepage::ToQString(line), Classes(fast), Classes(plain))));
    }
}

void FullColouringTest::coloursMatchReferenceFiles() {
    // Plain reads its words from highlight's own tables, so agreement with it can't reveal a wrong
    // entry there. The suffix keeps these files apart from the .ref files, which hold the
    // vocabulary's colours alone.
    CompareWithReferenceFiles(
        QStringLiteral(".full.ref"),
        [](const std::string& line, auto& colours) { highlight::FullColourLine(line, colours); });
}

QTEST_GUILESS_MAIN(FullColouringTest)
#include "full_colouring_test.moc"
