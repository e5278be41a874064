#include "base/codepage.h"
#include "editor/editor_gadget.h"
#include "editor/editor_primitives.h"
#include "editor/highlight_cycle.h"
#include "editor/rich_edit.h"
#include "highlight/highlight_engine.h"
#include "support/random_lines.h"
#include "support/rich_edit_probe.h"
#include "toolkit/toolkit_testing.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <vector>

using base::Colour;
using editor::RichEdit;

namespace {

constexpr int kMainWindow = 0;
constexpr int kNoteEditor = 5;
constexpr int kNameField = 6; // somewhere else for the keyboard focus

using Colours = std::vector<std::vector<Colour>>;

Colours ColoursOf(RichEdit* e) {
    Colours out;
    for (int line = 0; line < e->LineCount(); ++line)
        out.push_back(e->LineColours(line));
    return out;
}

// What a full cycle leaves on the editor's current text, computed line by line by the engine.
Colours FullCycleColours(RichEdit* e) {
    Colours out;
    std::vector<Colour> colours;
    for (int line = 0; line < e->LineCount(); ++line) {
        highlight::HighlightEngine::Vocabulary().ColourLine(e->GetLine(line), colours);
        out.push_back(colours);
    }
    return out;
}

// The first line where two colourings differ, for a readable failure.
QString FirstDifference(RichEdit* e, const Colours& a, const Colours& b) {
    if (a.size() != b.size())
        return QStringLiteral("%1 lines against %2").arg(a.size()).arg(b.size());
    for (size_t line = 0; line < a.size(); ++line) {
        if (a[line] == b[line])
            continue;
        QString where;
        for (size_t i = 0; i < std::max(a[line].size(), b[line].size()); ++i)
            where += i < a[line].size() && i < b[line].size() && a[line][i] == b[line][i]
                         ? QLatin1Char(' ')
                         : QLatin1Char('^');
        return QStringLiteral("line %1:\n  %2\n  %3")
            .arg(line)
            .arg(codepage::ToQString(e->GetLine(int(line))), where);
    }
    return {};
}

std::string ReadCorpus(const QString& name) {
    QFile file(QDir(QStringLiteral(CODALUNE_SOURCE_DIR "/tests/highlight/data")).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

// Typed as key presses, one character each, Russian letters too (keyClicks takes ASCII only).
void Type(QWidget* widget, const QString& text) {
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &release);
    }
}

// Line `line` (from 0), column `column` (from 1) as a character position.
int Position(RichEdit* e, int line, int column) {
    return e->LineIndex(line) + column - 1;
}

} // namespace

class HighlightWidgetTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void engineEqualsReferenceOnCorpus_data();
    void engineEqualsReferenceOnCorpus();
    void engineEqualsReferenceOnRandomLines();
    void incrementalEqualsFullCycle_data();
    void incrementalEqualsFullCycle();
    void keyRepaintsItsLineOnce();
    void linesScrolledIntoViewAreColoured();
    void textLoadingInSlicesIsColouredWhole();

    void caretAndFocusAfterCycleThatRan_data();
    void caretAndFocusAfterCycleThatRan();
    void unchangedTextTouchesNothing();
    void emptiedEditorStoresEmptyText();

    void sameTextSetByProgramIsColouredAgain();
    void fontSwitchKeepsColours();
    void colouringAddsNothingToUndo();
    void typedCharactersStartUncoloured();
    void characterOutsideCodePageKeepsColumns();

private:
    void SetText(const std::string& text) { tk::SetGadgetText(kNoteEditor, text); }

    RichEdit* m_editor = nullptr;
    QWidget* m_window = nullptr;
};

void HighlightWidgetTest::initTestCase() {
    int argc = 0;
    tk::InitToolkit(argc, nullptr);
}

