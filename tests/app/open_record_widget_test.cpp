// The open record against other programs and ended sessions, on the real MainWindow: a save of
// a record that another program renamed or deleted asks where the edits go; a renamed record's
// unsaved text is offered back into it, not into a new record of the old name; unsaved edits
// reach the recovery folder after a pause in typing, without a SIGTERM.

#include "app/main_window.h"
#include "app/notebook_session.h"
#include "app/outside_changes.h"
#include "app/program_state.h"
#include "app/record_actions.h"
#include "editor/rich_edit.h"
#include "store/recovery.h"
#include "support/notebook_fixture.h"
#include "support/rich_edit_probe.h"
#include "toolkit/toolkit_testing.h"

#include <QTest>

using namespace fixture;

namespace {

editor::RichEdit* Editor() {
    return qobject_cast<editor::RichEdit*>(tk::GadgetID(app::NoteEditor));
}

QStringList Recoveries() {
    return QDir(QStringLiteral(".codalune/recovery")).entryList(QDir::Files | QDir::Hidden);
}

// Another program (or a second Codalune) on the same notebook.
store::Notebook Other() {
    return store::Notebook(QFile::encodeName(QDir::currentPath()).toStdString());
}

store::RecordId IdIn(const store::Notebook& notebook, const std::string& group,
                     const std::string& name) {
    for (const store::Record& record : notebook.Records(group).value())
        if (record.name == name)
            return record.id;
    return {};
}

QStringList Ls(std::initializer_list<const char*> items) {
    QStringList list;
    for (const char* item : items)
        list << QString::fromUtf8(item);
    return list;
}

} // namespace

class OpenRecordWidgetTest : public NotebookTest {
    Q_OBJECT

    QStringList m_questions;
    QList<QStringList> m_buttons;
    QString m_choose; // the button to answer questions with; the last one when there is none

    void AnswerQuestionsWith(const QString& button) {
        m_choose = button;
        tk::SetMessageBoxHook([this](std::string_view title, std::string_view text, int flags) {
            m_boxes.push_back({Q(title), Q(text), flags});
            if (!(flags & tk::kQuestionBox))
                return (flags & 0x0F) == tk::MB_YESNO ? m_answer : tk::IDOK;
            QStringList buttons;
            for (const std::string& b : tk::QuestionButtons())
                buttons << Q(b);
            m_questions << Q(text);
            m_buttons << buttons;
            const int chosen = int(buttons.indexOf(m_choose));
            return chosen >= 0 ? chosen : int(buttons.size()) - 1;
        });
    }

    void OpenRow(const QString& name) {
        const int row = int(Rows().indexOf(name));
        QVERIFY(row >= 0);
        tk::SetGadgetState(app::RecordList, row);
        tk::PostGadgetEvent(app::RecordList, tk::GadgetEventType::Change);
        Drain();
        QCOMPARE(Q(app::OpenRecordName()), name);
    }

    void TypeAtEnd(const QString& text) {
        editor::RichEditProbe::View(Editor())->moveCursor(QTextCursor::End);
        Editor()->ReplaceSelectionText(text);
        Drain();
    }

    int SavedBoxes() const {
        int n = 0;
        for (const Box& box : m_boxes)
            n += box.text == U(u8"Фаил сохранен");
        return n;
    }

private slots:
    void init() {
        EnterNotebook(tk::IDNO);
        m_questions.clear();
        m_buttons.clear();
        AnswerQuestionsWith({});
        Put(QStringLiteral("files/a.txt"), "A\r\n");
        Put(QStringLiteral("files/b.txt"), "B\r\n");
        Start("[g]\r\nb = b\r\na = a\r\n");
    }
    void cleanup() { LeaveNotebook(); }

