/*
 * Wraps Qt widgets in a numbered-window, numbered-gadget interface driven by one event queue. Qt
 * signals, overridden widget handlers and an application-wide input filter append small event
 * records to that queue; WaitWindowEvent and WindowEvent take them off one at a time, and the
 * Event... getters describe the one taken last. Windows, gadgets, fonts, menus and the queue live
 * in one shared state with no lock, so everything here belongs on the GUI thread. A window has to
 * be open, or chosen with UseGadgetList, before gadgets are created, because new gadgets become
 * children of the current window.
 */
#include "platform/toolkit.h"

#include "platform/codepage.h"
#include "platform/rich_edit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDesktopServices>
#include <QEvent>
#include <QFont>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QTableWidget>
#include <QTextDocument>
#include <QUrl>
#include <QWindow>
#include <cmath>
#include <deque>
#include <map>
#include <memory>

namespace tk {
namespace {

// One record of the queue. Fields that do not apply to an event keep their defaults, so -1 means
// "none" for the three numbers, while type has no such value and tells something only when code is
// kEventGadget.
struct Event {
    int code = kEventNone;
    int window = -1;
    int gadget = -1;
    int menuItem = -1;
    GadgetEventType type = GadgetEventType::Change;
};

// Which kind a gadget is decides how the generic operations (items, state, text) work on it.
enum class Kind { Combo, List, Button, CheckBox, Text, String, Editor, HyperLink, Adopted };

// The kind must match the widget's real class: the generic operations choose a static_cast by it,
// with no check at run time. The QPointer turns null when Qt destroys the widget by another route,
// such as with its parent, and Find then treats the number as unused.
struct Gadget {
    QPointer<QWidget> widget;
    Kind kind = Kind::Adopted;
    int window = -1;
};

class ToolkitWindow;

// Everything the functions below share. Windows, gadgets and menus are watched through QPointer,
// since Qt may delete them; fonts are owned here outright. gadgetList is the number of the window
// that receives new gadgets, -1 for none, and lastMenu is the menu that MenuItem and MenuBar
// extend.
struct State {
    std::map<int, QPointer<ToolkitWindow>> windows;
    std::map<int, Gadget> gadgets;
    std::map<int, std::unique_ptr<QFont>> fonts;
    std::map<int, QPointer<QMenu>> menus;
    QMenu* lastMenu = nullptr;
    std::deque<Event> queue;
    Event last;
    int gadgetList = -1;
    bool filterInstalled = false;
};

// A function-local static is built on first use, so the state is ready whichever function the
// program calls first.
State& S() {
    static State state;
    return state;
}

// Handlers put events here instead of acting on them. The program therefore responds after the Qt
// signal has returned, and can free a gadget in answer to its own event without deleting a widget
// that is still in the middle of emitting.
void Queue(Event e) {
    S().queue.push_back(e);
}

// A top-level window of the program. Its close box asks; the loop decides.
class ToolkitWindow : public QWidget {
public:
    explicit ToolkitWindow(int number) : QWidget(nullptr, Qt::Window), m_number(number) {}
    int Number() const { return m_number; }

protected:
    void closeEvent(QCloseEvent* event) override {
        // Ignoring the close event keeps the window on screen; it goes away when the program
        // answers kEventCloseWindow with CloseWindow.
        event->ignore();
        Event e;
        e.code = kEventCloseWindow;
        e.window = m_number;
        Queue(e);
    }

private:
    int m_number;
};

// Climbs the parents, starting with the widget itself, to the nearest window of the program. A
// dialog's parent is its owner, so a message box owned by window 2 answers 2 as well. dynamic_cast
// is used because ToolkitWindow has no Q_OBJECT macro, which qobject_cast would need.
int WindowOf(const QWidget* w) {
    for (; w; w = w->parentWidget())
        if (auto* tw = dynamic_cast<const ToolkitWindow*>(w))
            return tw->Number();
    return -1;
}

void QueueGadget(int number, GadgetEventType type) {
    Event e;
    e.code = kEventGadget;
    e.gadget = number;
    e.type = type;
    // The window is looked up now, not when the event is read. A signal that fires before Register
    // has recorded the gadget, or after its record is erased, gets window -1.
    const auto it = S().gadgets.find(number);
    e.window = it != S().gadgets.end() ? it->second.window : -1;
    Queue(e);
}

// The input events that reach the program's windows become window-message events, with the
// Win32 message number a Windows build would see.
class InputFilter : public QObject {
public:
    using QObject::QObject;

protected:
    // Watches events of the whole application and answers false on each path, so the widgets still
    // get their input. An application filter runs before the target's own handling, which puts the
    // window message in the queue ahead of a gadget event caused by the same input: a click on a
    // list gives WM_LBUTTONUP first, then the gadget's LeftClick.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType())
            return false;
        int message = 0;
        // Read as a mouse event only in the cases that are mouse events.
        const auto button = [event] { return static_cast<QMouseEvent*>(event)->button(); };
        switch (event->type()) {
        // Whatever is neither the right nor the middle button, extra side buttons included, is
        // reported as the left one.
        case QEvent::MouseButtonPress:
            message = button() == Qt::RightButton    ? WM_RBUTTONDOWN
                      : button() == Qt::MiddleButton ? WM_MBUTTONDOWN
                                                     : WM_LBUTTONDOWN;
            break;
        case QEvent::MouseButtonRelease:
            message = button() == Qt::RightButton    ? WM_RBUTTONUP
                      : button() == Qt::MiddleButton ? WM_MBUTTONUP
                                                     : WM_LBUTTONUP;
            break;
        case QEvent::MouseButtonDblClick:
            message = button() == Qt::RightButton ? WM_RBUTTONDBLCLK : WM_LBUTTONDBLCLK;
            break;
        case QEvent::MouseMove:
            message = WM_MOUSEMOVE;
            break;
        case QEvent::Wheel:
            message = WM_MOUSEWHEEL;
            break;
        case QEvent::KeyPress:
            message = WM_KEYDOWN;
            break;
        case QEvent::KeyRelease:
            message = WM_KEYUP;
            break;
        case QEvent::FocusIn:
            message = WM_SETFOCUS;
            break;
        case QEvent::FocusOut:
            message = WM_KILLFOCUS;
            break;
        case QEvent::WindowActivate:
            message = WM_ACTIVATE;
            break;
        default:
            return false;
        }
        auto* widget = static_cast<QWidget*>(watched);
        // Widgets outside the program's windows (menus, message boxes) count too for their
        // owner, so that a right-button release after a menu still arrives.
        const int window = WindowOf(widget);
        // Outside the program's windows just the mouse releases go on, and they are queued with
        // window -1.
        if (window < 0 && event->type() != QEvent::MouseButtonRelease)
            return false;
        // This test must stay behind the one above: IsInsideMenu casts to QMouseEvent without
        // looking, and by now an event with no window can only be a button release.
        if (window < 0 && IsInsideMenu(widget, event))
            return false;
        // A repeat leaves the remembered event as it was. The comparison therefore stays with the
        // first receiver: when a click climbs from a label to its panel and on to the window, both
        // ancestors are measured against the label, and an activation's many children are measured
        // against the window that had it first.
        if (IsRepeat(widget, event))
            return false;
        // The event object dies after delivery, so its address is kept for comparison and must not
        // be dereferenced later. What identifies a copied pointer event, its time and place, is
        // saved by value below.
        m_lastEvent = event;
        m_lastType = event->type();
        m_lastWidget = widget;
        if (IsPointer(event)) {
            const auto* pointer = static_cast<const QSinglePointEvent*>(event);
            m_lastTimestamp = pointer->timestamp();
            m_lastGlobal = pointer->globalPosition();
        }
        Event e;
        e.code = message;
        e.window = window;
        Queue(e);
        return false;
    }

private:
    // A release over an open menu is the menu's own (it chooses an item, or does nothing over a
    // separator), as a Windows menu's loop keeps it; passed on, it would open the editor's menu
    // again over the choice once the menu has closed.
    static bool IsInsideMenu(const QWidget* widget, const QEvent* event) {
        const auto* menu = qobject_cast<const QMenu*>(widget);
        return menu &&
               menu->rect().contains(static_cast<const QMouseEvent*>(event)->position().toPoint());
    }