void HighlightWidgetTest::init() {
    editor::ResetHighlightState();
    m_window = tk::OpenWindow(kMainWindow, 0, 0, 940, 640, "Codalune");
    tk::StringGadget(kNameField, 360, 54, 470, 20, "");
    m_editor = editor::EditorGadget(kNoteEditor, 285, 95, 650, 500);
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

void HighlightWidgetTest::cleanup() {
    tk::CloseAllWindows();
    while (tk::WindowEvent() != tk::kEventNone) {
    }
    m_editor = nullptr;
    m_window = nullptr;
}

void HighlightWidgetTest::engineEqualsReferenceOnCorpus_data() {
    QTest::addColumn<QString>("file");
    const QStringList files = QDir(QStringLiteral(CODALUNE_SOURCE_DIR "/tests/highlight/data"))
                                  .entryList({QStringLiteral("*.txt")}, QDir::Files);
    for (const QString& f : files)
        QTest::newRow(qPrintable(f)) << f;
}

void HighlightWidgetTest::engineEqualsReferenceOnCorpus() {
    QFETCH(QString, file);
    const std::string text = ReadCorpus(file);
    QVERIFY(!text.empty());

    SetText(text);
    editor::RunReferenceHighlightCycle(kNoteEditor);
    const Colours reference = ColoursOf(m_editor);
    QCOMPARE(editor::LastHighlightedText(kNoteEditor), m_editor->GetText());

    SetText(text);
    editor::RunHighlightCycle(kNoteEditor);
    const Colours engine = ColoursOf(m_editor);
    QVERIFY2(engine == reference, qPrintable(FirstDifference(m_editor, engine, reference)));
    // The reset pass paints everything, so no character is left in the automatic colour.
    for (const auto& line : engine)
        QVERIFY(std::find(line.begin(), line.end(), base::kAutoColour) == line.end());
}

void HighlightWidgetTest::engineEqualsReferenceOnRandomLines() {
    RandomLines lines(7);
    for (int round = 0; round < 4; ++round) {
        std::string text;
        for (int i = 0; i < 150; ++i)
            text += lines.Line() + "\r\n";
        SetText(text);
        editor::RunReferenceHighlightCycle(kNoteEditor);
        const Colours reference = ColoursOf(m_editor);
        SetText(text);
        editor::RunHighlightCycle(kNoteEditor);
        const Colours engine = ColoursOf(m_editor);
        QVERIFY2(engine == reference, qPrintable(FirstDifference(m_editor, engine, reference)));
    }
}

void HighlightWidgetTest::incrementalEqualsFullCycle_data() {
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("steps");
    QTest::addColumn<bool>("longLines");
    QTest::newRow("40 lines") << 0 << 400 << false;
    // Most of its lines are off screen and never shown: their colours are only computed when
    // they are read.
    QTest::newRow("1 MB record") << 1024 * 1024 << 60 << false;
    // Lines over the editor's limit are held in rows; edits fall on the rows' joins too.
    QTest::newRow("long lines") << 0 << 200 << true;
}

void HighlightWidgetTest::incrementalEqualsFullCycle() {
    QFETCH(int, bytes);
    QFETCH(int, steps);
    QFETCH(bool, longLines);
    RandomLines lines(11);
    std::string text;
    for (int i = 0; bytes > 0 ? int(text.size()) < bytes : i < 40; ++i) {
        std::string line = lines.Line();
        while (longLines && i % 8 == 3 && int(line.size()) <= editor::RichEdit::kLongLine + 500)
            line += " " + lines.Line();
        text += line + "\r\n";
    }
    SetText(text);
    editor::RunHighlightCycle(kNoteEditor);
    m_editor->setFocus();

    for (int step = 0; step < steps; ++step) {
        const int count = editor::RichEditProbe::Document(m_editor)->characterCount() - 1;
        const int at = lines.Pick(count + 1);
        m_editor->SetSelection(at, at);
        QString what;
        switch (lines.Pick(7)) {
        case 0: // typing, through the keyboard
            what = QStringLiteral("type");
            Type(m_editor, codepage::ToQString(lines.Line()).left(6));
            break;
        case 1: // a new line
            what = QStringLiteral("return");
            QTest::keyClick(m_editor, Qt::Key_Return);
            break;
        case 2: // deleting backwards and forwards, across line breaks too
            what = QStringLiteral("delete");
            for (int i = lines.Pick(4); i >= 0; --i)
                QTest::keyClick(m_editor, i % 2 ? Qt::Key_Backspace : Qt::Key_Delete);
            break;
        case 3: { // deleting a selection
            what = QStringLiteral("cut");
            m_editor->SetSelection(at, std::min(count, at + lines.Pick(60)));
            m_editor->ReplaceSelection({});
            break;
        }
        case 4: { // pasting lines
            what = QStringLiteral("paste");
            std::string pasted = lines.Line();
            for (int i = lines.Pick(3); i > 0; --i)
                pasted += "\r\n" + lines.Line();
            m_editor->ReplaceSelection(pasted);
            break;
        }
        default:
            what = QStringLiteral("undo");
            m_editor->UndoEdit();
            break;
        }
        // Mostly a cycle after each edit, as the event loop runs it; now and then several
        // edits before one.
        if (lines.Pick(4) != 0) {
            editor::RunHighlightCycle(kNoteEditor);
            const Colours actual = ColoursOf(m_editor);
            const Colours expected = FullCycleColours(m_editor);
            QVERIFY2(actual == expected,
                     qPrintable(QStringLiteral("step %1 (%2): %3")
                                    .arg(step)
                                    .arg(what, FirstDifference(m_editor, actual, expected))));
        }
    }

    // And the reference agrees with what the edits left (on the small record: the reference
    // takes minutes over a megabyte, and long over long lines).
    if (bytes > 0 || longLines)
        return;
    editor::RunHighlightCycle(kNoteEditor);
    const Colours incremental = ColoursOf(m_editor);
    SetText(m_editor->GetText());
    editor::ResetHighlightState(); // the passes colour only text that differs from the last
    editor::RunReferenceHighlightCycle(kNoteEditor);
    const Colours reference = ColoursOf(m_editor);
    QVERIFY2(incremental == reference,
             qPrintable(FirstDifference(m_editor, incremental, reference)));
}

// What a paint covers, and how often it comes.
class PaintLog : public QObject {
public:
    QList<QRect> rects;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            rects << static_cast<QPaintEvent*>(event)->rect();
        return false;
    }
};

