// The command line: what is ours, what is passed on to the toolkit, what is refused; and the
// program itself run with --help, --version and wrong arguments, where no display may be
// needed and the exit code and the texts are what a script sees.

#include "session/command_line.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sstream>

using Action = app::CommandLine::Action;

// Registering the enum lets it be a table column and be read back with QFETCH. The macro
// specialises a Qt template, so it has to stand at global scope, before the first use of the type
// in a table.
Q_DECLARE_METATYPE(Action)

namespace {

// Texts in the tables are UTF-8 bytes, as the terminal gets them; words are split at spaces.
std::vector<std::string> Split(const QByteArray& words) {
    // Splitting an empty array gives one empty piece, which is dropped, so "" means no arguments
    // rather than one empty argument. There is no quoting: a word in a table, or a path put into
    // one, must not contain a space, or it comes apart into two arguments.
    std::vector<std::string> out;
    for (const QByteArray& w : words.split(' '))
        if (!w.isEmpty())
            out.push_back(w.toStdString());
    return out;
}

// A u8 literal is made of char8_t, which QByteArray does not take. The cast keeps the bytes as
// they are, and the length is found from the closing zero.
QByteArray U(const char8_t* utf8) {
    return QByteArray(reinterpret_cast<const char*>(utf8));
}

// Built from the program's own version, so the tables below hold for whatever version is compiled
// in.
QByteArray VersionLine() {
    return QByteArray("Codalune ") + app::ProgramVersion() + "\n";
}

} // namespace