    // The types listed here must all be delivered as classes derived from QSinglePointEvent, as
    // QMouseEvent and QWheelEvent are, because both callers cast on the strength of this answer.
    static bool IsPointer(const QEvent* event) {
        const QEvent::Type t = event->type();
        return t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease ||
               t == QEvent::MouseButtonDblClick || t == QEvent::MouseMove || t == QEvent::Wheel;
    }

    // One input reaches several widgets: a key or mouse event that a child ignores travels up
    // to its parents (keys as the same object, mouse and wheel events as a fresh copy for each
    // parent), and an activation goes down to every child. Such a repeat arrives at an ancestor
    // or a descendant of the widget that had it last. The next input is a new object or lands
    // on the same widget again, and Qt often builds it at the very address of the one before,
    // so the address alone cannot tell them apart.
    bool IsRepeat(const QWidget* widget, const QEvent* event) const {
        // The same widget again means a new input, even when the address matches. A changed type
        // does too, as does a remembered widget that has since been deleted, which the QPointer
        // shows as null.
        if (!m_lastWidget || widget == m_lastWidget || event->type() != m_lastType)
            return false;
        bool same = event == m_lastEvent;
        // Handles the fresh copies Qt makes for parents. A press ignored by a child at timestamp
        // 5000 and global point 300,200 reaches the parent as another object with the same two
        // values, and so counts as the same press.
        if (!same && IsPointer(event)) {
            const auto* pointer = static_cast<const QSinglePointEvent*>(event);
            same = pointer->timestamp() == m_lastTimestamp &&
                   pointer->globalPosition() == m_lastGlobal;
        }
        // Matching values are not enough; one of the two widgets must also contain the other,
        // since propagation runs along a single line of parents and children.
        return same && (m_lastWidget->isAncestorOf(widget) || widget->isAncestorOf(m_lastWidget));
    }