    // The open record, with edits, renamed or deleted by another program: the save asks, and
    // each answer puts the edits where a record names them, or nowhere when put off. No body
    // file is written that no record lists.
    void saveOfARecordGoneElsewhereAsks_data() {
        QTest::addColumn<bool>("renamed");   // else deleted
        QTest::addColumn<QString>("answer"); // the button
        QTest::addColumn<QString>("saved");  // the record that holds the edits; "" none
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("renamed: into the renamed record")
            << true << U(u8"В запись «z»") << QStringLiteral("z") << Ls({"z", "b"});
        QTest::newRow("renamed: made anew")
            << true << U(u8"Создать «a» заново") << QStringLiteral("a") << Ls({"a", "z", "b"});
        QTest::newRow("renamed: a new record")
            << true << U(u8"В новую запись «a (2)»") << QStringLiteral("a (2)")
            << Ls({"a (2)", "z", "b"});
        QTest::newRow("renamed: put off") << true << U(u8"Отмена") << QString() << Ls({"z", "b"});
        QTest::newRow("deleted: made anew")
            << false << U(u8"Создать «a» заново") << QStringLiteral("a") << Ls({"a", "b"});
        QTest::newRow("deleted: a new record") << false << U(u8"В новую запись «a (2)»")
                                               << QStringLiteral("a (2)") << Ls({"a (2)", "b"});
        QTest::newRow("deleted: put off") << false << U(u8"Отмена") << QString() << Ls({"b"});
    }
    void saveOfARecordGoneElsewhereAsks() {
        QFETCH(bool, renamed);
        QFETCH(QString, answer);
        QFETCH(QString, saved);
        QFETCH(QStringList, rows);
        OpenRow(QStringLiteral("a"));
        TypeAtEnd(QStringLiteral("edit"));
        const store::Notebook other = Other();
        if (renamed)
            QVERIFY(other.Rename(IdIn(other, "g", "a"), "z"));
        else
            QVERIFY(other.Delete(IdIn(other, "g", "a")));
        app::HandleOutsideChange(); // as the watch reports it: the edits keep the record open
        Drain();
        QCOMPARE(Q(app::OpenRecordName()), QStringLiteral("a"));

        AnswerQuestionsWith(answer);
        QCOMPARE(app::SaveRecord(), !saved.isEmpty());
        QCOMPARE(m_questions.size(), 1);
        QVERIFY2(m_questions[0].contains(renamed ? U(u8"переименована другой программой в «z»")
                                                 : U(u8"удалена другой программой")),
                 qPrintable(m_questions[0]));
        QVERIFY(m_buttons[0].contains(answer));
        QCOMPARE(SavedBoxes(), saved.isEmpty() ? 0 : 1);
        if (saved.isEmpty()) {
            QVERIFY(app::HasUnsavedEdits());
            QVERIFY(!QFile::exists(QStringLiteral("files/a.txt")));
        } else {
            QCOMPARE(Get(QStringLiteral("files/") + saved + QStringLiteral(".txt")),
                     QByteArray("A\r\nedit\r\n"));
            QCOMPARE(Q(app::OpenRecordName()), saved);
            QVERIFY(!app::HasUnsavedEdits());
        }
        QCOMPARE(Rows(), rows);
        // Every body file is a listed record's.
        QStringList bodies = QDir(QStringLiteral("files")).entryList(QDir::Files);
        QStringList listed;
        for (const store::RecordFile& file : other.AllRecords().value())
            listed << Q(file.record.name) + QStringLiteral(".txt");
        for (const QString& body : bodies)
            QVERIFY2(listed.contains(body), qPrintable(body));
    }

    // Open A, type, F2 to B, a new record A, the session ends: the next start offers the text
    // of B with "Восстановить", and restores it into B; the new A stays as it is.
    void recoveryOfARenamedRecordGoesBackIntoIt() {
        OpenRow(QStringLiteral("a"));
        TypeAtEnd(QStringLiteral("typed"));
        QVERIFY(app::RenameRecord("B2"));
        QVERIFY(app::CreateRecord("a"));
        QCOMPARE(app::KeepEditsForRecovery(), 0);
        QCOMPARE(Recoveries().size(), 1);

        NextStart();
        AnswerQuestionsWith(U(u8"Восстановить"));
        app::ReportNotebookAtStart();
        QCOMPARE(m_questions.size(), 1);
        QVERIFY2(m_questions[0].contains(U(u8"в записи «B2» группы «g»")),
                 qPrintable(m_questions[0]));
        QCOMPARE(m_buttons[0].first(), U(u8"Восстановить"));
        QCOMPARE(Q(app::OpenRecordName()), QStringLiteral("B2"));
        QCOMPARE(Editor()->toPlainText(), QStringLiteral("A\ntyped"));
        QVERIFY(app::SaveRecord());
        QCOMPARE(Get(QStringLiteral("files/B2.txt")), QByteArray("A\r\ntyped\r\n"));
        QVERIFY(!QFile::exists(QStringLiteral("files/a.txt")) ||
                Get(QStringLiteral("files/a.txt")).isEmpty());
        QCOMPARE(Recoveries(), QStringList());
    }

    // Unsaved edits reach the recovery folder a pause after the last key, with no signal: a
    // crash keeps them. The body file is not touched; the save takes the file away, and so do
    // edits given up.
    void unsavedEditsAreKeptAfterAPause() {
        OpenRow(QStringLiteral("a"));
        TypeAtEnd(QStringLiteral("typed"));
        QCOMPARE(Recoveries(), QStringList());
        QTRY_COMPARE_WITH_TIMEOUT(Recoveries().size(), 1, 5000);
        const QString file = QStringLiteral(".codalune/recovery/") + Recoveries().first();
        QCOMPARE(Get(file), QByteArray("codalune recovery 1\ng\na\nA\r\ntyped"));
        QCOMPARE(Get(QStringLiteral("files/a.txt")), QByteArray("A\r\n"));

        TypeAtEnd(QStringLiteral(" more"));
        QTRY_COMPARE_WITH_TIMEOUT(Get(file),
                                  QByteArray("codalune recovery 1\ng\na\nA\r\ntyped more"), 5000);
        QCOMPARE(Recoveries().size(), 1);
        QVERIFY(app::SaveRecord());
        QCOMPARE(Recoveries(), QStringList());

        TypeAtEnd(QStringLiteral("x"));
        QTRY_COMPARE_WITH_TIMEOUT(Recoveries().size(), 1, 5000);
        OpenRow(QStringLiteral("b")); // "Сохранить их?" Нет
        QCOMPARE(Recoveries(), QStringList());
        QCOMPARE(Get(QStringLiteral("files/a.txt")), QByteArray("A\r\ntyped more\r\n"));
    }

private:
    // The program started again on the same notebook, as after the end of a session.
    void NextStart() {
        EndProgram();
        m_questions.clear();
        m_buttons.clear();
        Start(QByteArray());
    }
};

QTEST_MAIN(OpenRecordWidgetTest)
#include "open_record_widget_test.moc"