void HighlightWidgetTest::keyRepaintsItsLineOnce() {
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "If Delay(" + std::to_string(i) + ") : EndIf\r\n";
    SetText(text);
    editor::RunHighlightCycle(kNoteEditor);
    m_editor->setFocus();
    m_editor->SetSelection(m_editor->LineIndex(5) + 2, m_editor->LineIndex(5) + 2);
    QCoreApplication::processEvents();
    PaintLog log;
    editor::RichEditProbe::Viewport(m_editor)->installEventFilter(&log);

    // "IfDelay": the word on the line loses its colour. The event loop's order: the key, the
    // cycle, then whatever repaint is pending.
    QTest::keyClick(m_editor, Qt::Key_Backspace);
    editor::RunHighlightCycle(kNoteEditor);
    QCoreApplication::processEvents();
    QCOMPARE(log.rects.size(), 1);
    const QRect line = editor::RichEditProbe::View(m_editor)->cursorRect();
    QVERIFY2(log.rects[0].height() <= 2 * line.height(),
             qPrintable(QStringLiteral("repainted %1 pixels high").arg(log.rects[0].height())));
    QVERIFY(log.rects[0].intersects(line));
    QCOMPARE(m_editor->ColourAt(5, 0), Colour(0));
    editor::RichEditProbe::Viewport(m_editor)->removeEventFilter(&log);
}