    const QEvent* m_lastEvent = nullptr;
    QEvent::Type m_lastType = QEvent::None;
    QPointer<const QWidget> m_lastWidget;
    quint64 m_lastTimestamp = 0;
    QPointF m_lastGlobal;
};

// Called from several entry points because the application object may be created after the first
// of them, or by someone else. Without the flag a second filter would queue each input twice. The
// filter's parent is qApp, which deletes it.
void InstallFilter() {
    if (S().filterInstalled || !qApp)
        return;
    qApp->installEventFilter(new InputFilter(qApp));
    S().filterInstalled = true;
}

ToolkitWindow* CurrentWindow() {
    auto it = S().windows.find(S().gadgetList);
    return it != S().windows.end() ? it->second.data() : nullptr;
}

// Common last step of the gadget creators. It frees the number's previous holder first, so the
// widget passed in must not be the one already registered under that number. The record is written
// at the end, with the window that was current at this moment; with no current window the widget
// stays top-level and is recorded under -1.
QWidget* Register(int number, QWidget* widget, Kind kind, int x, int y, int width, int height) {
    FreeGadget(number);
    ToolkitWindow* parent = CurrentWindow();
    if (parent)
        widget->setParent(parent);
    // Geometry and show come after setParent on purpose: changing the parent hides a widget and
    // resets its position.
    widget->setGeometry(x, y, width, height);
    widget->show();
    Gadget g;
    g.widget = widget;
    g.kind = kind;
    g.window = parent ? parent->Number() : -1;
    S().gadgets[number] = g;
    return widget;
}

// The lookup that the gadget functions go through. It answers null both for an unknown number and
// for a record whose widget has been destroyed. The pointer leads into the map and holds until
// that record is erased, so it should not be kept across FreeGadget or CloseWindow.
Gadget* Find(int number) {
    auto it = S().gadgets.find(number);
    if (it == S().gadgets.end() || !it->second.widget)
        return nullptr;
    return &it->second;
}

QColor ToQColor(Colour c) {
    return QColor(platform::RedOf(c), platform::GreenOf(c), platform::BlueOf(c));
}

// The combo box says when its list opens and closes.
class Combo : public QComboBox {
public:
    Combo(int number, int listHeight) : m_number(number), m_listHeight(listHeight) {}
    void showPopup() override {
        // Queued before the list appears, so the program can learn of the opening ahead of events
        // from the list itself; ListClosed is in turn queued after the list has gone.
        QueueGadget(m_number, GadgetEventType::ListOpened);
        QComboBox::showPopup();
        // The height limit goes on the popup's own window, not the view inside it. A listHeight no
        // larger than the closed box is taken as no limit at all.
        if (QWidget* popup = view()->window(); popup && m_listHeight > height())
            popup->setMaximumHeight(m_listHeight);
    }
    void hidePopup() override {
        QComboBox::hidePopup();
        QueueGadget(m_number, GadgetEventType::ListClosed);
    }

private:
    int m_number;
    int m_listHeight;
};

// The list view: a one-column report whose rows are selected whole.
class ListView : public QTableWidget {
public:
    explicit ListView(int number) : QTableWidget(0, 1), m_number(number) {
        // Mouse events of a scroll area go to its viewport, not to the list widget, so clicks have
        // to be watched there.
        viewport()->installEventFilter(this);
    }

protected:
    // Keyboard focus alone selects nothing and makes no row current, so the first arrow key
    // selects the first row, as a list view does.
    void focusInEvent(QFocusEvent* event) override {
        QTableWidget::focusInEvent(event);
        // Runs after the base class, which may have made a row current while taking the focus.
        // NoUpdate moves the current index without touching the selection, so no Change event
        // results. When a row is selected the current one is left alone.
        if (!selectionModel()->hasSelection())
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }

    // Clicks are reported on release. Qt delivers a double-click as press, release, double-click,
    // release, so the program sees LeftClick, LeftDoubleClick, LeftClick in that order. The event
    // is then passed on, so the list's normal handling is unaffected.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == viewport() && (event->type() == QEvent::MouseButtonRelease ||
                                      event->type() == QEvent::MouseButtonDblClick)) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (event->type() == QEvent::MouseButtonRelease)
                QueueGadget(m_number, mouse->button() == Qt::RightButton
                                          ? GadgetEventType::RightClick
                                          : GadgetEventType::LeftClick);
            else if (event->type() == QEvent::MouseButtonDblClick)
                QueueGadget(m_number, mouse->button() == Qt::RightButton
                                          ? GadgetEventType::RightDoubleClick
                                          : GadgetEventType::LeftDoubleClick);
        }
        return QTableWidget::eventFilter(watched, event);
    }

private:
    int m_number;
};

// The hyperlink: plain text at its top left, drawn over whatever the window painted beneath.
class HyperLink : public QWidget {
public:
    HyperLink(int number, QString text, Colour hover)
        : m_number(number), m_text(std::move(text)), m_hover(hover) {
        setCursor(Qt::PointingHandCursor);
        // Without tracking, move events would arrive only while a button is held, and the check in
        // mouseMoveEvent would miss plain movement.
        setMouseTracking(true);
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::NoFocus);
    }
    void SetText(QString text) {
        m_text = std::move(text);
        update();
    }
    QString Text() const { return m_text; }
    void SetFront(Colour c) {
        m_front = c;
        update();
    }
    void SetBack(Colour c) {
        m_back = c;
        // Kept apart from the colour because 0 is a valid colour, black, and cannot stand for "no
        // background".
        m_hasBack = true;
        update();
    }
    bool Hovered() const { return m_hovered; }
    Colour CurrentColour() const { return m_hovered ? m_hover : m_front; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (m_hasBack)
            p.fillRect(rect(), ToQColor(m_back));
        p.setPen(ToQColor(CurrentColour()));
        p.setFont(font());
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_text);
    }
    void enterEvent(QEnterEvent*) override { SetHovered(true); }
    void leaveEvent(QEvent*) override { SetHovered(false); }
    void changeEvent(QEvent* e) override {
        // A link disabled under the pointer drops its hover colour here instead of relying on a
        // leave event.
        if (e->type() == QEvent::EnabledChange && !isEnabled())
            SetHovered(false);
        QWidget::changeEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // While a button is held Qt keeps sending moves to the widget that was pressed, even from
        // outside it. Testing the position removes the hover colour as soon as the pointer is
        // dragged off.
        SetHovered(rect().contains(e->position().toPoint()));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The release must fall inside the link, so a user can press, drag away and let go without
        // following it.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            QueueGadget(m_number, GadgetEventType::LeftClick);
    }

private:
    void SetHovered(bool on) {
        // Mouse moves come in great numbers; repainting only on a change keeps them cheap.
        if (m_hovered != on) {
            m_hovered = on;
            update();
        }
    }

    int m_number;
    QString m_text;
    Colour m_front = platform::Rgb(0, 0, 0);
    Colour m_hover;
    Colour m_back = 0;
    bool m_hasBack = false;
    bool m_hovered = false;
};

