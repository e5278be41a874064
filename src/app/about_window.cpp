/*
 * Builds the window that tells about the program over a tiled picture, and opens the two web
 * addresses it shows. OpenAboutWindow works in a fixed order: the picture is decoded under its
 * image number, the window is made and takes that picture as background, then gadgets are created
 * and coloured by number. The program's site is shown without a closing slash but opened with one,
 * so AuthorSiteAddress strips it and OpenWithClosingSlash puts it back.
 */
#include "app/about_window.h"

#include "app/embedded_images.h"
#include "app/tiled_background.h"
#include "base/i18n.h"
#include "session/version.h"
#include "toolkit/image_registry.h"
#include "toolkit/toolkit.h"

#include <string>

using i18n::Tr;

namespace app {
namespace {

constexpr base::Colour kLinkHover = base::Rgb(255, 4, 0);
constexpr base::Colour kLabelGrey = base::Rgb(129, 129, 129);
constexpr base::Colour kEnvironmentRed = base::Rgb(255, 81, 78);
constexpr base::Colour kBlack = base::Rgb(0, 0, 0);

void OpenWithClosingSlash(std::string address) {
    address += '/';
    tk::OpenWebAddress(address);
}

} // namespace

std::string AuthorSiteAddress() {
    std::string address = kHomepage;
    // At most one slash is removed. The empty test comes first because back() on an empty string
    // is undefined.
    if (!address.empty() && address.back() == '/')
        address.pop_back();
    return address;
}

void OpenAboutWindow() {
    // The old picture goes before the old window does; nothing is painted in between, and the
    // old window's background keeps its own copy anyway.
    DecodeEmbeddedImage(embedded::About());
    tk::OpenWindow(AboutWindow, 0, 0, 320, 320, Tr("AboutWindow", "Информация о программе"));
    // The bitmap is looked up by image number, so the decoding above must have run by now.
    SetTiledBackground(tk::WindowID(AboutWindow), tk::ImageBitmap(AboutImageNumber));
    tk::SetDialogKeys(AboutWindow, -1); // Esc closes it

    tk::TextGadget(SiteLabel, 20, 295, 95, 15, Tr("AboutWindow", "Сайт программы :"));
    tk::HyperLinkGadget(AuthorSiteLink, 140, 295, 150, 15, AuthorSiteAddress(), kLinkHover);
    tk::TextGadget(VersionLabel, 120, 124, 65, 15, Tr("AboutWindow", "Версия : ") + kVersion);
    tk::TextGadget(AuthorLabel, 30, 250, 165, 15,
                   Tr("AboutWindow", "Автор :    ") + Tr("AboutWindow", "Команда Codalune"));
    tk::TextGadget(ProjectLabel, 30, 144, 265, 15, Tr("AboutWindow", "Проект Codalune"));
    tk::TextGadget(EditionLabel, 30, 160, 265, 15, Tr("AboutWindow", "Бесплатная версия"));
    tk::TextGadget(MadeWithLabel, 30, 176, 265, 15,
                   Tr("AboutWindow", "Сделано в программной среде : "));
    tk::HyperLinkGadget(EnvironmentLink, 50, 200, 130, 30, kEnvironmentName, kLinkHover);

    tk::LoadFont(EnvironmentLinkFont, "Arial", 20, tk::kFontHighQuality);
    tk::SetGadgetFont(EnvironmentLink, EnvironmentLinkFont);

    // The loop below runs later and would overwrite these two colours if this gadget's number fell
    // inside its range.
    tk::SetGadgetColour(EnvironmentLink, tk::ColourRole::Front, kEnvironmentRed);
    tk::SetGadgetColour(EnvironmentLink, tk::ColourRole::Back, kBlack);
    // 70 to 76 includes AuthorSiteLink: its resting colour is the labels' grey.
    for (int gadget = SiteLabel; gadget <= MadeWithLabel; ++gadget) {
        tk::SetGadgetColour(gadget, tk::ColourRole::Front, kLabelGrey);
        tk::SetGadgetColour(gadget, tk::ColourRole::Back, kBlack);
    }
}

void OpenAuthorSite() {
    OpenWithClosingSlash(AuthorSiteAddress());
}

// The vendor address is stored without a closing slash, so exactly one is added.
void OpenEnvironmentSite() {
    OpenWithClosingSlash(kEnvironmentVendorAddress);
}

} // namespace app
