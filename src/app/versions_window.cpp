/*
 * Shows the stored versions of one record beside the text now in the editor, marks the lines that
 * differ, and puts a chosen version back. Opening the window fixes the record's name in
 * State().windows.versionsOf, then FillVersionList loads the rows and ShowChosen fills both panes,
 * compares them through DiffLines and colours the result. State().windows.versionIds holds the id
 * of each row at the same index. The window is not modal, so the open record can change under it,
 * and restoring therefore checks the name again.
 */
#include "app/versions_window.h"
#include "editor/editor_gadget.h"

#include "app/error_box.h"
#include "app/main_window.h"
#include "app/program_state.h"
#include "app/record_actions.h"
#include "app/record_manage_actions.h"
#include "base/codepage.h"
#include "base/i18n.h"
#include "editor/rich_edit.h"
#include "session/fault_text.h"
#include "toolkit/list_columns.h"
#include "toolkit/toolkit.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <string>

using i18n::Tr;

namespace app {
namespace {

namespace text {
constexpr char kTitle[] = QT_TRANSLATE_NOOP("VersionsWindow", "Версии записи %1");
constexpr char kSavedColumn[] = QT_TRANSLATE_NOOP("VersionsWindow", "Сохранена");
constexpr char kSizeColumn[] = QT_TRANSLATE_NOOP("VersionsWindow", "Байт");
constexpr char kVersionLabel[] = QT_TRANSLATE_NOOP("VersionsWindow", "Выбранная версия:");
constexpr char kCurrentLabel[] = QT_TRANSLATE_NOOP("VersionsWindow", "Сейчас:");
constexpr char kRestore[] = QT_TRANSLATE_NOOP("VersionsWindow", "Восстановить");
constexpr char kNoRecord[] =
    QT_TRANSLATE_NOOP("VersionsWindow", "Запись не открыта. Выберите запись в списке.");
constexpr char kNotRead[] = QT_TRANSLATE_NOOP("VersionsWindow", "Версии не удалось прочитать: %1");
constexpr char kNone[] = QT_TRANSLATE_NOOP(
    "VersionsWindow", "Версий этой записи пока нет: они появляются при сохранении.");
} // namespace text

constexpr std::string_view kBoxTitle = "Codalune";

// Null when the gadget is not a RichEdit; callers test for that before use.
editor::RichEdit* Pane(int gadget) {
    return qobject_cast<editor::RichEdit*>(tk::GadgetID(gadget));
}

// Lines are read back from the pane rather than from the stored body, so that their indexes are
// those MarkLines gives to the same pane. An empty text yields one empty line, a null pane none.
QStringList LinesOf(editor::RichEdit* pane) {
    return pane ? codepage::ToQString(pane->GetText()).split(QStringLiteral("\r\n"))
                : QStringList();
}

// A light background under every line that only its side has.
void MarkLines(editor::RichEdit* pane, const std::vector<bool>& changed, base::Colour colour) {
    if (!pane)
        return;
    // Flags become line indexes: {false, true, true} gives {1, 2}. An empty vector gives an empty
    // list, which ShowChosen uses when there is no version to compare.
    std::vector<int> lines;
    for (std::size_t i = 0; i < changed.size(); ++i)
        if (changed[i])
            lines.push_back(int(i));
    pane->MarkLines(lines, colour);
}

void ShowChosen() {
    const int row = tk::GetGadgetState(VersionList);
    editor::RichEdit* version = Pane(VersionShownText);
    editor::RichEdit* current = Pane(VersionCurrentText);
    if (!version || !current)
        return;
    // The present text is copied from the editor on each call, unsaved changes included. Later
    // typing reaches this pane only at the next call.
    current->SetText(tk::GetGadgetText(NoteEditor));
    if (row < 0 || std::size_t(row) >= State().windows.versionIds.size()) {
        version->SetText("");
        MarkLines(version, {}, base::kAutoColour);
        MarkLines(current, {}, base::kAutoColour);
        return;
    }
    const auto body = CurrentNotebook().ReadVersion(State().windows.versionsOf,
                                                    State().windows.versionIds[std::size_t(row)]);
    // A version that cannot be read shows its fault text in the pane in place of a body.
    version->SetText(body ? body.value() : session::FaultText(body));
    const LineChanges changes = DiffLines(LinesOf(version), LinesOf(current));
    MarkLines(version, changes.before, base::Rgb(255, 220, 220));
    MarkLines(current, changes.after, base::Rgb(220, 255, 220));
}

void FillVersionList() {
    tk::ClearGadgetItems(VersionList);
    State().windows.versionIds.clear();
    const auto versions = CurrentNotebook().Versions(State().windows.versionsOf);
    if (!versions) {
        ShowError(
            i18n::Format(Tr("VersionsWindow", text::kNotRead), {session::FaultText(versions)}));
        return;
    }
    for (const store::history::Version& v : versions.value()) {
        const int row = tk::CountGadgetItems(VersionList);
        tk::AddGadgetItem(VersionList, -1, ShownDateTime(v.modified));
        // The size is written with the digits and separators of the user's locale, then converted
        // to the code page the list cells take.
        tk::SetListCell(VersionList, row, 1,
                        codepage::FromQString(QLocale().toString(qlonglong(v.size))));
        State().windows.versionIds.push_back(v.id);
    }
    if (!State().windows.versionIds.empty())
        tk::SetGadgetState(VersionList, 0);
    // Called for an empty list as well, where it clears the version pane and the marks on both
    // sides.
    ShowChosen();
}

// The ids belong to the record named in versionsOf, while RestoreOpenRecordVersion works on
// whichever record is open. Without the name comparison, a version of one record could be put into
// another opened since.
void RestoreChosen() {
    const int row = tk::GetGadgetState(VersionList);
    if (row < 0 || std::size_t(row) >= State().windows.versionIds.size() ||
        OpenRecordName() != State().windows.versionsOf)
        return;
    // Refilling after a success reads the versions anew, selects the first row and compares it
    // with the restored text.
    if (RestoreOpenRecordVersion(State().windows.versionIds[std::size_t(row)]))
        FillVersionList();
}

} // namespace

// Finds a longest common subsequence of lines. Equal lines at both ends are stripped first, then a
// table of lengths is built for the middle and walked from its start to pick the lines to keep.
LineChanges DiffLines(const QStringList& before, const QStringList& after) {
    const std::size_t n = std::size_t(before.size());
    const std::size_t m = std::size_t(after.size());
    // All lines start as changed and only matched ones are cleared, so returning early leaves the
    // middle marked throughout.
    LineChanges changes{std::vector<bool>(n, true), std::vector<bool>(m, true)};
    // The common lines at both ends cost nothing; the table covers only the middle.
    std::size_t head = 0;
    while (head < n && head < m && before[qsizetype(head)] == after[qsizetype(head)]) {
        changes.before[head] = changes.after[head] = false;
        ++head;
    }
    std::size_t tail = 0;
    // The bounds subtract head so that no line is matched from both ends. For A, A against A, head
    // takes the only line on the right, tail stays 0, and the second A on the left remains
    // changed.
    while (tail < n - head && tail < m - head &&
           before[qsizetype(n - 1 - tail)] == after[qsizetype(m - 1 - tail)]) {
        changes.before[n - 1 - tail] = changes.after[m - 1 - tail] = false;
        ++tail;
    }
    const std::size_t rows = n - head - tail;
    const std::size_t cols = m - head - tail;
    // A middle too large for the table is shown as changed throughout.
    if (rows == 0 || cols == 0 || rows * cols > 4'000'000)
        return changes;
    // The extra row and column stay zero and stand for a side that has run out of lines, so the
    // fill needs no edge tests. A middle of 2000 by 2000 lines is just within the limit and takes
    // about 16 MB.
    std::vector<std::uint32_t> table((rows + 1) * (cols + 1), 0);
    auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& {
        return table[i * (cols + 1) + j];
    };
    // at(i, j) is the greatest number of lines the two middles can share from i and j onward. It
    // depends on the cells below and to the right, hence the filling from the end backwards.
    for (std::size_t i = rows; i-- > 0;)
        for (std::size_t j = cols; j-- > 0;)
            at(i, j) = before[qsizetype(head + i)] == after[qsizetype(head + j)]
                           ? at(i + 1, j + 1) + 1
                           : std::max(at(i + 1, j), at(i, j + 1));
    // At a mismatch the walk skips the line whose loss keeps the longer match, and on a tie the
    // one in before. For A, B against B, A both choices are worth 1, so A is skipped and B is
    // kept; the A on each side stays marked. Lines left over when one side ends also stay marked.
    for (std::size_t i = 0, j = 0; i < rows && j < cols;) {
        if (before[qsizetype(head + i)] == after[qsizetype(head + j)]) {
            changes.before[head + i] = changes.after[head + j] = false;
            ++i;
            ++j;
        } else if (at(i + 1, j) >= at(i, j + 1)) {
            ++i;
        } else {
            ++j;
        }
    }
    return changes;
}

void OpenVersionsWindow() {
    const std::string name = OpenRecordName();
    if (name.empty()) {
        tk::MessageRequester(kBoxTitle, Tr("VersionsWindow", text::kNoRecord),
                             tk::MB_OK | tk::MB_ICONINFORMATION);
        return;
    }
    // Must be set before FillVersionList, which looks the versions up by this name.
    State().windows.versionsOf = name;
    tk::OpenWindow(VersionsWindow, 0, 0, 900, 520,
                   i18n::Format(Tr("VersionsWindow", text::kTitle), {i18n::Quoted(name)}));
    tk::ListIconGadget(VersionList, 10, 10, 230, 470, Tr("VersionsWindow", text::kSavedColumn),
                       150);
    tk::SetListColumns(VersionList, {{Tr("VersionsWindow", text::kSavedColumn), 150},
                                     {Tr("VersionsWindow", text::kSizeColumn), 60}});
    tk::TextGadget(VersionShownLabel, 250, 10, 315, 15, Tr("VersionsWindow", text::kVersionLabel));
    tk::TextGadget(VersionCurrentLabel, 575, 10, 315, 15,
                   Tr("VersionsWindow", text::kCurrentLabel));
    // Both panes are 315 wide: the left one ends at 565, the right one runs from 575 to 890.
    for (const int pane : {VersionShownText, VersionCurrentText}) {
        editor::RichEdit* editor =
            editor::EditorGadget(pane, pane == VersionShownText ? 250 : 575, 30, 315, 450);
        tk::SetGadgetFont(pane, EditorFont);
        if (editor)
            editor->SetReadOnly(true);
    }
    tk::ButtonGadget(VersionRestoreButton, 10, 490, 230, 20, Tr("VersionsWindow", text::kRestore));
    // What a screen reader says for the list and the two panes.
    tk::SetGadgetAccessibleName(VersionList, Tr("VersionsWindow", text::kTitle));
    tk::SetGadgetLabel(VersionShownLabel, VersionShownText);
    tk::SetGadgetLabel(VersionCurrentLabel, VersionCurrentText);
    // Enter restores the chosen version, Esc closes the window.
    tk::SetDialogKeys(VersionsWindow, VersionRestoreButton);
    FillVersionList();
    if (State().windows.versionIds.empty())
        tk::MessageRequester(kBoxTitle, Tr("VersionsWindow", text::kNone),
                             tk::MB_OK | tk::MB_ICONINFORMATION);
}

bool DispatchVersionsGadget(int gadget) {
    switch (gadget) {
    // Any event of the list refreshes the panes, so clicking the same row again also picks up the
    // editor's latest text.
    case VersionList:
        ShowChosen();
        return true;
    case VersionRestoreButton:
        RestoreChosen();
        return true;
    default:
        return false;
    }
}

} // namespace app
