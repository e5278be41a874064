// The gadgets: each kind is a widget (Qt's own, or one of toolkit_gadget_widgets.h) and one
// adapter that gives it the generic operations (items, state, text, colour); a new kind is one
// new adapter. Fonts, which gadgets show, are here too.

#include "base/codepage.h"
#include "toolkit/toolkit_gadget_widgets.h"
#include "toolkit/toolkit_internal.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTableWidget>
#include <QTextDocument>
#include <QToolTip>
#include <cmath>

namespace tk {

// Keeps the numbered gadgets and the numbered fonts. A creation function builds a widget, connects
// what the user does with it to the event queue where the widget does not queue that itself, and
// passes it with an adapter to Register, which puts it in the current window and stores both under
// the number in S().gadgets. The operations on a number look it up with Find, do nothing or return
// a neutral value when it is unknown, and otherwise act through the adapter or on the widget
// itself. The adapters of lists and combo boxes block signals while they change them, so the
// program's own changes do not come back as events.
void GadgetAdapter::SetColour(QWidget* widget, ColourRole role, Colour colour) {
    QPalette pal = widget->palette();
    // Text and Base are the palette roles that entry fields and item views draw with. Labels and
    // links draw differently, so their adapters override this.
    pal.setColor(role == ColourRole::Front ? QPalette::Text : QPalette::Base,
                 detail::ToQColor(colour));
    widget->setPalette(pal);
}

namespace detail {

QColor ToQColor(Colour c) {
    return QColor(base::RedOf(c), base::GreenOf(c), base::BlueOf(c));
}

// An entry whose widget has already been destroyed, for instance along with its parent, counts as
// missing even though it is still in the map. The pointer returned is into the map and must not be
// kept past a FreeGadget or a new gadget of the same number.
Gadget* Find(int number) {
    auto it = S().gadgets.find(number);
    if (it == S().gadgets.end() || !it->second.widget)
        return nullptr;
    return &it->second;
}

namespace {

void ApplyLabelColours(QLabel* label, const QColor& front, const QColor& back, bool hasBack) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, front);
    // A label with colours of its own paints its face: its back colour, or the system's
    // button face when it has none.
    pal.setColor(QPalette::Window, hasBack ? back : qApp->palette().color(QPalette::Button));
    label->setPalette(pal);
    // A child widget normally lets its parent show through; the Window colour set above is painted
    // only with this on.
    label->setAutoFillBackground(true);
}

// Items are inserted at `position`, or appended when it is -1 or past the end.
int InsertionPoint(int position, int count) {
    // With 3 items, positions 0 to 3 are kept, while -1 and 7 both become 3, the end.
    return position < 0 || position > count ? count : position;
}

class ComboAdapter : public GadgetAdapter {
public:
    explicit ComboAdapter(QComboBox* combo) : m_combo(combo) {}
    void AddItem(int position, const QString& text) override {
        // Inserting the first item into an empty combo box makes it the current one, which would
        // otherwise reach the queue as a Change nobody made.
        const QSignalBlocker quiet(m_combo);
        m_combo->insertItem(InsertionPoint(position, m_combo->count()), text);
    }
    void RemoveItem(int index) override {
        const QSignalBlocker quiet(m_combo);
        m_combo->removeItem(index);
    }
    void ClearItems() override {
        const QSignalBlocker quiet(m_combo);
        m_combo->clear();
    }
    int CountItems() const override { return m_combo->count(); }
    std::string ItemText(int item) const override {
        return codepage::FromQString(m_combo->itemText(item));
    }
    int State() const override { return m_combo->currentIndex(); }
    void SetState(int state) override {
        const QSignalBlocker quiet(m_combo);
        // A state of -1 leaves no item chosen, and State() then returns -1 too.
        m_combo->setCurrentIndex(state);
    }
    std::string Text() const override { return codepage::FromQString(m_combo->currentText()); }

private:
    QComboBox* m_combo;
};

class ListAdapter : public GadgetAdapter {
public:
    explicit ListAdapter(QTableWidget* list) : m_list(list) {}
    void AddItem(int position, const QString& text) override {
        const QSignalBlocker quiet(m_list);
        const int at = InsertionPoint(position, m_list->rowCount());
        m_list->insertRow(at);
        // The table takes ownership of the item and deletes it with its row.
        m_list->setItem(at, 0, new QTableWidgetItem(text));
    }
    void RemoveItem(int index) override {
        const QSignalBlocker quiet(m_list);
        if (index < m_list->rowCount())
            m_list->removeRow(index);
        // When the selected row goes, Qt may select a neighbour in its place. Clearing the
        // selection means State() is -1 after a removal, whichever row went, so a caller that
        // wants a row selected must set it again.
        m_list->clearSelection();
    }
    void ClearItems() override {
        const QSignalBlocker quiet(m_list);
        // Setting the row count drops the rows but keeps the column and its title; the table's
        // clear() would take the title as well.
        m_list->setRowCount(0);
    }
    int CountItems() const override { return m_list->rowCount(); }
    std::string ItemText(int item) const override {
        QTableWidgetItem* it = m_list->item(item, 0);
        return it ? codepage::FromQString(it->text()) : std::string();
    }
    // The selection is read, not the current row: the two can differ, since clearing the selection
    // leaves the current row where it was.
    int State() const override {
        const auto rows = m_list->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }
    void SetState(int state) override {
        const QSignalBlocker quiet(m_list);
        // With 3 rows, 0 to 2 select a row, while -1 and 3 clear the selection.
        if (state < 0 || state >= m_list->rowCount())
            m_list->clearSelection();
        else
            m_list->selectRow(state);
    }
    std::string Text() const override {
        const int row = State();
        return row < 0 ? std::string() : ItemText(row);
    }

private:
    QTableWidget* m_list;
};

// Buttons and check boxes: a text; a check box also has a state.
class ButtonAdapter : public GadgetAdapter {
public:
    explicit ButtonAdapter(QAbstractButton* button) : m_button(button) {}
    std::string Text() const override { return codepage::FromQString(m_button->text()); }
    void SetText(std::string_view text) override { m_button->setText(codepage::ToQString(text)); }

protected:
    QAbstractButton* m_button;
};

class CheckBoxAdapter : public ButtonAdapter {
public:
    using ButtonAdapter::ButtonAdapter;
    int State() const override { return m_button->isChecked() ? 1 : 0; }
    // Any non-zero state checks the box, so a state set as 2 reads back as 1.
    void SetState(int state) override {
        const QSignalBlocker quiet(m_button);
        m_button->setChecked(state != 0);
    }
};

class LabelAdapter : public GadgetAdapter {
public:
    explicit LabelAdapter(QLabel* label) : m_label(label) {}
    std::string Text() const override { return codepage::FromQString(m_label->text()); }
    void SetText(std::string_view text) override { m_label->setText(codepage::ToQString(text)); }
    void SetColour(QWidget*, ColourRole role, Colour colour) override {
        // An invalid colour means "not set yet". If the back colour is set first, the text takes
        // the application's normal text colour; if only the front is set, m_back stays invalid and
        // ApplyLabelColours falls back to the button face.
        if (!m_front.isValid())
            m_front = qApp->palette().color(QPalette::WindowText);
        (role == ColourRole::Front ? m_front : m_back) = ToQColor(colour);
        ApplyLabelColours(m_label, m_front, m_back, m_back.isValid());
    }

private:
    QLabel* m_label;
    QColor m_front;
    QColor m_back;
};

class StringAdapter : public GadgetAdapter {
public:
    explicit StringAdapter(QLineEdit* field) : m_field(field) {}
    std::string Text() const override { return codepage::FromQString(m_field->text()); }
    // setText does not emit textEdited, the signal StringGadget listens to, so no signal block is
    // needed to keep this from queueing a Change.
    void SetText(std::string_view text) override { m_field->setText(codepage::ToQString(text)); }

private:
    QLineEdit* m_field;
};

class SplitterBarAdapter : public GadgetAdapter {
public:
    explicit SplitterBarAdapter(SplitterBar* bar) : m_bar(bar) {}
    // This is where the drag wants the bar, not where it is. A bar at x 200 pressed with the
    // pointer at 500 and dragged to 530 gives 230. The bar does not move itself: the program reads
    // this on the Change event and places it with ResizeGadget.
    int State() const override { return m_bar->Asked(); }

private:
    SplitterBar* m_bar;
};

class HyperLinkAdapter : public GadgetAdapter {
public:
    explicit HyperLinkAdapter(HyperLink* link) : m_link(link) {}
    std::string Text() const override { return codepage::FromQString(m_link->Text()); }
    void SetText(std::string_view text) override { m_link->SetText(codepage::ToQString(text)); }
    // The link paints with colours it stores itself, so setting the widget's palette would not
    // show.
    void SetColour(QWidget*, ColourRole role, Colour colour) override {
        if (role == ColourRole::Front)
            m_link->SetFront(colour);
        else
            m_link->SetBack(colour);
    }

private:
    HyperLink* m_link;
};

ToolkitWindow* CurrentWindow() {
    return FindWindow(S().gadgetList);
}

QWidget* Register(int number, QWidget* widget, std::unique_ptr<GadgetAdapter> adapter, int x, int y,
                  int width, int height) {
    // An older gadget of this number must go before the new entry is written; freeing it later
    // would find and delete the new widget instead.
    FreeGadget(number);
    ToolkitWindow* parent = CurrentWindow();
    // With no current window the widget keeps the parent it came with, and the gadget's window is
    // recorded as -1.
    if (parent)
        widget->setParent(parent->Client());
    widget->setGeometry(x, y, width, height);
    // Giving a widget a new parent hides it, so it is shown only after that and after it has its
    // place.
    widget->show();
    // QueueGadget reads the owning window from this entry, so an event queued for the number
    // before this point carries window -1.
    Gadget& g = S().gadgets[number];
    g.widget = widget;
    g.adapter = std::move(adapter);
    g.window = parent ? parent->Number() : -1;
    return widget;
}

// The adapter holds a plain pointer to the same widget that the entry tracks. It may be used only
// through an entry that Find returned, since Find rejects one whose widget is gone.
template <class Adapter, class Widget>
Widget* Register(int number, Widget* widget, int x, int y, int width, int height) {
    Register(number, widget, std::make_unique<Adapter>(widget), x, y, width, height);
    return widget;
}

} // namespace

