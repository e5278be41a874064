/*
 * Hands the caller's text unchanged to the toolkit's message box.
 */
#include "app/error_box.h"

#include "toolkit/toolkit.h"

namespace app {

void ShowError(std::string_view text) {
    tk::MessageRequester("Codalune", text, tk::MB_OK | tk::MB_ICONERROR);
}

} // namespace app
