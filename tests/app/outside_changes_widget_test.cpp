// Another program changes the open record's body file or codalune.cdl while the program runs:
// the real MainWindow, the real watch, the loop's iterations by hand, the user's answers by the
// message-box hook, and every file checked byte for byte.

#include "app/main_window.h"
#include "app/outside_changes.h"
#include "app/record_actions.h"
#include "editor/editor_primitives.h"
#include "editor/rich_edit.h"
#include "support/file_bytes.h"
#include "support/notebook_fixture.h"
#include "support/rich_edit_probe.h"
#include "toolkit/toolkit_testing.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTextBlock>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace fixture;

namespace {

QString L(const char* latin1) {
    return QString::fromLatin1(latin1);
}

// The way another program writes: in place, or a new file renamed over the old one (a new
// inode, which the system's watch of the old one does not follow).
void WriteOutside(const QString& path, const QByteArray& bytes, bool byRename) {
    if (!byRename) {
        QVERIFY(support::WriteBytes(path, bytes));
        return;
    }
    const QString fresh = path + QStringLiteral(".new");
    QVERIFY(support::WriteBytes(fresh, bytes));
    QVERIFY(std::rename(support::Native(fresh).c_str(), support::Native(path).c_str()) == 0);
}

// The bodies that .codalune/ keeps as versions of files/<file>.
QList<QByteArray> Versions(const QString& file) {
    QList<QByteArray> bodies;
    const QDir dir(QStringLiteral(".codalune/versions/") + file);
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
        bodies << support::Contents(dir.filePath(name));
    return bodies;
}

} // namespace

class OutsideChangesTest : public NotebookTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void reloadKeepsCaret_data();
    void reloadKeepsCaret();
    void ownSavesAreNoChange();
    void editedAsks_data();
    void editedAsks();
    void removedBodyIsWrittenAgainOnSave();
    void indexChangeKeepsSelection_data();
    void indexChangeKeepsSelection();
    void indexHeldByAnotherKeepsTheLists();

private:
    editor::RichEdit* Editor() const {
        return qobject_cast<editor::RichEdit*>(tk::GadgetID(app::NoteEditor));
    }
    void Open(int row);
    // The notebook of two groups, the second shown, its record x open.
    void StartWithXOpen() {
        Put(QStringLiteral("files/x.txt"), "body of x\r\n");
        Start("[one]\r\na = a\r\n[two]\r\nw = w\r\nx = x\r\n");
        tk::SetGadgetState(app::GroupCombo, 1);
        tk::PostGadgetEvent(app::GroupCombo, tk::GadgetEventType::Change);
        Drain();
        Open(0);
        QCOMPARE(Q(app::OpenRecordName()), L("x"));
    }
    // Runs the loop until cond holds (the watch's report takes its time to arrive).
    template <typename Cond> bool RunUntil(Cond cond) {
        for (int i = 0; i < 200 && !cond(); ++i) {
            QTest::qWait(10);
            Drain();
        }
        return cond();
    }
    // Runs the loop a while, for what must not happen.
    void RunAWhile() {
        for (int i = 0; i < 20; ++i) {
            QTest::qWait(10);
            Drain();
        }
    }
    int QuestionsAsked() const;

    std::deque<int> m_answers;
    QList<std::vector<std::string>> m_buttons;
    QList<std::pair<std::string, std::string>> m_compared;
};

void OutsideChangesTest::init() {
    EnterNotebook(tk::IDNO);
    m_answers.clear();
    m_buttons.clear();
    m_compared.clear();
    tk::SetMessageBoxHook([this](std::string_view title, std::string_view text, int flags) {
        m_boxes.push_back({Q(title), Q(text), flags});
        if (!(flags & tk::kQuestionBox))
            return (flags & 0x0F) == tk::MB_YESNO || (flags & 0x0F) == tk::MB_YESNOCANCEL
                       ? m_answer
                       : tk::IDOK;
        m_buttons << tk::QuestionButtons();
        if (flags & tk::kCompareBox)
            m_compared << tk::ComparedTexts();
        if (m_answers.empty())
            return -1;
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    });
}

void OutsideChangesTest::cleanup() {
    LeaveNotebook();
}

void OutsideChangesTest::Open(int row) {
    tk::SetGadgetState(app::RecordList, row);
    tk::PostGadgetEvent(app::RecordList, tk::GadgetEventType::Change);
    Drain();
}

int OutsideChangesTest::QuestionsAsked() const {
    return int(std::count_if(m_boxes.begin(), m_boxes.end(),
                             [](const Box& b) { return b.flags & tk::kQuestionBox; }));
}

// --- not edited here: the new text is loaded ---------------------------------------------------

