// Starting Codalune as a user does from the desktop: with a home folder and no notebook
// anywhere, each answer of the question; the notebook found again on the next start; the font
// toggle remembered between runs; the question box itself; and switching to another notebook
// while MainWindow is open. HOME, the working directory and the settings file are temporary.

#include "app/main_window.h"
#include "app/notebook_location_ui.h"
#include "app/program_state.h"
#include "session/notebook_location.h"
#include "session/settings.h"
#include "support/languages.h"
#include "support/notebook_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

using fixture::B;
using fixture::Get;
using fixture::Put;
using fixture::U;

namespace {

// The user's answers, in turn; a question beyond them is a failure and is answered "quit".
struct Answers {
    // Used up from the front as questions come, so an Answers given to a second start goes on
    // where the first stopped.
    QList<int> answers;
    // One entry goes for each call of the folder prompt. With none left the prompt returns an
    // empty string, the same result as ChooseNotebookFolder gives for a rejected dialog.
    QStringList folders;
    // Holds the question's text alone. The title and the button labels are dropped here, so tests
    // that check those bring their own prompts or hook.
    QStringList asked;
    QStringList errors;

    // The three callbacks, in the order question, folder, error, capture this: the Answers object
    // must outlive the prompts made from it. Both question and folder callbacks change the lists,
    // so what is left in them after a start is what was not used.
    app::NotebookPrompts Prompts() {
        return {
            [this](std::string_view, std::string_view text, const std::vector<std::string>&) {
                // Noted before an answer is picked, so a question beyond the script still shows up
                // in asked.
                asked << fixture::Q(text);
                return answers.isEmpty() ? int(app::QuitAnswer) : answers.takeFirst();
            },
            [this](const QString&) { return folders.isEmpty() ? QString() : folders.takeFirst(); },
            [this](std::string_view, std::string_view text) { errors << fixture::Q(text); }};
    }
};

// Reads the group box of the window now open. If the gadget is missing or is no combo box the cast
// gives null, the loop does not run and the list comes back empty, which fails a comparison
// instead of crashing.
QStringList ComboEntries() {
    QStringList entries;
    auto* combo = qobject_cast<QComboBox*>(tk::GadgetID(app::GroupCombo));
    for (int i = 0; combo && i < combo->count(); ++i)
        entries << combo->itemText(i);
    return entries;
}

} // namespace

// Each test gets its own home folder, environment and settings file from init. A test then either
// goes through the opening question with OpenNotebookAtStart, mostly by way of Start below, or
// begins from given notebook bytes with fixture::Start.
class StartUpTest : public fixture::NotebookTest {
    Q_OBJECT

private:
    // Lies inside the temporary folder and starts out empty. Tests rely on that: an empty m_home
    // at the end proves that no notebook was made in ~/Codalune.
    QString m_home;
    QByteArray m_oldHome;
    // Null when the variable was not set, which is how cleanup knows to leave it unset.
    QByteArray m_oldNotebook;

    // Kept beside the home folder, not in it, so that writing settings does not upset the checks
    // that m_home is empty.
    QString Settings() const { return m_dir.path() + QStringLiteral("/settings.ini"); }

    // A start as StartUp makes it, from the working directory "/", with the user's answers;
    // MainWindow is built when a notebook was opened.
    app::StartOutcome Start(Answers& user) {
        // An earlier start leaves the working directory inside the notebook it opened. Going back
        // to "/" makes a second start find the notebook without that help.
        QDir::setCurrent(QStringLiteral("/"));
        const app::StartOutcome outcome = app::OpenNotebookAtStart({}, user.Prompts());
        if (outcome == app::StartOutcome::Opened) {
            // Opening has moved the working directory into the notebook, so that path is what the
            // program's state is reset to, in the bytes the file system uses.
            app::ResetProgram(QFile::encodeName(QDir::currentPath()).toStdString());
            app::BuildMainWindow();
            fixture::Drain();
        }
        return outcome;
    }

private slots:
    // Qt Test calls this before each test function and again for each data row, so rows do not see
    // one another's folders or settings. The old environment values are read before they are
    // replaced.
    void init() {
        EnterNotebook(tk::IDNO);
        m_home = m_dir.path() + QStringLiteral("/home");
        QVERIFY(QDir().mkpath(m_home));
        m_oldHome = qgetenv("HOME");
        m_oldNotebook = qgetenv(app::kNotebookVariable);
        // From here on ~/Codalune means a folder in m_home, and the real home folder is left
        // alone.
        qputenv("HOME", QFile::encodeName(m_home));
        // A value set in the shell that runs the tests must not change how the start goes.
        qunsetenv(app::kNotebookVariable);
        app::settings::UseSettingsFile(Settings());
    }
    // Runs even after a failed check, so a test that stops halfway does not pass its home folder,
    // settings or language on to the next one.
    void cleanup() {
        app::settings::CloseSettings();
        qputenv("HOME", m_oldHome);
        // A null value needs no work, since init has already unset the variable.
        if (!m_oldNotebook.isNull())
            qputenv(app::kNotebookVariable, m_oldNotebook);
        LeaveNotebook();
        // The language tests can end in English, while others, such as the first-start test,
        // compare with Russian text without choosing a language.
        languages::Use(languages::Russian());
    }