void InstallAccessibleFactory() {
    InstallFactoryOnce();
}

} // namespace detail

using namespace detail;

// --- gadgets ---------------------------------------------------------------------------------

QWidget* ComboBoxGadget(int number, int x, int y, int width, int height, int listHeight) {
    auto* combo = new Combo(number, listHeight);
    combo->setEditable(false);
    combo->setInsertPolicy(QComboBox::InsertAtBottom);
    // A list height of 200 shows up to 12 items; a height under 16 would give 0 and is raised to
    // 1.
    combo->setMaxVisibleItems(std::max(1, listHeight / 16));
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                     [number](int) { QueueGadget(number, GadgetEventType::Change); });
    Register<ComboAdapter, QComboBox>(number, combo, x, y, width, height);
    // This pins the minimum and maximum height, so a later ResizeGadget can move the combo box and
    // change its width but not its height.
    combo->setFixedHeight(height);
    return combo;
}

QWidget* ListIconGadget(int number, int x, int y, int width, int height,
                        std::string_view columnTitle, int columnWidth) {
    auto* list = new ListView(number);
    list->setHorizontalHeaderLabels({codepage::ToQString(columnTitle)});
    list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list->horizontalHeader()->resizeSection(0, columnWidth);
    list->horizontalHeader()->setHighlightSections(false);
    list->verticalHeader()->hide();
    list->verticalHeader()->setDefaultSectionSize(17);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // ListAdapter::State returns only the first selected row, which is the whole answer only while
    // one row at most can be selected.
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Otherwise a double click or a key could open an editor over the row's text.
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
    // The signal arrives while the selection is being changed, so Quiet() still tells how it came
    // about. In pick-on-Enter mode, moving with the keys is silent here and ListView queues the
    // Change itself on Enter or Space.
    QObject::connect(list, &QTableWidget::itemSelectionChanged, list, [number, list] {
        if (!list->Quiet())
            QueueGadget(number, GadgetEventType::Change);
    });
    return Register<ListAdapter, QTableWidget>(number, list, x, y, width, height);
}