void ApplyLabelColours(QLabel* label, const QColor& front, const QColor& back, bool hasBack) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, front);
    // A label with colours of its own paints its face: its back colour, or the system's
    // button face when it has none.
    pal.setColor(QPalette::Window, hasBack ? back : qApp->palette().color(QPalette::Button));
    label->setPalette(pal);
    label->setAutoFillBackground(true);
}

} // namespace

// --- the toolkit as a whole ------------------------------------------------------------------

void InitToolkit(int& argc, char** argv) {
    if (!qApp) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        new QApplication(argc, argv);
    }
    // The default gadget font: a small sans face whose metrics match the system font the
    // layout was drawn for, so every text fits its gadget at the fixed sizes.
    QFont gadgetFont(QStringLiteral("Liberation Sans"));
    gadgetFont.setPixelSize(11);
    QApplication::setFont(gadgetFont);
    // Closing the last window must not end Qt's event processing; the program's own loop decides
    // when to stop.
    QApplication::setQuitOnLastWindowClosed(false);
    // A window with an empty title (OpenRecord's error box) shows the application's name on
    // X11; let that be the program's own.
    QCoreApplication::setApplicationName(QStringLiteral("Codalune"));
    // Every window shows the program's icon; the desktop entry names the same one.
    QIcon icon;
    // The sizes are separate pictures, for example codalune-16.png and codalune-256.png in the
    // icon resources, so that Qt can choose a close match instead of scaling one image.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/codalune/icons/codalune-%1.png").arg(size));
    QApplication::setWindowIcon(icon);
    QGuiApplication::setDesktopFileName(QStringLiteral("io.codalune.Codalune"));
    InstallFilter();
}

void CloseAllWindows() {
    // The numbers are copied first because CloseWindow erases from the map, which would invalidate
    // the iterator of a loop running over it.
    std::vector<int> numbers;
    for (auto& [n, w] : S().windows)
        numbers.push_back(n);
    for (int n : numbers)
        CloseWindow(n);
}

void FreeAllFonts() {
    S().fonts.clear();
}

// --- events ----------------------------------------------------------------------------------

int WaitWindowEvent() {
    InstallFilter();
    // processEvents sleeps until Qt has something to do, but much of that work, such as painting
    // or timers, queues nothing for the program. The loop goes back to waiting until a record
    // appears. Events already queued are returned without processing further Qt events.
    while (S().queue.empty())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    S().last = S().queue.front();
    S().queue.pop_front();
    return S().last.code;
}

// The form that does not wait: it lets Qt handle what is pending and takes at most one event.
int WindowEvent() {
    InstallFilter();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (S().queue.empty()) {
        // Clears the previous event, so that the getters answer -1 instead of details of an event
        // already dealt with.
        S().last = Event{};
        return kEventNone;
    }
    S().last = S().queue.front();
    S().queue.pop_front();
    return S().last.code;
}

int EventWindow() {
    return S().last.window;
}
int EventGadget() {
    return S().last.gadget;
}
int EventMenu() {
    return S().last.menuItem;
}
GadgetEventType EventType() {
    return S().last.type;
}
// Looks at the program's queue alone. Input that Qt has received but not yet processed does not
// show here until WaitWindowEvent or WindowEvent has let Qt run.
bool EventPending() {
    return !S().queue.empty();
}

void PostGadgetEvent(int gadget, GadgetEventType type) {
    QueueGadget(gadget, type);
}

void PostMessageEvent(int window, int message) {
    Event e;
    e.code = message;
    e.window = window;
    Queue(e);
}

// Makes WaitWindowEvent return kEventNone, so the program's loop gets a turn without real input.
// It has to be called on the GUI thread, for instance from a timer or slot that runs while the
// loop is waiting.
void PostWakeUp() {
    Event e;
    e.code = kEventNone;
    Queue(e);
}

// --- windows ---------------------------------------------------------------------------------

namespace {
// A widget being torn down still reports things (a combo box closes its list as its window
// goes); those events would land on whatever gadget takes its number next. Drop them.
void DeleteQuietly(QWidget* widget) {
    // Works because events are appended at the back and nothing is taken out during the delete.
    // With 3 events waiting and 2 added by the dying widget, the queue is cut back to the first 3;
    // those queued earlier survive, even if they name this widget's gadget. A null pointer is
    // harmless here.
    const size_t queued = S().queue.size();
    delete widget;
    if (S().queue.size() > queued)
        S().queue.resize(queued);
}

// Uses the screen area left free by panels. In an area of 1920 by 1040 that starts at 0,0, a frame
// of 800 by 600 goes to 560,220. Without a primary screen the window stays where it is.
void CentreOnScreen(QWidget* w) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize frame = w->frameGeometry().size();
    // move() places a window's frame, so centring the frame centres what the user sees.
    w->move(area.x() + (area.width() - frame.width()) / 2,
            area.y() + (area.height() - frame.height()) / 2);
}
} // namespace

// The requested position is ignored, since windows are centred. A window already using the number
// is closed first, together with its gadgets. The new one becomes the current window, so gadgets
// created next land in it.
QWidget* OpenWindow(int number, int, int, int width, int height, std::string_view title) {
    CloseWindow(number);
    InstallFilter();
    auto* w = new ToolkitWindow(number);
    w->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                      Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                      Qt::WindowCloseButtonHint);
    w->setWindowTitle(codepage::ToQString(title));
    w->setFixedSize(width, height);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    S().windows[number] = w;
    S().gadgetList = number;
    CentreOnScreen(w);
    w->show();
    // The frame is known once the window manager has framed the window; centre it again then.
    if (w->frameGeometry().size() == w->size())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    CentreOnScreen(w);
    return w;
}