    // The first start: the question, "make", a notebook in ~/Codalune that MainWindow shows and
    // that takes a record; the next start opens it without asking.
    void firstStartMakesTheNotebookAndTheNextOpensIt() {
        Answers user;
        user.answers = {app::MakeNotebookAnswer};
        QCOMPARE(Start(user), app::StartOutcome::Opened);
        QCOMPARE(user.asked.size(), 1);
        const QString notebook = m_home + QStringLiteral("/Codalune");
        // Only the beginning is compared here; firstStartInBothLanguages checks the whole wording.
        QVERIFY2(user.asked[0].startsWith(U(u8"Папки «") + notebook + U(u8"» нет.")),
                 qPrintable(user.asked[0]));
        QCOMPARE(QDir::currentPath(), notebook);
        // A new notebook is one group header ended by CR LF, with no records yet.
        QCOMPARE(Get(notebook + QStringLiteral("/codalune.cdl")), B(u8"[Мои записи]\r\n"));
        QVERIFY(QDir(notebook + QStringLiteral("/files")).isEmpty());
        QCOMPARE(ComboEntries(), QStringList{U(u8"Мои записи")});

        QVERIFY(app::CreateRecord(codepage::Ansi(u8"Первая")));
        // The file already has the record's line when CreateRecord returns; no saving or closing
        // comes between.
        QCOMPARE(Get(notebook + QStringLiteral("/codalune.cdl")),
                 B(u8"[Мои записи]\r\nПервая = Первая\r\n"));
        QCOMPARE(fixture::Rows(), QStringList{U(u8"Первая")});

        // Both starts run in one process, so the first window has to go before Start builds
        // MainWindow again.
        tk::CloseAllWindows();
        Answers again; // no answers: any question would quit
        QCOMPARE(Start(again), app::StartOutcome::Opened);
        QVERIFY(again.asked.isEmpty());
        QCOMPARE(QDir::currentPath(), notebook);
        QCOMPARE(fixture::Rows(), QStringList{U(u8"Первая")});
        // Opened twice, listed once: a repeated notebook must not give a second entry.
        QCOMPARE(app::settings::RecentNotebooks(), QStringList{notebook});
    }

    // "Quit": no notebook, no folder, nothing remembered.
    void quitMakesNothing() {
        Answers user;
        user.answers = {app::QuitAnswer};
        QCOMPARE(Start(user), app::StartOutcome::Quit);
        QCOMPARE(user.asked.size(), 1);
        QVERIFY(QDir(m_home).isEmpty());
        // Asking and quitting must not even create the settings file.
        QVERIFY(!QFile::exists(Settings()));
        // Start builds the window for Opened alone, so this checks that OpenNotebookAtStart puts
        // up none itself.
        QVERIFY(!tk::IsWindow(app::MainWindow));
    }