void SetListPicksOnEnter(int gadget) {
    // ListView declares no meta-object of its own, so dynamic_cast is needed to recognise it.
    // Other gadgets and unknown numbers are ignored.
    if (auto* list = dynamic_cast<ListView*>(GadgetID(gadget)))
        list->SetPicksOnEnter();
}

void FitListColumn(int gadget) {
    // The list has a single column, so stretching the last one makes it fill the list, and the
    // width given at creation no longer applies.
    if (auto* list = qobject_cast<QTableWidget*>(GadgetID(gadget)))
        list->horizontalHeader()->setStretchLastSection(true);
}

QWidget* ButtonGadget(int number, int x, int y, int width, int height, std::string_view text) {
    auto* button = new QPushButton(codepage::ToQString(text));
    QObject::connect(button, &QPushButton::clicked, button,
                     [number] { QueueGadget(number, GadgetEventType::LeftClick); });
    return Register<ButtonAdapter, QAbstractButton>(number, button, x, y, width, height);
}

QWidget* CheckBoxGadget(int number, int x, int y, int width, int height, std::string_view text) {
    auto* box = new QCheckBox(codepage::ToQString(text));
    // clicked comes after the box has changed, so GetGadgetState already gives the new state when
    // the event is handled; setChecked does not emit it.
    QObject::connect(box, &QCheckBox::clicked, box,
                     [number] { QueueGadget(number, GadgetEventType::LeftClick); });
    return Register<CheckBoxAdapter, QAbstractButton>(number, box, x, y, width, height);
}

