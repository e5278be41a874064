// The toolkit's queue and its wait, the application object, and the input that reaches the
// program's windows turned into window-message events.

#include "base/codepage.h"
#include "toolkit/toolkit_internal.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleFactory>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <vector>

namespace tk {
namespace detail {

State& S() {
    static State state;
    return state;
}

void Queue(Event e) {
    S().queue.push_back(e);
}

void QueueGadget(int number, GadgetEventType type) {
    Event e;
    e.code = kEventGadget;
    e.gadget = number;
    e.type = type;
    const auto it = S().gadgets.find(number);
    e.window = it != S().gadgets.end() ? it->second.window : -1;
    Queue(e);
}

int WindowOf(const QWidget* w) {
    for (; w; w = w->parentWidget())
        if (auto* tw = dynamic_cast<const ToolkitWindow*>(w))
            return tw->Number();
    return -1;
}

void DeleteQuietly(QWidget* widget) {
    const size_t queued = S().queue.size();
    delete widget;
    if (S().queue.size() > queued)
        S().queue.resize(queued);
}

namespace {

// The program's windows, the one that was active last first.
std::vector<QPointer<QWidget>>& ActivationOrder() {
    static std::vector<QPointer<QWidget>> order;
    return order;
}

void NoteActivation(QWidget* window) {
    auto& order = ActivationOrder();
    std::erase_if(order, [window](const QPointer<QWidget>& w) { return !w || w == window; });
    order.insert(order.begin(), window);
}

// A window manager may leave no window active once a dialog or message box of the program
// closes, and the keyboard then reaches nothing. The program's window that was active last
// takes the keys again; a modal dialog still up comes first.
void GiveBackTheKeys() {
    if (QApplication::activeWindow())
        return;
    QWidget* target = QApplication::activeModalWidget();
    if (!target)
        for (const QPointer<QWidget>& w : ActivationOrder())
            if (w && w->isVisible()) {
                target = w;
                break;
            }
    if (!target)
        return;
    target->raise();
    target->activateWindow();
}

// Only a window that closes while it has the keys, or while none has them, hands them back:
// one that closes while the user works in another program leaves that program alone.
void WatchTheKeys(QWidget* widget, QEvent::Type type) {
    if (!widget->isWindow() || widget->windowType() == Qt::Popup ||
        widget->windowType() == Qt::ToolTip)
        return;
    if (type == QEvent::WindowActivate && WindowOf(widget) >= 0)
        NoteActivation(widget);
    const QWindow* focus = QGuiApplication::focusWindow();
    if (type == QEvent::Hide && (!focus || focus == widget->windowHandle())) {
        // Now, and once more after the window manager has had its say.
        QTimer::singleShot(0, qApp, GiveBackTheKeys);
        QTimer::singleShot(150, qApp, GiveBackTheKeys);
    }
}

// The input events that reach the program's windows become window-message events, with the
// Win32 message number a Windows build would see.
class InputFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType())
            return false;
        if (event->type() == QEvent::Hide || event->type() == QEvent::WindowActivate)
            WatchTheKeys(static_cast<QWidget*>(watched), event->type());
        int message = 0;
        // Read as a mouse event only in the cases that are mouse events.
        const auto button = [event] { return static_cast<QMouseEvent*>(event)->button(); };
        switch (event->type()) {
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
        if (window < 0 && event->type() != QEvent::MouseButtonRelease)
            return false;
        if (window < 0 && IsInsideMenu(widget, event))
            return false;
        if (IsRepeat(widget, event))
            return false;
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
        if (!m_lastWidget || widget == m_lastWidget || event->type() != m_lastType)
            return false;
        bool same = event == m_lastEvent;
        if (!same && IsPointer(event)) {
            const auto* pointer = static_cast<const QSinglePointEvent*>(event);
            same = pointer->timestamp() == m_lastTimestamp &&
                   pointer->globalPosition() == m_lastGlobal;
        }
        return same && (m_lastWidget->isAncestorOf(widget) || widget->isAncestorOf(m_lastWidget));
    }

    const QEvent* m_lastEvent = nullptr;
    QEvent::Type m_lastType = QEvent::None;
    QPointer<const QWidget> m_lastWidget;
    quint64 m_lastTimestamp = 0;
    QPointF m_lastGlobal;
};

// Code outside any event loop (the program's loop, between two waits) that defers a deletion
// would otherwise never see it done: Qt deletes such objects only when control returns to an
// event loop above the one that deferred them, and the wait's event processing is not one.
// Like DeleteQuietly, this drops what the dying objects queue.
void FlushDeferredDeletes() {
    const size_t queued = S().queue.size();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (S().queue.size() > queued)
        S().queue.resize(queued);
}

int TakeEvent() {
    S().last = S().queue.front();
    S().queue.pop_front();
    return S().last.code;
}

} // namespace

void InstallFilter() {
    if (S().filterInstalled || !qApp)
        return;
    qApp->installEventFilter(new InputFilter(qApp));
    S().filterInstalled = true;
}

} // namespace detail

using namespace detail;

// --- the toolkit as a whole ------------------------------------------------------------------

void InitToolkit(int& argc, char** argv) {
    if (!qApp) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        new QApplication(argc, argv);
        S().ownsApplication = true;
    }
    // The default gadget font: a small sans face whose metrics match the system font the
    // layout was drawn for, so every text fits its gadget at the fixed sizes.
    QFont gadgetFont(QStringLiteral("Liberation Sans"));
    gadgetFont.setPixelSize(11);
    QApplication::setFont(gadgetFont);
    QApplication::setQuitOnLastWindowClosed(false);
    // A window with an empty title (OpenRecord's error box) shows the application's name on
    // X11; let that be the program's own.
    QCoreApplication::setApplicationName(QStringLiteral("Codalune"));
    // Every window shows the program's icon; the desktop entry names the same one.
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/codalune/icons/codalune-%1.png").arg(size));
    QApplication::setWindowIcon(icon);
    QGuiApplication::setDesktopFileName(QStringLiteral("io.codalune.Codalune"));
    InstallFilter();
}

void EndToolkit() {
    for (auto& [number, menu] : S().menus)
        delete menu.widget.data();
    S().menus.clear();
    S().menuStack.clear();
    S().lastMenu = -1;
    S().queue.clear();
    if (!S().ownsApplication || !qApp)
        return;
    FlushDeferredDeletes();
    delete qApp;
    S().ownsApplication = false;
    S().filterInstalled = false;
}

// --- events ----------------------------------------------------------------------------------

int WaitWindowEvent() {
    InstallFilter();
    FlushDeferredDeletes();
    while (S().queue.empty()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
        FlushDeferredDeletes();
    }
    return TakeEvent();
}

int WindowEvent() {
    InstallFilter();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    FlushDeferredDeletes();
    if (S().queue.empty()) {
        S().last = Event{};
        return kEventNone;
    }
    return TakeEvent();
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

// --- the rest of the system ------------------------------------------------------------------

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

} // namespace tk
