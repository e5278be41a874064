/*
 * Finds the notebook's folder at start, settles it with the user and makes it the working
 * directory. OpenNotebookAtStart runs the whole path: the inputs are gathered, one candidate
 * folder is picked from them, the question is repeated until that folder or another holds a
 * notebook, and the folder is then entered and remembered. The search works only on the inputs and
 * the file system, and the dialogs are callbacks that may be left empty. Folders stay QStrings
 * throughout; they become bytes for file-system calls and Windows-1251 for messages.
 */
#include "session/notebook_location.h"

#include "base/codepage.h"
#include "base/file_system.h"
#include "base/i18n.h"
#include "session/settings.h"
#include "store/notebook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using i18n::Format;
using i18n::Tr;

namespace app {
namespace {

namespace fs = base::fs;
using store::kIndexFileName;

constexpr char kErrorTitle[] = "Codalune";

// A relative path is taken from base and an absolute one ignores it: "notes/../work" with base
// "/home/u" gives "/home/u/work". cleanPath works on the text alone, so the result need not exist.
QString Absolute(const QString& path, const QString& base) {
    return QDir::cleanPath(QDir(base).absoluteFilePath(path));
}

// The bytes the file system wants, in Qt's file name encoding. Message texts go through Shown
// instead, which uses the Windows-1251 code page.
std::string Native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// A failed Stat counts as no folder, so a path that is missing and one that cannot be looked at
// are treated alike.
bool IsFolder(const QString& path) {
    const fs::Result<fs::Info> info = fs::Stat(Native(path));
    return info && info.value().kind == fs::Kind::Directory;
}

// A folder as the user reads it in a message.
std::string Shown(const QString& folder) {
    return i18n::Quoted(codepage::FromQString(QDir::toNativeSeparators(folder)));
}

// The folder itself when it is one, else the nearest folder above it.
QString NearestFolder(const QString& path) {
    QString folder = QDir::cleanPath(path);
    while (!IsFolder(folder)) {
        const QString parent = QFileInfo(folder).path();
        // The root is its own parent. Without this stop the loop would never end when even the
        // root fails the test.
        if (parent == folder)
            return QDir::homePath();
        folder = parent;
    }
    return folder;
}

} // namespace

LocationInputs CurrentLocationInputs(const QString& folderArgument) {
    LocationInputs inputs;
    inputs.folderArgument = folderArgument;
    inputs.workingDirectory = WorkingFolder();
    inputs.environmentNotebook = qEnvironmentVariable(kNotebookVariable);
    inputs.lastNotebook = settings::LastNotebook();
    inputs.home = QDir::homePath();
    return inputs;
}

// The first source that applies wins. An argument or environment folder is taken without looking
// at the disk, so when it is missing the user is asked about the folder that was named and is not
// sent on to a later source. The working directory counts only if it already holds a notebook.
NotebookLocation FindNotebookFolder(const LocationInputs& in) {
    if (!in.folderArgument.isEmpty())
        return {Absolute(in.folderArgument, in.workingDirectory), LocationSource::Argument};
    if (HoldsNotebook(in.workingDirectory))
        return {QDir::cleanPath(in.workingDirectory), LocationSource::WorkingDirectory};
    if (!in.environmentNotebook.isEmpty())
        return {Absolute(in.environmentNotebook, in.workingDirectory), LocationSource::Environment};
    // A notebook folder that has gone since (a removed drive, a deleted folder) is not offered
    // to be made again; the default is.
    if (!in.lastNotebook.isEmpty() && IsFolder(in.lastNotebook))
        return {QDir::cleanPath(in.lastNotebook), LocationSource::LastUsed};
    return {Absolute(QString::fromLatin1(kDefaultNotebookFolder), in.home),
            LocationSource::Default};
}

bool HoldsNotebook(const QString& folder) {
    // An empty folder would make the index name a relative path, to be looked up in the current
    // directory.
    if (folder.isEmpty())
        return false;
    const fs::Result<fs::Info> info =
        fs::Stat(Native(QDir(folder).filePath(QString::fromLatin1(kIndexFileName))));
    return info && info.value().kind == fs::Kind::Regular;
}

MakeResult MakeNotebook(const QString& folderPath) {
    using store::NewNotebookFault;
    const QString folder = QDir::cleanPath(folderPath);
    // The first group is named in the user's language; the name then belongs to the notebook.
    const auto made = store::MakeNewNotebook(Native(folder), Tr("NotebookLocation", "Мои записи"));
    if (made)
        return {true, {}};
    const std::string shown = Shown(folder);
    switch (made.fault()) {
    case NewNotebookFault::FilesNotAFolder:
        return {false, Format(Tr("NotebookLocation",
                                 "Не удалось создать записную книжку в папке %1: в ней уже есть "
                                 "«files», и это не папка, а записям нужна папка files."),
                              {shown})};
    case NewNotebookFault::IndexThere:
        return {false, Format(Tr("NotebookLocation", "Не удалось создать записную книжку в "
                                                     "папке %1: в ней уже есть codalune.cdl."),
                              {shown})};
    // The faults above have sentences of their own; any other is explained by its error number.
    default:
        return {false,
                Format(Tr("NotebookLocation", "Не удалось создать записную книжку в папке %1: %2."),
                       {shown, fs::ErrorText(made.error())})};
    }
}

// The order must match NotebookAnswer, because the prompt answers with an index into this list: 0
// makes, 1 chooses, 2 quits.
std::vector<std::string> NotebookQuestionButtons() {
    return {Tr("NotebookLocation", "Создать книжку"), Tr("NotebookLocation", "Выбрать папку…"),
            Tr("NotebookLocation", "Выход")};
}

std::string NotebookQuestionTitle() {
    return Tr("NotebookLocation", "Записная книжка не найдена");
}

std::string NotebookQuestionText(const QString& folder) {
    return Format(IsFolder(folder)
                      ? Tr("NotebookLocation",
                           "В папке %1 нет записной книжки (файла codalune.cdl).\n\nСоздать в ней "
                           "новую записную книжку, выбрать другую папку или выйти?")
                      : Tr("NotebookLocation", "Папки %1 нет.\n\nСоздать в ней новую записную "
                                               "книжку, выбрать другую папку или выйти?"),
                  {Shown(folder)});
}

// Each turn tests the folder afresh, so a notebook that appears while the question is open is
// accepted at the next turn. The loop ends with a folder or with nothing, never with an error.
std::optional<QString> SettleNotebookFolder(const QString& start, const NotebookPrompts& prompts) {
    QString folder = QDir::cleanPath(start);
    for (;;) {
        if (HoldsNotebook(folder))
            return folder;
        // Without an ask callback the answer is -1, which quits; the loop cannot spin with nobody
        // to answer.
        const int answer = prompts.ask
                               ? prompts.ask(NotebookQuestionTitle(), NotebookQuestionText(folder),
                                             NotebookQuestionButtons())
                               : -1;
        if (answer == MakeNotebookAnswer) {
            const MakeResult made = MakeNotebook(folder);
            if (made.ok)
                return folder;
            if (prompts.showError)
                prompts.showError(kErrorTitle, made.message);
        } else if (answer == ChooseFolderAnswer) {
            const QString chosen =
                prompts.chooseFolder ? prompts.chooseFolder(NearestFolder(folder)) : QString();
            // A cancelled dialog answers an empty string and leaves folder as it was, so the same
            // question returns. A chosen folder is not accepted outright: the next turn checks it
            // for a notebook and may ask about it.
            if (!chosen.isEmpty())
                folder = QDir::cleanPath(QDir(folder).absoluteFilePath(chosen));
        } else {
            // Reached for the quit button, for -1 and for any other index.
            return std::nullopt;
        }
    }
}

QString WorkingFolder() {
    const fs::Result<std::string> here = fs::CurrentDirectory();
    return here ? QFile::decodeName(QByteArray::fromStdString(here.value())) : QString();
}

bool EnterNotebookFolder(const QString& folder, std::string* error) {
    if (const fs::Status entered = fs::ChangeDirectory(Native(folder)); !entered) {
        if (error)
            *error =
                Format(Tr("NotebookLocation", "Не удалось открыть записную книжку в папке %1: %2."),
                       {Shown(folder), fs::ErrorText(entered.error())});
        return false;
    }
    // Remembered only after the change of directory worked, so a folder that cannot be entered
    // does not replace the last good one.
    settings::RememberNotebook(folder);
    return true;
}

// Quit means the user gave no folder and nothing is reported; Failed means a settled folder could
// not be entered, which has been shown if there is a showError callback.
StartOutcome OpenNotebookAtStart(const QString& folderArgument, const NotebookPrompts& prompts) {
    const NotebookLocation location = FindNotebookFolder(CurrentLocationInputs(folderArgument));
    const std::optional<QString> folder = SettleNotebookFolder(location.folder, prompts);
    if (!folder)
        return StartOutcome::Quit;
    std::string error;
    if (!EnterNotebookFolder(*folder, &error)) {
        if (prompts.showError)
            prompts.showError(kErrorTitle, error);
        return StartOutcome::Failed;
    }
    return StartOutcome::Opened;
}

} // namespace app