// Forgets the window and its gadgets before deleting anything, so lookups made during the teardown
// find none of them. The gadget widgets need no delete of their own: they are children of the
// window and go with it.
void CloseWindow(int number) {
    auto it = S().windows.find(number);
    if (it == S().windows.end())
        return;
    QPointer<ToolkitWindow> w = it->second;
    S().windows.erase(it);
    for (auto g = S().gadgets.begin(); g != S().gadgets.end();) {
        if (g->second.window == number)
            g = S().gadgets.erase(g);
        else
            ++g;
    }
    // New gadgets now go to the open window with the highest number. With windows 0, 2 and 5,
    // closing the current window 5 makes 2 current; after the last one there is none.
    if (S().gadgetList == number)
        S().gadgetList = S().windows.empty() ? -1 : S().windows.rbegin()->first;
    DeleteQuietly(w.data());
}

bool IsWindow(int number) {
    auto it = S().windows.find(number);
    return it != S().windows.end() && it->second;
}

QWidget* WindowID(int number) {
    auto it = S().windows.find(number);
    return it != S().windows.end() ? it->second.data() : nullptr;
}

int WindowNumberOf(const QWidget* widget) {
    return WindowOf(widget);
}

void UseGadgetList(int window) {
    // A number without an open window is ignored, and the current window stays as it was.
    if (IsWindow(window))
        S().gadgetList = window;
}

// --- gadgets ---------------------------------------------------------------------------------

QWidget* ComboBoxGadget(int number, int x, int y, int width, int height, int listHeight) {
    auto* combo = new Combo(number, listHeight);
    combo->setEditable(false);
    combo->setInsertPolicy(QComboBox::InsertAtBottom);
    // Counts 16 pixels to a row: a list height of 200 gives 12 visible items, and a height below
    // 16 still gives one. Combo's pixel limit applies on top of this.
    combo->setMaxVisibleItems(std::max(1, listHeight / 16));
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                     [number](int) { QueueGadget(number, GadgetEventType::Change); });
    Register(number, combo, Kind::Combo, x, y, width, height);
    // Repeats the height as a fixed one, so that the box keeps it whatever its style's size hint
    // says.
    combo->setFixedHeight(height);
    return combo;
}

QWidget* ListIconGadget(int number, int x, int y, int width, int height,
                        std::string_view columnTitle, int columnWidth) {
    auto* list = new ListView(number);
    // Labels the single column that ListView's constructor has already created.
    list->setHorizontalHeaderLabels({codepage::ToQString(columnTitle)});
    list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list->horizontalHeader()->resizeSection(0, columnWidth);
    list->horizontalHeader()->setHighlightSections(false);
    list->verticalHeader()->hide();
    list->verticalHeader()->setDefaultSectionSize(17);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setShowGrid(true);
    list->setWordWrap(false);
    list->setFrameShape(QFrame::StyledPanel);
    list->setFrameShadow(QFrame::Sunken);
    list->setStyleSheet(QStringLiteral("QTableWidget { gridline-color: palette(button); }"));
    // The selection stays visible when the list loses the focus.
    QPalette pal = list->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight,
                 pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    list->setPalette(pal);
    // Reports changes of the selection, not clicks: clicking the row that is already selected
    // gives LeftClick from ListView but no Change. Program changes made under a signal blocker
    // stay silent.
    QObject::connect(list, &QTableWidget::itemSelectionChanged, list,
                     [number] { QueueGadget(number, GadgetEventType::Change); });
    return Register(number, list, Kind::List, x, y, width, height);
}

// Lets the column fill the width of the list, which overrides the width given to ListIconGadget.
// For other kinds of gadget it does nothing.
void FitListColumn(int gadget) {
    if (Gadget* g = Find(gadget); g && g->kind == Kind::List)
        static_cast<QTableWidget*>(g->widget.data())
            ->horizontalHeader()
            ->setStretchLastSection(true);
}

QWidget* ButtonGadget(int number, int x, int y, int width, int height, std::string_view text) {
    auto* button = new QPushButton(codepage::ToQString(text));
    QObject::connect(button, &QPushButton::clicked, button,
                     [number] { QueueGadget(number, GadgetEventType::LeftClick); });
    return Register(number, button, Kind::Button, x, y, width, height);
}

QWidget* CheckBoxGadget(int number, int x, int y, int width, int height, std::string_view text) {
    auto* box = new QCheckBox(codepage::ToQString(text));
    // clicked is emitted after the box has changed its mark, so GetGadgetState already gives the
    // new state when the event is read. Unlike toggled, it stays quiet when the program sets the
    // mark.
    QObject::connect(box, &QCheckBox::clicked, box,
                     [number] { QueueGadget(number, GadgetEventType::LeftClick); });
    return Register(number, box, Kind::CheckBox, x, y, width, height);
}

QWidget* TextGadget(int number, int x, int y, int width, int height, std::string_view text) {
    auto* label = new QLabel(codepage::ToQString(text));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFocusPolicy(Qt::NoFocus);
    return Register(number, label, Kind::Text, x, y, width, height);
}

QWidget* StringGadget(int number, int x, int y, int width, int height, std::string_view text) {
    auto* field = new QLineEdit(codepage::ToQString(text));
    // textEdited reports the user's typing and not setText, which is why SetGadgetText can fill
    // the field without a Change event.
    QObject::connect(field, &QLineEdit::textEdited, field,
                     [number] { QueueGadget(number, GadgetEventType::Change); });
    return Register(number, field, Kind::String, x, y, width, height);
}

platform::RichEdit* EditorGadget(int number, int x, int y, int width, int height) {
    auto* editor = new platform::RichEdit;
    // Every change of the text is an event of the editor's own. Text can arrive with no key
    // event behind it (an input method commits it, a drop puts it in); the loop still runs a
    // highlight cycle at once for it.
    QObject::connect(editor->document(), &QTextDocument::contentsChange, editor,
                     [number](int, int removed, int added) {
                         if (removed != 0 || added != 0)
                             QueueGadget(number, GadgetEventType::Change);
                     });
    Register(number, editor, Kind::Editor, x, y, width, height);
    return editor;
}

