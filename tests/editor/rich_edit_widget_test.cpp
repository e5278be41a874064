// The editor control on the offscreen platform: bodies with NUL bytes go in and come out byte
// for byte, the unsaved-edits mark answers exactly as a comparison of the texts would, and the
// colours of a line stay on their characters through pasted line breaks and characters that
// take two positions. A text that loads in slices answers as the whole text from the start, and
// every edit, read or question acts on the whole text.

#include "base/codepage.h"
#include "editor/editor_gadget.h"
#include "editor/editor_primitives.h"
#include "editor/rich_edit.h"
#include "support/event_count.h"
#include "support/rich_edit_probe.h"
#include "toolkit/toolkit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <random>

using base::Colour;
using editor::RichEdit;

namespace {

constexpr int kEditor = 5;
const Colour kRed = base::Rgb(200, 0, 0);
const Colour kBlue = base::Rgb(0, 0, 200);

RichEdit* Editor() {
    return qobject_cast<RichEdit*>(tk::GadgetID(kEditor));
}

// Twelve lines with NULs and line breaks of all three kinds; loaded in slices of a few bytes, so
// that slices end on every kind of character, a CR LF break included.
const std::string kLoading("alpha\r\nbeta\0x\r\n\r\ngamma delta\ndelta\repsilon\r\nzeta\r\n"
                           "eta theta\r\niota\r\n\r\nkappa\r\nlambda",
                           82);
// The same as GetText gives it back: CR LF between lines.
const std::string kLoaded("alpha\r\nbeta\0x\r\n\r\ngamma delta\r\ndelta\r\nepsilon\r\nzeta\r\n"
                          "eta theta\r\niota\r\n\r\nkappa\r\nlambda",
                          84);

void SetLoading(RichEdit* e, std::size_t first, std::size_t each) {
    e->SetLinesPerBlock(1); // every line break may end a slice
    e->SetLoadSlices(first, each);
    e->SetText(kLoading);
}

// A line of `length` characters that tells its positions apart: digits and Cyrillic letters.
std::string LongLine(int length, char first = '0') {
    const std::string letters = codepage::Ansi(u8"абвгдежзий");
    std::string line(size_t(length), ' ');
    for (int i = 0; i < length; ++i)
        line[size_t(i)] = (i / 10) % 2 ? letters[size_t(i % 10)] : char(first + i % 10);
    return line;
}

// How many blocks of the document hold a line of `length` characters.
int BlocksOfLine(int length) {
    const int r = RichEdit::kRowLength;
    return length > RichEdit::kLongLine ? (length + r - 1) / r : 1;
}

// The text as the control counts it: one position for each line break.
std::string Positions(std::string text) {
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.erase(at, 1);
    return text;
}

std::string Breaks(const std::string& positions) {
    std::string text;
    for (char c : positions)
        text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return text;
}

QString Map(int line) {
    QString map;
    for (Colour c : Editor()->LineColours(line))
        map += c == kRed ? QLatin1Char('r') : c == kBlue ? QLatin1Char('b') : QLatin1Char('.');
    return map;
}

} // namespace

class RichEditTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        QWidget* window = tk::OpenWindow(0, 0, 0, 700, 400, "Editor");
        editor::EditorGadget(kEditor, 20, 30, 650, 300);
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    void cleanup() { tk::CloseAllWindows(); }

    void nulBytesRoundTrip() {
        const std::string body("first part\r\nsecond\0hidden after NUL\r\nmore lines\r\n", 49);
        tk::SetGadgetText(kEditor, body);
        // Shown whole, the NUL as a visible sign.
        QCOMPARE(Editor()->toPlainText().split(QLatin1Char('\n')).at(1),
                 QStringLiteral("second") + QChar(codepage::kNulPlaceholder) +
                     QStringLiteral("hidden after NUL"));
        QCOMPARE(tk::GetGadgetText(kEditor), body);
        QCOMPARE(editor::GetEditorText(kEditor), body);
        QCOMPARE(Editor()->GetLine(1), std::string("second\0hidden after NUL", 23));
        // An edit elsewhere keeps it; a selection over it copies it.
        Editor()->SetSelection(0, 0);
        Editor()->ReplaceSelection("x");
        QCOMPARE(tk::GetGadgetText(kEditor), "x" + body);
        Editor()->SetSelection(Editor()->LineIndex(1) + 6, Editor()->LineIndex(1) + 8);
        QCOMPARE(Editor()->SelectedText(), std::string("\0h", 2));
        // And the code page takes the placeholder back as NUL, wherever it comes from.
        QCOMPARE(codepage::FromUnicode(codepage::kNulPlaceholder), 0);
        QVERIFY(codepage::Unrepresentable(QString(QChar(codepage::kNulPlaceholder))).isEmpty());
    }

    void modifiedMark_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("modified");
        QTest::newRow("nothing done") << "" << false;
        QTest::newRow("a character typed") << "type" << true;
        QTest::newRow("typed, then undone") << "type,undo" << false;
        QTest::newRow("a line break typed and taken away") << "return,backspace" << false;
        QTest::newRow("a character replaced by itself") << "same" << false;
        QTest::newRow("a character the code page lacks in place of a question mark")
            << "emoji" << true;
        QTest::newRow("all text removed") << "clear" << true;
        QTest::newRow("the same text set again") << "set same" << false;
        QTest::newRow("another text set") << "set other" << true;
        QTest::newRow("typed, then marked") << "type,mark" << false;
        QTest::newRow("marked, typed, undone to before the mark") << "type,mark,undo" << true;
    }
    void modifiedMark() {
        QFETCH(QString, edit);
        QFETCH(bool, modified);
        RichEdit* e = Editor();
        const std::string text = "Delay(1) ?\r\nIf a\r\n\r\nEndIf";
        e->SetText(text);
        e->MarkUnmodified();
        QVERIFY(!e->IsModified());
        e->setFocus();
        for (const QString& step : edit.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (step == QLatin1String("type")) {
                e->SetSelection(e->LineIndex(1) + 2, e->LineIndex(1) + 2);
                QTest::keyClicks(e, QStringLiteral("b"));
            } else if (step == QLatin1String("undo")) {
                e->UndoEdit();
            } else if (step == QLatin1String("return")) {
                e->SetSelection(3, 3);
                QTest::keyClick(e, Qt::Key_Return);
            } else if (step == QLatin1String("backspace")) {
                QTest::keyClick(e, Qt::Key_Backspace);
            } else if (step == QLatin1String("same")) {
                e->SetSelection(0, 1);
                e->ReplaceSelection("D");
            } else if (step == QLatin1String("emoji")) {
                e->SetSelection(9, 10);
                e->ReplaceSelectionText(QString::fromUtf8("\xF0\x9F\x98\x80"));
                QCOMPARE(e->GetText(), text); // the same 8-bit text, yet not the same text
            } else if (step == QLatin1String("clear")) {
                e->SetSelection(0, -1);
                e->ReplaceSelection({});
            } else if (step == QLatin1String("set same")) {
                e->SetText(text);
            } else if (step == QLatin1String("set other")) {
                e->SetText(text + "x");
            } else if (step == QLatin1String("mark")) {
                e->MarkUnmodified();
            }
        }
        QCOMPARE(e->IsModified(), modified);
    }

    void loadingAnswersForTheWholeText_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("each");
        for (int first : {2, 5, 7, 13, 40})
            for (int each : {2, 3, 8})
                QTest::addRow("first %d, each %d", first, each) << first << each;
    }
    void loadingAnswersForTheWholeText() {
        QFETCH(int, first);
        QFETCH(int, each);
        RichEdit* e = Editor();
        SetLoading(e, std::size_t(first), std::size_t(each));
        QVERIFY(e->IsLoading());
        QVERIFY(editor::RichEditProbe::Document(e)->blockCount() < 12);
        // What needs no text is answered for the whole of it without loading it.
        QCOMPARE(e->LineCount(), 12);
        QCOMPARE(e->TextLength(), int(kLoaded.size()));
        e->MarkUnmodified();
        e->MarkColoured();
        QVERIFY(!e->IsModified());
        QVERIFY(!e->DiffersFromColoured());
        QVERIFY(e->IsLoading());
        // The idle slices bring the rest in, unseen by the undo history and the marks.
        QTRY_VERIFY(!e->IsLoading());
        QCOMPARE(e->GetText(), kLoaded);
        QCOMPARE(e->LineCount(), 12);
        QVERIFY(!e->IsModified());
        QVERIFY(!e->DiffersFromColoured());
        QVERIFY(!editor::RichEditProbe::Document(e)->isUndoAvailable());
        QCOMPARE(e->GetLine(3), std::string("gamma delta"));
    }

    void whileLoadingActsOnTheWholeText_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("modified");
        const QByteArray loaded(kLoaded.data(), qsizetype(kLoaded.size()));
        QTest::newRow("read the text") << "read" << loaded << false;
        QTest::newRow("read the last line") << "last line" << loaded << false;
        QTest::newRow("the plain text, as a save checks it") << "plain" << loaded << false;
        QTest::newRow("a key at the end of what is shown")
            << "key" << QByteArray(loaded).insert(int(kLoaded.find("\r\n\r\n")), 'x') << true;
        QTest::newRow("a key, then undo twice") << "key,undo,undo" << loaded << false;
        QTest::newRow("Ctrl+A, then a key") << "all,key" << QByteArray("x") << true;
        QTest::newRow("select all by lines, then a key") << "lines,key" << QByteArray("x") << true;
        QTest::newRow("Ctrl+End, then a key") << "end,key" << loaded + "x" << true;
        QTest::newRow("a paste") << "paste"
                                 << "pasted" + loaded << true;
        QTest::newRow("another text set") << "set" << QByteArray("other\r\ntext") << true;
        // The same text again goes on loading; one a byte apart at its end is put in anew.
        QTest::newRow("the same text set again") << "set same" << loaded << false;
        QTest::newRow("the text with its last letter changed")
            << "set last" << QByteArray(loaded).replace("lambda", "lambdA") << true;
    }
    void whileLoadingActsOnTheWholeText() {
        QFETCH(QString, action);
        QFETCH(QByteArray, text);
        QFETCH(bool, modified);
        RichEdit* e = Editor();
        SetLoading(e, 10, 4); // "alpha", "beta.x" shown; the caret at the end of them
        e->MarkUnmodified();
        e->setFocus();
        e->SetSelection(editor::RichEditProbe::Document(e)->characterCount() - 1,
                        editor::RichEditProbe::Document(e)->characterCount() - 1);
        QVERIFY(e->IsLoading());
        for (const QString& step : action.split(QLatin1Char(','))) {
            if (step == QLatin1String("read"))
                QCOMPARE(e->GetText(), kLoaded);
            else if (step == QLatin1String("last line"))
                QCOMPARE(e->GetLine(11), std::string("lambda"));
            else if (step == QLatin1String("plain"))
                QCOMPARE(e->toPlainText().count(QLatin1Char('\n')), 11);
            else if (step == QLatin1String("key"))
                QTest::keyClicks(e, QStringLiteral("x"));
            else if (step == QLatin1String("undo"))
                e->UndoEdit();
            else if (step == QLatin1String("all"))
                QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
            else if (step == QLatin1String("lines"))
                editor::SelectRange(kEditor, 0, 1, -1, -1);
            else if (step == QLatin1String("end"))
                QTest::keyClick(e, Qt::Key_End, Qt::ControlModifier);
            else if (step == QLatin1String("paste")) {
                e->SetSelection(0, 0);
                e->ReplaceSelection("pasted");
            } else if (step == QLatin1String("set")) {
                e->SetText("other\r\ntext");
            } else if (step == QLatin1String("set same")) {
                e->SetText(kLoading);
                QVERIFY(e->IsLoading());
                QCOMPARE(e->GetSelection().cpMax, 0); // the caret at the start, as for any text
            } else if (step == QLatin1String("set last")) {
                e->SetText(kLoading.substr(0, kLoading.size() - 1) + "A");
            }
        }
        QTRY_VERIFY(!e->IsLoading());
        QCOMPARE(QByteArray::fromStdString(e->GetText()), text);
        QCOMPARE(e->IsModified(), modified);
    }

    void loadingKeepsCaretAndView() {
        RichEdit* e = Editor();
        std::string text;
        for (int i = 0; i < 400; ++i)
            text += "line " + std::to_string(i) + "\r\n";
        e->SetLoadSlices(1500, 300);
        e->SetText(text);
        QVERIFY(e->IsLoading());
        // Moving the caret through what is in needs none of the rest.
        e->setFocus();
        QTest::keyClick(e, Qt::Key_Down);
        QTest::keyClick(e, Qt::Key_PageDown);
        QTest::keyClick(e, Qt::Key_Right, Qt::ShiftModifier);
        QVERIFY(e->IsLoading());
        QVERIFY(e->LineFromChar(e->GetSelection().cpMax) > 2);
        QVERIFY(e->HasSelection());
        // The caret at the very end of what is shown, a selection up to it, the view scrolled.
        const int end = editor::RichEditProbe::Document(e)->characterCount() - 1;
        QTextCursor c = editor::RichEditProbe::View(e)->textCursor();
        c.setPosition(end - 3);
        c.setPosition(end, QTextCursor::KeepAnchor);
        editor::RichEditProbe::View(e)->setTextCursor(c);
        editor::RichEditProbe::View(e)->verticalScrollBar()->setValue(20);
        QTRY_VERIFY(!e->IsLoading());
        QCOMPARE(editor::RichEditProbe::View(e)->textCursor().anchor(), end - 3);
        QCOMPARE(editor::RichEditProbe::View(e)->textCursor().position(), end);
        QCOMPARE(editor::RichEditProbe::View(e)->verticalScrollBar()->value(), 20);
        QCOMPARE(e->LineCount(), 401);
        QVERIFY(editor::RichEditProbe::View(e)->verticalScrollBar()->maximum() > 350);
    }

    void longLinesAreShownInThePlainColour_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("shown");
        QTest::newRow("a line at the limit") << RichEdit::kLongLine << true;
        QTest::newRow("a line over it") << RichEdit::kLongLine + 1 << false;
    }
    void longLinesAreShownInThePlainColour() {
        QFETCH(int, length);
        QFETCH(bool, shown);
        RichEdit* e = Editor();
        e->SetText(std::string(size_t(length), 'a') + "\r\nshort");
        e->SetLineColours(0, std::vector<Colour>(size_t(length), kRed));
        QCoreApplication::processEvents();
        // The colours are kept either way; only the line's layout leaves them out.
        QCOMPARE(e->ColourAt(0, length - 1), kRed);
        QCOMPARE(editor::RichEditProbe::Document(e)->firstBlock().layout()->formats().isEmpty(),
                 !shown);
        // Whatever font the editor gets, it lays text out unshaped and without kerning.
        QFont font(QStringLiteral("DejaVu Sans Mono"), 12);
        font.setKerning(true);
        e->setFont(font);
        QVERIFY(e->font().styleStrategy() & QFont::PreferNoShaping);
        QVERIFY(!e->font().kerning());
        QCOMPARE(e->font().pointSize(), 12);
    }

    // Short lines share blocks of the document; whatever the control answers is of the lines,
    // checked against the text itself after every edit of a random series.
    void linesAnswerAsTheText_data() {
        QTest::addColumn<int>("linesPerBlock");
        QTest::addColumn<int>("longEvery"); // every n-th line over the grouping's limit
        QTest::newRow("8 lines a block") << 8 << 0;
        QTest::newRow("3 lines a block, some longer lines") << 3 << 5;
        QTest::newRow("8 lines a block, a line over the editor's limit") << 8 << 23;
    }
    void linesAnswerAsTheText() {
        QFETCH(int, linesPerBlock);
        QFETCH(int, longEvery);
        RichEdit* e = Editor();
        e->SetLinesPerBlock(linesPerBlock);
        std::mt19937 random(7);
        std::string text;
        const char* const breaks[] = {"\r\n", "\n", "\r"};
        for (int i = 0; i < 60; ++i) {
            int length = int(random() % 12);
            if (longEvery && i % longEvery == 3)
                length = i % 23 == 3 ? RichEdit::kLongLine + 40 : 300;
            text += LongLine(length, char('0' + i % 10));
            if (i < 59)
                text += breaks[random() % 3];
        }
        e->SetText(text);
        QVERIFY(editor::RichEditProbe::Document(e)->blockCount() < 60);
        e->setFocus();
        for (int step = 0; step <= 40; ++step) {
            const std::string positions = Positions(e->GetText());
            std::vector<int> starts{0};
            for (size_t i = 0; i < positions.size(); ++i)
                if (positions[i] == '\n')
                    starts.push_back(int(i) + 1);
            QCOMPARE(e->LineCount(), int(starts.size()));
            QCOMPARE(e->TextLength(), int(Breaks(positions).size()));
            for (int line = 0; line < int(starts.size()); ++line) {
                const int end = line + 1 < int(starts.size()) ? starts[size_t(line) + 1] - 1
                                                              : int(positions.size());
                QCOMPARE(e->LineIndex(line), starts[size_t(line)]);
                QCOMPARE(e->LineLength(starts[size_t(line)]), end - starts[size_t(line)]);
                QCOMPARE(e->GetLine(line), positions.substr(size_t(starts[size_t(line)]),
                                                            size_t(end - starts[size_t(line)])));
                QCOMPARE(e->LineFromChar(end), line);
            }
            // An edit: typing, a line break, a deletion either way, a paste of lines, an undo.
            const int at = int(random() % (positions.size() + 1));
            e->SetSelection(at, at);
            switch (random() % 6) {
            case 0:
                QTest::keyClicks(e, QStringLiteral("ab"));
                break;
            case 1:
                QTest::keyClick(e, Qt::Key_Return);
                break;
            case 2:
                QTest::keyClick(e, Qt::Key_Backspace);
                break;
            case 3:
                QTest::keyClick(e, Qt::Key_Delete);
                break;
            case 4:
                e->ReplaceSelection("p\r\nq\r\n");
                break;
            default:
                e->UndoEdit();
                break;
            }
        }
    }

    // Lines are evenly spaced, from one block to the next as within one, whatever the font's
    // leading.
    void linesAreEvenlySpaced_data() {
        QTest::addColumn<QString>("family");
        QTest::newRow("Courier") << QStringLiteral("Courier");
        QTest::newRow("DejaVu Sans Mono") << QStringLiteral("DejaVu Sans Mono");
        QTest::newRow("Liberation Mono") << QStringLiteral("Liberation Mono");
    }
    void linesAreEvenlySpaced() {
        QFETCH(QString, family);
        RichEdit* e = Editor();
        e->setFont(QFont(family, 10));
        std::string text;
        for (int i = 0; i < 20; ++i)
            text += "If Delay(" + std::to_string(i) + ") : EndIf\r\n";
        e->SetText(text);
        QVERIFY(editor::RichEditProbe::Document(e)->blockCount() < 20);
        QList<int> tops;
        for (int line = 0; line < 18; ++line) {
            QTextCursor c = editor::RichEditProbe::View(e)->textCursor();
            c.setPosition(editor::RichEditProbe::DocumentPosition(e, e->LineIndex(line)));
            tops << editor::RichEditProbe::View(e)->cursorRect(c).top();
        }
        for (int line = 1; line < tops.size(); ++line)
            QCOMPARE(tops[line] - tops[line - 1], tops[1] - tops[0]);
    }

    // A third click selects the line under it with its break, not the block that holds it.
    void tripleClickSelectsALine() {
        RichEdit* e = Editor();
        e->SetText("one\r\ntwo\r\nthree\r\nfour");
        QVERIFY(editor::RichEditProbe::Document(e)->blockCount() < 4);
        e->SetSelection(e->LineIndex(2) + 1, e->LineIndex(2) + 1);
        const QPoint three = editor::RichEditProbe::View(e)->cursorRect().center();
        QTest::mouseDClick(editor::RichEditProbe::Viewport(e), Qt::LeftButton, Qt::NoModifier,
                           three);
        QTest::mouseClick(editor::RichEditProbe::Viewport(e), Qt::LeftButton, Qt::NoModifier,
                          three);
        QCOMPARE(e->SelectedText(), std::string("three\r\n"));
    }

    // The scroll bar is in lines from the start, not in the blocks the lines share.
    void scrollBarCountsLines() {
        RichEdit* e = Editor();
        std::string text;
        for (int i = 0; i < 2000; ++i)
            text += "line " + std::to_string(i) + "\r\n";
        e->SetText(text);
        QCoreApplication::processEvents();
        const int shown =
            editor::RichEditProbe::Viewport(e)->height() / e->fontMetrics().lineSpacing();
        QVERIFY2(editor::RichEditProbe::View(e)->verticalScrollBar()->maximum() >= 2000 - shown,
                 qPrintable(QString::number(
                     editor::RichEditProbe::View(e)->verticalScrollBar()->maximum())));
        editor::RichEditProbe::View(e)->verticalScrollBar()->setValue(1500);
        QCoreApplication::processEvents();
        QCOMPARE(
            e->LineFromChar(editor::RichEditProbe::PositionOf(
                e, editor::RichEditProbe::View(e)->cursorForPosition(QPoint(2, 2)).position())),
            1500);
    }

    // A line over the limit is held in rows of blocks; whatever the control answers is of the
    // lines: positions, lengths, texts, selections, the clipboard.
    void longLinesAnswerAsLines() {
        RichEdit* e = Editor();
        const int k = RichEdit::kLongLine;
        const int r = RichEdit::kRowLength;
        const std::vector<std::string> lines = {"short",
                                                std::string(size_t(k), 'a'),
                                                LongLine(k + 1),
                                                LongLine(3 * k + 5, '5'),
                                                "",
                                                LongLine(2 * k),
                                                "end"};
        std::string text;
        for (const std::string& line : lines)
            text += (text.empty() && &line == &lines[0] ? "" : "\r\n") + line;
        e->SetText(text);
        int blocks = 0;
        for (const std::string& line : lines)
            blocks += BlocksOfLine(int(line.size()));
        QCOMPARE(editor::RichEditProbe::Document(e)->blockCount(), blocks);
        QCOMPARE(e->LineCount(), int(lines.size()));
        QCOMPARE(e->GetText(), text);
        QCOMPARE(e->TextLength(), int(text.size()));
        const std::string positions = Positions(text);
        int start = 0;
        for (int i = 0; i < int(lines.size()); ++i) {
            const int length = int(lines[size_t(i)].size());
            QCOMPARE(e->LineIndex(i), start);
            QCOMPARE(e->LineLength(start), length);
            QCOMPARE(e->GetLine(i), lines[size_t(i)]);
            for (int p : {start, start + r - 1, start + r, start + r + 1, start + k - 1, start + k,
                          start + k + 1, start + length})
                if (p <= start + length)
                    QCOMPARE(e->LineFromChar(p), i);
            start += length + 1;
        }
        // A selection across the joins of rows, and across a line break.
        const int from = e->LineIndex(3) + k - 3;
        const int to = e->LineIndex(4) + 1;
        e->SetSelection(from, to);
        QCOMPARE(e->GetSelection().cpMin, from);
        QCOMPARE(e->GetSelection().cpMax, to);
        const std::string selected = Breaks(positions.substr(size_t(from), size_t(to - from)));
        QCOMPARE(e->SelectedText(), selected);
        QVERIFY(e->CopyToClipboard());
        QCOMPARE(codepage::FromQString(QGuiApplication::clipboard()->text()),
                 positions.substr(size_t(from), size_t(to - from)));
        // Each position, the ends of rows included, maps to the document and back.
        for (int p = e->LineIndex(3); p <= e->LineIndex(4); p += 997) {
            QCOMPARE(
                editor::RichEditProbe::PositionOf(e, editor::RichEditProbe::DocumentPosition(e, p)),
                p);
            QCOMPARE(editor::RichEditProbe::Document(e)->characterAt(
                         editor::RichEditProbe::DocumentPosition(e, p)),
                     codepage::ToQString(positions.substr(size_t(p), 1)).at(0));
        }
        QCOMPARE(e->toPlainText(), codepage::ToQString(positions));
    }

    // Keys and pastes at the joins of rows edit the line as though it were one block; undone,
    // the text is what it was.
    void editsAtTheJoinsOfRows_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("at"); // from the first join of the long line
        QTest::addColumn<int>("erased");
        QTest::addColumn<QString>("inserted");
        QTest::newRow("backspace at the start of a row")
            << QStringLiteral("backspace") << 0 << 1 << QStringLiteral("");
        QTest::newRow("delete at the end of a row")
            << QStringLiteral("delete at row end") << 0 << 0 << QStringLiteral("");
        QTest::newRow("enter at the start of a row")
            << QStringLiteral("enter") << 0 << 0 << QStringLiteral("\n");
        QTest::newRow("enter in a row")
            << QStringLiteral("enter") << 5 << 0 << QStringLiteral("\n");
        QTest::newRow("typing in a row")
            << QStringLiteral("type") << 3 << 0 << QStringLiteral("xy");
        QTest::newRow("lines pasted into a row")
            << QStringLiteral("paste") << 3 << 0 << QStringLiteral("p\nq\nr");
        QTest::newRow("a long line pasted into a row")
            << QStringLiteral("paste long") << 7 << 0 << QStringLiteral("");
        QTest::newRow("a selection across the join deleted")
            << QStringLiteral("cut") << -2 << 4 << QStringLiteral("");
    }
    void editsAtTheJoinsOfRows() {
        QFETCH(QString, action);
        QFETCH(int, at);
        QFETCH(int, erased);
        QFETCH(QString, inserted);
        RichEdit* e = Editor();
        const int k = RichEdit::kLongLine;
        const std::string text = "first\r\n" + LongLine(2 * k + 10) + "\r\nlast";
        e->SetText(text);
        e->MarkUnmodified();
        e->setFocus();
        std::string expected = Positions(text);
        const int join = 6 + RichEdit::kRowLength; // the first row of line 1 ends here
        int position = join + at;
        std::string insertedText = codepage::FromQString(inserted);
        if (action == QLatin1String("paste long"))
            insertedText = LongLine(k + 50, '3');
        if (action == QLatin1String("backspace")) {
            e->SetSelection(position, position);
            QTest::keyClick(e, Qt::Key_Backspace);
            position -= 1;
        } else if (action == QLatin1String("delete at row end")) {
            QTextCursor c = editor::RichEditProbe::View(e)->textCursor();
            c.setPosition(editor::RichEditProbe::DocumentPosition(e, join) -
                          1); // the end of the first row
            editor::RichEditProbe::View(e)->setTextCursor(c);
            QTest::keyClick(e, Qt::Key_Delete);
            erased = 1;
        } else if (action == QLatin1String("enter")) {
            e->SetSelection(position, position);
            QTest::keyClick(e, Qt::Key_Return);
        } else if (action == QLatin1String("type")) {
            e->SetSelection(position, position);
            QTest::keyClicks(e, inserted);
        } else if (action == QLatin1String("cut")) {
            e->SetSelection(position, position + erased);
            QVERIFY(e->CutToClipboard());
            QCOMPARE(codepage::FromQString(QGuiApplication::clipboard()->text()),
                     expected.substr(size_t(position), size_t(erased)));
        } else {
            e->SetSelection(position, position);
            e->ReplaceSelection(Breaks(insertedText));
        }
        expected.replace(size_t(position), size_t(erased), insertedText);
        QCOMPARE(e->GetText(), Breaks(expected));
        QCOMPARE(e->LineCount(), int(std::count(expected.begin(), expected.end(), '\n')) + 1);
        QCOMPARE(e->TextLength(), int(Breaks(expected).size()));
        QVERIFY(e->IsModified());
        while (editor::RichEditProbe::Document(e)->isUndoAvailable())
            e->UndoEdit();
        QCOMPARE(e->GetText(), text);
        QVERIFY(!e->IsModified());
        QCOMPARE(e->LineCount(), 3);
    }

    // Slices of a text of short lines end between the blocks the lines share.
    void groupedLinesLoadInSlices() {
        RichEdit* e = Editor();
        std::string text;
        for (int i = 0; i < 300; ++i)
            text +=
                "line " + std::to_string(i) + (i % 7 == 3 ? std::string(280, 'w') : "") + "\r\n";
        e->SetLoadSlices(100, 64);
        e->SetText(text);
        QVERIFY(e->IsLoading());
        QCOMPARE(e->LineCount(), 301);
        QCOMPARE(e->TextLength(), int(text.size()));
        e->MarkUnmodified();
        QVERIFY(e->IsLoading());
        QTRY_VERIFY(!e->IsLoading());
        QCOMPARE(e->GetLine(299).substr(0, 8), std::string("line 299"));
        QCOMPARE(e->GetText(), text);
        QVERIFY(editor::RichEditProbe::Document(e)->blockCount() < 150);
        QVERIFY(!e->IsModified());
        QVERIFY(!editor::RichEditProbe::Document(e)->isUndoAvailable());
    }

    // Slices that go in below the view repaint neither the view nor the scroll bar each (the
    // scroll bar hears of them a few times a second); once all are in, the scroll bar reaches
    // the last line, also when every block holds one line and no line count changed.
    void loadingBelowTheViewRepaintsLittle_data() {
        QTest::addColumn<int>("longer"); // how many characters each line has after its number
        QTest::newRow("lines sharing blocks") << 0;
        QTest::newRow("a block a line") << 300;
    }
    void loadingBelowTheViewRepaintsLittle() {
        QFETCH(int, longer);
        RichEdit* e = Editor();
        std::string text;
        for (int i = 0; i < 3000; ++i)
            text += "line " + std::to_string(i) + std::string(size_t(longer), 'w') + "\r\n";
        e->SetLoadSlices(8 * 1024, text.size() / 60);
        QCoreApplication::processEvents();
        support::EventCount view(editor::RichEditProbe::Viewport(e), QEvent::Paint);
        support::EventCount bar(editor::RichEditProbe::View(e)->verticalScrollBar(), QEvent::Paint);
        int slices = 0;
        e->SetText(text);
        QVERIFY(e->IsLoading());
        QCoreApplication::processEvents(); // the first lines shown
        view.count = bar.count = 0;
        while (e->IsLoading()) {
            QCoreApplication::processEvents();
            ++slices;
        }
        QCoreApplication::processEvents();
        QVERIFY2(slices > 20, qPrintable(QString::number(slices)));
        QVERIFY2(view.count < slices / 4, qPrintable(QString::number(view.count)));
        QVERIFY2(bar.count < slices / 4, qPrintable(QString::number(bar.count)));
        QScrollBar* scroll = editor::RichEditProbe::View(e)->verticalScrollBar();
        scroll->setValue(scroll->maximum());
        QCoreApplication::processEvents();
        QCOMPARE(e->LineFromChar(editor::RichEditProbe::PositionOf(
                     e, editor::RichEditProbe::View(e)
                            ->cursorForPosition(
                                QPoint(2, editor::RichEditProbe::Viewport(e)->height() - 30))
                            .position())) > 2900,
                 true);
        QCOMPARE(e->GetText(), text);
    }

    // Keys in the widest line, wider than the view, leave the horizontal scroll bar unpainted
    // mostly (its range follows the text's width in steps), and it still reaches the line's end.
    void keysInTheWidestLineRepaintTheScrollBarRarely() {
        RichEdit* e = Editor();
        e->SetText("short\r\n" + std::string(400, 'w') + "\r\nend");
        e->setFocus();
        e->SetSelection(e->LineIndex(1), e->LineIndex(1));
        QCoreApplication::processEvents();
        support::EventCount bar(editor::RichEditProbe::View(e)->horizontalScrollBar(),
                                QEvent::Paint);
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(e, Qt::Key_W);
            QCoreApplication::processEvents();
            QTest::keyClick(e, Qt::Key_Backspace);
            QCoreApplication::processEvents();
        }
        QVERIFY2(bar.count <= 4, qPrintable(QString::number(bar.count)));
        QCOMPARE(e->LineLength(e->LineIndex(1)), 400);
        QScrollBar* scroll = editor::RichEditProbe::View(e)->horizontalScrollBar();
        scroll->setValue(scroll->maximum());
        QCoreApplication::processEvents();
        e->SetSelection(e->LineIndex(2) - 1, e->LineIndex(2) - 1); // the line's end, in view
        QVERIFY(editor::RichEditProbe::Viewport(e)->rect().contains(
            editor::RichEditProbe::View(e)->cursorRect().center()));
        QCOMPARE(scroll->value(), scroll->maximum());
    }

    // Slices of a text with long lines put their rows in as SetText planned them.
    void longLinesLoadInSlices() {
        RichEdit* e = Editor();
        const int k = RichEdit::kLongLine;
        std::string text;
        for (int i = 0; i < 6; ++i)
            text += "line " + std::to_string(i) + "\r\n" + LongLine(k + 1000 * i) + "\r\n";
        e->SetLoadSlices(100, 64);
        e->SetText(text);
        QVERIFY(e->IsLoading());
        QCOMPARE(e->LineCount(), 13);
        QCOMPARE(e->TextLength(), int(text.size()));
        e->MarkUnmodified();
        QTRY_VERIFY(!e->IsLoading());
        QCOMPARE(e->GetText(), text);
        int blocks = 7; // the short lines and the empty one after the last break
        for (int i = 0; i < 6; ++i)
            blocks += BlocksOfLine(k + 1000 * i); // the first is at the limit: one block
        QCOMPARE(editor::RichEditProbe::Document(e)->blockCount(), blocks);
        QVERIFY(!e->IsModified());
        QCOMPARE(e->GetLine(11), LongLine(k + 5000));
    }

    // The colours of a long line are the line's: set and read across its rows, and computed by
    // the rule from the whole line.
    void longLineColours() {
        RichEdit* e = Editor();
        const int k = RichEdit::kLongLine;
        const int r = RichEdit::kRowLength;
        const std::string line = LongLine(2 * k + 3);
        e->SetText("x\r\n" + line);
        std::vector<Colour> colours(line.size(), kRed);
        colours[size_t(r) + 1] = kBlue;
        e->SetLineColours(1, colours);
        QCOMPARE(e->ColourAt(1, r + 1), kBlue);
        QCOMPARE(e->ColourAt(1, 2 * k + 2), kRed);
        QVERIFY(e->LineColours(1) == colours);
        // A rule that colours a line by its first character: the second row is the line's.
        e->SetLineRule([](std::string_view text, std::vector<Colour>& out) {
            out.assign(text.size(), !text.empty() && text[0] == '0' ? kBlue : kRed);
        });
        e->RuleLines({1});
        QVERIFY(e->LineColours(1) == std::vector<Colour>(line.size(), kBlue));
        bool all = false;
        e->SetSelection(e->LineIndex(1) + r + 2, e->LineIndex(1) + r + 2);
        e->TakeDirtyLines(&all);
        QTest::keyClicks(e, QStringLiteral("z"));
        QCOMPARE(e->TakeDirtyLines(&all), std::vector<int>{1});
    }

    void coloursStayOnTheirCharacters_data() {
        QTest::addColumn<QString>("inserted"); // at column 2 of "rrbbbb"
        QTest::addColumn<QString>("line0");
        QTest::addColumn<QString>("line1");
        QTest::newRow("plain text") << "xy"
                                    << "rr..bbbb"
                                    << "";
        QTest::newRow("CR LF pasted: one break") << "x\r\ny"
                                                 << "rr."
                                                 << ".bbbb";
        QTest::newRow("lone CR pasted") << "x\ry"
                                        << "rr."
                                        << ".bbbb";
        QTest::newRow("two positions for one character")
            << QString::fromUtf8("\xF0\x9F\x98\x80") << "rr..bbbb"
            << "";
    }
    void coloursStayOnTheirCharacters() {
        QFETCH(QString, inserted);
        QFETCH(QString, line0);
        QFETCH(QString, line1);
        RichEdit* e = Editor();
        e->SetText("abcdef");
        e->SetLineColours(0, {kRed, kRed, kBlue, kBlue, kBlue, kBlue});
        e->SetSelection(2, 2);
        if (inserted.at(0).isHighSurrogate())
            e->ReplaceSelectionText(inserted); // no 8-bit form: straight into the document
        else
            e->ReplaceSelection(codepage::FromQString(inserted));
        QCOMPARE(Map(0), line0);
        QCOMPARE(line1.isEmpty() ? QString() : Map(1), line1);
    }

    // Marks are painted under the text: a marked line the whole width of its row, a marked
    // range from its first character to its last, nothing elsewhere; they move with an edit.
    void marksArePaintedWhereTheyStand() {
        const Colour mark = base::Rgb(255, 0, 255);
        const QRgb painted = qRgb(255, 0, 255);
        RichEdit* e = Editor();
        e->SetText("first\r\nsecond\r\nthird line\r\nfourth");
        // Which rows of the viewport hold the mark's colour, and where across.
        auto rows = [&](int* left, int* right) {
            const QImage image = editor::RichEditProbe::Viewport(e)->grab().toImage();
            QSet<int> ys;
            *left = image.width();
            *right = -1;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixel(x, y) == painted) {
                        ys.insert(y);
                        *left = std::min(*left, x);
                        *right = std::max(*right, x);
                    }
            return ys;
        };
        auto rowOf = [&](int line) {
            e->SetSelection(e->LineIndex(line), e->LineIndex(line));
            return editor::RichEditProbe::View(e)->cursorRect();
        };
        int left = 0;
        int right = 0;
        e->MarkLines({1}, mark);
        QSet<int> ys = rows(&left, &right);
        QVERIFY(!ys.isEmpty());
        const QRect second = rowOf(1);
        for (int y : ys)
            QVERIFY2(y >= second.top() - 2 && y <= second.bottom() + 2,
                     qPrintable(QString::number(y)));
        QCOMPARE(left, 0);
        QVERIFY(right >= editor::RichEditProbe::Viewport(e)->width() - 2);

        e->MarkRanges({{e->LineIndex(2) + 6, e->LineIndex(2) + 10}}, mark); // "line"
        ys = rows(&left, &right);
        const QRect third = rowOf(2);
        QVERIFY(!ys.isEmpty());
        for (int y : ys)
            QVERIFY(y >= third.top() - 2 && y <= third.bottom() + 2);
        e->SetSelection(e->LineIndex(2) + 6, e->LineIndex(2) + 6);
        const int from = editor::RichEditProbe::View(e)->cursorRect().center().x();
        e->SetSelection(e->LineIndex(2) + 10, e->LineIndex(2) + 10);
        const int to = editor::RichEditProbe::View(e)->cursorRect().center().x();
        QVERIFY(std::abs(left - from) <= 2 && std::abs(right - to) <= 2);

        // A line put in before it: the mark goes down with its text.
        e->SetSelection(0, 0);
        e->ReplaceSelection("new\r\n");
        QCOMPARE(e->Marks().size(), size_t(1));
        QCOMPARE(e->Marks()[0].cpMin, e->LineIndex(3) + 6);
        ys = rows(&left, &right);
        const QRect moved = rowOf(3);
        QVERIFY(!ys.isEmpty());
        for (int y : ys)
            QVERIFY(y >= moved.top() - 2 && y <= moved.bottom() + 2);
        e->MarkRanges({}, mark);
        QVERIFY(rows(&left, &right).isEmpty());
    }

    // Random edits by keys and pastes near the rows of long lines (a line of 10,001 characters
    // shortened to 10,000, a long line pasted among short ones, Enter and Backspace at the joins
    // between rows): after each, every line shows the colours it shows in the same text loaded
    // afresh, so every line of kLongLine characters or fewer is painted in its colours.
    void linesShowTheirColoursAfterEdits() {
        // A colour for each character that depends on the whole line: a rule applied to part of
        // a line gives other colours.
        const RichEdit::LineRule rule = [](std::string_view line, std::vector<Colour>& colours) {
            colours.assign(line.size(), base::kAutoColour);
            for (size_t i = 0; i < line.size(); ++i)
                if (line[i] != ' ')
                    colours[i] = line.size() % 2 ? kRed : kBlue;
        };
        const int kLong = RichEdit::kLongLine;
        const int kRow = RichEdit::kRowLength;
        RichEdit* e = Editor();
        e->SetLineRule(rule);
        e->SetText("ab\r\ncd\r\n" + LongLine(kLong + 1) + "\r\nef\r\n" + LongLine(kLong) +
                   "\r\ngh\r\n" + LongLine(3 * kLong + 5) + "\r\nij");
        e->RuleAllLines();
        RichEdit fresh;
        fresh.SetLineRule(rule);
        std::mt19937 random(22);
        for (int step = 0; step < 100; ++step) {
            // Where: the start of a line, or around a join between rows, or its end.
            const int line = int(random() % unsigned(e->LineCount()));
            const int start = e->LineIndex(line);
            const int length = e->LineLength(start);
            const int offsets[] = {0,         1,     kRow - 1,  kRow,       kRow + 1,
                                   kLong - 1, kLong, kLong + 1, length - 1, length};
            const int at = start + std::clamp(offsets[random() % std::size(offsets)], 0, length);
            e->SetSelection(at, at);
            QString done;
            switch (random() % 6) {
            case 0:
                QTest::keyClick(e, Qt::Key_Backspace);
                done = QStringLiteral("Backspace");
                break;
            case 1:
                QTest::keyClick(e, Qt::Key_Delete);
                done = QStringLiteral("Delete");
                break;
            case 2:
                QTest::keyClick(e, Qt::Key_Return);
                done = QStringLiteral("Enter");
                break;
            case 3:
                QTest::keyClick(e, Qt::Key_X);
                done = QStringLiteral("x");
                break;
            case 4:
                e->ReplaceSelection("k\r\n" + LongLine(kLong + 2) + "\r\nmn");
                done = QStringLiteral("paste of a long line");
                break;
            default:
                e->SetSelection(at, std::min(at + 3, e->EndPosition()));
                QTest::keyClick(e, Qt::Key_Backspace);
                done = QStringLiteral("removal of three");
                break;
            }
            fresh.SetText(e->GetText());
            fresh.FinishLoading();
            fresh.RuleAllLines();
            QCOMPARE(e->LineCount(), fresh.LineCount());
            for (int l = 0; l < e->LineCount(); ++l)
                QVERIFY2(editor::RichEditProbe::ShownColours(e, l) ==
                             editor::RichEditProbe::ShownColours(&fresh, l),
                         qPrintable(QStringLiteral("step %1 (%2 at %3): line %4, %5 characters")
                                        .arg(step)
                                        .arg(done)
                                        .arg(at)
                                        .arg(l)
                                        .arg(e->LineLength(e->LineIndex(l)))));
        }
    }
};

QTEST_MAIN(RichEditTest)
#include "rich_edit_widget_test.moc"