QWidget* TextGadget(int number, int x, int y, int width, int height, std::string_view text) {
    auto* label = new QLabel(codepage::ToQString(text));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFocusPolicy(Qt::NoFocus);
    return Register<LabelAdapter>(number, label, x, y, width, height);
}

QWidget* StringGadget(int number, int x, int y, int width, int height, std::string_view text) {
    auto* field = new QLineEdit(codepage::ToQString(text));
    QObject::connect(field, &QLineEdit::textEdited, field,
                     [number] { QueueGadget(number, GadgetEventType::Change); });
    return Register<StringAdapter>(number, field, x, y, width, height);
}

QWidget* HyperLinkGadget(int number, int x, int y, int width, int height, std::string_view text,
                         Colour hoverColour) {
    // Done before the link is created, because its constructor already sets an accessible name and
    // Qt may ask for its accessible interface from then on.
    InstallFactoryOnce();
    auto* link = new HyperLink(number, codepage::ToQString(text), hoverColour);
    return Register<HyperLinkAdapter>(number, link, x, y, width, height);
}

QWidget* SplitterBarGadget(int number, int x, int y, int width, int height) {
    auto* bar = new SplitterBar(number);
    return Register<SplitterBarAdapter>(number, bar, x, y, width, height);
}

QWidget* RegisterGadget(int number, QWidget* widget, std::unique_ptr<GadgetAdapter> adapter, int x,
                        int y, int width, int height) {
    return Register(number, widget, std::move(adapter), x, y, width, height);
}

void QueueGadgetChange(int number) {
    QueueGadget(number, GadgetEventType::Change);
}

// For a widget without an adapter of its own: it gets the base GadgetAdapter, whose SetColour
// works on the palette.
QWidget* AdoptGadget(int number, QWidget* gadget, int x, int y, int width, int height) {
    return Register(number, gadget, std::make_unique<GadgetAdapter>(), x, y, width, height);
}

QWidget* GadgetID(int number) {
    Gadget* g = Find(number);
    return g ? g->widget.data() : nullptr;
}

bool IsGadget(int number) {
    return Find(number) != nullptr;
}

