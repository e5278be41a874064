// The code editor's items in MainWindow's menu bar, on a notebook, on the offscreen platform:
// each stands in its menu with its key, a choice flips by its item and by its key, shows its
// mark, acts on NoteEditor and comes back at the next start; the zoom keys act on both faces of
// the font toggle; the comment key's edit is what Сохранить writes; folding leaves the status
// line's numbers and the saved bytes as they are.

#include "app/code_view.h"
#include "app/main_window.h"
#include "app/menu_bar.h"
#include "editor/code_editor.h"
#include "editor/highlight_cycle.h"
#include "editor/line_gutter.h"
#include "editor/rich_edit.h"
#include "highlight/vocabulary.h"
#include "session/settings.h"
#include "support/notebook_fixture.h"
#include "toolkit/toolkit_testing.h"

#include <QAction>
#include <QMenu>

using fixture::B;
using fixture::Get;
using fixture::Put;
using fixture::Q;

namespace {

const QByteArray kIndex = "[g]\r\na = a\r\n";

editor::RichEdit* Editor() {
    return qobject_cast<editor::RichEdit*>(tk::GadgetID(app::NoteEditor));
}

// The font's size in its own unit (points, or pixels for a font sized in pixels).
int Size() {
    const QFont f = Editor()->font();
    return f.pointSize() > 0 ? f.pointSize() : f.pixelSize();
}

QAction* Item(int item) {
    return tk::MenuItemID(app::MainMenuBar, item);
}

void Loop() {
    for (;;) {
        const int event = tk::WindowEvent();
        if (event == tk::kEventNone && !tk::EventPending())
            break;
        app::HandleEvent(event);
    }
}

// The title of the menu that holds the item, without its "&".
QString MenuOf(QAction* action) {
    for (QObject* o : action->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(o))
            return menu->title().remove(QLatin1Char('&'));
    return {};
}

} // namespace

class CodeViewTest : public fixture::NotebookTest {
    Q_OBJECT

    void Open() {
        Put(QStringLiteral("files/a.txt"), "If a\r\n  b\r\nEndIf");
        fixture::Start(kIndex);
        tk::SetGadgetState(app::RecordList, 0);
        tk::PostGadgetEvent(app::RecordList, tk::GadgetEventType::Change);
        Loop();
        QCOMPARE(Q(tk::GetGadgetText(app::NameField)), QStringLiteral("a"));
    }
    void Restart() {
        fixture::EndProgram();
        Open();
    }

private slots:
    void init() {
        EnterNotebook(tk::IDNO);
        app::settings::UseSettingsFile(m_dir.path() + QStringLiteral("/settings.ini"));
        Open();
    }
    void cleanup() {
        app::settings::CloseSettings();
        LeaveNotebook();
        editor::SetColouring(app::NoteEditor, false, highlight::SchemeKind::Light);
    }

    void itemsStandInTheirMenusWithTheirKeys_data();
    void itemsStandInTheirMenusWithTheirKeys();
    void choicesFlipAndComeBack_data();
    void choicesFlipAndComeBack();
    void schemeItemsChooseOne();
    void zoomKeysOverBothFaces();
    void commentKeyEditIsWhatIsSaved();
    void statusLineShowsTheCaret();
    void foldItemsLeaveTheTextWhole();
};

// Under the window's area: the caret's line and column, counted from 1, and the size of the
// selection while there is one.
void CodeViewTest::statusLineShowsTheCaret() {
    const int b = Editor()->LineIndex(1) + 2; // "If a", "  b": before the b
    Editor()->SetSelection(b, b);
    QCOMPARE(Q(tk::GetStatusBarText(app::MainWindow)), fixture::U(u8"Строка 2, столбец 3"));
    Editor()->SetSelection(1, b + 1);
    QCOMPARE(Q(tk::GetStatusBarText(app::MainWindow)),
             fixture::U(u8"Строка 2, столбец 4, выделено знаков: 7"));
}

