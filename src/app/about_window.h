#pragma once

// AboutWindow: what the program is, who made it, where to find it on the web.

#include "app/main_window.h"

#include <string>

namespace app {

// What the About window names; each value lives here only. Codalune is made by a team, not by
// one named person, in C++ with Qt 6. The program's own site is kHomepage (session/version.h).
inline constexpr char kEnvironmentName[] = "Qt 6";
inline constexpr char kEnvironmentVendorAddress[] = "https://www.qt.io";

// The program's site as AuthorSiteLink shows it: kHomepage without its closing "/".
std::string AuthorSiteAddress();
// Opens AboutWindow anew (a window already open is replaced), with AboutImage decoded afresh as
// its tiled background. The action of AboutLink.
void OpenAboutWindow();
// The author's address as AuthorSiteLink shows it, with a closing "/". The action of
// AuthorSiteLink.
void OpenAuthorSite();
// The development environment's vendor. The action of EnvironmentLink.
void OpenEnvironmentSite();

} // namespace app