    // "Choose another folder": the dialog's folder holds a notebook, which opens and is
    // remembered.
    void chooseAnotherFolderOpensItsNotebook() {
        const QString other = m_dir.path() + QStringLiteral("/other");
        Put(other + QStringLiteral("/codalune.cdl"), B(u8"[Графика]\r\nСпрайт = Спрайт\r\n"));
        QVERIFY(QDir().mkpath(other + QStringLiteral("/files")));
        Answers user;
        user.answers = {app::ChooseFolderAnswer};
        // Taken by the folder prompt, which the start calls once the question has been answered
        // with ChooseFolderAnswer.
        user.folders = {other};
        QCOMPARE(Start(user), app::StartOutcome::Opened);
        QCOMPARE(QDir::currentPath(), other);
        QCOMPARE(ComboEntries(), QStringList{U(u8"Графика")});
        QCOMPARE(fixture::Rows(), QStringList{U(u8"Спрайт")});
        QCOMPARE(app::settings::LastNotebook(), other);
        QVERIFY(QDir(m_home).isEmpty());
    }

    // The font toggle's state is read when MainWindow is built and written at each toggle.
    void fontToggleIsRemembered() {
        // The fixture's function, not the member Start: it takes the notebook's bytes instead of a
        // user's answers.
        fixture::Start(B(u8"[Мои записи]\r\n"));
        auto* box = qobject_cast<QCheckBox*>(tk::GadgetID(app::FontToggle));
        QVERIFY(box && !box->isChecked());
        QCOMPARE(app::FontToggleState(), 0); // the first run's
        QCOMPARE(tk::FontID(app::EditorFont)->family(), QStringLiteral("Courier"));
        // Aims near the left edge, where the check mark's square is. Without a position mouseClick
        // hits the middle of the widget, which may lie outside the clickable part when the box is
        // wider than its label.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, 10));
        fixture::Drain();
        QCOMPARE(app::FontToggleState(), 1);
        // Read while the program still runs, so the new state has to reach the file at the toggle
        // and not at exit.
        QVERIFY(Get(Settings()).contains("fontToggleState=1"));

        tk::CloseAllWindows();
        app::BuildMainWindow();
        fixture::Drain();
        // The earlier pointer belonged to the closed window, so the box is looked up again.
        box = qobject_cast<QCheckBox*>(tk::GadgetID(app::FontToggle));
        QVERIFY(box && box->isChecked());
        // Showing the remembered state must not count as a toggle: the box comes up checked and
        // the state stays 1.
        QCOMPARE(app::FontToggleState(), 1);
        QCOMPARE(tk::FontID(app::EditorFont)->family(), QStringLiteral("Courier New"));
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, 10));
        fixture::Drain();
        QVERIFY(!box->isChecked());
        QVERIFY(Get(Settings()).contains("fontToggleState=0"));
    }

    // The desktop's question at start, answered through the message-box hook as a user would
    // answer the box: each answer does what it says, and the box has the question's buttons.
    void desktopQuestionAnsweredByTheHook_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("outcome");
        // Also selects the folder the working directory must end in: ~/Codalune when true, the
        // other folder when false.
        QTest::addColumn<bool>("madeInHome");
        QTest::newRow("make") << int(app::MakeNotebookAnswer) << int(app::StartOutcome::Opened)
                              << true;
        QTest::newRow("choose another folder")
            << int(app::ChooseFolderAnswer) << int(app::StartOutcome::Opened) << false;
        QTest::newRow("quit") << int(app::QuitAnswer) << int(app::StartOutcome::Quit) << false;
    }
    void desktopQuestionAnsweredByTheHook() {
        QFETCH(int, answer);
        QFETCH(int, outcome);
        QFETCH(bool, madeInHome);
        const QString other = m_dir.path() + QStringLiteral("/other");
        // Prepared for each row, though only "choose another folder" goes there. The notebook has
        // no files folder, and that row still expects it to open.
        Put(other + QStringLiteral("/codalune.cdl"), B(u8"[Графика]\r\n"));
        QList<fixture::Box> asked;
        std::vector<std::string> buttons;
        tk::SetMessageBoxHook([&](std::string_view title, std::string_view text, int flags) {
            asked.push_back({fixture::Q(title), fixture::Q(text), flags});
            // The hook's arguments do not carry the labels, so they are fetched from tk while the
            // question is being put.
            buttons = tk::QuestionButtons();
            return answer;
        });
        app::NotebookPrompts prompts = app::DesktopPrompts();
        // Only the folder prompt is replaced. The question stays the desktop's own, so it still
        // passes through the hook; a real folder dialog would wait for a user.
        prompts.chooseFolder = [&](const QString&) { return other; }; // the dialog's answer
        QDir::setCurrent(QStringLiteral("/"));
        QCOMPARE(int(app::OpenNotebookAtStart({}, prompts)), outcome);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].title, U(u8"Записная книжка не найдена"));
        QVERIFY(asked[0].flags & tk::kQuestionBox);
        QCOMPARE(buttons, app::NotebookQuestionButtons());
        const QString home = m_home + QStringLiteral("/Codalune");
        QCOMPARE(QFile::exists(home + QStringLiteral("/codalune.cdl")), madeInHome);
        if (outcome == int(app::StartOutcome::Opened))
            QCOMPARE(QDir::currentPath(), madeInHome ? home : other);
    }

    // The desktop's question box as shown: its text, its buttons in order, the one clicked
    // answered; Escape answers the last.
    void questionBox_data() {
        QTest::addColumn<int>("click"); // -1: Escape
        QTest::addColumn<int>("answer");
        QTest::newRow("first") << 0 << 0;
        QTest::newRow("middle") << 1 << 1;
        QTest::newRow("last") << 2 << 2;
        // Escape gives 2, the same as the last button, so dismissing the box means quitting.
        QTest::newRow("escape") << -1 << 2;
    }
    void questionBox() {
        QFETCH(int, click);
        QFETCH(int, answer);
        const std::vector<std::string> names = app::NotebookQuestionButtons();
        tk::SetMessageBoxHook({}); // the real box this time
        // Title first, text second, then the button labels; the checks below cut the list at index
        // 2.
        QStringList seen;
        // ask() does not return until the box is closed, so the click is queued beforehand. The
        // timer fires in the box's own event loop, when the box is already the active modal
        // widget, and the captured locals are still alive then.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen << box->windowTitle() << box->text();
            const QList<QAbstractButton*> buttons = box->buttons();
            for (QAbstractButton* b : buttons)
                seen << b->text();
            if (click < 0)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                for (QAbstractButton* b : buttons)
                    if (b->text() == fixture::Q(names[std::size_t(click)]))
                        b->click();
        });
        QCOMPARE(app::DesktopPrompts().ask(app::NotebookQuestionTitle(),
                                           codepage::Ansi(u8"Вопрос?"), names),
                 answer);
        QCOMPARE(seen.mid(0, 2), (QStringList{U(u8"Записная книжка не найдена"), U(u8"Вопрос?")}));
        QStringList texts = seen.mid(2);
        // Both lists are sorted, so this compares which labels are there and not how they are
        // arranged.
        texts.sort();
        QStringList expected{U(u8"Создать книжку"), U(u8"Выбрать папку…"), U(u8"Выход")};
        expected.sort();
        QCOMPARE(texts, expected);
    }

    // Switching notebooks with an edited record: the edits are offered for saving into the old
    // notebook, then MainWindow shows the new one with no record open.
    void switchNotebookSettlesEditsFirst() {
        fixture::Start(B(u8"[A]\r\nOld = Old\r\n"));
        const QString old = QDir::currentPath();
        // A relative path, resolved against the notebook that fixture::Start made current. The
        // body must be there before the record is opened.
        Put(QStringLiteral("files/Old.txt"), "old body");
        tk::SetGadgetState(app::RecordList, 0);
        (void)app::OpenRecord();
        fixture::Drain();
        tk::SetGadgetText(app::NoteEditor, "edited");
        fixture::Drain();
        // Guards the test itself: without unsaved edits the switch would have nothing to offer for
        // saving.
        QVERIFY(app::HasUnsavedEdits());

        const QString other = m_dir.path() + QStringLiteral("/other");
        Put(other + QStringLiteral("/codalune.cdl"), "[B]\r\nNew = New\r\n");
        QVERIFY(QDir().mkpath(other + QStringLiteral("/files")));
        // Has to be set before the switch, because the question about saving is asked inside
        // SwitchNotebook.
        m_answer = tk::IDYES;
        QVERIFY(app::SwitchNotebook(other));
        fixture::Drain();
        // Looked up through old, since the working directory has moved on. Saving ends the last
        // line, so "edited" becomes "edited" plus CR LF.
        QCOMPARE(Get(old + QStringLiteral("/files/Old.txt")), QByteArray("edited\r\n"));
        QCOMPARE(QDir::currentPath(), other);
        QCOMPARE(ComboEntries(), QStringList{QStringLiteral("B")});
        QCOMPARE(fixture::Rows(), QStringList{QStringLiteral("New")});
        // Neither text nor a record file may be carried over, or the old notebook's edits could be
        // taken for something in the new one.
        QCOMPARE(tk::GetGadgetText(app::NoteEditor), std::string());
        QVERIFY(app::CurrentRecordFile().empty());
        // The latest notebook comes first. value(0) gives an empty string for an empty list, so
        // the check fails cleanly instead of asserting.
        QCOMPARE(app::settings::RecentNotebooks().value(0), other);
    }

    // The folder dialog: its title is the program's; its own labels are Qt's, in Russian where
    // the system has Qt's Russian translation.
    void folderDialogInBothLanguages_data() {
        QTest::addColumn<QLocale>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("label"); // the one before the folder's name
        QTest::newRow("ru") << languages::Russian() << U(u8"Папка записной книжки")
                            << U(u8"Каталог:");
        QTest::newRow("en") << languages::English() << QStringLiteral("Notebook folder")
                            << QStringLiteral("Directory:");
    }
    void folderDialogInBothLanguages() {
        QFETCH(QLocale, language);
        QFETCH(QString, title);
        QFETCH(QString, label);
        languages::Use(language);
        QString shownTitle, shownLabel;
        // Queued ahead for the same reason as in questionBox: ChooseNotebookFolder blocks until
        // the dialog closes, and the reject() at the end of this callback is what closes it.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            shownTitle = dialog->windowTitle();
            // fileNameLabel is the object name inside Qt's own widget dialog. If no such label is
            // found, shownLabel stays empty and the last comparison fails.
            if (auto* name = dialog->findChild<QLabel*>(QStringLiteral("fileNameLabel")))
                shownLabel = name->text();
            dialog->reject();
        });
        QCOMPARE(app::ChooseNotebookFolder(m_home), QString());
        QCOMPARE(shownTitle, title);
        // The title has been compared by now, so the program's own translation is checked even
        // where the rest of the row is skipped.
        const bool qtRussian = QFileInfo::exists(
            QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ru.qm"));
        // English is the language of Qt's source texts and needs no translation file, so that row
        // is not skipped.
        if (language.language() == QLocale::Russian && !qtRussian)
            QSKIP("Qt's Russian translation is not installed (Debian: qt6-translations-l10n)");
        QCOMPARE(shownLabel, label);
    }

    // The first start's question, its buttons, a failure to make the notebook and the new
    // notebook's group, in the row's language. %n is the notebook folder, ~/Codalune.
    void firstStartInBothLanguages_data() {
        QTest::addColumn<QLocale>("language");
        QTest::addColumn<bool>("filesInTheWay"); // the folder is there, "files" a file in it
        QTest::addColumn<QStringList>("asked");  // title, text, the buttons
        QTest::addColumn<QString>("error");      // empty: the notebook is made
        QTest::addColumn<QString>("group");      // the new notebook's, as the file names it
        const QStringList ru{U(u8"Создать книжку"), U(u8"Выбрать папку…"), U(u8"Выход")};
        const QStringList en{QStringLiteral("Create notebook"), U(u8"Choose folder…"),
                             QStringLiteral("Quit")};
        QTest::newRow("ru: no folder")
            << languages::Russian() << false
            << QStringList{U(u8"Записная книжка не найдена"),
                           U(u8"Папки «%n» нет.\n\nСоздать в ней новую записную книжку, выбрать "
                             u8"другую папку или выйти?")} +
                   ru
            << QString() << U(u8"Мои записи");
        QTest::newRow("en: no folder")
            << languages::English() << false
            << QStringList{QStringLiteral("Notebook not found"),
                           U(u8"The folder “%n” does not exist.\n\nCreate a new notebook there, "
                             u8"choose another folder, or quit?")} +
                   en
            << QString() << QStringLiteral("My notes");
        // Here ~/Codalune exists, so the question speaks of a missing codalune.cdl instead of a
        // missing folder. Making the notebook then fails on the plain file named files, and the
        // group stays empty because no notebook results.
        QTest::newRow("ru: files in the way")
            << languages::Russian() << true
            << QStringList{U(u8"Записная книжка не найдена"),
                           U(u8"В папке «%n» нет записной книжки (файла codalune.cdl).\n\nСоздать "
                             u8"в "
                             u8"ней новую записную книжку, выбрать другую папку или выйти?")} +
                   ru
            << U(u8"Не удалось создать записную книжку в папке «%n»: в ней уже есть «files», и "
                 u8"это не папка, а записям нужна папка files.")
            << QString();
        QTest::newRow("en: files in the way")
            << languages::English() << true
            << QStringList{QStringLiteral("Notebook not found"),
                           U(u8"The folder “%n” holds no notebook (no codalune.cdl file).\n\n"
                             u8"Create a new notebook there, choose another folder, or quit?")} +
                   en
            << U(u8"Could not create a notebook in the folder “%n”: it already holds “files”, "
                 u8"which is not a folder, and the records need a folder files.")
            << QString();
    }
    void firstStartInBothLanguages() {
        QFETCH(QLocale, language);
        QFETCH(bool, filesInTheWay);
        QFETCH(QStringList, asked);
        QFETCH(QString, error);
        QFETCH(QString, group);
        languages::Use(language);
        const QString notebook = m_home + QStringLiteral("/Codalune");
        // The data function runs before init has set up this row's home folder, so the rows carry
        // %n and the real path goes in here.
        asked.replaceInStrings(QStringLiteral("%n"), notebook);
        error.replace(QStringLiteral("%n"), notebook);
        // Putting the file there also brings ~/Codalune into being, which decides the wording of
        // the question.
        if (filesInTheWay)
            Put(notebook + QStringLiteral("/files"), "not a folder");
        QList<QStringList> questions;
        QStringList errors;
        // The second answer is reached only when making the notebook fails and the question comes
        // back.
        const int answers[] = {app::MakeNotebookAnswer, app::QuitAnswer};
        const app::NotebookPrompts prompts{
            [&](std::string_view title, std::string_view text,
                const std::vector<std::string>& buttons) {
                QStringList seen{fixture::Q(title), fixture::Q(text)};
                for (const std::string& b : buttons)
                    seen << fixture::Q(b);
                questions << seen;
                // The question is already in the list, so the first has size 1 and takes
                // answers[0], make; the second takes answers[1], quit. Any further one gets -1
                // instead of reading past the array.
                return questions.size() <= 2 ? answers[questions.size() - 1] : -1;
            },
            [](const QString&) { return QString(); },
            [&](std::string_view, std::string_view text) { errors << fixture::Q(text); }};
        QDir::setCurrent(QStringLiteral("/"));
        const app::StartOutcome outcome = app::OpenNotebookAtStart({}, prompts);
        QVERIFY(!questions.isEmpty());
        QCOMPARE(questions[0], asked);
        // A failure is reported once and leads back to the question, not out of the program; the
        // second answer is what ends the start. The test returns here because there is no notebook
        // to show.
        if (!error.isEmpty()) {
            QCOMPARE(outcome, app::StartOutcome::Quit);
            QCOMPARE(errors, QStringList{error});
            QCOMPARE(questions.size(), 2); // asked again, and quit
            return;
        }
        QCOMPARE(outcome, app::StartOutcome::Opened);
        QVERIFY(errors.isEmpty());
        // The group is named in the language of the first start, and the expected name is
        // converted from QString to the file's bytes before comparing.
        QCOMPARE(Get(notebook + QStringLiteral("/codalune.cdl")),
                 QByteArray("[") + codepage::FromQString(group).c_str() + "]\r\n");
        // This test calls OpenNotebookAtStart directly to use its own prompts, so it repeats the
        // steps that Start takes after Opened.
        app::ResetProgram(QFile::encodeName(QDir::currentPath()).toStdString());
        app::BuildMainWindow();
        fixture::Drain();
        QCOMPARE(ComboEntries(), QStringList{group});
    }
};

// Supplies a main() with a QApplication, which widgets need. The .moc include after it is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(StartUpTest)
#include "start_up_widget_test.moc"
