#include "app/new_record_window.h"

#include "app/error_box.h"
#include "app/main_window.h"
#include "app/record_actions.h"
#include "base/codepage.h"
#include "base/i18n.h"
#include "toolkit/toolkit.h"

#include <QLineEdit>
#include <utility>

using i18n::Tr;

namespace app {
namespace {

// The body the record NewRecordWindow asks a name for is to hold; none for an empty record.
std::optional<std::string> g_body;

} // namespace

void OpenNewRecordWindow() {
    g_body.reset();
    tk::OpenWindow(NewRecordWindow, 0, 0, 450, 70,
                   Tr("NewRecordWindow", "Набери новое имя записи"));
    tk::StringGadget(NewNameField, 10, 10, 430, 20, "");
    tk::ButtonGadget(ConfirmButton, 140, 40, 130, 20, Tr("NewRecordWindow", "Согласны ?"));
}

void OpenNewRecordWindow(std::string_view proposedName, std::string body) {
    OpenNewRecordWindow();
    g_body = std::move(body);
    tk::SetGadgetText(NewNameField, proposedName);
    tk::SetActiveGadget(NewNameField);
    if (auto* field = qobject_cast<QLineEdit*>(tk::GadgetID(NewNameField)))
        field->selectAll();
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
    if (std::optional<std::string> body = std::exchange(g_body, std::nullopt)) {
        // Opened as a click on its new row opens it (the open record's edits settled first),
        // the body as its edits, then saved: every listener hears of it as of a typed record.
        if (RestoreRecoveredText(tk::GetGadgetText(GroupCombo), *name, *body, std::string()))
            SaveRecord();
    }
}

} // namespace app