QWidget* HyperLinkGadget(int number, int x, int y, int width, int height, std::string_view text,
                         Colour hoverColour) {
    auto* link = new HyperLink(number, codepage::ToQString(text), hoverColour);
    return Register(number, link, Kind::HyperLink, x, y, width, height);
}

// Takes over a widget made elsewhere: from here on it is deleted by FreeGadget or with its window.
// No signals are connected, so its owner reports through PostGadgetEvent, and the generic item,
// state and text functions treat it as having none.
QWidget* AdoptGadget(int number, QWidget* gadget, int x, int y, int width, int height) {
    return Register(number, gadget, Kind::Adopted, x, y, width, height);
}

QWidget* GadgetID(int number) {
    Gadget* g = Find(number);
    return g ? g->widget.data() : nullptr;
}

bool IsGadget(int number) {
    return Find(number) != nullptr;
}

// The record goes before the widget, so nothing that runs during the delete can find a
// half-destroyed gadget under this number.
void FreeGadget(int number) {
    auto it = S().gadgets.find(number);
    if (it == S().gadgets.end())
        return;
    QPointer<QWidget> w = it->second.widget;
    S().gadgets.erase(it);
    DeleteQuietly(w.data());
}

void AddGadgetItem(int gadget, int position, std::string_view text) {
    Gadget* g = Find(gadget);
    if (!g)
        return;
    const QString t = codepage::ToQString(text);
    if (g->kind == Kind::Combo) {
        auto* combo = static_cast<QComboBox*>(g->widget.data());
        // Adding the first item to an empty box makes it current, which would queue a Change the
        // user did not cause. The blocker silences the box's own signals; its model still tells
        // the view about the new item.
        const QSignalBlocker quiet(combo);
        // A negative position or one past the end appends. With 3 items, positions -1, 3 and 7 all
        // insert at 3.
        const int at = position < 0 || position > combo->count() ? combo->count() : position;
        combo->insertItem(at, t);
    } else if (g->kind == Kind::List) {
        auto* list = static_cast<QTableWidget*>(g->widget.data());
        const QSignalBlocker quiet(list);
        const int at = position < 0 || position > list->rowCount() ? list->rowCount() : position;
        list->insertRow(at);
        list->setItem(at, 0, new QTableWidgetItem(t));
    }
}

void RemoveGadgetItem(int gadget, int index) {
    Gadget* g = Find(gadget);
    if (!g || index < 0)
        return;
    if (g->kind == Kind::List) {
        auto* list = static_cast<QTableWidget*>(g->widget.data());
        const QSignalBlocker quiet(list);
        if (index < list->rowCount())
            list->removeRow(index);
        // Leaves nothing selected after a removal, so the selection does not pass to a
        // neighbouring row. The signals are blocked, so the program gets no Change and has to
        // update what depends on the selection itself.
        list->clearSelection();
    } else if (g->kind == Kind::Combo) {
        auto* combo = static_cast<QComboBox*>(g->widget.data());
        const QSignalBlocker quiet(combo);
        combo->removeItem(index);
    }
}

void ClearGadgetItems(int gadget) {
    Gadget* g = Find(gadget);
    if (!g)
        return;
    if (g->kind == Kind::List) {
        auto* list = static_cast<QTableWidget*>(g->widget.data());
        const QSignalBlocker quiet(list);
        list->setRowCount(0);
    } else if (g->kind == Kind::Combo) {
        auto* combo = static_cast<QComboBox*>(g->widget.data());
        const QSignalBlocker quiet(combo);
        combo->clear();
    } else if (g->kind == Kind::Editor) {
        static_cast<platform::RichEdit*>(g->widget.data())->SetText({});
    }
}

int CountGadgetItems(int gadget) {
    Gadget* g = Find(gadget);
    if (!g)
        return 0;
    switch (g->kind) {
    case Kind::Combo:
        return static_cast<QComboBox*>(g->widget.data())->count();
    case Kind::List:
        return static_cast<QTableWidget*>(g->widget.data())->rowCount();
    case Kind::Editor: {
        auto* e = static_cast<platform::RichEdit*>(g->widget.data());
        // An empty text still has one line in an editor; it is counted as no items, to agree with
        // the empty combo box and list.
        return e->TextLength() == 0 ? 0 : e->LineCount();
    }
    default:
        return 0;
    }
}

// An index with no item behind it gives an empty string in a combo box or list, the same answer as
// an item whose text is empty.
std::string GetGadgetItemText(int gadget, int item) {
    Gadget* g = Find(gadget);
    if (!g)
        return {};
    switch (g->kind) {
    case Kind::Combo:
        return codepage::FromQString(static_cast<QComboBox*>(g->widget.data())->itemText(item));
    case Kind::List: {
        auto* list = static_cast<QTableWidget*>(g->widget.data());
        QTableWidgetItem* it = list->item(item, 0);
        return it ? codepage::FromQString(it->text()) : std::string();
    }
    case Kind::Editor:
        return static_cast<platform::RichEdit*>(g->widget.data())->GetLine(item);
    default:
        return {};
    }
}

// Gives the selected index of a combo box or list, -1 for no selection, and 1 or 0 for a check
// box. An unknown gadget also answers 0, which for a list is the first row, so a caller who needs
// the difference asks IsGadget.
int GetGadgetState(int gadget) {
    Gadget* g = Find(gadget);
    if (!g)
        return 0;
    switch (g->kind) {
    case Kind::Combo:
        return static_cast<QComboBox*>(g->widget.data())->currentIndex();
    case Kind::List: {
        auto* list = static_cast<QTableWidget*>(g->widget.data());
        const auto rows = list->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }
    case Kind::CheckBox:
        return static_cast<QCheckBox*>(g->widget.data())->isChecked() ? 1 : 0;
    default:
        return 0;
    }
}

