#pragma once

// VersionsWindow: the versions kept of the open record's body (when saved, how big), the chosen
// one shown read-only beside the present text with the lines that differ marked, and a button
// that puts it back. Not modal.

#include <QString>
#include <vector>

namespace app {

// Opens VersionsWindow for the open record, replacing one that is open; with no record open it
// tells so and opens nothing.
void OpenVersionsWindow();
// The action of one of VersionsWindow's gadgets; false for another gadget.
bool DispatchVersionsGadget(int gadget);

// Which lines of each text are not part of a longest common run of lines: true for a line that
// only that side has (removed from `before`, added in `after`).
struct LineChanges {
    std::vector<bool> before;
    std::vector<bool> after;
};
LineChanges DiffLines(const QStringList& before, const QStringList& after);

} // namespace app