// The tests go from the inside out: the parser alone, the argument array made from its result, the
// answers written to string streams, then the built program as a separate process. Qt Test pairs a
// function with the one named the same plus _data, and runs it once for each row added there.
class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void parse_data() {
        QTest::addColumn<QByteArray>("arguments");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QByteArray>("toolkit");
        QTest::addColumn<QByteArray>("error");
        // The values must be streamed in the order and with the types of the columns above. The
        // typed parameters turn plain literals into QByteArray, which a bare literal in newRow
        // would not become.
        const auto row = [](const char* name, const QByteArray& arguments, Action action,
                            const QByteArray& folder, const QByteArray& toolkit,
                            const QByteArray& error) {
            QTest::newRow(name) << arguments << action << folder << toolkit << error;
        };
        row("nothing", "", Action::Run, "", "", "");
        row("a folder", "notes", Action::Run, "notes", "", "");
        row("help", "--help", Action::Help, "", "", "");
        row("short help", "-h", Action::Help, "", "", "");
        row("version", "--version", Action::Version, "", "", "");
        // --version comes first here, so a parser that stopped at the first answer it met would
        // give Version.
        row("help wins over version", "--version --help", Action::Help, "", "", "");
        // "offscreen" has no dash, so it would pass for the folder, and "notes" for a second one,
        // unless -platform takes the next word as its value.
        row("toolkit option with its value, then the folder", "-platform offscreen notes",
            Action::Run, "notes", "-platform offscreen", "");
        // Three forms in one row: a value joined by "=", a flag that takes none, and a value in
        // the next word. -reverse must leave -display alone. The words reach the toolkit in their
        // order and spelling.
        row("toolkit options in every spelling", "--style=fusion -reverse -display :3 notes",
            Action::Run, "notes", "--style=fusion -reverse -display :3", "");
        row("a toolkit option's value is not the folder", "notes -qwindowtitle other", Action::Run,
            "notes", "-qwindowtitle other", "");
        // The "--" itself appears neither in the folder nor among the toolkit's options.
        row("after -- a dash starts a folder", "-- -notes", Action::Run, "-notes", "", "");
        row("unknown option", "--frobnicate notes", Action::Fail, "", "",
            U(u8"неизвестный параметр «--frobnicate»"));
        // -reverse is accepted in a row above. With a value attached the whole word counts as
        // unknown and is quoted whole.
        row("a flag given a value", "-reverse=1", Action::Fail, "", "",
            U(u8"неизвестный параметр «-reverse=1»"));
        row("two folders", "one two", Action::Fail, "", "",
            U(u8"лишний аргумент «two»: можно указать только одну папку"));
        // The option is the last word, so there is nothing to take as its value. The folder before
        // it does not save the line.
        row("a toolkit option without its value", "notes -platform", Action::Fail, "", "",
            U(u8"параметру «-platform» нужно значение"));
    }
    void parse() {
        QFETCH(QByteArray, arguments);
        QFETCH(Action, action);
        QFETCH(QByteArray, folder);
        QFETCH(QByteArray, toolkit);
        QFETCH(QByteArray, error);
        const app::CommandLine line = app::ParseCommandLine(Split(arguments));
        QCOMPARE(line.action, action);
        QCOMPARE(QByteArray::fromStdString(line.error), error);
        // A refused line is judged by its action and text alone, so the empty folder and toolkit
        // columns of the Fail rows claim nothing about those fields. The error is compared before
        // this, so an accepted line must have an empty one.
        if (action == Action::Fail)
            return;
        QCOMPARE(QByteArray::fromStdString(line.folder), folder);
        QCOMPARE(line.toolkitArguments, Split(toolkit));
    }

    // What the toolkit is given: the program's name and its own options, never the folder.
    void toolkitArgumentsHoldOnlyTheToolkitsOptions() {
        // The folder is the last word here, so if it were passed on it would be argv[3] and argc
        // would be 4.
        const app::CommandLine line = app::ParseCommandLine(Split("-platform offscreen notes"));
        app::ToolkitArguments arguments("codalune", line);
        QCOMPARE(arguments.argc(), 3);
        QCOMPARE(QByteArray(arguments.argv()[0]), QByteArray("codalune"));
        QCOMPARE(QByteArray(arguments.argv()[1]), QByteArray("-platform"));
        QCOMPARE(QByteArray(arguments.argv()[2]), QByteArray("offscreen"));
        // The array ends with a null pointer after the last argument, as the one given to main
        // does.
        QCOMPARE(arguments.argv()[3], nullptr);
    }

    void answerWithoutWindow_data() {
        QTest::addColumn<QByteArray>("arguments");
        QTest::addColumn<int>("exitCode"); // -1: the program runs
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        const auto row = [](const char* name, const QByteArray& arguments, int exitCode,
                            const QByteArray& out, const QByteArray& err) {
            QTest::newRow(name) << arguments << exitCode << out << err;
        };
        // %d is a temporary folder holding the file a-file.
        row("a folder that is one", "%d", -1, "", "");
        row("no folder", "", -1, "", "");
        row("version", "--version", 0, VersionLine(), "");
        // The placeholder is replaced in the arguments and in the expected text alike, because the
        // message quotes the path as it was given.
        row("a missing folder", "%d/missing", 2, "",
            U(u8"codalune: папка «%d/missing» не найдена\nСправка: codalune --help\n"));
        row("a file for the folder", "%d/a-file", 2, "",
            U(u8"codalune: «%d/a-file» — не папка\nСправка: codalune --help\n"));
        row("unknown option", "-x", 2, "",
            U(u8"codalune: неизвестный параметр «-x»\nСправка: codalune --help\n"));
    }
    void answerWithoutWindow() {
        QFETCH(QByteArray, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        // The folder and the file in it exist until the function returns, so the paths can be
        // looked up on the disk while the answer is made.
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("a-file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // encodeName gives the path in the bytes the file system uses, the form in which a command
        // line carries it. Rows without the placeholder are left unchanged.
        arguments.replace("%d", QFile::encodeName(dir.path()));
        err.replace("%d", QFile::encodeName(dir.path()));

        std::ostringstream outStream, errStream;
        const std::optional<int> answer =
            app::AnswerWithoutWindow(app::ParseCommandLine(Split(arguments)), outStream, errStream);
        // No value means that the program should go on and open its window. It is mapped to -1,
        // which no row uses as a real exit code.
        QCOMPARE(answer.value_or(-1), exitCode);
        QCOMPARE(QByteArray::fromStdString(outStream.str()), out);
        QCOMPARE(QByteArray::fromStdString(errStream.str()), err);
    }

    // The program itself, with no display at all: these answers must not open the toolkit.
    // They speak the language the environment names, as the windows would.
    void theProgramAnswersWithoutDisplay_data() {
        QTest::addColumn<QByteArray>("environment"); // NAME=value ...; the rest of the locale unset
        QTest::addColumn<QByteArray>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("outStart");
        QTest::addColumn<QByteArray>("errStart");
        const auto row = [](const char* name, const QByteArray& environment,
                            const QByteArray& arguments, int exitCode, const QByteArray& out,
                            const QByteArray& err) {
            QTest::newRow(name) << environment << arguments << exitCode << out << err;
        };
        const QByteArray ru = "LANG=ru_RU.UTF-8", en = "LANG=en_US.UTF-8";
        // Just the first line of the help is given, since the output is compared by its start.
        const QByteArray helpRu = U(u8"Использование: codalune [ПАПКА]\n");
        const QByteArray helpEn = "Usage: codalune [FOLDER]\n";
        row("help", ru, "--help", 0, helpRu, "");
        row("version", ru, "--version", 0, VersionLine(), "");
        // The xcb platform needs a display and none is set, so this passes only if the version is
        // answered before the toolkit starts.
        row("version after a toolkit option", ru, "-platform xcb --version", 0, VersionLine(), "");
        row("unknown option", ru, "--frobnicate", 2, "",
            U(u8"codalune: неизвестный параметр «--frobnicate»\nСправка: codalune --help\n"));
        // The built program serves as a regular file that is sure to exist. Its path is a string
        // literal macro, so it joins the u8 literals around it and becomes part of one UTF-8 text.
        row("a file for the folder", ru, CODALUNE_PROGRAM, 2, "",
            U(u8"codalune: «" CODALUNE_PROGRAM "» — не папка\n"));
        row("a missing folder", ru, "/nonexistent/notebook", 2, "",
            U(u8"codalune: папка «/nonexistent/notebook» не найдена\n"));
        row("English: help", en, "--help", 0, helpEn, "");
        row("English: version", en, "--version", 0, VersionLine(), "");
        row("English: unknown option", en, "--frobnicate", 2, "",
            U(u8"codalune: unknown option “--frobnicate”\nHelp: codalune --help\n"));
        row("English: a value missing", en, "-style", 2, "",
            U(u8"codalune: option “-style” needs a value\n"));
        // Neither folder has to exist: the second one is refused while the line is parsed.
        row("English: two folders", en, "/a /b", 2, "",
            U(u8"codalune: extra argument “/b”: only one folder can be given\n"));
        row("English: a file for the folder", en, CODALUNE_PROGRAM, 2, "",
            U(u8"codalune: “" CODALUNE_PROGRAM "” is not a folder\n"));
        row("English: a missing folder", en, "/nonexistent/notebook", 2, "",
            U(u8"codalune: folder “/nonexistent/notebook” not found\n"));
        // Which variable names the language: LANGUAGE's list first, then LC_ALL, LC_MESSAGES,
        // LANG; a language without a translation, and the C locale, read English.
        row("LANGUAGE before LANG", "LANGUAGE=en LANG=ru_RU.UTF-8", "--help", 0, helpEn, "");
        row("LANGUAGE's list: Russian after one unknown", "LANGUAGE=de:ru LANG=de_DE.UTF-8",
            "--help", 0, helpRu, "");
        row("LC_ALL before LANG", "LC_ALL=ru_RU.UTF-8 LANG=en_US.UTF-8", "--help", 0, helpRu, "");
        row("LC_MESSAGES before LANG", "LC_MESSAGES=en_US.UTF-8 LANG=ru_RU.UTF-8", "--help", 0,
            helpEn, "");
        row("a language without a translation", "LANG=de_DE.UTF-8", "--help", 0, helpEn, "");
        row("C locale", "LC_ALL=C", "--help", 0, helpEn, "");
    }
    void theProgramAnswersWithoutDisplay() {
        QFETCH(QByteArray, environment);
        QFETCH(QByteArray, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, outStart);
        QFETCH(QByteArray, errStart);
        // The rest of the environment is kept for the program to start with. The display and
        // language variables are taken out, so that the machine running the tests cannot change
        // the answers.
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE",
                                 "LC_ALL", "LC_MESSAGES", "LANG"})
            variables.remove(QString::fromLatin1(name));
        // Each setting is cut at its first "=": "LANGUAGE=de:ru" sets LANGUAGE to "de:ru". A
        // setting without one would not work here.
        for (const std::string& setting : Split(environment)) {
            const std::size_t equals = setting.find('=');
            variables.insert(QString::fromStdString(setting.substr(0, equals)),
                             QString::fromStdString(setting.substr(equals + 1)));
        }
        QProcess program;
        program.setProcessEnvironment(variables);
        QStringList list;
        for (const std::string& a : Split(arguments))
            list << QString::fromStdString(a);
        program.start(QStringLiteral(CODALUNE_PROGRAM), list);
        // This also fails when the program could not be started, or when it stays running for 20
        // seconds, as it would with a window open.
        QVERIFY(program.waitForFinished(20000));
        const QByteArray out = program.readAllStandardOutput();
        const QByteArray err = program.readAllStandardError();
        // Checked before the exit code, which has no meaning after a crash.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), exitCode);
        // Nothing where nothing is expected; the first lines where they are.
        QVERIFY2(outStart.isEmpty() ? out.isEmpty() : out.startsWith(outStart), out.constData());
        // Any text starts with an empty one, so without the isEmpty branch a row expecting silence
        // would accept any output. The text received is shown on failure.
        QVERIFY2(errStart.isEmpty() ? err.isEmpty() : err.startsWith(errStart), err.constData());
    }
};

// The guiless main creates a QCoreApplication, so the tests themselves need no display either. The
// moc file is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "command_line_test.moc"
