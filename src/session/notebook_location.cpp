#include "session/notebook_location.h"

#include "base/codepage.h"
#include "base/i18n.h"
#include "base/safe_file.h"
#include "session/settings.h"
#include "store/notebook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using i18n::Tr;

namespace app {
namespace {

using store::kIndexFileName;
using store::kRecordDirectory;

constexpr char kErrorTitle[] = "Codalune";

QString Absolute(const QString& path, const QString& base) {
    return QDir::cleanPath(QDir(base).absoluteFilePath(path));
}

std::string Native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// A folder as the user reads it in a message.
std::string Shown(const QString& folder) {
    return Tr("NotebookLocation", "«") + codepage::FromQString(QDir::toNativeSeparators(folder)) +
           Tr("NotebookLocation", "»");
}

// The folder itself when it is one, else the nearest folder above it.
QString NearestFolder(const QString& path) {
    QString folder = QDir::cleanPath(path);
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            return QDir::homePath();
        folder = parent;
    }
    return folder;
}

// Makes path and whatever is missing above it; every folder made is appended to made, top
// first. Answers 0 or the errno of the failure.
int MakeFolders(const QString& path, std::vector<std::string>& made) {
    std::vector<std::string> missing;
    QString folder = path;
    for (;;) {
        struct stat info {};
        if (::stat(Native(folder).c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return ENOTDIR;
            break;
        }
        if (errno != ENOENT)
            return errno;
        missing.push_back(Native(folder));
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            return ENOENT;
        folder = parent;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0777) != 0 && errno != EEXIST)
            return errno;
        made.push_back(*it);
    }
    return 0;
}

void RemoveFolders(const std::vector<std::string>& made) {
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        ::rmdir(it->c_str()); // only an empty one goes
}

} // namespace

LocationInputs CurrentLocationInputs(const QString& folderArgument) {
    LocationInputs inputs;
    inputs.folderArgument = folderArgument;
    inputs.workingDirectory = QDir::currentPath();
    inputs.environmentNotebook = qEnvironmentVariable(kNotebookVariable);
    inputs.lastNotebook = settings::LastNotebook();
    inputs.home = QDir::homePath();
    return inputs;
}

NotebookLocation FindNotebookFolder(const LocationInputs& in) {
    if (!in.folderArgument.isEmpty())
        return {Absolute(in.folderArgument, in.workingDirectory), LocationSource::Argument};
    if (HoldsNotebook(in.workingDirectory))
        return {QDir::cleanPath(in.workingDirectory), LocationSource::WorkingDirectory};
    if (!in.environmentNotebook.isEmpty())
        return {Absolute(in.environmentNotebook, in.workingDirectory), LocationSource::Environment};
    // A notebook folder that has gone since (a removed drive, a deleted folder) is not offered
    // to be made again; the default is.
    if (!in.lastNotebook.isEmpty() && QFileInfo(in.lastNotebook).isDir())
        return {QDir::cleanPath(in.lastNotebook), LocationSource::LastUsed};
    return {Absolute(QString::fromLatin1(kDefaultNotebookFolder), in.home),
            LocationSource::Default};
}

bool HoldsNotebook(const QString& folder) {
    return !folder.isEmpty() &&
           QFileInfo(QDir(folder).filePath(QString::fromLatin1(kIndexFileName))).isFile();
}

QByteArray NewNotebookIndex() {
    // The group's name is part of the notebook, not of the interface: a notebook made on an
    // English desktop opens with the same group on a Russian one, and on Windows.
    return QByteArray::fromStdString("[" + codepage::Ansi(u8"Мои записи") + "]\r\n");
}

MakeResult MakeNotebook(const QString& folderPath) {
    const QString folder = QDir::cleanPath(folderPath);
    const std::string failed =
        Tr("NotebookLocation", "Не удалось создать записную книжку в папке ") + Shown(folder) +
        ": ";
    std::vector<std::string> made;
    auto fail = [&](std::string reason) {
        RemoveFolders(made);
        return MakeResult{false, failed + reason + "."};
    };

    if (const int error = MakeFolders(folder, made))
        return fail(base::ErrorText(error));
    const std::string records =
        Native(QDir(folder).filePath(QString::fromLatin1(kRecordDirectory)));
    struct stat info {};
    if (::stat(records.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode))
            return fail(Tr("NotebookLocation",
                           "в ней уже есть «files», и это не папка, а записям нужна папка "
                           "files"));
    } else if (::mkdir(records.c_str(), 0777) == 0) {
        made.push_back(records);
    } else {
        return fail(base::ErrorText(errno));
    }

    const QByteArray index = NewNotebookIndex();
    const base::FileResult written = base::ReplaceFileContents(
        Native(QDir(folder).filePath(QString::fromLatin1(kIndexFileName))),
        std::string_view(index.constData(), std::size_t(index.size())),
        base::ReplaceMode::CreateOnly);
    if (!written.ok)
        return fail(written.error == EEXIST ? Tr("NotebookLocation", "в ней уже есть codalune.cdl")
                                            : written.errorText);
    return {true, {}};
}

std::vector<std::string> NotebookQuestionButtons() {
    return {Tr("NotebookLocation", "Создать книжку"), Tr("NotebookLocation", "Выбрать папку…"),
            Tr("NotebookLocation", "Выход")};
}

std::string NotebookQuestionTitle() {
    return Tr("NotebookLocation", "Записная книжка не найдена");
}

std::string NotebookQuestionText(const QString& folder) {
    const bool exists = QFileInfo(folder).isDir();
    return (exists ? Tr("NotebookLocation", "В папке ") + Shown(folder) +
                         Tr("NotebookLocation", " нет записной книжки (файла codalune.cdl).")
                   : Tr("NotebookLocation", "Папки ") + Shown(folder) +
                         Tr("NotebookLocation", " нет.")) +
           Tr("NotebookLocation",
              "\n\nСоздать в ней новую записную книжку, выбрать другую папку или выйти?");
}

std::optional<QString> SettleNotebookFolder(const QString& start, const NotebookPrompts& prompts) {
    QString folder = QDir::cleanPath(start);
    for (;;) {
        if (HoldsNotebook(folder))
            return folder;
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
            if (!chosen.isEmpty())
                folder = QDir::cleanPath(QDir(folder).absoluteFilePath(chosen));
        } else {
            return std::nullopt;
        }
    }
}

bool EnterNotebookFolder(const QString& folder, std::string* error) {
    if (::chdir(Native(folder).c_str()) != 0) {
        if (error)
            *error = Tr("NotebookLocation", "Не удалось открыть записную книжку в папке ") +
                     Shown(folder) + ": " + base::ErrorText(errno) + ".";
        return false;
    }
    settings::RememberNotebook(folder);
    return true;
}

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
