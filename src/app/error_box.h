#pragma once

// The program's one error box: a whole sentence (Windows-1251, made with i18n::Format), under the
// program's name, with the error icon and one OK button.

#include <string_view>

namespace app {

void ShowError(std::string_view text);

} // namespace app