void CodeViewTest::itemsStandInTheirMenusWithTheirKeys_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("keys");
    const auto row = [](const char* name, int item, const char8_t* menu, const char* keys) {
        QTest::newRow(name) << item << fixture::U(menu) << QString::fromLatin1(keys);
    };
    row("line numbers", app::LineNumbersItem, u8"Вид", "Ctrl+Shift+L");
    row("full colouring", app::FullColouringItem, u8"Вид", "Ctrl+Shift+K");
    row("completion by itself", app::AutoCompletionItem, u8"Вид", "Ctrl+Shift+Space");
    row("light", app::SchemeLightItem, u8"Вид", "Ctrl+Alt+1");
    row("dark", app::SchemeDarkItem, u8"Вид", "Ctrl+Alt+2");
    row("as the desktop", app::SchemeSystemItem, u8"Вид", "Ctrl+Alt+3");
    row("zoom in", app::ZoomInItem, u8"Вид", "Ctrl++");
    row("zoom out", app::ZoomOutItem, u8"Вид", "Ctrl+-");
    row("zoom back", app::ZoomResetItem, u8"Вид", "Ctrl+0");
    row("comment", app::CommentItem, u8"Правка", "Ctrl+/");
    row("matching bracket", app::MatchingBracketItem, u8"Правка", "Ctrl+B");
    row("complete", app::CompleteItem, u8"Правка", "Ctrl+Space");
    row("fold or unfold", app::FoldItem, u8"Вид", "Ctrl+Shift+[");
    row("fold all", app::FoldAllItem, u8"Вид", "Ctrl+Alt+[");
    row("unfold all", app::UnfoldAllItem, u8"Вид", "Ctrl+Alt+]");
}

void CodeViewTest::itemsStandInTheirMenusWithTheirKeys() {
    QFETCH(int, item);
    QFETCH(QString, menu);
    QFETCH(QString, keys);
    QAction* action = Item(item);
    QVERIFY(action);
    QCOMPARE(MenuOf(action), menu);
    QCOMPARE(action->shortcut(), QKeySequence::fromString(keys, QKeySequence::PortableText));
    QVERIFY(!action->text().isEmpty());
}

void CodeViewTest::choicesFlipAndComeBack_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<bool>("firstRun");
    QTest::newRow("line numbers") << int(app::LineNumbersItem) << true;
    QTest::newRow("full colouring") << int(app::FullColouringItem) << false;
    QTest::newRow("completion by itself") << int(app::AutoCompletionItem) << false;
}

void CodeViewTest::choicesFlipAndComeBack() {
    QFETCH(int, item);
    QFETCH(bool, firstRun);
    const auto state = [item] {
        switch (item) {
        case app::LineNumbersItem:
            return Editor()->findChild<editor::LineGutter*>()->isVisible();
        case app::FullColouringItem:
            return editor::FullColouringOn();
        default:
            return app::settings::AutoCompletion();
        }
    };
    QCOMPARE(state(), firstRun);
    QCOMPARE(tk::GetMenuItemState(app::MainMenuBar, item), firstRun);
    // By the item, then by the key.
    Item(item)->trigger();
    Loop();
    QCOMPARE(state(), !firstRun);
    QCOMPARE(tk::GetMenuItemState(app::MainMenuBar, item), !firstRun);
    Restart();
    QCOMPARE(state(), !firstRun);
    QCOMPARE(tk::GetMenuItemState(app::MainMenuBar, item), !firstRun);
    QWidget* window = tk::WindowID(app::MainWindow);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    tk::SetActiveGadget(app::NoteEditor);
    QTest::keySequence(Editor(), Item(item)->shortcut());
    Loop();
    QCOMPARE(state(), firstRun);
    QCOMPARE(tk::GetMenuItemState(app::MainMenuBar, item), firstRun);
}

