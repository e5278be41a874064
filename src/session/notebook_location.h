#pragma once

// Where the notebook is, and making a new one.
//
// A notebook is a folder holding codalune.cdl (and files/ for the bodies). The program finds
// the folder, asks the user when it holds no notebook, and then changes into it, so that the
// record store's relative paths stay what they are. Nothing here draws: the question and the
// folder dialog are handed in, so tests answer them.
//
// Texts shown to the user are Windows-1251; paths are QStrings.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

inline constexpr char kNotebookVariable[] = "CODALUNE_NOTEBOOK";
inline constexpr char kDefaultNotebookFolder[] = "Codalune"; // under the home folder

// What the search for the notebook looks at, so that tests can set each of them.
struct LocationInputs {
    QString folderArgument;      // FOLDER of the command line; empty: none
    QString workingDirectory;    // relative paths above are taken from here
    QString environmentNotebook; // $CODALUNE_NOTEBOOK; empty: unset
    QString lastNotebook;        // remembered from the last run; empty: none
    QString home;
};
// The same, read from the process and the remembered settings.
LocationInputs CurrentLocationInputs(const QString& folderArgument);

enum class LocationSource { Argument, WorkingDirectory, Environment, LastUsed, Default };
struct NotebookLocation {
    QString folder; // absolute and clean
    LocationSource source = LocationSource::Default;
};

// FOLDER; else the working directory when it holds codalune.cdl; else $CODALUNE_NOTEBOOK; else
// the notebook used last while it is still a folder; else ~/Codalune. The folder found need not
// hold a notebook, nor exist.
NotebookLocation FindNotebookFolder(const LocationInputs& inputs);

// codalune.cdl is a file (or a link to one) in folder.
bool HoldsNotebook(const QString& folder);

struct MakeResult {
    bool ok = false;
    std::string message; // Windows-1251, for the user; empty on success
};
// Makes a notebook in folder (store::MakeNewNotebook), and says why in a whole sentence when it
// cannot.
MakeResult MakeNotebook(const QString& folder);

// The user's side of finding a notebook.
struct NotebookPrompts {
    // A question with named buttons; answers the index of the button chosen, -1 for none. The
    // first button is the default one, the last one answers Escape.
    std::function<int(std::string_view title, std::string_view text,
                      const std::vector<std::string>& buttons)>
        ask;
    // A folder dialog opened at start; answers the folder chosen, empty when cancelled.
    std::function<QString(const QString& start)> chooseFolder;
    // An error message.
    std::function<void(std::string_view title, std::string_view text)> showError;
    // The folder dialog of a new notebook, which also takes a folder that does not exist yet;
    // chooseFolder when not given.
    std::function<QString(const QString& start)> chooseNewFolder = {};
};

// The question's buttons, in order.
enum NotebookAnswer { MakeNotebookAnswer = 0, ChooseFolderAnswer = 1, QuitAnswer = 2 };
std::vector<std::string> NotebookQuestionButtons();
std::string NotebookQuestionTitle();
std::string NotebookQuestionText(const QString& folder);

// Until folder holds a notebook: asks whether to make one there, to choose another folder or to
// quit. Answers the notebook's folder, or nothing when the user quit. A notebook that cannot be
// made is reported and the question comes again.
std::optional<QString> SettleNotebookFolder(const QString& folder, const NotebookPrompts& prompts);

// The working directory (the notebook's folder once it is entered), absolute.
QString WorkingFolder();

// Makes folder the working directory and remembers it as the notebook used last. False, with
// the reason (Windows-1251) in error, when the folder cannot be entered.
bool EnterNotebookFolder(const QString& folder, std::string* error);

// Start-up's part: find the notebook (FOLDER may be empty), settle it with the user and enter it.
enum class StartOutcome { Opened, Quit, Failed };
StartOutcome OpenNotebookAtStart(const QString& folderArgument, const NotebookPrompts& prompts);

} // namespace app
