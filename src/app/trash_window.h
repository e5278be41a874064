#pragma once

// TrashWindow: the records deleted so far (name, group, when), to put one back or to empty the
// trash. Not modal; it lists the trash as it was when opened and after each of its own changes.

namespace app {

// Opens TrashWindow, replacing one that is open.
void OpenTrashWindow();
// The action of one of TrashWindow's gadgets; false for another gadget.
bool DispatchTrashGadget(int gadget);

} // namespace app
