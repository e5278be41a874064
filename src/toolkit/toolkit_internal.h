#pragma once

// What the toolkit's parts share: the queue, the numbered objects, the program's window class
// and the adapter that gives every gadget kind the generic operations.

#include "toolkit/gadget_adapter.h"
#include "toolkit/toolkit_testing.h"

#include <QAccessibleWidget>
#include <QColor>
#include <QPointer>
#include <QWidget>
#include <deque>
#include <map>
#include <memory>

class QAction;
class QMenu;
class QMenuBar;

namespace tk::detail {

struct Event {
    int code = kEventNone;
    int window = -1;
    int gadget = -1;
    int menuItem = -1;
    GadgetEventType type = GadgetEventType::Change;
};

struct Gadget {
    QPointer<QWidget> widget;
    std::unique_ptr<GadgetAdapter> adapter;
    int window = -1;
};

// A top-level window of the program. Its close box asks; the loop decides. Gadgets are its
// children, or the children of its client area once it has a menu bar above them.
class ToolkitWindow : public QWidget {
public:
    ToolkitWindow(int number, QSize client);
    int Number() const { return m_number; }
    QWidget* Client() { return m_client ? m_client : this; }
    QSize ClientSize() const { return m_clientSize; }
    void SetClientSize(QSize size);
    void SetResizable(QSize minimum);
    // Puts the bar on top; gadgets already placed move into a client area below it.
    void SetMenuBar(QMenuBar* bar);
    void MenuBarChanged(); // menus added: the bar's height may have changed
    void SetDialogKeys(int enterGadget, int escGadget);
    bool IsDialog() const { return m_dialogKeys && m_escGadget >= 0; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int BarHeight() const;
    void Place();
    QSize FrameFor(QSize client) const { return {client.width(), client.height() + BarHeight()}; }

    int m_number;
    QSize m_clientSize;
    QSize m_minimum;
    bool m_resizable = false;
    bool m_dialogKeys = false;
    int m_enterGadget = -1;
    int m_escGadget = -1;
    QPointer<QMenuBar> m_bar;
    QPointer<QWidget> m_client;
};

// A window as a screen reader sees it: a dialog once it has dialog keys, else a window, named
// by its title.
class ToolkitWindowAccessible : public QAccessibleWidget {
public:
    explicit ToolkitWindowAccessible(ToolkitWindow* window)
        : QAccessibleWidget(window, QAccessible::Window) {}
    QAccessible::Role role() const override;
    QString text(QAccessible::Text t) const override;
};

// A popup menu or a menu bar with its items by number, and where the next item goes.
struct Menu {
    QPointer<QWidget> widget;
    int window = 0;
    std::map<int, QPointer<QAction>> items;
};

struct State {
    std::map<int, QPointer<ToolkitWindow>> windows;
    std::map<int, Gadget> gadgets;
    std::map<int, std::unique_ptr<QFont>> fonts;
    std::map<int, Menu> menus;
    int lastMenu = -1;
    std::vector<QPointer<QMenu>> menuStack; // the current menu last, its parents before it
    std::deque<Event> queue;
    Event last;
    int gadgetList = -1;
    bool filterInstalled = false;
    bool ownsApplication = false;
};

State& S();
void Queue(Event e);
void QueueGadget(int number, GadgetEventType type);
int WindowOf(const QWidget* widget);
void InstallFilter();
// The screen reader's view of the program's windows and links.
void InstallAccessibleFactory();
// Deletes the widget and drops what it queued while being torn down (a combo box closes its
// list as its window goes); those events would land on whatever takes its number next.
void DeleteQuietly(QWidget* widget);
Gadget* Find(int number);
ToolkitWindow* FindWindow(int number);
QColor ToQColor(Colour c);

} // namespace tk::detail