void SetGadgetState(int gadget, int state) {
    Gadget* g = Find(gadget);
    if (!g)
        return;
    // A state set by the program must not come back as a Change event, or a handler that sets the
    // state would set itself off again.
    const QSignalBlocker quiet(g->widget.data());
    switch (g->kind) {
    case Kind::Combo:
        static_cast<QComboBox*>(g->widget.data())->setCurrentIndex(state);
        break;
    case Kind::List: {
        auto* list = static_cast<QTableWidget*>(g->widget.data());
        // An index outside the rows, -1 included, removes the selection instead of being ignored.
        if (state < 0 || state >= list->rowCount())
            list->clearSelection();
        else
            list->selectRow(state);
        break;
    }
    case Kind::CheckBox:
        static_cast<QCheckBox*>(g->widget.data())->setChecked(state != 0);
        break;
    default:
        break;
    }
}

std::string GetGadgetText(int gadget) {
    Gadget* g = Find(gadget);
    if (!g)
        return {};
    QWidget* w = g->widget.data();
    switch (g->kind) {
    case Kind::Combo:
        return codepage::FromQString(static_cast<QComboBox*>(w)->currentText());
    case Kind::List: {
        // A list's text is that of its selected row, put together from the two functions above;
        // with nothing selected it is empty.
        const int row = GetGadgetState(gadget);
        return row < 0 ? std::string() : GetGadgetItemText(gadget, row);
    }
    case Kind::Button:
        return codepage::FromQString(static_cast<QPushButton*>(w)->text());
    case Kind::CheckBox:
        return codepage::FromQString(static_cast<QCheckBox*>(w)->text());
    case Kind::Text:
        return codepage::FromQString(static_cast<QLabel*>(w)->text());
    case Kind::String:
        return codepage::FromQString(static_cast<QLineEdit*>(w)->text());
    case Kind::Editor:
        return static_cast<platform::RichEdit*>(w)->GetText();
    case Kind::HyperLink:
        return codepage::FromQString(static_cast<HyperLink*>(w)->Text());
    default:
        return {};
    }
}

void SetGadgetText(int gadget, std::string_view text) {
    Gadget* g = Find(gadget);
    if (!g)
        return;
    QWidget* w = g->widget.data();
    const QString t = codepage::ToQString(text);
    switch (g->kind) {
    case Kind::Button:
        static_cast<QPushButton*>(w)->setText(t);
        break;
    case Kind::CheckBox:
        static_cast<QCheckBox*>(w)->setText(t);
        break;
    case Kind::Text:
        static_cast<QLabel*>(w)->setText(t);
        break;
    case Kind::String:
        static_cast<QLineEdit*>(w)->setText(t);
        break;
    case Kind::Editor:
        // The editor gets the original bytes, since RichEdit takes text in the program's code
        // page. The other kinds get the converted QString.
        static_cast<platform::RichEdit*>(w)->SetText(text);
        break;
    case Kind::HyperLink:
        static_cast<HyperLink*>(w)->SetText(t);
        break;
    default:
        break;
    }
}

void DisableGadget(int gadget, bool disabled) {
    if (Gadget* g = Find(gadget))
        g->widget->setEnabled(!disabled);
}

void SetActiveGadget(int gadget) {
    if (Gadget* g = Find(gadget))
        g->widget->setFocus(Qt::OtherFocusReason);
}

void SetGadgetColour(int gadget, ColourRole role, Colour colour) {
    Gadget* g = Find(gadget);
    if (!g)
        return;
    if (g->kind == Kind::HyperLink) {
        auto* link = static_cast<HyperLink*>(g->widget.data());
        if (role == ColourRole::Front)
            link->SetFront(colour);
        else
            link->SetBack(colour);
        return;
    }
    if (g->kind == Kind::Text) {
        auto* label = static_cast<QLabel*>(g->widget.data());
        // Both colours are remembered as properties on the label, because setting one role must
        // not lose the other. An invalid QColor means "not set": after only Front has been given,
        // back is invalid and ApplyLabelColours paints the button face.
        QColor front = label->property("codaluneFront").value<QColor>();
        QColor back = label->property("codaluneBack").value<QColor>();
        if (!front.isValid())
            front = qApp->palette().color(QPalette::WindowText);
        (role == ColourRole::Front ? front : back) = ToQColor(colour);
        label->setProperty("codaluneFront", front);
        label->setProperty("codaluneBack", back);
        ApplyLabelColours(label, front, back, back.isValid());
        return;
    }
    QPalette pal = g->widget->palette();
    // For the remaining kinds Front is the palette's text colour and Back its base, the ground
    // behind entered or listed text.
    pal.setColor(role == ColourRole::Front ? QPalette::Text : QPalette::Base, ToQColor(colour));
    g->widget->setPalette(pal);
}

// --- fonts -----------------------------------------------------------------------------------

QFont* LoadFont(int number, std::string_view face, int points, int flags) {
    S().fonts.erase(number);
    auto font = std::make_unique<QFont>(codepage::ToQString(face));
    // The height is asked for in pixels at the screen's resolution, as points x dpi / 72,
    // rounded like MulDiv.
    double dpi = 96.0;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        dpi = screen->logicalDotsPerInchY();
    // At 96 dpi, 10 points are 13.33 and become 13 pixels, while 8 points are 10.67 and become 11.
    // The lower bound of 1 is there because setPixelSize does not accept zero or less.
    font->setPixelSize(std::max(1, int(std::lround(points * dpi / 72.0))));
    font->setStyleHint(QFont::AnyStyle,
                       (flags & kFontHighQuality) ? QFont::PreferQuality : QFont::PreferDefault);
    QFont* raw = font.get();
    S().fonts[number] = std::move(font);
    return raw;
}

