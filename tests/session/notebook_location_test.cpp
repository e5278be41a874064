// Where the notebook is found, how a new one is made, what each answer to the question does,
// and what is remembered between runs. Every test works in a temporary folder of its own, with
// the settings in a file there; nothing of the user's is read or written.

#include "base/codepage.h"
#include "session/notebook_location.h"
#include "session/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using app::LocationSource;

// Needed for the source column of the find table. It has to be outside any namespace.
Q_DECLARE_METATYPE(LocationSource)

namespace {

// Gives a QString, since paths and messages are compared as Unicode here.
QString U(const char8_t* utf8) {
    return QString::fromUtf8(reinterpret_cast<const char*>(utf8));
}

// Makes the missing folders above the file, so a row can name a deep path at once. An existing
// file is emptied first. The checks return from this helper alone: on failure the test is marked
// as failed, but the caller goes on.
void Put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A file that cannot be opened gives a marker instead of an empty array, so a missing file is not
// mistaken for an empty one.
QByteArray Get(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Every path under root, relative, sorted: what is on the disk.
QStringList Tree(const QString& root) {
    // Folders end in "/" and are followed by what they hold: a folder with files/old.txt in it
    // gives "files/" and "files/old.txt". A root that does not exist gives an empty list, the same
    // as an empty folder.
    QStringList out;
    QDir dir(root);
    // Hidden entries are included, so a leftover whose name begins with a dot is noticed too.
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        out << info.fileName() + (info.isDir() ? QStringLiteral("/") : QString());
        // A link to a folder is listed but not entered, which keeps the walk inside the root and
        // free of loops.
        if (info.isDir() && !info.isSymLink())
            for (const QString& inner : Tree(info.filePath()))
                out << info.fileName() + QLatin1Char('/') + inner;
    }
    return out;
}

// The user's side, scripted: the answers given in turn, the folders the dialog picks in turn.
struct ScriptedUser {
    // Taken from the front, one for each question. When they run out, the answer is to quit.
    QList<int> answers;
    // An empty string here is a dialog that was cancelled.
    QStringList folders;
    QStringList questions; // the texts asked, as Unicode
    QStringList errors;
    QStringList dialogStarts;

    // The three functions are, in order: ask a question, pick a folder, tell an error. They hold a
    // pointer to this object, so it must stay in place for as long as they are used.
    app::NotebookPrompts Prompts() {
        return {[this](std::string_view, std::string_view text, const std::vector<std::string>& b) {
                    questions << codepage::ToQString(text);
                    // A question with other buttons, or one more than the script has answers for,
                    // is answered with quit. The loop under test then ends and the counts show the
                    // difference, where otherwise it could go on asking.
                    if (b != app::NotebookQuestionButtons() || answers.isEmpty())
                        return int(app::QuitAnswer);
                    return answers.takeFirst();
                },
                [this](const QString& start) {
                    dialogStarts << start;
                    return folders.isEmpty() ? QString() : folders.takeFirst();
                },
                [this](std::string_view, std::string_view text) {
                    errors << codepage::ToQString(text);
                }};
    }
};

} // namespace