void HighlightWidgetTest::linesScrolledIntoViewAreColoured() {
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "Delay(" + std::to_string(i) + codepage::Ansi(u8") ; Пауза\r\n");
    SetText(text);
    editor::RunHighlightCycle(kNoteEditor);
    QCoreApplication::processEvents();
    PaintLog log;
    editor::RichEditProbe::Viewport(m_editor)->installEventFilter(&log);
    editor::RichEditProbe::View(m_editor)->verticalScrollBar()->setValue(
        editor::RichEditProbe::View(m_editor)->verticalScrollBar()->maximum() / 2);
    // Whatever repaint the paint itself asked for would come within these few milliseconds.
    QTest::qWait(30);
    // The lines that came into view were coloured in the paint that showed them: no second one.
    QCOMPARE(log.rects.size(), 1);
    // Three lines further down: the rest of the view moves, and only what came into view is
    // painted (colours put on a line lay it out anew, which must not repaint the whole view).
    log.rects.clear();
    const int lineHeight = m_editor->fontMetrics().lineSpacing();
    editor::RichEditProbe::View(m_editor)->verticalScrollBar()->setValue(
        editor::RichEditProbe::View(m_editor)->verticalScrollBar()->value() + 3);
    QTest::qWait(30);
    int painted = 0;
    for (const QRect& r : log.rects)
        painted += r.height();
    QVERIFY2(
        painted <= 5 * lineHeight,
        qPrintable(
            QStringLiteral("%1 paints, %2 pixels high in all").arg(log.rects.size()).arg(painted)));
    editor::RichEditProbe::Viewport(m_editor)->removeEventFilter(&log);
    // What is on screen carries the engine's colours as formats of its lines.
    const int top = m_editor->LineFromChar(editor::RichEditProbe::PositionOf(
        m_editor,
        editor::RichEditProbe::View(m_editor)->cursorForPosition(QPoint(4, 4)).position()));
    for (int line = top; line < top + 10; ++line) {
        std::vector<Colour> expected;
        highlight::HighlightEngine::Vocabulary().ColourLine(m_editor->GetLine(line), expected);
        const int at = editor::RichEditProbe::DocumentPosition(m_editor, m_editor->LineIndex(line));
        const QTextBlock b = editor::RichEditProbe::Document(m_editor)->findBlock(at);
        const int from = at - b.position();
        const int to = from + int(expected.size());
        int runs = 0;
        for (const QTextLayout::FormatRange& r : b.layout()->formats()) {
            if (r.start + r.length <= from || r.start >= to)
                continue; // another line's
            ++runs;
            const Colour c = expected[size_t(std::max(r.start, from) - from)];
            QCOMPARE(r.format.foreground().color(),
                     QColor(base::RedOf(c), base::GreenOf(c), base::BlueOf(c)));
        }
        QVERIFY2(runs > 0, qPrintable(QStringLiteral("line %1 shows no colours").arg(line)));
    }
}