void FreeGadget(int number) {
    auto it = S().gadgets.find(number);
    if (it == S().gadgets.end())
        return;
    QPointer<QWidget> w = it->second.widget;
    // The entry goes first, so nothing that runs while the widget is destroyed can still find the
    // gadget by its number. The guarded copy above becomes null if the widget dies along with the
    // entry, and deleting null does nothing.
    S().gadgets.erase(it);
    // Events queued during the deletion are dropped; those queued for this number earlier stay in
    // the queue.
    DeleteQuietly(w.data());
}

void ResizeGadget(int gadget, int x, int y, int width, int height) {
    if (Gadget* g = Find(gadget))
        g->widget->setGeometry(x, y, width, height);
}

void AddGadgetItem(int gadget, int position, std::string_view text) {
    if (Gadget* g = Find(gadget))
        g->adapter->AddItem(position, codepage::ToQString(text));
}

void RemoveGadgetItem(int gadget, int index) {
    // Negative indexes are stopped here, because ListAdapter checks only the upper end.
    if (Gadget* g = Find(gadget); g && index >= 0)
        g->adapter->RemoveItem(index);
}

void ClearGadgetItems(int gadget) {
    if (Gadget* g = Find(gadget))
        g->adapter->ClearItems();
}

int CountGadgetItems(int gadget) {
    Gadget* g = Find(gadget);
    return g ? g->adapter->CountItems() : 0;
}

std::string GetGadgetItemText(int gadget, int item) {
    Gadget* g = Find(gadget);
    return g ? g->adapter->ItemText(item) : std::string();
}

int GetGadgetState(int gadget) {
    Gadget* g = Find(gadget);
    // An unknown gadget gives 0, the same as the first row or an unchecked box, whereas an empty
    // selection gives -1. Use IsGadget to tell them apart.
    return g ? g->adapter->State() : 0;
}

void SetGadgetState(int gadget, int state) {
    if (Gadget* g = Find(gadget))
        g->adapter->SetState(state);
}

std::string GetGadgetText(int gadget) {
    Gadget* g = Find(gadget);
    return g ? g->adapter->Text() : std::string();
}

void SetGadgetText(int gadget, std::string_view text) {
    if (Gadget* g = Find(gadget))
        g->adapter->SetText(text);
}

void DisableGadget(int gadget, bool disabled) {
    if (Gadget* g = Find(gadget))
        g->widget->setEnabled(!disabled);
}

void SetGadgetReadOnly(int gadget, bool readOnly) {
    Gadget* g = Find(gadget);
    if (!g)
        return;
    // StringAdapter has no read-only operation, so an entry field is switched directly and other
    // kinds go through their adapter.
    if (auto* field = qobject_cast<QLineEdit*>(g->widget.data()))
        field->setReadOnly(readOnly);
    else
        g->adapter->SetReadOnly(readOnly);
}

void SetActiveGadget(int gadget) {
    if (Gadget* g = Find(gadget))
        g->widget->setFocus(Qt::OtherFocusReason);
}

int GetActiveGadget() {
    const QWidget* focus = QApplication::focusWidget();
    // The focus may be on a widget inside a gadget, so a gadget also counts as active when it
    // contains the focused widget.
    for (const auto& [number, g] : S().gadgets)
        if (g.widget && (g.widget == focus || g.widget->isAncestorOf(focus)))
            return number;
    return -1;
}

void FocusNextGadget(int window, bool backwards) {
    ToolkitWindow* w = FindWindow(window);
    if (!w)
        return;
    QWidget* from = w->focusWidget() ? w->focusWidget() : w;
    // Along the window's focus chain to the next widget that Tab would stop at.
    QWidget* next = from;
    // The focus chain is a ring, so the search ends at the latest where it began, and the focus
    // then stays put. With A, a disabled B and C, forward from A goes to C and forward from C
    // returns to A. Widgets of other windows are passed over, and so are those with a focus proxy:
    // stepping back from an inner view onto its outer widget would hand the focus straight back.
    do {
        next = backwards ? next->previousInFocusChain() : next->nextInFocusChain();
    } while (next != from && !(next->window() == w && next->isVisible() && next->isEnabled() &&
                               (next->focusPolicy() & Qt::TabFocus) && !next->focusProxy()));
    if (next != from)
        next->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
}

