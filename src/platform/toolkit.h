#pragma once

// The window toolkit: numbered windows, gadgets, menus and fonts over Qt Widgets, and one
// queue of toolkit events that WaitWindowEvent() hands out one at a time.
//
// Numbers are the program's own. Gadget numbers form one range shared by all windows; reusing a
// number that is in use frees the old object first. Gadgets go into the window opened last
// (or the one made current with UseGadgetList). Texts are Windows-1251 bytes.

#include "platform/colour.h"

#include <QPoint>
#include <QRect>
#include <functional>
#include <string>
#include <string_view>

class QWidget;
class QFont;

namespace platform {
class RichEdit;
}

namespace tk {

using platform::Colour;

// Event codes returned by WaitWindowEvent(). Any other value is the Win32 number of a window
// message that raised none of these (the input events that reach the program's windows).
constexpr int kEventMenu = 0x3000;
constexpr int kEventGadget = 0x3001;
constexpr int kEventCloseWindow = 0x3002;
constexpr int kEventNone = 0; // a wake-up that carries nothing

// Window messages reported as events.
constexpr int WM_ACTIVATE = 0x0006;
constexpr int WM_SETFOCUS = 0x0007;
constexpr int WM_KILLFOCUS = 0x0008;
constexpr int WM_KEYDOWN = 0x0100;
constexpr int WM_KEYUP = 0x0101;
constexpr int WM_MOUSEMOVE = 0x0200;
constexpr int WM_LBUTTONDOWN = 0x0201;
constexpr int WM_LBUTTONUP = 0x0202;
constexpr int WM_LBUTTONDBLCLK = 0x0203;
constexpr int WM_RBUTTONDOWN = 0x0204;
constexpr int WM_RBUTTONUP = 0x0205;
constexpr int WM_RBUTTONDBLCLK = 0x0206;
constexpr int WM_MBUTTONDOWN = 0x0207;
constexpr int WM_MBUTTONUP = 0x0208;
constexpr int WM_MOUSEWHEEL = 0x020A;

// Gadget event types (what happened to the gadget); the program never needs them, tests do.
enum class GadgetEventType {
    Change = 0,
    LeftClick,
    RightClick,
    LeftDoubleClick,
    RightDoubleClick,
    DragStart,
    ListOpened,
    ListClosed,
    Focus,
    LostFocus
};

// Message box flags and answers (Win32 values).
constexpr int MB_OK = 0x00;
constexpr int MB_YESNOCANCEL = 0x03;
constexpr int MB_YESNO = 0x04;
constexpr int MB_ICONERROR = 0x10;
constexpr int MB_ICONQUESTION = 0x20;
constexpr int MB_ICONWARNING = 0x30;
constexpr int MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Font flags.
constexpr int kFontHighQuality = 16;

// --- the toolkit as a whole ------------------------------------------------------------------
// InitToolkit creates the application object when there is none (tests make their own).
void InitToolkit(int& argc, char** argv);
// Closes every window, frees every gadget, menu and font. Images are freed by their registry.
void CloseAllWindows();
void FreeAllFonts();

// --- events ----------------------------------------------------------------------------------
int WaitWindowEvent();       // blocks until the queue holds an event
int WindowEvent();           // the next event if one is queued, else kEventNone; never blocks
int EventWindow();           // of the last event handed out: its window's number, -1 if none
int EventGadget();           // its gadget number
int EventMenu();             // its menu item number
GadgetEventType EventType(); // its gadget event type
void PostGadgetEvent(int gadget, GadgetEventType type);
void PostMessageEvent(int window, int message);
void PostWakeUp(); // queues kEventNone: the loop runs one more iteration at once
bool EventPending();

// --- windows ---------------------------------------------------------------------------------
// Opens a top-level window with a title bar, close box and minimise box, not resizable, centred
// on the screen (x and y are ignored), shown, without owner. Its client area is width x height.
QWidget* OpenWindow(int number, int x, int y, int width, int height, std::string_view title);
void CloseWindow(int number);
bool IsWindow(int number);
QWidget* WindowID(int number);             // nullptr when not open
int WindowNumberOf(const QWidget* widget); // the number of the window holding widget, -1
void UseGadgetList(int window);

// --- gadgets ---------------------------------------------------------------------------------
QWidget* ComboBoxGadget(int number, int x, int y, int width, int height, int listHeight);
QWidget* ListIconGadget(int number, int x, int y, int width, int height,
                        std::string_view columnTitle, int columnWidth);
// LVM_SETCOLUMNWIDTH with LVSCW_AUTOSIZE_USEHEADER for the only column: it fills the list.
void FitListColumn(int gadget);
QWidget* ButtonGadget(int number, int x, int y, int width, int height, std::string_view text);
QWidget* CheckBoxGadget(int number, int x, int y, int width, int height, std::string_view text);
QWidget* TextGadget(int number, int x, int y, int width, int height, std::string_view text);
QWidget* StringGadget(int number, int x, int y, int width, int height, std::string_view text);
platform::RichEdit* EditorGadget(int number, int x, int y, int width, int height);
// A hyperlink: text in its front colour (black unless set), in `hoverColour` while the pointer
// is over it; the hand cursor; one gadget event per left-button release over it.
QWidget* HyperLinkGadget(int number, int x, int y, int width, int height, std::string_view text,
                         Colour hoverColour);
// Registers a gadget the toolkit does not make itself (image gadgets), under number, in the
// current gadget list. The toolkit owns it from then on.
QWidget* AdoptGadget(int number, QWidget* gadget, int x, int y, int width, int height);

QWidget* GadgetID(int number); // nullptr when there is none
bool IsGadget(int number);
void FreeGadget(int number);

void AddGadgetItem(int gadget, int position, std::string_view text); // -1 appends, 0 first
void RemoveGadgetItem(int gadget, int index);                        // -1: nothing
void ClearGadgetItems(int gadget);
int CountGadgetItems(int gadget);
std::string GetGadgetItemText(int gadget, int item);
int GetGadgetState(int gadget);
void SetGadgetState(int gadget, int state); // raises no event
std::string GetGadgetText(int gadget);
void SetGadgetText(int gadget, std::string_view text);
void DisableGadget(int gadget, bool disabled);
void SetActiveGadget(int gadget);

enum class ColourRole { Front, Back };
void SetGadgetColour(int gadget, ColourRole role, Colour colour);

// --- fonts -----------------------------------------------------------------------------------
// Loads a font under number: `points` high at the screen's resolution. Returns nullptr when the
// font cannot be made.
QFont* LoadFont(int number, std::string_view face, int points, int flags);
QFont* FontID(int number);
void FreeFont(int number);
void SetGadgetFont(int gadget, int fontNumber);

// --- menus -----------------------------------------------------------------------------------
bool CreatePopupMenu(int number);
void MenuItem(int item, std::string_view text); // into the menu created last
void MenuBar();                                 // a separator
// Shows the menu with its top-left corner at the given screen position (the pointer's when
// omitted), modal; the chosen item is queued as a menu event.
void DisplayPopupMenu(int menu, QWidget* owner);
void DisplayPopupMenu(int menu, QWidget* owner, QPoint topLeft);

// --- the rest of the system ------------------------------------------------------------------
// A modal message box; the program's other windows are disabled while it is shown.
int MessageRequester(std::string_view title, std::string_view text, int flags);
// Tests answer message boxes through a hook instead of a modal loop: while one is set, every
// MessageRequester hands its arguments to it and returns its answer. An empty hook restores the
// real box.
using MessageBoxHook = std::function<int(std::string_view title, std::string_view text, int flags)>;
void SetMessageBoxHook(MessageBoxHook hook);
// Hands a web address to the desktop's default handler.
bool OpenWebAddress(std::string_view address);
QPoint CursorPos();                      // the pointer, screen coordinates
QRect WindowRect(const QWidget* window); // screen rectangle, frame included

} // namespace tk