void OutsideChangesTest::reloadKeepsCaret_data() {
    QTest::addColumn<bool>("byRename");
    QTest::addColumn<QByteArray>("outside");
    QTest::addColumn<int>("line"); // where the caret stands afterwards, from 0
    QTest::addColumn<int>("column");

    // Before: "first line\r\nsecond line\r\nthird\r\n", the caret in line 1 at column 4.
    QTest::newRow("written in place: same line and column")
        << false << QByteArray("FIRST\r\nsecond LINE\r\nthird\r\nfourth\r\n") << 1 << 4;
    QTest::newRow("renamed over: same line and column")
        << true << QByteArray("first line\r\nsec\r\nthird\r\n") << 1 << 3;
    QTest::newRow("line shorter now: end of the line")
        << false << QByteArray("first line\r\nse\r\n") << 1 << 2;
    QTest::newRow("fewer lines now: the last line") << true << QByteArray("one") << 0 << 3;
}

void OutsideChangesTest::reloadKeepsCaret() {
    QFETCH(bool, byRename);
    QFETCH(QByteArray, outside);
    QFETCH(int, line);
    QFETCH(int, column);
    Put(QStringLiteral("files/a.txt"), "first line\r\nsecond line\r\nthird\r\n");
    Start("[g]\r\na = a\r\n");
    Open(0);
    Editor()->SetSelection(Editor()->LineIndex(1) + 4, Editor()->LineIndex(1) + 4);

    WriteOutside(QStringLiteral("files/a.txt"), outside, byRename);
    const QString expected = Q(outside.toStdString()).replace(QStringLiteral("\r\n"), L("\n"));
    QVERIFY(RunUntil([&] { return Editor()->toPlainText() == expected; }));
    const int caret = Editor()->GetSelection().cpMin;
    QCOMPARE(Editor()->LineFromChar(caret), line);
    QCOMPARE(caret - Editor()->LineIndex(line), column);
    QVERIFY(!app::HasUnsavedEdits());
    QVERIFY(m_boxes.isEmpty());
    QCOMPARE(support::Contents(QStringLiteral("files/a.txt")), outside);

    // Watched again after the change (a rename leaves the old file's watch behind): the next
    // change is seen as well, and a save then goes through without a question.
    WriteOutside(QStringLiteral("files/a.txt"), "once more\r\n", byRename);
    QVERIFY(RunUntil([&] { return Editor()->toPlainText() == L("once more\n"); }));
    QVERIFY(app::SaveRecord());
    QCOMPARE(QuestionsAsked(), 0);
    QCOMPARE(support::Contents(QStringLiteral("files/a.txt")), QByteArray("once more\r\n"));
}

// This program's own saves replace the file too: the watch reports them, and they are no change.
void OutsideChangesTest::ownSavesAreNoChange() {
    Put(QStringLiteral("files/a.txt"), "body\r\n");
    Start("[g]\r\na = a\r\n");
    Open(0);
    for (const char* text : {"first save", "second save"}) {
        editor::RichEditProbe::View(Editor())->setPlainText(L(text));
        QVERIFY(app::SaveRecord());
        RunAWhile();
        QCOMPARE(Editor()->toPlainText(), L(text));
    }
    QCOMPARE(QuestionsAsked(), 0);
    QCOMPARE(m_boxes.size(), 2); // "Фаил сохранен", twice
    QCOMPARE(support::Contents(QStringLiteral("files/a.txt")), QByteArray("second save\r\n"));
    // And a change made outside after them is still seen.
    WriteOutside(QStringLiteral("files/a.txt"), "outside\r\n", true);
    QVERIFY(RunUntil([&] { return Editor()->toPlainText() == L("outside\n"); }));
}

// --- edited here as well: the user chooses ---------------------------------------------------

void OutsideChangesTest::editedAsks_data() {
    QTest::addColumn<bool>("atSave");        // the watch missed it: the save's check finds it
    QTest::addColumn<QList<int>>("answers"); // button indexes, -1 for Esc
    QTest::addColumn<QByteArray>("disk");    // files/a.txt afterwards
    QTest::addColumn<QString>("shown");      // NoteEditor afterwards
    QTest::addColumn<bool>("unsaved");
    QTest::addColumn<QList<QByteArray>>("versions");

    const QByteArray outside("outside text\r\n");
    const QByteArray mine("opened\r\nmine\r\n");
    const QString editing = QStringLiteral("opened\nmine");
    for (const bool atSave : {false, true}) {
        const char* when = atSave ? "at the save: " : "reported: ";
        QTest::newRow((QByteArray(when) + "text on disk").constData())
            << atSave << QList<int>{0} << outside << L("outside text\n") << false
            << QList<QByteArray>{};
        QTest::newRow(
            (QByteArray(when) + "text here, the outside one kept as a version").constData())
            << atSave << QList<int>{1} << mine << editing << false << QList<QByteArray>{outside};
        QTest::newRow((QByteArray(when) + "compare, then text on disk").constData())
            << atSave << QList<int>{2, 0} << outside << L("outside text\n") << false
            << QList<QByteArray>{};
        QTest::newRow((QByteArray(when) + "compare, then text here").constData())
            << atSave << QList<int>{2, 1} << mine << editing << false << QList<QByteArray>{outside};
        QTest::newRow((QByteArray(when) + "Esc: nothing written, the edits stay").constData())
            << atSave << QList<int>{-1} << outside << editing << true << QList<QByteArray>{};
        QTest::newRow((QByteArray(when) + "compare, then Esc").constData())
            << atSave << QList<int>{2, -1} << outside << editing << true << QList<QByteArray>{};
    }
}

