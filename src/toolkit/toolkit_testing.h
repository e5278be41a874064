#pragma once

// What tests need of the toolkit beyond what the program uses: events taken without blocking,
// events made up, the window a widget belongs to, the gadget list chosen by hand, and message
// boxes answered by a function instead of the user.

#include "toolkit/toolkit.h"

#include <functional>
#include <utility>

class QAction;

namespace tk {

// WindowEvent()'s answer when nothing is queued.
constexpr int kEventNone = 0;

int WindowEvent(); // the next event if one is queued, else kEventNone; never blocks
bool EventPending();
void PostMessageEvent(int window, int message);

int WindowNumberOf(const QWidget* widget); // the number of the window holding widget, -1
void UseGadgetList(int window);

QWidget* MenuID(int menu); // the popup menu or the menu bar; nullptr when there is none
QAction* MenuItemID(int menu, int item);

// While a hook is set, every MessageRequester and QuestionRequester hands its arguments to it
// and returns its answer instead of showing a box. A question's flags carry kQuestionBox, its
// answer is a button index, and QuestionButtons() tells the buttons it has. An empty hook
// restores the real boxes.
constexpr int kQuestionBox = 0x10000;
// A CompareRequester's flags carry kCompareBox as well; ComparedTexts() tells its two texts.
constexpr int kCompareBox = 0x20000;
using MessageBoxHook = std::function<int(std::string_view title, std::string_view text, int flags)>;
void SetMessageBoxHook(MessageBoxHook hook);
const std::vector<std::string>& QuestionButtons();          // of the question being answered
const std::pair<std::string, std::string>& ComparedTexts(); // of the comparison being answered

} // namespace tk