// Qt Test calls init before and cleanup after each test function, and for a table around each row.
// So no row sees the files or settings of another.
class NotebookLocationTest : public QObject {
    Q_OBJECT

private:
    // Held by pointer so that each run gets a new folder. Destroying the object removes the folder
    // from the disk.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The working directory belongs to the whole process, so a test that changes it must have it
    // put back.
    QString m_oldCwd;
    QString P(const QString& relative) const { return m_dir->filePath(relative); }

private slots:
    // The settings are pointed at the new folder before the test body runs, so whatever it
    // remembers is written there.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_oldCwd = QDir::currentPath();
        app::settings::UseSettingsFile(P(QStringLiteral("settings.ini")));
    }
    // The order matters: the settings are closed while their file's folder is still there, and the
    // process steps out of the folder before it is removed. Qt Test calls this after a failed test
    // too.
    void cleanup() {
        app::settings::CloseSettings();
        QDir::setCurrent(m_oldCwd);
        m_dir.reset();
    }

    // Paths in the rows are relative to the test's folder; "nb" holds a notebook, "plain" is a
    // folder without one, "gone" does not exist.
    void find_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("cwd");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<LocationSource>("source");
        const auto row = [](const char* name, const char* argument, const char* cwd,
                            const char* environment, const char* last, const char* expected,
                            LocationSource source) {
            QTest::newRow(name) << QString::fromUtf8(argument) << QString::fromUtf8(cwd)
                                << QString::fromUtf8(environment) << QString::fromUtf8(last)
                                << QString::fromUtf8(expected) << source;
        };
        // The argument is taken although "plain" holds no notebook, while every other source has
        // something to offer.
        row("the argument wins over a notebook in the working directory", "../plain", "nb", "nb",
            "nb", "plain", LocationSource::Argument);
        // From "plain" the path "../nb/x" leads to nb/x, which does not exist. An argument is not
        // required to.
        row("a relative argument is taken from the working directory", "../nb/x", "plain", "", "",
            "nb/x", LocationSource::Argument);
        row("the working directory holding a notebook", "", "nb", "plain", "plain", "nb",
            LocationSource::WorkingDirectory);
        // A folder named by the environment is taken even when it is missing, and the remembered
        // one is not tried instead. A remembered folder that is missing is passed over, as a later
        // row shows.
        row("the environment when the working directory holds none", "", "plain", "gone", "nb",
            "gone", LocationSource::Environment);
        row("the last notebook", "", "plain", "", "nb", "nb", LocationSource::LastUsed);
        row("a last notebook that no longer exists gives the default", "", "plain", "", "gone",
            "home/Codalune", LocationSource::Default);
        row("the default", "", "plain", "", "", "home/Codalune", LocationSource::Default);
    }
    void find() {
        QFETCH(QString, argument);
        QFETCH(QString, cwd);
        QFETCH(QString, environment);
        QFETCH(QString, last);
        QFETCH(QString, expected);
        QFETCH(LocationSource, source);
        Put(P(QStringLiteral("nb/codalune.cdl")), "[A]\r\n");
        QVERIFY(QDir().mkpath(P(QStringLiteral("plain"))));
        QVERIFY(QDir().mkpath(P(QStringLiteral("home"))));
        // An empty value means that the source is not set and has to stay empty: P would turn it
        // into the test's own folder. The argument is passed as it is, since resolving it is part
        // of what is tested.
        const auto abs = [&](const QString& p) { return p.isEmpty() ? p : P(p); };
        const app::NotebookLocation found = app::FindNotebookFolder(
            {argument, abs(cwd), abs(environment), abs(last), P(QStringLiteral("home"))});
        // The folder is expected in its clean form: "../plain" given in "nb" has to come back
        // without the dots.
        QCOMPARE(found.folder, QDir::cleanPath(P(expected)));
        QCOMPARE(found.source, source);
    }

    // The search reads the real working directory, environment, remembered notebook and home.
    void findReadsTheProcess() {
        // These two variables are changed for the whole process, and cleanup does not restore
        // them, so the test keeps the old values itself.
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldNotebook = qgetenv(app::kNotebookVariable);
        QVERIFY(QDir().mkpath(P(QStringLiteral("home"))));
        QVERIFY(QDir().mkpath(P(QStringLiteral("plain"))));
        QVERIFY(QDir().mkpath(P(QStringLiteral("last"))));
        qputenv("HOME", QFile::encodeName(P(QStringLiteral("home"))));
        // A value set on the machine would win over the default and the remembered folder in the
        // first steps.
        qunsetenv(app::kNotebookVariable);
        QVERIFY(QDir::setCurrent(P(QStringLiteral("plain"))));

        // The steps go from the weakest source to the strongest. Each adds one and leaves the
        // weaker ones set, so each answer also shows which source wins.
        QCOMPARE(app::FindNotebookFolder(app::CurrentLocationInputs({})).folder,
                 P(QStringLiteral("home/Codalune")));
        app::settings::RememberNotebook(P(QStringLiteral("last")));
        QCOMPARE(app::FindNotebookFolder(app::CurrentLocationInputs({})).folder,
                 P(QStringLiteral("last")));
        // A relative value is taken from the working directory: "../env" in "plain" is env next to
        // it. That folder has not been made.
        qputenv(app::kNotebookVariable, "../env");
        QCOMPARE(app::FindNotebookFolder(app::CurrentLocationInputs({})).folder,
                 P(QStringLiteral("env")));
        // An empty index file is enough for the working directory to count as a notebook.
        Put(P(QStringLiteral("plain/codalune.cdl")), "");
        QCOMPARE(app::FindNotebookFolder(app::CurrentLocationInputs({})).folder,
                 P(QStringLiteral("plain")));

        qputenv("HOME", oldHome);
        // A null array means that the variable was not set, which differs from one set to nothing.
        // The first is unset again, the second put back as empty.
        if (oldNotebook.isNull())
            qunsetenv(app::kNotebookVariable);
        else
            qputenv(app::kNotebookVariable, oldNotebook);
    }

    // A new notebook next to what the folder held: all of it is kept.
    void makeNotebook_data() {
        QTest::addColumn<QStringList>("before"); // paths made first; a trailing / makes a folder
        QTest::addColumn<QString>("folder");
        // Qt Test stores a plain literal in a row as a QString, which is what the folder column
        // needs.
        QTest::newRow("an empty folder") << QStringList{QStringLiteral("nb/")} << "nb";
        QTest::newRow("a missing folder two levels deep") << QStringList{} << "a/b";
        QTest::newRow("files/ and bodies already there")
            << QStringList{QStringLiteral("nb/files/old.txt"), QStringLiteral("nb/note.txt")}
            << "nb";
        QTest::newRow("a Cyrillic folder name") << QStringList{} << U(u8"Записи");
    }
    void makeNotebook() {
        QFETCH(QStringList, before);
        QFETCH(QString, folder);
        // Both arms of the conditional have to be of type void, as Put is, hence the cast on the
        // result of mkpath.
        for (const QString& path : before)
            path.endsWith(QLatin1Char('/')) ? void(QDir().mkpath(P(path))) : Put(P(path), "body");
        const QStringList treeBefore = Tree(P(folder));

        const app::MakeResult made = app::MakeNotebook(P(folder));
        QVERIFY2(made.ok, made.message.c_str());
        // Compared byte for byte, so the encoding of the first group's name and the CR LF at the
        // end of the line both count.
        QCOMPARE(Get(P(folder + QStringLiteral("/codalune.cdl"))),
                 QByteArray("[\xcc\xee\xe8 \xe7\xe0\xef\xe8\xf1\xe8]\r\n"));
        QVERIFY(QFileInfo(P(folder + QStringLiteral("/files"))).isDir());
        // What is expected is what was there plus the index file, plus files/ if the folder had
        // none. For the row with old bodies this gives files/, files/old.txt, note.txt and
        // codalune.cdl, and anything further would fail.
        QStringList expected = treeBefore;
        expected << QStringLiteral("codalune.cdl");
        if (!expected.contains(QStringLiteral("files/")))
            expected << QStringLiteral("files/");
        // The new names were added at the end, while Tree sorts level by level. Sorting both lists
        // the same way leaves just their contents to compare.
        expected.sort();
        QStringList after = Tree(P(folder));
        after.sort();
        QCOMPARE(after, expected);
        for (const QString& path : before)
            if (!path.endsWith(QLatin1Char('/')))
                QCOMPARE(Get(P(path)), QByteArray("body"));
    }

    // A notebook that cannot be made leaves the disk as it was, and says why in Russian.
    void makeNotebookFails_data() {
        QTest::addColumn<QStringList>("files"); // regular files made first
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("reason");
        QTest::newRow("files is a file")
            << QStringList{QStringLiteral("nb/files")} << "nb" << U(u8"«files», и это не папка");
        // "a" is a regular file, so no folder can be made beneath it. The reason given here is the
        // common opening of the message, so this row asks for no particular explanation.
        QTest::newRow("a file in the path") << QStringList{QStringLiteral("a")} << "a/b/c"
                                            << U(u8"Не удалось создать записную книжку в папке");
        // Writing the file x makes its parent folders first, which turns codalune.cdl into a
        // folder.
        QTest::newRow("codalune.cdl is a folder")
            << QStringList{QStringLiteral("nb/codalune.cdl/x")} << "nb"
            << U(u8"на месте файла находится каталог");
        // Not a permission: CI runs as root. A folder made, then the index refused.
    }
    void makeNotebookFails() {
        QFETCH(QStringList, files);
        QFETCH(QString, folder);
        QFETCH(QString, reason);
        for (const QString& path : files)
            Put(P(path), "x");
        // The whole temporary folder is listed, not just the notebook's, so parent folders made on
        // the way and left behind would be seen.
        const QStringList before = Tree(m_dir->path());
        const app::MakeResult made = app::MakeNotebook(P(folder));
        QVERIFY(!made.ok);
        // The message is in the code page's bytes and has to be converted before Russian text can
        // be looked for in it.
        const QString message = codepage::ToQString(made.message);
        QVERIFY2(message.contains(reason), qPrintable(message));
        QVERIFY2(message.startsWith(U(u8"Не удалось создать записную книжку в папке «")),
                 qPrintable(message));
        QCOMPARE(Tree(m_dir->path()), before);
    }

    // Each answer to the question, and what is on the disk afterwards.
    void settle_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("picked"); // what the folder dialog gives, in turn
        QTest::addColumn<QString>("result");     // "" for none
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("errors");
        // The start folder already holds an index, so it is returned at once. No answers are
        // scripted, and the count of questions must be 0.
        QTest::newRow("a notebook is there: nothing is asked")
            << "nb" << QList<int>{} << QStringList{} << "nb" << 0 << 0;
        QTest::newRow("make: in a folder that is missing")
            << "home/Codalune" << QList<int>{app::MakeNotebookAnswer} << QStringList{}
            << "home/Codalune" << 1 << 0;
        QTest::newRow("quit: nothing is made")
            << "home/Codalune" << QList<int>{app::QuitAnswer} << QStringList{} << "" << 1 << 0;
        // -1 is none of the named answers. It ends the search just as quitting does.
        QTest::newRow("the box closed without an answer")
            << "plain" << QList<int>{-1} << QStringList{} << "" << 1 << 0;
        QTest::newRow("choose a folder holding a notebook")
            << "plain" << QList<int>{app::ChooseFolderAnswer} << QStringList{QStringLiteral("nb")}
            << "nb" << 1 << 0;
        // The empty name is the cancelled dialog. It must not be taken as a folder, so the
        // question comes a second time.
        QTest::newRow("the dialog cancelled asks again, then quit")
            << "plain" << QList<int>{app::ChooseFolderAnswer, app::QuitAnswer}
            << QStringList{QString()} << "" << 2 << 0;
        // "home" exists but holds no notebook, so picking it leads to a second question, and the
        // notebook is made there, not in "plain".
        QTest::newRow("choose another empty folder, make there")
            << "plain" << QList<int>{app::ChooseFolderAnswer, app::MakeNotebookAnswer}
            << QStringList{QStringLiteral("home")} << "home" << 2 << 0;
        // "blocked" holds a regular file named files, so the notebook cannot be made. That gives
        // one error told and a second question before the quit.
        QTest::newRow("make fails: told why, asked again, quit")
            << "blocked" << QList<int>{app::MakeNotebookAnswer, app::QuitAnswer} << QStringList{}
            << "" << 2 << 1;
    }
    void settle() {
        QFETCH(QString, start);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, picked);
        QFETCH(QString, result);
        QFETCH(int, questions);
        QFETCH(int, errors);
        Put(P(QStringLiteral("nb/codalune.cdl")), "[A]\r\n");
        QVERIFY(QDir().mkpath(P(QStringLiteral("plain"))));
        QVERIFY(QDir().mkpath(P(QStringLiteral("home"))));
        Put(P(QStringLiteral("blocked/files")), "not a folder");
        // Listed after the setup, so a later difference can come only from the code under test.
        const QStringList before = Tree(m_dir->path());

        ScriptedUser user;
        user.answers = answers;
        // An empty pick must stay empty to mean a cancelled dialog.
        for (const QString& p : picked)
            user.folders << (p.isEmpty() ? p : P(p));
        const std::optional<QString> settled = app::SettleNotebookFolder(P(start), user.Prompts());
        // No result and an empty expected one are made equal here. A real result is never empty,
        // because P puts the test's folder in front.
        QCOMPARE(settled.value_or(QString()), result.isEmpty() ? result : P(result));
        QCOMPARE(user.questions.size(), questions);
        QCOMPARE(user.errors.size(), errors);
        // A folder that is returned has to hold a notebook by now, whether it was found or has
        // just been made.
        if (settled)
            QVERIFY(app::HoldsNotebook(*settled));
        // This covers quitting, closing the box, and quitting after a failed attempt, which
        // therefore has to clean up after itself.
        if (!settled) // nothing was made without the answer that makes it
            QCOMPARE(Tree(m_dir->path()), before);
    }

    // The question names the folder and says whether it is there at all.
    void questionNamesTheFolder() {
        QVERIFY(QDir().mkpath(P(QStringLiteral("plain"))));
        // A folder that is there is told to hold no notebook. One that is missing gets another
        // sentence, checked further down. Both must quote the full path.
        const QString there =
            codepage::ToQString(app::NotebookQuestionText(P(QStringLiteral("plain"))));
        QVERIFY2(there.startsWith(U(u8"В папке «") + P(QStringLiteral("plain")) +
                                  U(u8"» нет записной книжки")),
                 qPrintable(there));
        const QString missing =
            codepage::ToQString(app::NotebookQuestionText(P(QStringLiteral("gone"))));
        QVERIFY2(missing.startsWith(U(u8"Папки «") + P(QStringLiteral("gone")) + U(u8"» нет.")),
                 qPrintable(missing));
        // The labels are compared together with their order.
        QStringList buttons;
        for (const std::string& b : app::NotebookQuestionButtons())
            buttons << codepage::ToQString(b);
        QCOMPARE(buttons,
                 (QStringList{U(u8"Создать книжку"), U(u8"Выбрать папку…"), U(u8"Выход")}));
    }

    // Entering a notebook changes the working directory and remembers it.
    void enterChangesIntoTheFolderAndRemembersIt() {
        Put(P(QStringLiteral("nb/codalune.cdl")), "[A]\r\n");
        std::string error;
        // The notebook is given by its full path, and the working directory and the remembered
        // path must both equal it afterwards.
        QVERIFY(app::EnterNotebookFolder(P(QStringLiteral("nb")), &error));
        QCOMPARE(QDir::currentPath(), P(QStringLiteral("nb")));
        QCOMPARE(app::settings::LastNotebook(), P(QStringLiteral("nb")));
        // The folder does not exist, so the call fails and fills in the error. What was remembered
        // before has to stay, or the next start would look for a folder that could not be opened.
        QVERIFY(!app::EnterNotebookFolder(P(QStringLiteral("gone")), &error));
        QVERIFY2(codepage::ToQString(error).startsWith(U(u8"Не удалось открыть записную книжку")),
                 error.c_str());
        QCOMPARE(app::settings::LastNotebook(), P(QStringLiteral("nb")));
    }

    // The recent list: most recent first, each once, at most five, gone folders not shown.
    void recentNotebooks() {
        QStringList folders;
        for (int i = 0; i < 7; ++i) {
            folders << P(QStringLiteral("n%1").arg(i));
            QVERIFY(QDir().mkpath(folders.last()));
        }
        // After seven folders the list would run from n6 down to n0, and the limit of five leaves
        // n6, n5, n4, n3 and n2.
        for (const QString& f : folders)
            app::settings::RememberNotebook(f);
        // The path is spelled differently but cleans to n4. It moves to the front instead of being
        // added again, so n2 is not pushed out: n4, n6, n5, n3, n2.
        app::settings::RememberNotebook(folders[4] + QStringLiteral("/.")); // the same folder
        QCOMPARE(app::settings::RecentNotebooks(),
                 (QStringList{folders[4], folders[6], folders[5], folders[3], folders[2]}));
        // With n5 gone from the disk four are left. n1, dropped earlier by the limit, does not
        // come back to fill the place.
        QVERIFY(QDir(folders[5]).removeRecursively());
        QCOMPARE(app::settings::RecentNotebooks(),
                 (QStringList{folders[4], folders[6], folders[3], folders[2]}));
        QCOMPARE(app::settings::LastNotebook(), folders[4]);
    }

    // The font toggle and the geometry survive a new settings object on the same file; a
    // value that is not 0 or 1 reads as the first run's 0.
    void valuesSurviveAndDefaults() {
        // The settings file is new for this test, so these are the values of a first run.
        QCOMPARE(app::settings::FontToggleState(), 0);
        QVERIFY(app::settings::MainWindowGeometry().isEmpty());
        app::settings::SetFontToggleState(1);
        app::settings::SetMainWindowGeometry("geometry");
        // Closing ends the use of this settings object. The values read after the file is opened
        // again must therefore come from the disk.
        app::settings::CloseSettings();
        QCOMPARE(app::settings::FontToggleState(), 0); // no store: the defaults
        app::settings::UseSettingsFile(P(QStringLiteral("settings.ini")));
        QCOMPARE(app::settings::FontToggleState(), 1);
        QCOMPARE(app::settings::MainWindowGeometry(), QByteArray("geometry"));
        // The file is written by hand, since it needs a value outside the accepted two. 7 has to
        // be read as 0, not passed on or taken as 1.
        Put(P(QStringLiteral("odd.ini")), "[editor]\nfontToggleState=7\n");
        app::settings::UseSettingsFile(P(QStringLiteral("odd.ini")));
        QCOMPARE(app::settings::FontToggleState(), 0);
    }
};

// Questions and folder dialogs are scripted, so these tests run without a GUI application.
QTEST_GUILESS_MAIN(NotebookLocationTest)
#include "notebook_location_test.moc"