void OutsideChangesTest::editedAsks() {
    QFETCH(bool, atSave);
    QFETCH(QList<int>, answers);
    QFETCH(QByteArray, disk);
    QFETCH(QString, shown);
    QFETCH(bool, unsaved);
    QFETCH(QList<QByteArray>, versions);
    Put(QStringLiteral("files/a.txt"), "opened\r\n");
    Start("[g]\r\na = a\r\n");
    Open(0);
    editor::RichEditProbe::View(Editor())->moveCursor(QTextCursor::End);
    QTest::keyClicks(Editor(), L("mine"));
    Drain();
    QVERIFY(app::HasUnsavedEdits());
    if (atSave)
        app::StopWatchingNotebook(); // as on a file system the watch sees nothing of
    m_answers.assign(answers.begin(), answers.end());

    WriteOutside(QStringLiteral("files/a.txt"), "outside text\r\n", true);
    if (atSave) {
        RunAWhile();
        QCOMPARE(QuestionsAsked(), 0);
        app::SaveRecord();
    } else {
        QVERIFY(RunUntil([&] { return QuestionsAsked() > 0; }));
        RunAWhile();
    }
    QCOMPARE(QuestionsAsked(), int(answers.size()));
    QCOMPARE(m_buttons.value(0).size(), std::size_t(3));
    QVERIFY2(m_boxes[0].text.contains(L("files/a.txt")), qPrintable(m_boxes[0].text));
    if (answers.size() > 1) {
        // The comparison shows both texts, then offers the same two choices.
        QCOMPARE(m_compared.size(), 1);
        QCOMPARE(m_compared[0].first, std::string("outside text\r\n"));
        QCOMPARE(m_compared[0].second, std::string("opened\r\nmine"));
        QCOMPARE(m_buttons[1].size(), std::size_t(2));
        QCOMPARE(m_buttons[1][0], m_buttons[0][0]);
        QCOMPARE(m_buttons[1][1], m_buttons[0][1]);
    }
    QCOMPARE(support::Contents(QStringLiteral("files/a.txt")), disk);
    QCOMPARE(Editor()->toPlainText(), shown);
    QCOMPARE(app::HasUnsavedEdits(), unsaved);
    QCOMPARE(Versions(QStringLiteral("a.txt")), versions);
    QCOMPARE(QDir(QStringLiteral("files")).entryList(QDir::Files), QStringList{L("a.txt")});

    // Whatever was chosen, what the editor now holds is what the next save compares with: a
    // second save asks nothing and writes the editor's text.
    m_boxes.clear();
    if (atSave)
        app::WatchNotebook();
    m_answers.assign({0});
    if (unsaved) {
        app::SaveRecord(); // the change is still unseen: asked again, the text on disk taken
        QCOMPARE(QuestionsAsked(), 1);
        QCOMPARE(support::Contents(QStringLiteral("files/a.txt")), disk);
    } else {
        editor::RichEditProbe::View(Editor())->moveCursor(QTextCursor::End);
        QTest::keyClicks(Editor(), L("!"));
        QVERIFY(app::SaveRecord());
        QCOMPARE(QuestionsAsked(), 0);
        QCOMPARE(support::Contents(QStringLiteral("files/a.txt")),
                 Q(editor::GetEditorText(app::NoteEditor)).toLatin1() + "\r\n");
    }
}

// A body file that another program removed: the save writes the text here where it was, as
// nothing on the disk is lost by it.
void OutsideChangesTest::removedBodyIsWrittenAgainOnSave() {
    Put(QStringLiteral("files/a.txt"), "opened\r\n");
    Start("[g]\r\na = a\r\n");
    Open(0);
    editor::RichEditProbe::View(Editor())->setPlainText(L("kept here"));
    QVERIFY(QFile::remove(QStringLiteral("files/a.txt")));
    RunAWhile();
    QCOMPARE(Editor()->toPlainText(), L("kept here"));
    QVERIFY(m_boxes.isEmpty());
    QVERIFY(app::SaveRecord());
    QCOMPARE(QuestionsAsked(), 0);
    QCOMPARE(support::Contents(QStringLiteral("files/a.txt")), QByteArray("kept here\r\n"));
}