void HighlightWidgetTest::textLoadingInSlicesIsColouredWhole() {
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "Delay(" + std::to_string(i) + codepage::Ansi(u8") ; Пауза\r\n");
    m_editor->SetLoadSlices(2000, 5000);
    SetText(text);
    QVERIFY(m_editor->IsLoading());
    editor::RunHighlightCycle(kNoteEditor);
    QVERIFY(editor::TextChanged);
    // A selection the user makes meanwhile: the slices are no change of the text, so the cycles
    // between them leave it alone.
    m_editor->SetSelection(3, 8);
    int cycles = 0;
    while (m_editor->IsLoading()) {
        QCoreApplication::processEvents();
        editor::RunHighlightCycle(kNoteEditor);
        QVERIFY(!editor::TextChanged);
        ++cycles;
    }
    QVERIFY(cycles > 5);
    QCOMPARE(m_editor->GetSelection().cpMin, 3);
    QCOMPARE(m_editor->GetSelection().cpMax, 8);
    QCOMPARE(m_editor->GetText(), text);
    QVERIFY(!editor::RichEditProbe::Document(m_editor)->isUndoAvailable());
    // Every line, those that came in slices too, carries the engine's colours, and those
    // scrolled into view show them.
    const Colours actual = ColoursOf(m_editor);
    const Colours expected = FullCycleColours(m_editor);
    QVERIFY2(actual == expected, qPrintable(FirstDifference(m_editor, actual, expected)));
    editor::RichEditProbe::View(m_editor)->verticalScrollBar()->setValue(
        editor::RichEditProbe::View(m_editor)->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    const QTextBlock last = editor::RichEditProbe::Document(m_editor)->findBlock(
        editor::RichEditProbe::DocumentPosition(m_editor, m_editor->LineIndex(2999)));
    QVERIFY(!last.layout()->formats().isEmpty());
}

void HighlightWidgetTest::caretAndFocusAfterCycleThatRan_data() {
    QTest::addColumn<bool>("reference");
    QTest::addColumn<int>("anchorLine");
    QTest::addColumn<int>("anchorColumn");
    QTest::addColumn<int>("caretLine");
    QTest::addColumn<int>("caretColumn");
    QTest::addColumn<int>("expectedLine");
    QTest::addColumn<int>("expectedColumn");
    // Text: "Delay(500)" / "If x = 1 : EndIf" / "" / "; Пауза". Lines from 0, columns from 1.
    for (bool reference : {false, true}) {
        const char* tag = reference ? "reference: " : "engine: ";
        const auto row = [&](const char* name, int al, int ac, int cl, int cc, int el, int ec) {
            QTest::newRow(qPrintable(QString::fromLatin1(tag) + QString::fromLatin1(name)))
                << reference << al << ac << cl << cc << el << ec;
        };
        row("caret at the end of a line stays", 1, 17, 1, 17, 1, 17);
        row("caret inside a line stays", 0, 4, 0, 4, 0, 4);
        row("caret on an empty line stays", 2, 1, 2, 1, 2, 1);
        row("selection within a line: caret at its end", 1, 4, 1, 9, 1, 9);
        row("backward selection within a line: caret at its end", 1, 9, 1, 4, 1, 9);
        row("selection over lines: caret at the start of its first line", 0, 7, 1, 3, 0, 1);
        row("selection to the last line: start of the first", 1, 2, 3, 4, 1, 1);
    }
}

void HighlightWidgetTest::caretAndFocusAfterCycleThatRan() {
    QFETCH(bool, reference);
    QFETCH(int, anchorLine);
    QFETCH(int, anchorColumn);
    QFETCH(int, caretLine);
    QFETCH(int, caretColumn);
    QFETCH(int, expectedLine);
    QFETCH(int, expectedColumn);

    SetText(codepage::Ansi(u8"Delay(500)\r\nIf x = 1 : EndIf\r\n\r\n; Пауза"));
    QTextCursor c = editor::RichEditProbe::View(m_editor)->textCursor();
    c.setPosition(Position(m_editor, anchorLine, anchorColumn));
    c.setPosition(Position(m_editor, caretLine, caretColumn), QTextCursor::KeepAnchor);
    editor::RichEditProbe::View(m_editor)->setTextCursor(c);
    tk::SetActiveGadget(kNameField);
    QCOMPARE(QApplication::focusWidget(), tk::GadgetID(kNameField));

    if (reference)
        editor::RunReferenceHighlightCycle(kNoteEditor);
    else
        editor::RunHighlightCycle(kNoteEditor);

    QVERIFY(editor::TextChanged);
    QVERIFY(!m_editor->HasSelection());
    QCOMPARE(editor::RichEditProbe::View(m_editor)->textCursor().position(),
             Position(m_editor, expectedLine, expectedColumn));
    QCOMPARE(QApplication::focusWidget(),
             static_cast<QWidget*>(editor::RichEditProbe::View(m_editor)));
    QVERIFY(m_editor->isEnabled());
    QCOMPARE(editor::LastHighlightedText(kNoteEditor), m_editor->GetText());
}

void HighlightWidgetTest::unchangedTextTouchesNothing() {
    SetText("If Delay(1) : EndIf\r\nDelay(2)");
    editor::RunHighlightCycle(kNoteEditor);
    const Colours coloured = ColoursOf(m_editor);

    // Select all, as the editor menu does, and put the focus elsewhere.
    m_editor->SetSelection(0, -1);
    tk::SetActiveGadget(kNameField);
    for (int i = 0; i < 3; ++i) {
        editor::RunHighlightCycle(kNoteEditor);
        QVERIFY(!editor::TextChanged);
        QCOMPARE(m_editor->GetSelection().cpMin, 0);
        QCOMPARE(m_editor->GetSelection().cpMax,
                 editor::RichEditProbe::Document(m_editor)->characterCount() - 1);
        QCOMPARE(QApplication::focusWidget(), tk::GadgetID(kNameField));
        QVERIFY(ColoursOf(m_editor) == coloured);
    }
    // The reference's gate agrees.
    editor::RunReferenceHighlightCycle(kNoteEditor);
    QVERIFY(!editor::TextChanged);
    QVERIFY(m_editor->HasSelection());
    QCOMPARE(QApplication::focusWidget(), tk::GadgetID(kNameField));
}

void HighlightWidgetTest::emptiedEditorStoresEmptyText() {
    SetText("Delay(1)");
    editor::RunHighlightCycle(kNoteEditor);
    QCOMPARE(editor::LastHighlightedText(kNoteEditor), std::string("Delay(1)"));
    m_editor->SetSelection(0, -1);
    m_editor->ReplaceSelection({});
    editor::RunHighlightCycle(kNoteEditor);
    QVERIFY(editor::TextChanged);
    QCOMPARE(editor::LastHighlightedText(kNoteEditor), std::string());
    QCOMPARE(editor::GetLineCount(kNoteEditor), 0);
}

void HighlightWidgetTest::sameTextSetByProgramIsColouredAgain() {
    // A click on a record raises two events, and the second opens the record again: the same
    // text set once more must not stay uncoloured.
    const std::string body = ReadCorpus(QStringLiteral("window_events.txt"));
    SetText(body);
    editor::RunHighlightCycle(kNoteEditor);
    const Colours coloured = ColoursOf(m_editor);
    QCOMPARE(m_editor->ColourAt(0, 0), highlight::CyrillicColour);

    SetText(body);
    QCOMPARE(m_editor->ColourAt(0, 0), base::kAutoColour);
    tk::SetActiveGadget(kNameField);
    editor::RunHighlightCycle(kNoteEditor);
    QVERIFY(ColoursOf(m_editor) == coloured);
    // A cycle that ran, like the one after the first opening: the focus goes to the editor.
    QVERIFY(editor::TextChanged);
    QCOMPARE(QApplication::focusWidget(),
             static_cast<QWidget*>(editor::RichEditProbe::View(m_editor)));
    QCOMPARE(editor::LastHighlightedText(kNoteEditor), m_editor->GetText());

    // And only once: the next event finds nothing to do.
    editor::RunHighlightCycle(kNoteEditor);
    QVERIFY(!editor::TextChanged);
}

void HighlightWidgetTest::fontSwitchKeepsColours() {
    SetText("OpenWindow(0, 10, 20, 300, 200, Title$)\r\nDelay(5)");
    editor::RunHighlightCycle(kNoteEditor);
    const Colours coloured = ColoursOf(m_editor);
    QCOMPARE(m_editor->ColourAt(1, 0), highlight::KeywordColour);

    for (const char* face : {"Courier New", "Courier"}) {
        QVERIFY(tk::LoadFont(17, face, 10, tk::kFontHighQuality));
        tk::SetGadgetFont(kNoteEditor, 17);
        QVERIFY(ColoursOf(m_editor) == coloured);
        editor::RunHighlightCycle(kNoteEditor);
        QVERIFY(ColoursOf(m_editor) == coloured);
    }
}

void HighlightWidgetTest::colouringAddsNothingToUndo() {
    QTextDocument* doc = editor::RichEditProbe::Document(m_editor);
    SetText("If a\r\nEndIf");
    editor::RunHighlightCycle(kNoteEditor);
    QVERIFY(!doc->isUndoAvailable());
    editor::RunReferenceHighlightCycle(kNoteEditor); // nothing to do: same text
    SetText("If a\r\nEndIf ");
    editor::RunReferenceHighlightCycle(kNoteEditor);
    QVERIFY2(!doc->isUndoAvailable(), "colouring through the selection entered the history");

    // One typed character, coloured by a cycle, is undone by one undo: the text comes back, not
    // some colour.
    m_editor->setFocus();
    m_editor->SetSelection(4, 4);
    QTest::keyClick(m_editor, '(');
    editor::RunHighlightCycle(kNoteEditor);
    QCOMPARE(m_editor->GetLine(0), std::string("If a("));
    QCOMPARE(m_editor->ColourAt(0, 4), highlight::ConstantColour);
    m_editor->UndoEdit();
    QCOMPARE(m_editor->GetText(), std::string("If a\r\nEndIf "));
    QVERIFY(!doc->isUndoAvailable());
    editor::RunHighlightCycle(kNoteEditor);
    QVERIFY(ColoursOf(m_editor) == FullCycleColours(m_editor));
}

void HighlightWidgetTest::typedCharactersStartUncoloured() {
    SetText("Delay If");
    editor::RunHighlightCycle(kNoteEditor);
    m_editor->setFocus();
    m_editor->SetSelection(5, 5); // right after "Delay"
    QTest::keyClicks(m_editor, QStringLiteral("x"));
    QCOMPARE(m_editor->GetLine(0), std::string("Delayx If"));
    QCOMPARE(m_editor->ColourAt(0, 5), base::kAutoColour);
    QCOMPARE(m_editor->ColourAt(0, 4), highlight::KeywordColour); // until the cycle
    editor::RunHighlightCycle(kNoteEditor);
    for (int i = 0; i < 6; ++i)
        QCOMPARE(m_editor->ColourAt(0, i), Colour(0));
    QCOMPARE(m_editor->ColourAt(0, 7), highlight::KeywordColour);

    // Before the "If": the new character and the word after it.
    m_editor->SetSelection(7, 7);
    QTest::keyClicks(m_editor, QStringLiteral("("));
    QCOMPARE(m_editor->ColourAt(0, 7), base::kAutoColour);
    editor::RunHighlightCycle(kNoteEditor);
    QCOMPARE(m_editor->ColourAt(0, 7), highlight::ConstantColour);
    QCOMPARE(m_editor->ColourAt(0, 8), highlight::KeywordColour);
}

void HighlightWidgetTest::characterOutsideCodePageKeepsColumns() {
    // An emoji takes two positions in the control but comes out of it as one "?": the colours
    // after it must still land on their own characters.
    m_editor->ReplaceSelectionText(QStringLiteral("If ") + QString::fromUtf8("\xF0\x9F\x98\x80") +
                                   QStringLiteral(" Delay(1)"));
    editor::RunHighlightCycle(kNoteEditor);
    const std::vector<Colour> colours = m_editor->LineColours(0);
    QCOMPARE(colours.size(), size_t(14));
    const Colour g = highlight::KeywordColour, b = highlight::ConstantColour;
    const std::vector<Colour> expected = {g, g, 0, 0, 0, 0, g, g, g, g, g, b, b, b};
    QVERIFY(colours == expected);
}

QTEST_MAIN(HighlightWidgetTest)
#include "highlight_widget_test.moc"
