#include "app/notebook_location_ui.h"

#include "app/main_window.h"
#include "app/menu_bar.h"
#include "app/notebook_session.h"
#include "app/program_state.h"
#include "app/record_actions.h"
#include "app/search_actions.h"
#include "base/codepage.h"
#include "base/i18n.h"
#include "store/index_file.h"
#include "toolkit/toolkit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>

using i18n::Tr;

namespace app {
namespace {

constexpr char kTitle[] = "Codalune";

void ShowError(std::string_view title, std::string_view text) {
    tk::MessageRequester(title, text, tk::MB_OK | tk::MB_ICONERROR);
}

// The first button is the default, the last one answers Escape and the close box.
int Ask(std::string_view title, std::string_view text, const std::vector<std::string>& buttons) {
    return tk::QuestionRequester(title, text, buttons, int(buttons.size()) - 1,
                                 tk::MB_ICONQUESTION);
}

} // namespace

QString ChooseNotebookFolder(const QString& start) {
    return QFileDialog::getExistingDirectory(
        QApplication::activeWindow(),
        codepage::ToQString(Tr("NotebookLocation", "Папка записной книжки")), start);
}

NotebookPrompts DesktopPrompts() {
    return {Ask, ChooseNotebookFolder, ShowError};
}

bool SwitchNotebook(const QString& folder) {
    if (!SettleUnsavedEdits())
        return false;
    const QString previous = QDir::currentPath();
    std::string error;
    if (!EnterNotebookFolder(folder, &error)) {
        ShowError(kTitle, error);
        return false;
    }
    // The new notebook's index must be free to be listed.
    const std::string entered = QFile::encodeName(QDir::currentPath()).toStdString();
    if (!AwaitNotebook(store::Notebook(entered), GiveUp::Cancel)) {
        EnterNotebookFolder(previous, nullptr);
        return false;
    }
    // A new record typed for the old notebook must not land in the new one.
    if (tk::IsWindow(NewRecordWindow))
        tk::CloseWindow(NewRecordWindow);
    store::CloseIndex();
    ResetProgram(entered);
    tk::ClearGadgetItems(GroupCombo);
    tk::ClearGadgetItems(RecordList);
    tk::SetGadgetText(NameField, NoRecordName());
    tk::SetGadgetText(NoteEditor, "");
    LoadGroups();
    ReportNotebookAtStart();
    UpdateRecentNotebooksMenu();
    UpdateWindowTitle(true);
    return true;
}

bool OpenNotebookWithDialog(const NotebookPrompts& prompts) {
    const QString chosen =
        prompts.chooseFolder ? prompts.chooseFolder(QDir::currentPath()) : QString();
    if (chosen.isEmpty())
        return false;
    const std::optional<QString> folder = SettleNotebookFolder(chosen, prompts);
    return folder && SwitchNotebook(*folder);
}

bool NewNotebookWithDialog(const NotebookPrompts& prompts) {
    const QString chosen =
        prompts.chooseFolder ? prompts.chooseFolder(QDir::currentPath()) : QString();
    if (chosen.isEmpty())
        return false;
    if (!HoldsNotebook(chosen)) {
        const MakeResult made = MakeNotebook(chosen);
        if (!made.ok) {
            if (prompts.showError)
                prompts.showError(kTitle, made.message);
            return false;
        }
    }
    return SwitchNotebook(QDir::cleanPath(chosen));
}

} // namespace app
