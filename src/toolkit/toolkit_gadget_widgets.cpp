#include "toolkit/toolkit_gadget_widgets.h"

#include "toolkit/toolkit_internal.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolTip>

namespace tk::detail {

// ---- the combo box

void Combo::showPopup() {
    QueueGadget(m_number, GadgetEventType::ListOpened);
    QComboBox::showPopup();
    if (QWidget* popup = view()->window(); popup && m_listHeight > height())
        popup->setMaximumHeight(m_listHeight);
}

void Combo::hidePopup() {
    QComboBox::hidePopup();
    QueueGadget(m_number, GadgetEventType::ListClosed);
}

// ---- the list view

ListView::ListView(int number) : QTableWidget(0, 1), m_number(number) {
    viewport()->installEventFilter(this);
}

// Keyboard focus alone selects nothing and makes no row current, so the first arrow key selects
// the first row, as a list view does.
void ListView::focusInEvent(QFocusEvent* event) {
    QTableWidget::focusInEvent(event);
    if (!selectionModel()->hasSelection())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void ListView::keyPressEvent(QKeyEvent* event) {
    if (!m_picksOnEnter) {
        QTableWidget::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        // The row the keys moved to is picked: told as a change, as a click on it is.
        if (currentIndex().isValid()) {
            SelectQuietly(currentIndex().row());
            QueueGadget(m_number, GadgetEventType::Change);
        }
        event->accept();
        return;
    }
    m_quiet = true;
    QTableWidget::keyPressEvent(event);
    m_quiet = false;
}

// A cut name shows itself whole in a tool tip.
bool ListView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString text = index.data().toString();
        if (index.isValid() &&
            viewport()->fontMetrics().horizontalAdvance(text) + 8 > visualRect(index).width())
            QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
        else
            QToolTip::hideText();
        return true;
    }
    return QTableWidget::viewportEvent(event);
}

bool ListView::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // In the pick-on-Enter mode a right button press selects its row for the context menu
    // without picking it.
    if (m_picksOnEnter && watched == viewport() && type == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        const QModelIndex index = indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (index.isValid()) {
            setFocus(Qt::MouseFocusReason);
            SelectQuietly(index.row());
            return true;
        }
    }
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    if (watched == viewport() && (press || type == QEvent::MouseButtonRelease) &&
        !indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).isValid()) {
        // A click beside the rows picks nothing: the selection stays as it was and no click is
        // told. The list still takes the focus. A release there after a press on a row (a drag)
        // is the view's, but no click either.
        if (press) {
            m_pressedBeside = true;
            setFocus(Qt::MouseFocusReason);
            return true;
        }
        const bool swallow = m_pressedBeside;
        m_pressedBeside = false;
        return swallow ? true : QTableWidget::eventFilter(watched, event);
    }
    if (type == QEvent::MouseButtonRelease)
        m_pressedBeside = false;
    if (watched == viewport() && (event->type() == QEvent::MouseButtonRelease ||
                                  event->type() == QEvent::MouseButtonDblClick)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (event->type() == QEvent::MouseButtonRelease)
            QueueGadget(m_number, mouse->button() == Qt::RightButton ? GadgetEventType::RightClick
                                                                     : GadgetEventType::LeftClick);
        else if (event->type() == QEvent::MouseButtonDblClick)
            QueueGadget(m_number, mouse->button() == Qt::RightButton
                                      ? GadgetEventType::RightDoubleClick
                                      : GadgetEventType::LeftDoubleClick);
    }
    return QTableWidget::eventFilter(watched, event);
}

void ListView::SelectQuietly(int row) {
    m_quiet = true;
    selectionModel()->setCurrentIndex(model()->index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
    m_quiet = false;
}

// ---- the hyperlink

HyperLink::HyperLink(int number, QString text, Colour hover)
    : m_number(number), m_text(std::move(text)), m_hover(hover) {
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    // Reached by Tab and followed by Enter or Space, as a link of a dialog is.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(m_text);
}

void HyperLink::SetText(QString text) {
    m_text = std::move(text);
    if (accessibleName().isEmpty() || accessibleName() == m_text)
        setAccessibleName(m_text);
    update();
}

void HyperLink::Follow() {
    QueueGadget(m_number, GadgetEventType::LeftClick);
}

void HyperLink::SetFront(Colour c) {
    m_front = c;
    update();
}

void HyperLink::SetBack(Colour c) {
    m_back = c;
    m_hasBack = true;
    update();
}

void HyperLink::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_hasBack)
        p.fillRect(rect(), ToQColor(m_back));
    p.setPen(ToQColor(CurrentColour()));
    p.setFont(font());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_text);
    if (hasFocus()) {
        // The focus shows as the desktop's focus frame around the text.
        QStyleOptionFocusRect frame;
        frame.initFrom(this);
        frame.rect = rect();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &p, this);
    }
}

void HyperLink::keyPressEvent(QKeyEvent* e) {
    if (e->modifiers() == Qt::NoModifier &&
        (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) {
        Follow();
        return;
    }
    QWidget::keyPressEvent(e);
}

void HyperLink::changeEvent(QEvent* e) {
    if (e->type() == QEvent::EnabledChange && !isEnabled())
        SetHovered(false);
    QWidget::changeEvent(e);
}

void HyperLink::mouseMoveEvent(QMouseEvent* e) {
    SetHovered(rect().contains(e->position().toPoint()));
}

void HyperLink::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        QueueGadget(m_number, GadgetEventType::LeftClick);
}

void HyperLink::SetHovered(bool on) {
    if (m_hovered != on) {
        m_hovered = on;
        update();
    }
}

namespace {

// What a screen reader is told of a link: its role, its name and its one action.
class HyperLinkAccessible : public QAccessibleWidget {
public:
    explicit HyperLinkAccessible(HyperLink* link)
        : QAccessibleWidget(link, QAccessible::Link), m_link(link) {}
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? widget()->accessibleName() : QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action == pressAction() && m_link)
            m_link->Follow();
    }

private:
    QPointer<HyperLink> m_link;
};

QAccessibleInterface* AccessibleFactory(const QString&, QObject* object) {
    if (auto* link = dynamic_cast<HyperLink*>(object))
        return new HyperLinkAccessible(link);
    if (auto* window = dynamic_cast<ToolkitWindow*>(object))
        return new ToolkitWindowAccessible(window);
    return nullptr;
}

} // namespace

void InstallFactoryOnce() {
    static const bool installed = [] {
        QAccessible::installFactory(AccessibleFactory);
        return true;
    }();
    (void)installed;
}

// ---- the splitter bar

SplitterBar::SplitterBar(int number) : m_number(number) {
    setCursor(Qt::SplitHCursor);
    setFocusPolicy(Qt::NoFocus);
}

void SplitterBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    m_pressX = event->globalPosition().toPoint().x();
    m_startX = x();
    m_asked = x();
    m_dragging = true;
}

void SplitterBar::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging)
        return;
    m_asked = m_startX + event->globalPosition().toPoint().x() - m_pressX;
    QueueGadget(m_number, GadgetEventType::Change);
}

} // namespace tk::detail
