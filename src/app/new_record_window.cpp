#include "app/new_record_window.h"

#include "app/error_box.h"
#include "app/main_window.h"
#include "app/program_state.h"
#include "app/record_actions.h"
#include "base/codepage.h"
#include "base/i18n.h"
#include "toolkit/toolkit.h"

#include <QLineEdit>
#include <utility>

using i18n::Tr;

namespace app {
void OpenNameDialog(int window, std::string_view title, int field, std::string_view text,
                    int confirm, std::string_view confirmText, int cancel) {
    tk::OpenWindow(window, 0, 0, 450, 70, title);
    tk::StringGadget(field, 10, 10, 430, 20, text);
    tk::SetGadgetAccessibleName(field, title); // the question it answers
    tk::DialogButtonGadgets(confirm, confirmText, cancel, Tr("NewRecordWindow", "Отмена"), 40, 130,
                            20);
    tk::SetActiveGadget(field);
    if (auto* edit = qobject_cast<QLineEdit*>(tk::GadgetID(field)))
        edit->selectAll();
}

void OpenNewRecordWindow() {
    OpenNewRecordWindow("", std::nullopt);
}

void OpenNewRecordWindow(std::string_view proposedName, std::optional<std::string> body) {
    State().windows.newRecordBody = std::move(body);
    OpenNameDialog(NewRecordWindow, Tr("NewRecordWindow", "Набери новое имя записи"), NewNameField,
                   proposedName, ConfirmButton, Tr("NewRecordWindow", "Согласны ?"),
                   NewRecordCancelButton);
}

std::optional<std::string> NameFromField(int field) {
    const auto* edit = qobject_cast<QLineEdit*>(tk::GadgetID(field));
    if (!edit)
        return std::nullopt;
    // The name becomes Windows-1251 on its way to the index file; a character the code page
    // cannot hold would arrive as "?".
    const QString missing = codepage::Unrepresentable(edit->text());
    if (!missing.isEmpty()) {
        ShowError(i18n::Format(
            Tr("NewRecordWindow", "В имени есть знаки, которых нет в кодировке Windows-1251: %1."),
            {codepage::CodePointList(missing)}));
        tk::SetActiveGadget(field);
        return std::nullopt;
    }
    return tk::GetGadgetText(field);
}

void ConfirmNewRecord() {
    const std::optional<std::string> name = NameFromField(NewNameField);
    if (!name)
        return;
    if (!CreateRecord(*name)) {
        tk::SetActiveGadget(NewNameField);
        return;
    }
    tk::CloseWindow(NewRecordWindow);
    if (std::optional<std::string> body =
            std::exchange(State().windows.newRecordBody, std::nullopt)) {
        // Opened as a click on its new row opens it (the open record's edits settled first),
        // the body as its edits, then saved: every listener hears of it as of a typed record.
        if (RestoreRecoveredText(tk::GetGadgetText(GroupCombo), *name, *body, std::string()))
            SaveRecord();
    }
}

} // namespace app
