// The editor's schemes: the light one is the colouring's own colours, the dark one keeps every
// class readable on each background it is shown on.

#include "highlight/colour_scheme.h"
#include "highlight/full_colouring.h"
#include "highlight/vocabulary.h"

#include <QTest>

using base::Colour;
using highlight::ColourScheme;
using highlight::SchemeKind;

namespace {

// Ties a colour the colouring computes to the scheme's field for the same class. The pointer to
// member lets one table serve both schemes: `light.*c.shown` and `dark.*c.shown` read the same
// field of each.
struct Class {
    const char* name;
    Colour computed; // what the colouring leaves
    Colour ColourScheme::*shown;
};

// The light, dark and distinctness tests all run over this table, so a class without a row here is
// checked by none of them.
const Class kClasses[] = {
    {"text", 0, &ColourScheme::Text},
    {"command", highlight::CommandColour, &ColourScheme::Command},
    {"keyword", highlight::KeywordColour, &ColourScheme::Keyword},
    {"constant", highlight::ConstantColour, &ColourScheme::Constant},
    {"Cyrillic", highlight::CyrillicColour, &ColourScheme::Cyrillic},
    {"comment", highlight::CommentColour, &ColourScheme::Comment},
    {"string", highlight::StringColour, &ColourScheme::String},
    {"number", highlight::NumberColour, &ColourScheme::Number},
};

} // namespace

class ColourSchemeTest : public QObject {
    Q_OBJECT
private slots:
    void contrastRatio_data();
    void contrastRatio();
    void lightSchemeShowsTheColouringAsItIs();
    void darkSchemeReadable_data();
    void darkSchemeReadable();
    void classesDistinct();
};

// The ratio runs from 1 for equal colours to 21 for black and white, whichever comes first.
void ColourSchemeTest::contrastRatio_data() {
    QTest::addColumn<Colour>("a");
    QTest::addColumn<Colour>("b");
    QTest::addColumn<double>("ratio");
    QTest::newRow("black on white") << base::Rgb(0, 0, 0) << base::Rgb(255, 255, 255) << 21.0;
    QTest::newRow("same colour") << base::Rgb(90, 10, 200) << base::Rgb(90, 10, 200) << 1.0;
    QTest::newRow("either order") << base::Rgb(255, 255, 255) << base::Rgb(0, 0, 0) << 21.0;
    // Grey 119 on white is the well-known 4.48 : 1, just under the bar.
    QTest::newRow("grey 119 on white")
        << base::Rgb(119, 119, 119) << base::Rgb(255, 255, 255) << 4.48;
    // Blue weighs only 0.0722 in the luminance, so the ratio is 1.05 / (0.0722 + 0.05), about
    // 8.59.
    QTest::newRow("pure blue on white") << base::Rgb(0, 0, 255) << base::Rgb(255, 255, 255) << 8.59;
}

void ColourSchemeTest::contrastRatio() {
    QFETCH(Colour, a);
    QFETCH(Colour, b);
    QFETCH(double, ratio);
    // The table's ratios are rounded to two decimals, so an exact comparison would fail.
    QVERIFY2(qAbs(highlight::ContrastRatio(a, b) - ratio) < 0.01,
             qPrintable(QString::number(highlight::ContrastRatio(a, b))));
}

void ColourSchemeTest::lightSchemeShowsTheColouringAsItIs() {
    const ColourScheme& light = highlight::SchemeOf(SchemeKind::Light);
    QCOMPARE(light.Background, base::Rgb(255, 255, 255));
    QCOMPARE(light.Show(base::kAutoColour), base::Rgb(0, 0, 0));
    for (const Class& c : kClasses) {
        // A class's colour can be had in two ways, by mapping the computed colour through Show and
        // by reading the scheme's field. In the light scheme both must give the computed colour
        // itself.
        QCOMPARE(light.Show(c.computed), c.computed);
        QCOMPARE(light.*c.shown, c.computed);
    }
}

// Each row is one colour on one background it meets on the screen: eight classes on two
// backgrounds, then two bracket colours on two marks, then the two kinds of line number on the
// gutter.
void ColourSchemeTest::darkSchemeReadable_data() {
    QTest::addColumn<Colour>("shown");
    QTest::addColumn<Colour>("background");
    const ColourScheme& dark = highlight::SchemeOf(SchemeKind::Dark);
    const std::pair<const char*, Colour> backgrounds[] = {
        {"background", dark.Background},
        {"current line", dark.CurrentLine},
    };
    for (const Class& c : kClasses)
        for (const auto& [where, background] : backgrounds)
            QTest::addRow("%s on the %s", c.name, where) << dark.Show(c.computed) << background;
    // A bracket is shown in the constant colour (the vocabulary's) or as text (square ones).
    for (Colour bracket : {dark.Constant, dark.Text}) {
        // The colour in hex goes into the row's name to tell the two passes of the loop apart in a
        // report.
        QTest::addRow("bracket %06x marked", bracket) << bracket << dark.BracketMatch;
        QTest::addRow("bracket %06x unmatched", bracket) << bracket << dark.BracketMismatch;
    }
    QTest::newRow("line numbers") << dark.GutterText << dark.GutterBackground;
    QTest::newRow("current line's number") << dark.GutterCurrentText << dark.GutterBackground;
}

// 4.5 : 1 is the usual WCAG minimum for text of normal size; grey 119 on white, at 4.48, would
// fail it.
void ColourSchemeTest::darkSchemeReadable() {
    QFETCH(Colour, shown);
    QFETCH(Colour, background);
    const double ratio = highlight::ContrastRatio(shown, background);
    QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio, 'f', 2)));
}

// The addresses tell a class from itself, so both loops must take references: with copies the
// addresses would differ even for the same entry, and its colour would be compared with itself and
// fail.
void ColourSchemeTest::classesDistinct() {
    for (SchemeKind kind : {SchemeKind::Light, SchemeKind::Dark}) {
        const ColourScheme& s = highlight::SchemeOf(kind);
        for (const Class& a : kClasses)
            for (const Class& b : kClasses)
                if (&a != &b)
                    QVERIFY2(s.*a.shown != s.*b.shown, a.name);
    }
}

QTEST_GUILESS_MAIN(ColourSchemeTest)
#include "colour_scheme_test.moc"
