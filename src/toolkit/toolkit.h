#pragma once

// The window toolkit: numbered windows, gadgets, menus and fonts over Qt Widgets, and one
// queue of toolkit events that WaitWindowEvent() hands out one at a time.
//
// Numbers are the program's own. Gadget numbers form one range shared by all windows; reusing a
// number that is in use frees the old object first. Gadgets go into the window opened last.
// Texts are Windows-1251 bytes. What only tests need is in toolkit/toolkit_testing.h; the editor
// gadget is made by the editor (editor/editor_gadget.h).

#include "base/colour.h"

#include <QByteArray>
#include <QKeySequence>
#include <QPoint>
#include <QRect>
#include <string>
#include <string_view>
#include <vector>

class QWidget;
class QFont;

namespace tk {

using base::Colour;

// Event codes returned by WaitWindowEvent(). Any other value is the Win32 number of a window
// message that raised none of these (the input events that reach the program's windows).
constexpr int kEventMenu = 0x3000;
constexpr int kEventGadget = 0x3001;
constexpr int kEventCloseWindow = 0x3002;
// The client area of a resizable window changed size (EventWindow() says which).
constexpr int kEventSizeWindow = 0x3003;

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
    ListOpened,
    ListClosed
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
// The last call of a run: frees the menus and destroys the application object that InitToolkit
// made (one made by someone else is left alone). Qt's platform teardown runs there; on X11 that
// is where a text the program copied is handed to the clipboard manager, so it outlives the
// program.
void EndToolkit();
// Closes every window with its gadgets and menu bar; frees every font. Images are freed by
// their registry.
void CloseAllWindows();
void FreeAllFonts();

// --- events ----------------------------------------------------------------------------------
// Blocks until the queue holds an event. Objects whose deletion was deferred (deleteLater) are
// deleted in the wait, as a running event loop would.
int WaitWindowEvent();
int EventWindow();           // of the last event handed out: its window's number, -1 if none
int EventGadget();           // its gadget number
int EventMenu();             // its menu item number
GadgetEventType EventType(); // its gadget event type
// Queues a gadget event of that number, as if its gadget had raised it (the number needs no
// gadget): how a choice made outside the loop, in a window of another thread's answers or by a
// shortcut, comes to the loop in turn.
void PostGadgetEvent(int gadget, GadgetEventType type = GadgetEventType::Change);

// --- windows ---------------------------------------------------------------------------------
// Opens a top-level window with a title bar, close box and minimise box, not resizable, centred
// on the screen (x and y are ignored), shown, without owner. Its client area is width x height.
QWidget* OpenWindow(int number, int x, int y, int width, int height, std::string_view title);
void CloseWindow(int number);
bool IsWindow(int number);
QWidget* WindowID(int number); // nullptr when not open
void SetWindowTitle(int window, std::string_view title);

// Lets the user resize and maximise the window; its client area keeps at least the given size.
// Each change of the client area's size is queued as a kEventSizeWindow event.
void SetWindowResizable(int window, int minClientWidth, int minClientHeight);
void ResizeWindow(int window, int clientWidth, int clientHeight);
int WindowClientWidth(int window); // 0 when the window is not open
int WindowClientHeight(int window);
// The window's place, size and state, as bytes to remember between runs; restoring bytes that
// do not fit (damaged, from another screen) leaves the window as it is and answers false.
QByteArray WindowGeometry(int window);
bool RestoreWindowGeometry(int window, const QByteArray& geometry);

// Dialog keys for the window: Enter raises `enterGadget`'s event (a button that has the focus
// raises its own instead), Esc raises `escGadget`'s, or the window's close request (as its close
// box does) when that is -1. An enter gadget that is a button is drawn as the default button.
// Windows without dialog keys leave Enter and Esc to their gadgets.
void SetDialogKeys(int window, int enterGadget, int escGadget = -1);
// A dialog's confirm and cancel buttons in the order of the desktop's dialogs (cancel first
// where the desktop puts it first), each width x height, side by side with a gap of 10, centred
// in the current window's client width at y; the window's dialog keys are set to them.
void DialogButtonGadgets(int confirm, std::string_view confirmText, int cancel,
                         std::string_view cancelText, int y, int width, int height);
// True when the desktop's dialogs put the cancel button before the confirm button.
bool CancelButtonFirst();

// --- gadgets ---------------------------------------------------------------------------------
QWidget* ComboBoxGadget(int number, int x, int y, int width, int height, int listHeight);
QWidget* ListIconGadget(int number, int x, int y, int width, int height,
                        std::string_view columnTitle, int columnWidth);
// The list's keys move the selection without a change event; Enter or Space picks the selected
// row (a change event), as a click does. A right button press selects its row without one, for
// a context menu. For a list whose pick is costly or asks (the record list opens a record).
void SetListPicksOnEnter(int gadget);
// LVM_SETCOLUMNWIDTH with LVSCW_AUTOSIZE_USEHEADER for the only column: it fills the list.
void FitListColumn(int gadget);
QWidget* ButtonGadget(int number, int x, int y, int width, int height, std::string_view text);
QWidget* CheckBoxGadget(int number, int x, int y, int width, int height, std::string_view text);
QWidget* TextGadget(int number, int x, int y, int width, int height, std::string_view text);
QWidget* StringGadget(int number, int x, int y, int width, int height, std::string_view text);
// A hyperlink: text in its front colour (black unless set), in `hoverColour` while the pointer
// is over it; the hand cursor; one gadget event per left-button release over it.
QWidget* HyperLinkGadget(int number, int x, int y, int width, int height, std::string_view text,
                         Colour hoverColour);
// A bar between two side-by-side gadgets that the user drags sideways (the split cursor over
// it): each move raises a change event, and the gadget's state is then the left edge, in client
// coordinates, that the drag asks for. The program places the bar and its neighbours itself.
QWidget* SplitterBarGadget(int number, int x, int y, int width, int height);
// Registers a gadget the toolkit does not make itself (image gadgets), under number, in the
// current gadget list. The toolkit owns it from then on.
QWidget* AdoptGadget(int number, QWidget* gadget, int x, int y, int width, int height);

QWidget* GadgetID(int number); // nullptr when there is none
bool IsGadget(int number);
void FreeGadget(int number);
void ResizeGadget(int gadget, int x, int y, int width, int height); // client coordinates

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
// A string gadget or an editor that shows its text, to select and copy, and takes no typing.
void SetGadgetReadOnly(int gadget, bool readOnly);
void SetActiveGadget(int gadget);
int GetActiveGadget(); // the gadget with the keyboard focus, -1 when none of them has it
// Moves the focus to the next (or previous) gadget of the window in its Tab order, as Tab does
// where the gadget with the focus takes Tab itself (the editor).
void FocusNextGadget(int window, bool backwards);
// The Tab order of these gadgets, first to last.
void SetTabOrder(const std::vector<int>& gadgets);
// The name a screen reader says for the gadget.
void SetGadgetAccessibleName(int gadget, std::string_view name);
// The label gadget names the field gadget: its mnemonic focuses the field, and a screen reader
// says the label's text as the field's name.
void SetGadgetLabel(int label, int field);
void SetGadgetToolTip(int gadget, std::string_view text);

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
// Menus have numbers of their own (popup menus and menu bars share one range); item numbers are
// the caller's, and a chosen item is queued as a menu event with its number (EventMenu()) and
// the window of its menu (a popup menu's is 0). Items of different menus should have different
// numbers, so that the loop can tell them apart.
bool CreatePopupMenu(int number);
// A menu bar on top of the window, above its client area: the window grows by the bar's height,
// so the client area and every gadget in it keep their size and place.
bool CreateMenuBar(int number, int window);
// A menu of the bar created last, with its title ("&" marks the accelerator: "&Правка");
// the items that follow go into it.
void MenuTitle(std::string_view title);
// A submenu of the current menu; items go into it until CloseSubMenu.
void OpenSubMenu(std::string_view title);
void CloseSubMenu();

void MenuItem(int item, std::string_view text); // into the current menu
// With a shortcut, shown beside the text: a standard key (QKeySequence::Save, ::Quit, ...), and
// the keys to use where the platform has no binding for it; or keys alone, in Qt's portable
// text ("Ctrl+Shift+F", "F2").
void MenuItem(int item, std::string_view text, QKeySequence::StandardKey standardKey,
              std::string_view fallbackKeys = {});
void MenuItem(int item, std::string_view text, std::string_view keys);
void MenuBar(); // a separator

// Items are addressed by their menu's number and their own.
// Gives the item a check mark, which from then on flips by itself on each choice; raises no event.
void SetMenuItemState(int menu, int item, bool checked);
bool GetMenuItemState(int menu, int item);
void DisableMenuItem(int menu, int item, bool disabled);
void SetMenuItemText(int menu, int item, std::string_view text);
std::string GetMenuItemText(int menu, int item);
// A list of varying length (the last notebooks) is a fixed set of items, the unused ones hidden.
void HideMenuItem(int menu, int item, bool hidden);

// Shows the menu with its top-left corner at the given screen position (the pointer's when
// omitted), modal; the chosen item is queued as a menu event.
void DisplayPopupMenu(int menu, QWidget* owner);
void DisplayPopupMenu(int menu, QWidget* owner, QPoint topLeft);

// --- the rest of the system ------------------------------------------------------------------
// A modal message box; the program's other windows are disabled while it is shown.
int MessageRequester(std::string_view title, std::string_view text, int flags);
// A modal question with buttons of its own, left to right; answers the index of the button
// chosen, `cancelIndex` for Esc or the close box. The first button is the default. `flags`
// takes an MB_ICON* value.
int QuestionRequester(std::string_view title, std::string_view text,
                      const std::vector<std::string>& buttons, int cancelIndex, int flags);
// The same question over two texts shown side by side, read-only, each under its caption (all
// Windows-1251), so that the user can compare them before choosing.
int CompareRequester(std::string_view title, std::string_view text, std::string_view leftCaption,
                     std::string_view leftText, std::string_view rightCaption,
                     std::string_view rightText, const std::vector<std::string>& buttons,
                     int cancelIndex);
// Hands a web address to the desktop's default handler.
bool OpenWebAddress(std::string_view address);
QPoint CursorPos();                      // the pointer, screen coordinates
QRect WindowRect(const QWidget* window); // screen rectangle, frame included

} // namespace tk