// --- codalune.cdl changed outside ------------------------------------------------------------

void OutsideChangesTest::indexChangeKeepsSelection_data() {
    QTest::addColumn<QByteArray>("index"); // written outside
    QTest::addColumn<bool>("edited");      // the open record "x" holds edits
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("selected"); // "" for none
    QTest::addColumn<QString>("open");     // the open record afterwards, "" for none

    QTest::newRow("a group and a record more: all kept")
        << QByteArray("[new]\r\n[one]\r\na = a\r\n[two]\r\nw = w\r\nx = x\r\ny = y\r\n") << false
        << QStringList{L("new"), L("one"), L("two")} << L("two")
        << QStringList{L("y"), L("x"), L("w")} << L("x") << L("x");
    QTest::newRow("the group shown gone: the first group, the open record kept")
        << QByteArray("[one]\r\na = a\r\n[three]\r\nx = x\r\n") << false
        << QStringList{L("one"), L("three")} << L("one") << QStringList{L("a")} << "" << L("x");
    QTest::newRow("the open record gone: closed")
        << QByteArray("[one]\r\na = a\r\n[two]\r\nw = w\r\n") << false
        << QStringList{L("one"), L("two")} << L("two") << QStringList{L("w")} << ""
        << "";
    QTest::newRow("the open record gone, with edits: kept open")
        << QByteArray("[one]\r\na = a\r\n[two]\r\nw = w\r\n") << true
        << QStringList{L("one"), L("two")} << L("two") << QStringList{L("w")} << "" << L("x");
}

void OutsideChangesTest::indexChangeKeepsSelection() {
    QFETCH(QByteArray, index);
    QFETCH(bool, edited);
    QFETCH(QStringList, groups);
    QFETCH(QString, shown);
    QFETCH(QStringList, rows);
    QFETCH(QString, selected);
    QFETCH(QString, open);
    StartWithXOpen();
    if (QTest::currentTestFailed())
        return;
    if (edited)
        editor::RichEditProbe::View(Editor())->setPlainText(L("edited"));

    WriteOutside(QStringLiteral("codalune.cdl"), index, true);
    QVERIFY(RunUntil([&] { return tk::CountGadgetItems(app::GroupCombo) == groups.size(); }));
    RunAWhile();
    QStringList shownGroups;
    for (int i = 0; i < tk::CountGadgetItems(app::GroupCombo); ++i)
        shownGroups << Q(tk::GetGadgetItemText(app::GroupCombo, i));
    QCOMPARE(shownGroups, groups);
    QCOMPARE(Q(tk::GetGadgetText(app::GroupCombo)), shown);
    QCOMPARE(Rows(), rows);
    QCOMPARE(Q(tk::GetGadgetText(app::RecordList)), selected);
    QCOMPARE(Q(app::OpenRecordName()), open);
    QCOMPARE(Editor()->toPlainText(), open.isEmpty() ? QString()
                                      : edited       ? L("edited")
                                                     : L("body of x\n"));
    QVERIFY(m_boxes.isEmpty());
    QCOMPARE(support::Contents(QStringLiteral("codalune.cdl")), index);
    QCOMPARE(support::Contents(QStringLiteral("files/x.txt")), QByteArray("body of x\r\n"));
}

// A reload while another Codalune holds codalune.cdl past the wait reads nothing: the groups, the
// rows and the open record stay as they are, not as if the notebook were empty.
void OutsideChangesTest::indexHeldByAnotherKeepsTheLists() {
    StartWithXOpen();
    if (QTest::currentTestFailed())
        return;
    const int held = ::open("codalune.cdl", O_RDONLY | O_CLOEXEC);
    QVERIFY(held >= 0);
    QCOMPARE(::flock(held, LOCK_EX), 0);
    app::ReloadGroupsAndRows();
    ::close(held);
    QCOMPARE(tk::CountGadgetItems(app::GroupCombo), 2);
    QCOMPARE(Q(tk::GetGadgetText(app::GroupCombo)), L("two"));
    QCOMPARE(Rows(), (QStringList{L("x"), L("w")}));
    QCOMPARE(Q(app::OpenRecordName()), L("x"));
    QCOMPARE(Editor()->toPlainText(), L("body of x\n"));
    QVERIFY(m_boxes.isEmpty());
}

QTEST_MAIN(OutsideChangesTest)
#include "outside_changes_widget_test.moc"
