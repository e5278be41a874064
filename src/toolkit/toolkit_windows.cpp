// The program's top-level windows: opening, closing, the client area below an optional menu
// bar, resizing, and the place and size remembered between runs.

#include "base/codepage.h"
#include "toolkit/toolkit_internal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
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

void ToolkitWindow::SetDialogKeys(int enterGadget, int escGadget) {
    m_dialogKeys = true;
    if (auto* old = qobject_cast<QPushButton*>(GadgetID(m_enterGadget)))
        old->setDefault(false);
    m_enterGadget = enterGadget;
    m_escGadget = escGadget;
    if (auto* button = qobject_cast<QPushButton*>(GadgetID(enterGadget)))
        button->setDefault(true);
}

// Enter and Esc reach the window when the gadget with the focus leaves them (a field, a list, a
// button that is not the default one).
void ToolkitWindow::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (!m_dialogKeys || modifiers != Qt::NoModifier ||
        (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape)) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (key == Qt::Key_Escape) {
        if (m_escGadget >= 0 && IsGadget(m_escGadget)) {
            QueueGadget(m_escGadget, GadgetEventType::LeftClick);
        } else {
            Event e;
            e.code = kEventCloseWindow;
            e.window = m_number;
            Queue(e);
        }
        return;
    }
    if (auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
        button && isAncestorOf(button) && button->isEnabled()) {
        button->click();
        return;
    }
    if (m_enterGadget < 0)
        return;
    // A disabled default button cannot act.
    if (QWidget* gadget = GadgetID(m_enterGadget); gadget && gadget->isEnabled())
        QueueGadget(m_enterGadget, GadgetEventType::LeftClick);
}

QAccessible::Role ToolkitWindowAccessible::role() const {
    const auto* window = static_cast<const ToolkitWindow*>(widget());
    return window->IsDialog() ? QAccessible::Dialog : QAccessible::Window;
}

QString ToolkitWindowAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
        return widget()->windowTitle();
    return QAccessibleWidget::text(t);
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
    InstallAccessibleFactory();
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

void SetDialogKeys(int window, int enterGadget, int escGadget) {
    if (ToolkitWindow* w = FindWindow(window))
        w->SetDialogKeys(enterGadget, escGadget);
}

bool CancelButtonFirst() {
    // The style answers with the platform theme's layout (QDialogButtonBox's own choice).
    const int layout = QApplication::style()->styleHint(QStyle::SH_DialogButtonLayout);
    return layout == QDialogButtonBox::GnomeLayout || layout == QDialogButtonBox::MacLayout;
}

void DialogButtonGadgets(int confirm, std::string_view confirmText, int cancel,
                         std::string_view cancelText, int y, int width, int height) {
    ToolkitWindow* w = FindWindow(S().gadgetList);
    if (!w)
        return;
    constexpr int kGap = 10;
    const int left = (w->ClientSize().width() - 2 * width - kGap) / 2;
    const bool cancelFirst = CancelButtonFirst();
    ButtonGadget(confirm, cancelFirst ? left + width + kGap : left, y, width, height, confirmText);
    ButtonGadget(cancel, cancelFirst ? left : left + width + kGap, y, width, height, cancelText);
    // Tab goes from the field to the buttons in the order they are shown.
    QWidget* first = GadgetID(cancelFirst ? cancel : confirm);
    QWidget* second = GadgetID(cancelFirst ? confirm : cancel);
    QWidget::setTabOrder(first, second);
    w->SetDialogKeys(confirm, cancel);
}

QRect WindowRect(const QWidget* window) {
    if (!window)
        return {};
    if (window->isWindow())
        return window->frameGeometry();
    return QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
}

} // namespace tk