QFont* FontID(int number) {
    auto it = S().fonts.find(number);
    return it != S().fonts.end() ? it->second.get() : nullptr;
}

void FreeFont(int number) {
    S().fonts.erase(number);
}

// The widget keeps its own copy of the font, so freeing or reloading the number later does not
// change gadgets already set; they need another call. An unknown gadget or font leaves things as
// they are.
void SetGadgetFont(int gadget, int fontNumber) {
    Gadget* g = Find(gadget);
    QFont* font = FontID(fontNumber);
    if (!g || !font)
        return;
    // The editor keeps its colours: they are display formats beside the text, not the text's.
    g->widget->setFont(*font);
}

// --- menus -----------------------------------------------------------------------------------

bool CreatePopupMenu(int number) {
    if (auto it = S().menus.find(number); it != S().menus.end())
        delete it->second.data();
    auto* menu = new QMenu;
    S().menus[number] = menu;
    S().lastMenu = menu;
    return true;
}

void MenuItem(int item, std::string_view text) {
    QMenu* menu = S().lastMenu;
    if (!menu)
        return;
    QAction* action = menu->addAction(codepage::ToQString(text));
    // The choice is queued while the menu is still up, so the program reads it from its loop once
    // DisplayPopupMenu has returned. The event names window 0 whichever window owns the menu.
    QObject::connect(action, &QAction::triggered, action, [item] {
        Event e;
        e.code = kEventMenu;
        e.menuItem = item;
        e.window = 0;
        Queue(e);
    });
}

void MenuBar() {
    if (S().lastMenu)
        S().lastMenu->addSeparator();
}

void DisplayPopupMenu(int menu, QWidget* owner) {
    DisplayPopupMenu(menu, owner, CursorPos());
}

void DisplayPopupMenu(int menu, QWidget* owner, QPoint topLeft) {
    auto it = S().menus.find(menu);
    if (it == S().menus.end() || !it->second)
        return;
    if (owner) {
        owner->raise();
        owner->activateWindow();
    }
    // Blocks in a nested event loop until the menu closes. Input arriving meanwhile still passes
    // InputFilter and waits in the queue.
    it->second->exec(topLeft);
}

// --- the rest of the system ------------------------------------------------------------------

namespace {
MessageBoxHook& BoxHook() {
    static MessageBoxHook hook;
    return hook;
}
} // namespace

void SetMessageBoxHook(MessageBoxHook hook) {
    BoxHook() = std::move(hook);
}

int MessageRequester(std::string_view title, std::string_view text, int flags) {
    // An installed hook takes the place of the box entirely: its answer is returned and nothing is
    // shown.
    if (BoxHook())
        return BoxHook()(title, text, flags);
    // The box is owned by the active window if that belongs to the program. An active window with
    // no ToolkitWindow above it, such as a stray top-level widget, is not used as owner.
    QWidget* owner = QApplication::activeWindow();
    if (owner && WindowOf(owner) < 0)
        owner = nullptr;
    QMessageBox box(owner);
    box.setWindowTitle(codepage::ToQString(title));
    box.setText(codepage::ToQString(text));
    box.setWindowModality(Qt::ApplicationModal);
    // flags carries two choices, as in Win32: the upper half of the low byte selects the icon, the
    // lower half the set of buttons. Button sets other than the two Yes/No forms are shown with OK
    // alone.
    switch (flags & 0xF0) {
    case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
    }
    const int buttons = flags & 0x0F;
    QAbstractButton* yes = nullptr;
    QAbstractButton* no = nullptr;
    QAbstractButton* cancel = nullptr;
    QAbstractButton* ok = nullptr;
    if (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) {
        yes = box.addButton(codepage::ToQString(codepage::Ansi(u8"Да")), QMessageBox::YesRole);
        no = box.addButton(codepage::ToQString(codepage::Ansi(u8"Нет")), QMessageBox::NoRole);
        if (buttons == MB_YESNOCANCEL)
            cancel = box.addButton(codepage::ToQString(codepage::Ansi(u8"Отмена")),
                                   QMessageBox::RejectRole);
        box.setDefaultButton(static_cast<QPushButton*>(yes));
    } else {
        ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.setDefaultButton(static_cast<QPushButton*>(ok));
    }
    // Decides what Escape or the close box means: Cancel where there is one, otherwise No. A
    // Yes/No box dismissed that way therefore returns IDNO.
    if (cancel)
        box.setEscapeButton(cancel);
    else if (no)
        box.setEscapeButton(no);
    box.exec();
    // Buttons that were not added are null, and so is clicked when none was pressed. Without the
    // null test, an OK box closed with no button would match the null yes and return IDYES.
    QAbstractButton* clicked = box.clickedButton();
    if (clicked && clicked == yes)
        return IDYES;
    if (clicked && clicked == no)
        return IDNO;
    if (clicked && clicked == cancel)
        return IDCANCEL;
    // Reached by OK, or when no button was recorded; a box that offers Cancel then answers as if
    // it had been cancelled.
    return cancel ? IDCANCEL : IDOK;
}

// Refuses an address that strict parsing rejects, one without a scheme, and schemes such as file
// or mailto. False also comes back when the desktop could not open the address.
bool OpenWebAddress(std::string_view address) {
    const QUrl url(codepage::ToQString(address), QUrl::StrictMode);
    // Only web addresses go to the desktop's handler.
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return false;
    return QDesktopServices::openUrl(url);
}

QPoint CursorPos() {
    return QCursor::pos();
}

// A top-level window is measured with its frame, in screen coordinates. A child widget has no
// frame, so its top left corner is mapped to the screen and joined with its own size. Null gives
// an empty rectangle.
QRect WindowRect(const QWidget* window) {
    if (!window)
        return {};
    if (window->isWindow())
        return window->frameGeometry();
    return QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
}

} // namespace tk
