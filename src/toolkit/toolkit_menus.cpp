// Popup menus and menu bars. Both hand the chosen item to the loop as a menu event.

#include "base/codepage.h"
#include "toolkit/toolkit_internal.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace tk {
namespace detail {
namespace {

// Gives null for an unknown number and also for an entry whose widget Qt has already destroyed:
// the QPointer clears itself then, while the entry stays in the map.
Menu* FindMenu(int number) {
    auto it = S().menus.find(number);
    return it != S().menus.end() && it->second.widget ? &it->second : nullptr;
}

// The entry leaves the map before the widget is deleted, so nothing that runs during the teardown
// can find it by number. Deleting a widget that is already gone is a harmless delete of null.
void FreeMenu(int number) {
    auto it = S().menus.find(number);
    if (it == S().menus.end())
        return;
    QPointer<QWidget> widget = it->second.widget;
    S().menus.erase(it);
    delete widget.data();
}

// Null until a menu is created, and again after CreateMenuBar until MenuTitle opens the first menu
// of the bar.
QMenu* CurrentMenu() {
    return S().menuStack.empty() ? nullptr : S().menuStack.back().data();
}

QAction* FindItem(int menu, int item) {
    Menu* m = FindMenu(menu);
    if (!m)
        return nullptr;
    auto it = m->items.find(item);
    return it != m->items.end() ? it->second.data() : nullptr;
}

QKeySequence PortableKeys(std::string_view keys) {
    return QKeySequence(codepage::ToQString(keys), QKeySequence::PortableText);
}

// The action goes into the innermost open menu but is recorded under the number of the whole menu,
// so items of submenus are found by the root's number. If an item number is used twice, lookups
// reach the newer action, while the older one stays visible and still queues the same number.
void AddItem(int item, std::string_view text, const QList<QKeySequence>& keys) {
    Menu* m = FindMenu(S().lastMenu);
    QMenu* target = CurrentMenu();
    if (!m || !target)
        return;
    QAction* action = target->addAction(codepage::ToQString(text));
    action->setShortcuts(keys);
    const int window = m->window;
    // The action is also the context object, so the connection ends with it. Item and window are
    // captured by value, so the handler never touches the Menu entry.
    QObject::connect(action, &QAction::triggered, action, [item, window] {
        Event e;
        e.code = kEventMenu;
        e.menuItem = item;
        e.window = window;
        Queue(e);
    });
    m->items[item] = action;
}

} // namespace
} // namespace detail

using namespace detail;

// The menu has no parent, so it lives until its number is used again. Its items report window 0.
bool CreatePopupMenu(int number) {
    FreeMenu(number);
    auto* menu = new QMenu;
    S().menus[number] = Menu{menu, 0, {}};
    S().lastMenu = number;
    S().menuStack = {menu};
    return true;
}

// The window is checked first, so a failed call leaves an existing menu of that number alone. The
// emptied stack makes MenuItem do nothing until MenuTitle is called.
bool CreateMenuBar(int number, int window) {
    ToolkitWindow* w = FindWindow(window);
    if (!w)
        return false;
    FreeMenu(number);
    auto* bar = new QMenuBar;
    w->SetMenuBar(bar);
    S().menus[number] = Menu{bar, window, {}};
    S().lastMenu = number;
    S().menuStack.clear();
    return true;
}

void MenuTitle(std::string_view title) {
    Menu* m = FindMenu(S().lastMenu);
    auto* bar = m ? qobject_cast<QMenuBar*>(m->widget.data()) : nullptr;
    if (!bar)
        return;
    // Replacing the whole stack also closes any submenu still open under the previous title.
    S().menuStack = {bar->addMenu(codepage::ToQString(title))};
    if (ToolkitWindow* w = FindWindow(m->window))
        w->MenuBarChanged();
}

void OpenSubMenu(std::string_view title) {
    if (QMenu* parent = CurrentMenu())
        S().menuStack.push_back(parent->addMenu(codepage::ToQString(title)));
}

// The root menu stays on the stack, so surplus calls do no harm.
void CloseSubMenu() {
    if (S().menuStack.size() > 1)
        S().menuStack.pop_back();
}

void MenuItem(int item, std::string_view text) {
    AddItem(item, text, {});
}

void MenuItem(int item, std::string_view text, QKeySequence::StandardKey standardKey,
              std::string_view fallbackKeys) {
    // The platform's own bindings win, and all of them are set; the fallback counts only where the
    // platform has none.
    QList<QKeySequence> keys = QKeySequence::keyBindings(standardKey);
    if (keys.isEmpty() && !fallbackKeys.empty())
        keys.append(PortableKeys(fallbackKeys));
    AddItem(item, text, keys);
}

void MenuItem(int item, std::string_view text, std::string_view keys) {
    AddItem(item, text, {PortableKeys(keys)});
}

void MenuBar() {
    if (QMenu* menu = CurrentMenu())
        menu->addSeparator();
}

void SetMenuItemState(int menu, int item, bool checked) {
    if (QAction* action = FindItem(menu, item)) {
        // Only a checkable action can show a mark. From here on Qt also flips the mark itself when
        // the user picks the item, before the menu event is queued.
        action->setCheckable(true);
        action->setChecked(checked); // toggled, not triggered: no menu event
    }
}

bool GetMenuItemState(int menu, int item) {
    QAction* action = FindItem(menu, item);
    return action && action->isChecked();
}

void DisableMenuItem(int menu, int item, bool disabled) {
    if (QAction* action = FindItem(menu, item))
        action->setEnabled(!disabled);
}

void SetMenuItemText(int menu, int item, std::string_view text) {
    if (QAction* action = FindItem(menu, item))
        action->setText(codepage::ToQString(text));
}

std::string GetMenuItemText(int menu, int item) {
    QAction* action = FindItem(menu, item);
    return action ? codepage::FromQString(action->text()) : std::string();
}

void HideMenuItem(int menu, int item, bool hidden) {
    if (QAction* action = FindItem(menu, item))
        action->setVisible(!hidden);
}

QWidget* MenuID(int menu) {
    Menu* m = FindMenu(menu);
    return m ? m->widget.data() : nullptr;
}

QAction* MenuItemID(int menu, int item) {
    return FindItem(menu, item);
}

void DisplayPopupMenu(int menu, QWidget* owner) {
    DisplayPopupMenu(menu, owner, CursorPos());
}

void DisplayPopupMenu(int menu, QWidget* owner, QPoint topLeft) {
    Menu* m = FindMenu(menu);
    auto* popup = m ? qobject_cast<QMenu*>(m->widget.data()) : nullptr;
    if (!popup)
        return;
    if (owner) {
        owner->raise();
        owner->activateWindow();
    }
    // Blocks until the menu closes. The choice is not returned here but arrives as a queued menu
    // event through the handler AddItem connected.
    popup->exec(topLeft);
}

} // namespace tk
