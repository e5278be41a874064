/*
 * Sorts the program's arguments into a CommandLine value and answers the cases that need no
 * window. Parsing never touches the disk: a wrong argument comes back as Action::Fail with its
 * text in error, and FOLDER is checked only later, in AnswerWithoutWindow. That function prints
 * help, version or the failure and gives an exit code. When it gives nothing, the same CommandLine
 * still holds the folder and the options from which ToolkitArguments builds argc and argv.
 */
#include "session/command_line.h"

#include "base/file_system.h"
#include "base/i18n.h"
#include "session/version.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <ostream>

using i18n::Format;
using i18n::QuotedUtf8;
using i18n::TrUtf8;

namespace app {
namespace {

// The toolkit's options that take a value (`-style fusion` or `-style=fusion`), and those that
// take none. The toolkit accepts them with one dash or two.
constexpr std::array<std::string_view, 18> kToolkitOptionsWithValue = {"platform",
                                                                       "platformpluginpath",
                                                                       "platformtheme",
                                                                       "plugin",
                                                                       "qwindowgeometry",
                                                                       "qwindowicon",
                                                                       "qwindowtitle",
                                                                       "session",
                                                                       "display",
                                                                       "geometry",
                                                                       "title",
                                                                       "icon",
                                                                       "name",
                                                                       "style",
                                                                       "stylesheet",
                                                                       "qmljsdebugger",
                                                                       "dialogs",
                                                                       "fontengine"};
// Matched only when no "=" is present, so "-sync" is passed on while "-sync=1" is refused as an
// unknown option.
constexpr std::array<std::string_view, 6> kToolkitFlags = {"reverse", "widgetcount", "testability",
                                                           "nograb",  "dograb",      "sync"};

// N is deduced, so one search serves both lists whatever their lengths. The comparison is exact
// and case-sensitive.
template <std::size_t N>
bool Among(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Starts from a fresh CommandLine, so a folder or toolkit options gathered before the error are
// dropped.
CommandLine Failed(std::string error) {
    CommandLine line;
    line.action = CommandLine::Action::Fail;
    line.error = std::move(error);
    return line;
}

} // namespace

const char* ProgramVersion() {
    return kVersion;
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool optionsEnded = false;
    bool haveFolder = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" and an empty argument count as FOLDER, not as options. After "--" everything
        // lands here, so a second "--" is itself a folder name.
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            // A flag is needed because line.folder may be given and still be empty: with the
            // arguments "" and "notes", "notes" is already one folder too many.
            if (haveFolder)
                return Failed(Format(
                    TrUtf8("CommandLine", "лишний аргумент %1: можно указать только одну папку"),
                    {QuotedUtf8(argument)}));
            line.folder = argument;
            haveFolder = true;
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // Parsing goes on after --help, so an unknown option further along still turns the whole
        // result into Fail.
        if (argument == "--help" || argument == "-h") {
            line.action = CommandLine::Action::Help;
            continue;
        }
        if (argument == "--version" || argument == "-v") {
            // Help wins in either order: "-h -v" keeps Help here, and in "-v -h" the later -h
            // overwrites Version.
            if (line.action != CommandLine::Action::Help)
                line.action = CommandLine::Action::Version;
            continue;
        }
        std::string_view name(argument);
        name.remove_prefix(name.starts_with("--") ? 2 : 1);
        const std::size_t equals = name.find('=');
        // Without "=", equals is npos and substr keeps the whole name. So "--style=fusion" and
        // "-style" both give "style".
        const std::string_view bare = name.substr(0, equals);
        if (Among(kToolkitOptionsWithValue, bare)) {
            line.toolkitArguments.push_back(argument);
            if (equals == std::string_view::npos) {
                // Only a missing value is an error; its look is not examined. In "-style -h" the
                // -h becomes the value, and no help is shown.
                if (i + 1 == arguments.size())
                    return Failed(Format(TrUtf8("CommandLine", "параметру %1 нужно значение"),
                                         {QuotedUtf8(argument)}));
                // Advancing i here keeps the value from being read as FOLDER on the next turn.
                line.toolkitArguments.push_back(arguments[++i]);
            }
            continue;
        }
        if (equals == std::string_view::npos && Among(kToolkitFlags, bare)) {
            line.toolkitArguments.push_back(argument);
            continue;
        }
        return Failed(
            Format(TrUtf8("CommandLine", "неизвестный параметр %1"), {QuotedUtf8(argument)}));
    }
    return line;
}

// Leaves out argv[0]; with argc 0 the list is simply empty.
CommandLine ParseCommandLine(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return ParseCommandLine(arguments);
}

std::string HelpText() {
    return TrUtf8("CommandLine",
                  "Использование: codalune [ПАПКА]\n"
                  "\n"
                  "Codalune — записная книжка для фрагментов кода PureBasic и заметок к ним.\n"
                  "\n"
                  "Открывает записную книжку из ПАПКИ. Без ПАПКИ книжка ищется так: рабочая\n"
                  "папка, если в ней есть codalune.cdl; иначе папка из переменной окружения\n"
                  "CODALUNE_NOTEBOOK; иначе книжка, открытая в прошлый раз; иначе ~/Codalune.\n"
                  "Если в папке нет codalune.cdl, программа предложит создать в ней новую\n"
                  "записную книжку или выбрать другую папку.\n"
                  "\n"
                  "Параметры:\n"
                  "  -h, --help     показать эту справку и выйти\n"
                  "  -v, --version  показать версию и выйти\n"
                  "  --             всё, что дальше, — ПАПКА, даже если начинается с «-»\n"
                  "\n"
                  "Принимаются и общие параметры Qt, например -platform, -style, -display.\n");
}

std::string VersionText() {
    return std::string("Codalune ") + ProgramVersion() + "\n";
}

std::string FailureText(std::string_view error) {
    return "codalune: " + std::string(error) + "\n" +
           TrUtf8("CommandLine", "Справка: codalune --help\n");
}

QString FolderArgument(const CommandLine& line) {
    return QFile::decodeName(QByteArray::fromStdString(line.folder));
}

std::string FolderArgumentError(const QString& folder) {
    const std::string path = QFile::encodeName(folder).toStdString();
    const base::fs::Result<base::fs::Info> info = base::fs::Stat(path);
    // A failed Stat counts as Missing whatever the reason, so the sentence is then "not found" and
    // the system's error is not shown.
    const base::fs::Kind kind = info ? info.value().kind : base::fs::Kind::Missing;
    if (kind == base::fs::Kind::Directory)
        return {};
    const std::string shown = QuotedUtf8(path);
    if (kind == base::fs::Kind::Missing)
        return Format(TrUtf8("CommandLine", "папка %1 не найдена"), {shown});
    return Format(TrUtf8("CommandLine", "%1 — не папка"), {shown});
}

std::optional<int> AnswerWithoutWindow(const CommandLine& line, std::ostream& out,
                                       std::ostream& err) {
    std::string wrong = line.error;
    // The folder matters only when the program is to run: "--help nowhere" still prints the help
    // and answers 0.
    if (line.action == CommandLine::Action::Run && !line.folder.empty())
        wrong = FolderArgumentError(FolderArgument(line));
    // Fail is tested as well as the text, so a Fail with an empty error still ends with
    // kUsageExitCode.
    if (line.action == CommandLine::Action::Fail || !wrong.empty()) {
        err << FailureText(wrong) << std::flush;
        return kUsageExitCode;
    }
    if (line.action == CommandLine::Action::Help)
        out << HelpText() << std::flush;
    else if (line.action == CommandLine::Action::Version)
        out << VersionText() << std::flush;
    else
        return std::nullopt;
    return 0;
}

ToolkitArguments::ToolkitArguments(const char* programName, const CommandLine& line) {
    // argv[0] must exist even when the caller has no name to give, hence the fallback.
    m_strings.emplace_back(programName ? programName : "codalune");
    m_strings.insert(m_strings.end(), line.toolkitArguments.begin(), line.toolkitArguments.end());
    // Pointers are taken only once m_strings is complete. A later insertion could move the strings
    // and leave the pointers dangling, so m_strings must not change after this loop.
    for (std::string& s : m_strings)
        m_pointers.push_back(s.data());
    // The closing null is not counted: "-style fusion" gives m_argc 3 and four pointers, with
    // argv[3] null as C programs expect.
    m_argc = int(m_strings.size());
    m_pointers.push_back(nullptr);
}

} // namespace app
