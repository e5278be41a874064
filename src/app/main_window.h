#pragma once

// MainWindow, start-up, the event loop and shutdown.

#include "app/numbers.h"

#include <string>

namespace app {

// What NameField shows while no record is open, in the program's language.
std::string NoRecordName();

// The community of the language the notebook keeps snippets of.
inline constexpr char kCommunityAddress[] = "https://www.purebasic.fr/";
inline constexpr char kCommunityLinkText[] = "www.purebasic.fr";

// Reads the command line, finds the notebook (asking the user when there is none) and changes
// into it, builds everything, runs the loop, shuts down. Returns the process's exit code: 0; 2
// for a wrong command line; 1 when the notebook's folder could not be entered.
int StartUp(int& argc, char** argv);

// The pieces of StartUp, for tests: BuildMainWindow opens MainWindow with its gadgets and
// EditorMenu and loads the notebook; RunMainLoop runs until MainWindow's close request.
void BuildMainWindow();
void RunMainLoop();
// One iteration of the loop for an event already taken from the toolkit. False when it was
// MainWindow's close request, or an open that failed so that the program must end; the loop
// then ends.
bool HandleEvent(int event);
void Shutdown();

// MainWindow's close request, also run by the menu's Выход: the open record's unsaved edits are
// settled first, the window's place and size remembered, then it closes. False, with the window
// still open, when the edits could not be saved.
bool CloseMainWindow();

// The client area MainWindow starts with, also its smallest.
inline constexpr int kMainClientWidth = 940;
inline constexpr int kMainClientHeight = 645;
// Places the gadgets for a client area of that size: RecordList grows in height, NoteEditor in
// both directions; the buttons keep their distance from the bottom and right edges, "?" from the
// right edge, CommunityLink from the bottom, NameField widens and FolderImage keeps its distance
// from the right edge; everything else stays where it is. The bar between the record list and
// the editor (ListSplitter) moves by State().listSplit as far as the area allows: the list and
// GroupCombo widen by as much, NoteEditor and NameField narrow, the labels, "Max" and the caption
// go with it.
void PlaceGadgets(int clientWidth, int clientHeight);
// The narrowest the record list becomes.
inline constexpr int kMinListWidth = 150;
// The split as far as a client area of that width allows.
int ListSplitWithin(int split, int clientWidth);
// The user dragged ListSplitter to barX: the split follows, within the area, and is remembered
// when MainWindow closes.
void MoveListSplit(int barX);

// "Codalune — <notebook folder>", with "*" first while the open record has unsaved edits.
std::string MainWindowTitle(bool unsavedEdits);
// Sets the title when it may have changed: the editor's text moved since the last look, or
// `recordChanged` (a record was opened, saved, deleted, another notebook opened). Otherwise it
// costs one comparison of two numbers.
void UpdateWindowTitle(bool recordChanged = false);

void ToggleEditorFont();
void OpenCommunitySite();
int FontToggleState();

} // namespace app