void CodeViewTest::schemeItemsChooseOne() {
    const auto marks = [] {
        return QString::number(tk::GetMenuItemState(app::MainMenuBar, app::SchemeLightItem)) +
               QString::number(tk::GetMenuItemState(app::MainMenuBar, app::SchemeDarkItem)) +
               QString::number(tk::GetMenuItemState(app::MainMenuBar, app::SchemeSystemItem));
    };
    QCOMPARE(marks(), QStringLiteral("100"));
    Item(app::SchemeDarkItem)->trigger();
    Loop();
    QCOMPARE(marks(), QStringLiteral("010"));
    QCOMPARE(app::NoteCodeEditor()->Scheme(), highlight::SchemeKind::Dark);
    const highlight::ColourScheme& dark = highlight::SchemeOf(highlight::SchemeKind::Dark);
    QCOMPARE(Editor()->palette().color(QPalette::Base),
             QColor(base::RedOf(dark.Background), base::GreenOf(dark.Background),
                    base::BlueOf(dark.Background)));
    QCOMPARE(Editor()->ColourAt(0, 0), dark.Keyword); // If
    // The same item again keeps it: one of the three is always chosen.
    Item(app::SchemeDarkItem)->trigger();
    Loop();
    QCOMPARE(marks(), QStringLiteral("010"));
    Restart();
    QCOMPARE(marks(), QStringLiteral("010"));
    QCOMPARE(Editor()->ColourAt(0, 0), dark.Keyword);
    Item(app::SchemeLightItem)->trigger();
    Loop();
    QCOMPARE(marks(), QStringLiteral("100"));
    QCOMPARE(Editor()->ColourAt(0, 0), highlight::KeywordColour);
}

void CodeViewTest::zoomKeysOverBothFaces() {
    const int size = Size();
    Item(app::ZoomInItem)->trigger();
    Item(app::ZoomInItem)->trigger();
    Loop();
    QCOMPARE(Size(), size + 2);
    QCOMPARE(app::settings::EditorZoom(), 2);
    // The font toggle's other face keeps the zoom.
    app::ToggleEditorFont();
    QTRY_COMPARE(Size(), size + 2);
    Item(app::ZoomOutItem)->trigger();
    Loop();
    QCOMPARE(Size(), size + 1);
    Restart();
    QTRY_COMPARE(Size(), size + 1);
    Item(app::ZoomResetItem)->trigger();
    Loop();
    QCOMPARE(Size(), size);
    QCOMPARE(app::settings::EditorZoom(), 0);
    app::ToggleEditorFont();
}

void CodeViewTest::commentKeyEditIsWhatIsSaved() {
    Editor()->SetSelection(0, Editor()->TextLength());
    Item(app::CommentItem)->trigger();
    Loop();
    QCOMPARE(Editor()->GetText(), std::string(";If a\r\n  ;b\r\n;EndIf"));
    Item(app::SaveRecordItem)->trigger();
    Loop();
    // (A save ends the body with a line break.)
    QCOMPARE(Get(QStringLiteral("files/a.txt")), QByteArray(";If a\r\n  ;b\r\n;EndIf\r\n"));
    // One undo takes the whole toggle back.
    Editor()->UndoEdit();
    QCOMPARE(Editor()->GetText(), std::string("If a\r\n  b\r\nEndIf"));
}

// A folded procedure: the status line counts the record's own lines, Сохранить writes every
// line, and the record reads as unedited until an edit.
void CodeViewTest::foldItemsLeaveTheTextWhole() {
    editor::RichEdit* e = Editor();
    const std::string text = "Procedure P()\r\n  a = 1\r\n  b = 2\r\nEndProcedure\r\nc = 3";
    e->SetSelection(0, -1);
    e->ReplaceSelection(text);
    Item(app::SaveRecordItem)->trigger();
    Loop();
    e->SetSelection(0, 0);
    Item(app::FoldItem)->trigger();
    Loop();
    QCOMPARE(e->Folds(), (std::vector<highlight::FoldRange>{{0, 3}}));
    QVERIFY(!e->IsModified());
    QTest::keyClick(e, Qt::Key_Down);
    QCOMPARE(Q(tk::GetStatusBarText(app::MainWindow)), fixture::U(u8"Строка 5, столбец 1"));
    QTest::keyClicks(e, QStringLiteral("x"));
    Item(app::SaveRecordItem)->trigger();
    Loop();
    QCOMPARE(Get(QStringLiteral("files/a.txt")),
             QByteArray("Procedure P()\r\n  a = 1\r\n  b = 2\r\nEndProcedure\r\nxc = 3\r\n"));
    QCOMPARE(e->Folds().size(), size_t(1));
    Item(app::UnfoldAllItem)->trigger();
    Loop();
    QVERIFY(e->Folds().empty());
    Item(app::FoldAllItem)->trigger();
    Loop();
    QCOMPARE(e->Folds().size(), size_t(1));
}

QTEST_MAIN(CodeViewTest)
#include "code_view_widget_test.moc"
