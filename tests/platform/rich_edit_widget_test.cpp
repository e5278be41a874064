// The editor control on the offscreen platform: bodies with NUL bytes go in and come out byte
// for byte, the unsaved-edits mark answers exactly as a comparison of the texts would, and the
// colours of a line stay on their characters through pasted line breaks and characters that
// take two positions.

#include "editor/editor_primitives.h"
#include "platform/codepage.h"
#include "platform/rich_edit.h"
#include "platform/toolkit.h"

#include <QTest>
#include <QTextBlock>

using platform::Colour;
using platform::RichEdit;

namespace {

constexpr int kEditor = 5;
const Colour kRed = platform::Rgb(200, 0, 0);
const Colour kBlue = platform::Rgb(0, 0, 200);

// Looked up on every call, since init and cleanup build and close the window around each test and
// a kept pointer would dangle.
RichEdit* Editor() {
    return qobject_cast<RichEdit*>(tk::GadgetID(kEditor));
}

// Draws the colours of a line as text, one letter per position: six positions with two red and
// four blue give "rrbbbb". Any other colour, as on freshly inserted text, shows as a dot.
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
    // Runs before every test and every data row, so each starts with a new, empty set of undo
    // steps and a new control.
    void init() {
        QWidget* window = tk::OpenWindow(0, 0, 0, 700, 400, "Editor");
        tk::EditorGadget(kEditor, 20, 30, 650, 300);
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    void cleanup() { tk::CloseAllWindows(); }

    void nulBytesRoundTrip() {
        // The length is given because a string built from the bare literal would stop at the NUL.
        // It adds up as 12 + 6 + 1 + 16 + 2 + 12 = 49, line breaks included.
        const std::string body("first part\r\nsecond\0hidden after NUL\r\nmore lines\r\n", 49);
        tk::SetGadgetText(kEditor, body);
        // Shown whole, the NUL as a visible sign.
        QCOMPARE(Editor()->document()->findBlockByNumber(1).text(),
                 QStringLiteral("second") + QChar(codepage::kNulPlaceholder) +
                     QStringLiteral("hidden after NUL"));
        QCOMPARE(tk::GetGadgetText(kEditor), body);
        QCOMPARE(editor::GetEditorText(kEditor), body);
        // The line comes without its break: 6 + 1 + 16 = 23 bytes.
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
        // Undo restores the first text, but the mark has moved to the typed one, so the document
        // counts as changed although its edit was taken back.
        QTest::newRow("marked, typed, undone to before the mark") << "type,mark,undo" << true;
    }
    // Runs the comma-separated steps of a row in order on one document, then asks for the mark
    // once. Later steps build on earlier ones: "undo" reverts what "type" did, and "backspace"
    // removes the break at the caret that "return" left.
    void modifiedMark() {
        QFETCH(QString, edit);
        QFETCH(bool, modified);
        RichEdit* e = Editor();
        const std::string text = "Delay(1) ?\r\nIf a\r\n\r\nEndIf";
        e->SetText(text);
        // SetText does not move the mark by itself, as the "set other" row shows, so the starting
        // point has to be set here.
        e->MarkUnmodified();
        QVERIFY(!e->IsModified());
        e->setFocus();
        // Dropping empty parts turns the row with an empty edit into no steps at all.
        for (const QString& step : edit.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (step == QLatin1String("type")) {
                e->SetSelection(e->LineIndex(1) + 2, e->LineIndex(1) + 2);
                QTest::keyClicks(e, QStringLiteral("b"));
            } else if (step == QLatin1String("undo")) {
                e->UndoEdit();
            } else if (step == QLatin1String("return")) {
                // Position 3 lies inside "Delay". After the backspace the text is whole again, and
                // the mark must clear even though edits were made.
                e->SetSelection(3, 3);
                QTest::keyClick(e, Qt::Key_Return);
            } else if (step == QLatin1String("backspace")) {
                QTest::keyClick(e, Qt::Key_Backspace);
            } else if (step == QLatin1String("same")) {
                e->SetSelection(0, 1);
                e->ReplaceSelection("D");
            } else if (step == QLatin1String("emoji")) {
                // Positions 9 to 10 hold the "?" of the first line. The emoji also reads back as
                // "?" in 8-bit form, so IsModified cannot rely on GetText alone and must still
                // answer true.
                e->SetSelection(9, 10);
                e->insertPlainText(QString::fromUtf8("\xF0\x9F\x98\x80"));
                QCOMPARE(e->GetText(), text); // the same 8-bit text, yet not the same text
            } else if (step == QLatin1String("clear")) {
                // An end of -1 selects through to the end of the text.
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
        // This character is a surrogate pair, two QChars, so two dots appear and the blue moves by
        // two.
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
            e->insertPlainText(inserted); // no 8-bit form: straight into the document
        else
            e->ReplaceSelection(codepage::FromQString(inserted));
        QCOMPARE(Map(0), line0);
        // An empty line1 means that no second line is expected, and then Map(1) is not called.
        QCOMPARE(line1.isEmpty() ? QString() : Map(1), line1);
    }
};

// Widgets need a full QApplication, which this main creates, unlike the guiless one.
QTEST_MAIN(RichEditTest)
#include "rich_edit_widget_test.moc"
