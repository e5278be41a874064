#include "app/notebook_location_ui.h"

#include "app/main_window.h"
#include "app/notebook_session.h"
#include "app/record_actions.h"
#include "app/search_actions.h"
#include "platform/codepage.h"
#include "platform/i18n.h"
#include "platform/toolkit.h"
#include "store/index_file.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

using i18n::Tr;

namespace app {
namespace {

constexpr char kTitle[] = "Codalune";

void ShowError(std::string_view title, std::string_view text) {
    tk::MessageRequester(title, text, tk::MB_OK | tk::MB_ICONERROR);
}

} // namespace

int AskWithButtons(std::string_view title, std::string_view text,
                   const std::vector<std::string>& buttons) {
    QMessageBox box(QMessageBox::Question, codepage::ToQString(title), codepage::ToQString(text),
                    QMessageBox::NoButton, QApplication::activeWindow());
    std::vector<QPushButton*> made;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const QMessageBox::ButtonRole role = i == 0                    ? QMessageBox::AcceptRole
                                             : i + 1 == buttons.size() ? QMessageBox::RejectRole
                                                                       : QMessageBox::ActionRole;
        made.push_back(box.addButton(codepage::ToQString(buttons[i]), role));
    }
    if (!made.empty()) {
        box.setDefaultButton(made.front());
        box.setEscapeButton(made.back());
    }
    box.exec();
    for (std::size_t i = 0; i < made.size(); ++i)
        if (box.clickedButton() == made[i])
            return int(i);
    return -1;
}

QString ChooseNotebookFolder(const QString& start) {
    return QFileDialog::getExistingDirectory(
        QApplication::activeWindow(),
        codepage::ToQString(Tr("NotebookLocation", "Папка записной книжки")), start);
}

NotebookPrompts DesktopPrompts() {
    return {AskWithButtons, ChooseNotebookFolder, ShowError};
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
    // The new notebook's index, in the working directory now, must be free to be listed.
    if (!AwaitNotebook(store::Notebook(), GiveUp::Cancel)) {
        EnterNotebookFolder(previous, nullptr);
        return false;
    }
    // A new record typed for the old notebook must not land in the new one.
    if (tk::IsWindow(NewRecordWindow))
        tk::CloseWindow(NewRecordWindow);
    store::CloseIndex();
    ResetRecordActions();
    tk::ClearGadgetItems(GroupCombo);
    tk::ClearGadgetItems(RecordList);
    tk::SetGadgetText(NameField, NoRecordName());
    tk::SetGadgetText(NoteEditor, "");
    LoadGroups();
    FollowNotebookWithSearch();
    ReportNotebookAtStart();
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
