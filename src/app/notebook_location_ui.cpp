#include "app/notebook_location_ui.h"

#include "app/error_box.h"
#include "app/main_window.h"
#include "app/menu_bar.h"
#include "app/notebook_session.h"
#include "app/program_state.h"
#include "app/record_actions.h"
#include "app/search_actions.h"
#include "base/codepage.h"
#include "base/i18n.h"
#include "toolkit/toolkit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>

using i18n::Tr;

namespace app {
namespace {

constexpr char kTitle[] = "Codalune";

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
    return {Ask, ChooseNotebookFolder,
            [](std::string_view, std::string_view text) { ShowError(text); }};
}

bool SwitchNotebook(const QString& folder) {
    if (!SettleUnsavedEdits())
        return false;
    const QString previous = WorkingFolder();
    std::string error;
    if (!EnterNotebookFolder(folder, &error)) {
        ShowError(error);
        return false;
    }
    // The new notebook's index must be free to be listed.
    const std::string entered = QFile::encodeName(WorkingFolder()).toStdString();
    if (!AwaitNotebook(store::Notebook(entered), GiveUp::Cancel)) {
        EnterNotebookFolder(previous, nullptr);
        return false;
    }
    // A new record typed for the old notebook must not land in the new one.
    if (tk::IsWindow(NewRecordWindow))
        tk::CloseWindow(NewRecordWindow);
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
    const QString chosen = prompts.chooseFolder ? prompts.chooseFolder(WorkingFolder()) : QString();
    if (chosen.isEmpty())
        return false;
    const std::optional<QString> folder = SettleNotebookFolder(chosen, prompts);
    return folder && SwitchNotebook(*folder);
}

bool NewNotebookWithDialog(const NotebookPrompts& prompts) {
    const QString chosen = prompts.chooseFolder ? prompts.chooseFolder(WorkingFolder()) : QString();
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
