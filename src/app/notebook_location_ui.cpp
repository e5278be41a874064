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
#include <QFileInfo>

using i18n::Tr;

namespace app {
namespace {

constexpr char kTitle[] = "Codalune";

// The first button is the default, the last one answers Escape and the close box.
int Ask(std::string_view title, std::string_view text, const std::vector<std::string>& buttons) {
    return tk::QuestionRequester(title, text, buttons, int(buttons.size()) - 1,
                                 tk::MB_ICONQUESTION);
}

// A folder dialog that takes a folder typed in that does not exist yet, as a new notebook's
// folder may (Qt's own refuses it as not found); a folder that exists is chosen as ever.
class NewFolderDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    QString Chosen() const { return m_missing.isEmpty() ? selectedFiles().value(0) : m_missing; }

protected:
    void accept() override {
        const QStringList chosen = selectedFiles();
        if (chosen.size() == 1 && !chosen.front().isEmpty() && !QFileInfo::exists(chosen.front())) {
            m_missing = QDir::cleanPath(chosen.front());
            QDialog::accept();
            return;
        }
        m_missing.clear();
        QFileDialog::accept();
    }

private:
    QString m_missing;
};

// The folder holds something besides what a notebook keeps there itself.
bool HoldsFiles(const QString& folder) {
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                       QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (entry != QLatin1String("files") || !QDir(folder + QStringLiteral("/files")).isEmpty())
            return true;
    return false;
}

} // namespace

QString ChooseNewNotebookFolder(const QString& start) {
    NewFolderDialog dialog(
        QApplication::activeWindow(),
        codepage::ToQString(Tr("NotebookLocation", "Папка новой записной книжки")), start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept,
                        codepage::ToQString(Tr("NotebookLocation", "Создать")));
    return dialog.exec() == QDialog::Accepted ? dialog.Chosen() : QString();
}

QString ChooseNotebookFolder(const QString& start) {
    return QFileDialog::getExistingDirectory(
        QApplication::activeWindow(),
        codepage::ToQString(Tr("NotebookLocation", "Папка записной книжки")), start);
}

NotebookPrompts DesktopPrompts() {
    return {Ask, ChooseNotebookFolder,
            [](std::string_view, std::string_view text) { ShowError(text); },
            ChooseNewNotebookFolder};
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
    const auto& choose = prompts.chooseNewFolder ? prompts.chooseNewFolder : prompts.chooseFolder;
    const QString chosen = choose ? choose(WorkingFolder()) : QString();
    if (chosen.isEmpty())
        return false;
    if (!HoldsNotebook(chosen)) {
        // A folder of other files becomes a notebook only when the user says so; a missing or
        // empty one is made a notebook at once.
        if (HoldsFiles(chosen)) {
            const std::vector<std::string> buttons{Tr("NotebookLocation", "Создать книжку"),
                                                   Tr("NotebookLocation", "Отмена")};
            const std::string text = i18n::Format(
                Tr("NotebookLocation", "В папке %1 уже есть файлы. Сделать её записной книжкой? "
                                       "Файлы останутся на месте."),
                {i18n::Quoted(codepage::FromQString(QDir::toNativeSeparators(chosen)))});
            if (!prompts.ask || prompts.ask(kTitle, text, buttons) != 0)
                return false;
        }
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
