#pragma once

// The command line: `codalune [FOLDER]`, --help, --version, and the toolkit's own options
// (-platform, -style, -display ...), which are passed on to the toolkit untouched.
//
// It is read before the toolkit starts, so that --help, --version and a wrong argument need no
// display. Texts are UTF-8, for the terminal.

#include <QString>

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// The program's version, as the build states it.
const char* ProgramVersion();

struct CommandLine {
    enum class Action { Run, Help, Version, Fail };
    Action action = Action::Run;
    std::string folder;                        // FOLDER as given (file-system bytes); empty: none
    std::vector<std::string> toolkitArguments; // the toolkit's options with their values
    std::string error;                         // for Fail: what was wrong, one line
};

// Reads the arguments after the program's name. "--" ends the options: what follows is FOLDER
// even when it starts with "-".
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);
CommandLine ParseCommandLine(int argc, char** argv);

std::string HelpText();    // for --help
std::string VersionText(); // for --version: "Codalune 1.0.0\n"
// For a wrong command line: "codalune: <error>\n" and where to read more.
std::string FailureText(std::string_view error);

// The exit code of a wrong command line.
inline constexpr int kUsageExitCode = 2;

// FOLDER as a path; empty when none was given.
QString FolderArgument(const CommandLine& line);

// Why FOLDER cannot be used, one line; empty when it is a folder. A missing one is refused too:
// a mistyped path should not bring the question that offers to make a notebook there.
std::string FolderArgumentError(const QString& folder);

// What is answered before any window: --help and --version are printed to out, a wrong
// command line (a FOLDER that is not a folder included) is reported to err. Answers the exit
// code then, and nothing when the program is to run.
std::optional<int> AnswerWithoutWindow(const CommandLine& line, std::ostream& out,
                                       std::ostream& err);

// argc and argv for the toolkit: the program's name and the toolkit's options, nothing of ours.
// The toolkit keeps argc by reference, so this must outlive it (the program keeps one static).
class ToolkitArguments {
public:
    ToolkitArguments(const char* programName, const CommandLine& line);
    ToolkitArguments(const ToolkitArguments&) = delete;
    ToolkitArguments& operator=(const ToolkitArguments&) = delete;
    int& argc() { return m_argc; }
    char** argv() { return m_pointers.data(); }

private:
    std::vector<std::string> m_strings;
    std::vector<char*> m_pointers;
    int m_argc = 0;
};

} // namespace app
