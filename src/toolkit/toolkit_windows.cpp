// The program's top-level windows: opening, closing, the client area below an optional menu
// bar, resizing, and the place and size remembered between runs.

#include "base/codepage.h"
#include "toolkit/toolkit_internal.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QWindow>

namespace tk {
namespace detail {

namespace {
constexpr Qt::WindowFlags kWindowFlags = Qt::Window | Qt::CustomizeWindowHint |
                                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
} // namespace

ToolkitWindow::ToolkitWindow(int number, QSize client)
    : QWidget(nullptr, kWindowFlags), m_number(number), m_clientSize(client) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(client);
}

int ToolkitWindow::BarHeight() const {
    return m_bar ? m_bar->sizeHint().height() : 0;
}

void ToolkitWindow::Place() {
    if (!m_bar)
        return;
    m_bar->setGeometry(0, 0, width(), BarHeight());
    m_client->setGeometry(0, BarHeight(), width(), height() - BarHeight());
}

// A size the program sets raises no size event; the user's and the window manager's do.
void ToolkitWindow::SetClientSize(QSize size) {
    if (m_resizable) {
        m_clientSize = size.expandedTo(m_minimum);
        setMinimumSize(FrameFor(m_minimum));
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(FrameFor(m_clientSize));
    } else {
        m_clientSize = size;
        setFixedSize(FrameFor(size));
    }
    Place();
}

void ToolkitWindow::SetResizable(QSize minimum) {
    m_resizable = true;
    m_minimum = minimum;
    const Qt::WindowFlags flags = kWindowFlags | Qt::WindowMaximizeButtonHint;
    if (QWindow* handle = windowHandle()) {
        // Already on the screen: setWindowFlags would hide the window and show it again, and a
        // window manager that sees the unmap and the map close together can leave it withdrawn
        // (openbox does, now and then). The platform window takes new flags as it is.
        overrideWindowFlags(flags);
        handle->setFlags(flags);
    } else {
        setWindowFlags(flags);
    }
    SetClientSize(m_clientSize);
}

void ToolkitWindow::SetMenuBar(QMenuBar* bar) {
    delete m_bar.data();
    m_bar = bar;
    bar->setParent(this);
    if (!m_client) {
        // The gadgets placed so far move into the client area, at the same client coordinates.
        m_client = new QWidget(this);
        for (QObject* child : children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            if (!widget || widget == m_client || widget == bar || widget->isWindow())
                continue;
            const bool shown = !widget->isHidden();
            widget->setParent(m_client);
            widget->setVisible(shown);
        }
        m_client->show();
    }
    bar->show();
    SetClientSize(m_clientSize);
}

void ToolkitWindow::MenuBarChanged() {
    SetClientSize(m_clientSize);
}

void ToolkitWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    Event e;
    e.code = kEventCloseWindow;
    e.window = m_number;
    Queue(e);
}

void ToolkitWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Place();
    const QSize client(width(), height() - BarHeight());
    if (!m_resizable || client == m_clientSize)
        return;
    m_clientSize = client;
    Event e;
    e.code = kEventSizeWindow;
    e.window = m_number;
    Queue(e);
}

ToolkitWindow* FindWindow(int number) {
    auto it = S().windows.find(number);
    return it != S().windows.end() ? it->second.data() : nullptr;
}

namespace {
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

} // namespace detail

using namespace detail;

void CloseAllWindows() {
    std::vector<int> numbers;
    for (auto& [n, w] : S().windows)
        numbers.push_back(n);
    for (int n : numbers)
        CloseWindow(n);
}

QWidget* OpenWindow(int number, int, int, int width, int height, std::string_view title) {
    CloseWindow(number);
    InstallFilter();
    auto* w = new ToolkitWindow(number, QSize(width, height));
    w->setWindowTitle(codepage::ToQString(title));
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
    for (auto m = S().menus.begin(); m != S().menus.end();) {
        // A menu bar goes with its window (as its child); its number is free again.
        if (m->second.window == number && m->second.widget && m->second.widget->parent() == w)
            m = S().menus.erase(m);
        else
            ++m;
    }
    if (S().gadgetList == number)
        S().gadgetList = S().windows.empty() ? -1 : S().windows.rbegin()->first;
    DeleteQuietly(w.data());
}

bool IsWindow(int number) {
    return FindWindow(number) != nullptr;
}

QWidget* WindowID(int number) {
    return FindWindow(number);
}

int WindowNumberOf(const QWidget* widget) {
    return WindowOf(widget);
}

void UseGadgetList(int window) {
    if (IsWindow(window))
        S().gadgetList = window;
}

void SetWindowTitle(int window, std::string_view title) {
    if (ToolkitWindow* w = FindWindow(window))
        w->setWindowTitle(codepage::ToQString(title));
}

void SetWindowResizable(int window, int minClientWidth, int minClientHeight) {
    if (ToolkitWindow* w = FindWindow(window))
        w->SetResizable(QSize(minClientWidth, minClientHeight));
}

void ResizeWindow(int window, int clientWidth, int clientHeight) {
    if (ToolkitWindow* w = FindWindow(window))
        w->SetClientSize(QSize(clientWidth, clientHeight));
}

int WindowClientWidth(int window) {
    ToolkitWindow* w = FindWindow(window);
    return w ? w->ClientSize().width() : 0;
}

int WindowClientHeight(int window) {
    ToolkitWindow* w = FindWindow(window);
    return w ? w->ClientSize().height() : 0;
}

QByteArray WindowGeometry(int window) {
    ToolkitWindow* w = FindWindow(window);
    return w ? w->saveGeometry() : QByteArray();
}

bool RestoreWindowGeometry(int window, const QByteArray& geometry) {
    ToolkitWindow* w = FindWindow(window);
    return w && !geometry.isEmpty() && w->restoreGeometry(geometry);
}

QRect WindowRect(const QWidget* window) {
    if (!window)
        return {};
    if (window->isWindow())
        return window->frameGeometry();
    return QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
}

} // namespace tk