void SetTabOrder(const std::vector<int>& gadgets) {
    QWidget* before = nullptr;
    for (int number : gadgets) {
        QWidget* widget = GadgetID(number);
        if (!widget)
            continue;
        // Missing gadgets are skipped without breaking the chain: for 1, 2, 3 with 2 missing, 1 is
        // linked to 3. The links must be made from first to last, each starting where the one
        // before ended.
        if (before)
            QWidget::setTabOrder(before, widget);
        before = widget;
    }
}

namespace {

// A gadget made of several widgets hands its focus to one inside it (the editor control to its
// text view): that one is what a screen reader comes to, and it carries the gadget's name too.
void SetAccessibleNameOf(QWidget* widget, const QString& name) {
    widget->setAccessibleName(name);
    // A focus proxy outside the widget is left alone, since it is not part of this gadget and has
    // its own name.
    if (QWidget* inner = widget->focusProxy(); inner && widget->isAncestorOf(inner))
        inner->setAccessibleName(name);
}

} // namespace

void SetGadgetAccessibleName(int gadget, std::string_view name) {
    if (QWidget* widget = GadgetID(gadget))
        SetAccessibleNameOf(widget, codepage::ToQString(name));
}

void SetGadgetLabel(int label, int field) {
    auto* text = qobject_cast<QLabel*>(GadgetID(label));
    QWidget* target = GadgetID(field);
    if (!text || !target)
        return;
    // As the label's buddy, the field gets the focus when the label's mnemonic key is pressed.
    text->setBuddy(target);
    // "Имя темы :" is said as "Имя темы".
    QString name = text->text();
    // Only this copy is trimmed, not the label. "&Name :" loses its mnemonic mark, then the colon,
    // then the space that uncovers. The name is taken once, so after changing the label's text
    // this must be called again.
    name.remove(QLatin1Char('&'));
    while (name.endsWith(QLatin1Char(':')) || name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    SetAccessibleNameOf(target, name);
}

void SetGadgetToolTip(int gadget, std::string_view text) {
    if (QWidget* widget = GadgetID(gadget))
        widget->setToolTip(codepage::ToQString(text));
}

void SetGadgetColour(int gadget, ColourRole role, Colour colour) {
    if (Gadget* g = Find(gadget))
        g->adapter->SetColour(g->widget.data(), role, colour);
}

// --- fonts -----------------------------------------------------------------------------------

QFont* LoadFont(int number, std::string_view face, int points, int flags) {
    // Any pointer handed out earlier for this number is invalid from here on.
    S().fonts.erase(number);
    auto font = std::make_unique<QFont>(codepage::ToQString(face));
    // The height is asked for in pixels at the screen's resolution, as points x dpi / 72,
    // rounded like MulDiv.
    double dpi = 96.0;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        dpi = screen->logicalDotsPerInchY();
    // 9 points at 96 dpi give 12 pixels, and 10 points give 13.33, rounded to 13. Qt accepts only
    // sizes above zero, hence the minimum of 1.
    font->setPixelSize(std::max(1, int(std::lround(points * dpi / 72.0))));
    font->setStyleHint(QFont::AnyStyle,
                       (flags & kFontHighQuality) ? QFont::PreferQuality : QFont::PreferDefault);
    QFont* raw = font.get();
    S().fonts[number] = std::move(font);
    return raw;
}

// The map owns the font: the pointer holds until the number is loaded again or freed, or
// FreeAllFonts runs.
QFont* FontID(int number) {
    auto it = S().fonts.find(number);
    return it != S().fonts.end() ? it->second.get() : nullptr;
}

void FreeFont(int number) {
    S().fonts.erase(number);
}

// The widget takes a copy of the font, so freeing or reloading the number later does not change
// gadgets already set; they must be given the new font again. A missing gadget or font changes
// nothing.
void SetGadgetFont(int gadget, int fontNumber) {
    Gadget* g = Find(gadget);
    QFont* font = FontID(fontNumber);
    if (!g || !font)
        return;
    // The editor keeps its colours: they are display formats beside the text, not the text's.
    g->widget->setFont(*font);
}

void FreeAllFonts() {
    S().fonts.clear();
}

} // namespace tk
