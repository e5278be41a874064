/*
 * Runs a search window whose queries are answered in a thread of the panel's own. An edit of the
 * field or a box starts the m_pause timer, which leads to StartSearch; that raises m_generation
 * and leaves one request for WorkerLoop. The answer returns through a queued call to ShowAnswer on
 * the panel's thread, which drops it if the generation has moved on since. m_mutex guards the
 * request and the stop flag shared with the worker, while the widgets and m_rows are touched on
 * the panel's thread alone. A chosen row leaves as the ResultChosen signal, with its index into
 * m_rows.
 */
#include "app/search_panel.h"

#include "base/codepage.h"
#include "base/i18n.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

using i18n::Tr;

namespace app {

namespace {

// A text of the program (Windows-1251, from i18n::Tr) as the widgets show it.
QString Shown(const std::string& ansi) {
    return codepage::ToQString(ansi);
}

// Under this role an item holds its matches as a list of QPoint: x is the start in the text, y the
// length. ShowAnswer writes it and the delegate's paint reads it, so both must change together.
constexpr int kMarksRole = Qt::UserRole + 1;
constexpr int kTextColumn = 3;

// No pause by default: each edit starts its search at once, and cancels the one still running,
// so that an answer is on screen as soon as it is found.
enum { kDefaultPauseMs = 0, kBusyAfterMs = 100 };

// The text column: the line with its matches on a marked background, the rest as the list
// draws any text.
class MarkedTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // The text is taken out before the style draws the item, so the style paints the
        // background and selection only. Left in, it would be drawn twice, once without marks.
        const QString text = opt.text;
        opt.text.clear();
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

        QList<QTextLayout::FormatRange> formats;
        const QVariantList marks = index.data(kMarksRole).toList();
        for (const QVariant& m : marks) {
            const QPoint mark = m.toPoint();
            QTextLayout::FormatRange range;
            range.start = mark.x();
            range.length = mark.y();
            range.format.setBackground(QColor(255, 214, 102));
            range.format.setForeground(QColor(0, 0, 0));
            range.format.setFontWeight(QFont::Bold);
            formats.append(range);
        }
        QTextLayout layout(text, opt.font);
        QTextOption textOption;
        textOption.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(textOption);
        layout.setFormats(formats);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid())
            line.setLineWidth(1e6);
        layout.endLayout();

        // The layout's line is far wider than any column, so the clip is what keeps a long text
        // inside its cell.
        const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
        painter->save();
        painter->setClipRect(area);
        // This pen colours the unmarked text only; the marks bring their own black on yellow and
        // so look the same on a selected row.
        painter->setPen(opt.palette.color(QPalette::Normal, opt.state & QStyle::State_Selected
                                                                ? QPalette::HighlightedText
                                                                : QPalette::Text));
        // Centres the line in the cell: 20 pixels of cell and 14 of line leave 3 above the text.
        const qreal top = area.top() + (area.height() - (line.isValid() ? line.height() : 0)) / 2;
        layout.draw(painter, QPointF(area.left(), top));
        painter->restore();
    }
};

} // namespace

SearchPanel::SearchPanel(SearchFunction search, QWidget* parent)
    : QWidget(parent), m_search(std::move(search)) {
    setWindowFlag(Qt::Window);
    setWindowTitle(Shown(Tr("Search", "Поиск")));

    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(Shown(Tr("Search", "Текст для поиска в именах и текстах записей")));
    m_field->setClearButtonEnabled(true);
    m_wholeWord = new QCheckBox(Shown(Tr("Search", "Слово целиком")), this);
    m_vocabulary = new QCheckBox(Shown(Tr("Search", "Только слова PureBasic")), this);

    m_list = new QTreeWidget(this);
    m_list->setColumnCount(4);
    m_list->setHeaderLabels({Shown(Tr("Search", "Группа")), Shown(Tr("Search", "Запись")),
                             Shown(Tr("Search", "Строка")), Shown(Tr("Search", "Текст"))});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The view does not take ownership of a delegate; its parent, the list, deletes it.
    m_list->setItemDelegateForColumn(kTextColumn, new MarkedTextDelegate(m_list));
    m_list->header()->setStretchLastSection(true);

    m_status = new QLabel(this);
    m_progress = new QProgressBar(this);
    m_progress->hide();

    auto* options = new QHBoxLayout;
    options->addWidget(m_wholeWord);
    options->addWidget(m_vocabulary);
    options->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_field);
    layout->addLayout(options);
    layout->addWidget(m_list, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(m_progress);
    layout->addLayout(bottom);
    resize(760, 480);

    m_pause = new QTimer(this);
    // Starting a running timer begins its interval anew, so edits that follow each other within
    // the pause lead to one search, after the last of them.
    m_pause->setSingleShot(true);
    m_pause->setInterval(kDefaultPauseMs);
    connect(m_pause, &QTimer::timeout, this, &SearchPanel::StartSearch);
    m_busy = new QTimer(this);
    m_busy->setSingleShot(true);
    m_busy->setInterval(kBusyAfterMs);
    // m_shown lags behind m_generation exactly while an answer is outstanding. An answer shown
    // within kBusyAfterMs stops this timer, so a quick search never shows the notice.
    connect(m_busy, &QTimer::timeout, this, [this] {
        if (m_shown != m_generation.load())
            m_status->setText(Shown(Tr("Search", "Идёт поиск…")));
    });
    connect(m_field, &QLineEdit::textChanged, this, [this] { m_pause->start(); });
    connect(m_wholeWord, &QCheckBox::toggled, this, [this] { m_pause->start(); });
    connect(m_vocabulary, &QCheckBox::toggled, this, [this] { m_pause->start(); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { Choose(m_list->indexOfTopLevelItem(item)); });
    // The field and the list pass their keys through eventFilter first, so the field can move the
    // list's current row without losing the focus.
    m_field->installEventFilter(this);
    m_list->installEventFilter(this);
    setFocusProxy(m_field);

    // Started last, when everything the loop uses is in place.
    m_worker = std::thread([this] { WorkerLoop(); });
}

SearchPanel::~SearchPanel() {
    {
        // The flag is set under the mutex, or the worker could test it, miss the change and then
        // sleep through the notification.
        std::lock_guard lock(m_mutex);
        m_stop = true;
        ++m_generation; // the running search, if any, is cancelled
    }
    m_wake.notify_all();
    // Waits until m_search returns, which takes as long as the search needs to notice the
    // cancellation.
    m_worker.join();
}

void SearchPanel::SetPause(int milliseconds) {
    m_pause->setInterval(milliseconds);
}

// The bar shows only for 0 <= done < total: 3 of 40 shows it, while 40 of 40 and 0 of 0 hide it.
void SearchPanel::SetProgress(int done, int total) {
    const bool show = total > 0 && done >= 0 && done < total;
    m_progress->setVisible(show);
    if (show) {
        // The range goes first, because QProgressBar ignores a value outside its current range.
        m_progress->setRange(0, total);
        m_progress->setValue(done);
    }
}

// Asks the same query again even if nothing was typed, as is needed when the index has changed.
// Stopping the pause keeps a pending edit from starting a second search.
void SearchPanel::Refresh() {
    m_pause->stop();
    StartSearch();
}

int SearchPanel::RowCount() const {
    return int(m_rows.size());
}

// The index must lie in 0 to RowCount() - 1. The reference holds only until the next answer
// replaces m_rows.
const SearchRow& SearchPanel::Row(int index) const {
    return m_rows.at(index);
}

int SearchPanel::CurrentRow() const {
    QTreeWidgetItem* item = m_list->currentItem();
    return item ? m_list->indexOfTopLevelItem(item) : -1;
}

SearchQuery SearchPanel::CurrentQuery() const {
    return {m_field->text(), m_wholeWord->isChecked(), m_vocabulary->isChecked()};
}

QString SearchPanel::StatusText() const {
    return m_status->text();
}

// Only the newest query counts. If search 5 is running and 6 is waiting, query 7 cancels 5 through
// the generation and overwrites 6 in m_request.
void SearchPanel::StartSearch() {
    const SearchQuery query = CurrentQuery();
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(m_mutex);
        generation = ++m_generation;
        if (!query.Text.isEmpty())
            m_request.emplace(generation, query);
        else
            m_request.reset();
    }
    // An empty query never reaches the worker: the raised generation cancels what is running, and
    // the list is cleared here at once.
    if (query.Text.isEmpty()) {
        ShowAnswer(generation, {});
        return;
    }
    m_busy->start();
    m_wake.notify_one();
}

void SearchPanel::WorkerLoop() {
    for (;;) {
        std::pair<std::uint64_t, SearchQuery> request;
        {
            std::unique_lock lock(m_mutex);
            // The condition also catches a request left while the worker was busy searching, whose
            // notification nobody was waiting for.
            m_wake.wait(lock, [this] { return m_stop || m_request.has_value(); });
            if (m_stop)
                return;
            request = std::move(*m_request);
            m_request.reset();
        }
        const std::uint64_t generation = request.first;
        const auto cancelled = [this, generation] { return m_generation.load() != generation; };
        // Runs without the mutex, so StartSearch can replace the request and cancel this search
        // while it is still going on. m_search must therefore bear being called from this thread.
        SearchAnswer answer = m_search(request.second, cancelled);
        if (cancelled())
            continue;
        // Delivered on the panel's thread; dropped with the panel if it is gone by then (the
        // destructor joins this thread first, so nothing is posted after it).
        QMetaObject::invokeMethod(
            this,
            [this, generation, answer = std::move(answer)] { ShowAnswer(generation, answer); },
            Qt::QueuedConnection);
    }
}

// The font is kept for the items of later answers and also given to those already listed.
void SearchPanel::SetTextFont(const QFont& font) {
    m_textFont = font;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        m_list->topLevelItem(i)->setFont(kTextColumn, font);
}

void SearchPanel::ShowAnswer(std::uint64_t generation, const SearchAnswer& answer) {
    // Checked again here, since the query may have changed between the worker's posting and this
    // call.
    if (generation != m_generation.load())
        return;
    m_shown = generation;
    m_busy->stop();
    m_list->clear();
    // Rows beyond kMaxRows are cut off, but the status below still counts them from the answer.
    m_rows = answer.Rows.mid(0, kMaxRows);
    QList<QTreeWidgetItem*> items;
    items.reserve(m_rows.size());
    for (const SearchRow& row : m_rows) {
        auto* item = new QTreeWidgetItem;
        item->setText(0, row.Group);
        item->setText(1, row.Name);
        if (row.Line > 0)
            item->setText(2, QString::number(row.Line));
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(kTextColumn, row.Text);
        if (m_textFont)
            item->setFont(kTextColumn, *m_textFont);
        QVariantList marks;
        for (const SearchRow::Mark& m : row.Marks)
            marks.append(QPoint(m.Start, m.Length));
        item->setData(kTextColumn, kMarksRole, marks);
        items.append(item);
    }
    // The items stand in the order of m_rows, so a position in the list is also the index for
    // Row() and ResultChosen. The list owns them from here on.
    m_list->addTopLevelItems(items);
    // Group, record and line number whole; the line takes what is left.
    for (int column = 0; column < kTextColumn; ++column)
        m_list->resizeColumnToContents(column);
    if (!items.isEmpty())
        m_list->setCurrentItem(items.first());

    QStringList status;
    if (!answer.Status.isEmpty())
        status << answer.Status;
    if (!CurrentQuery().Text.isEmpty()) {
        if (answer.Rows.isEmpty())
            status << Shown(Tr("Search", "Ничего не найдено"));
        else if (answer.Rows.size() > kMaxRows)
            status << Shown(Tr("Search", "Показаны первые %1 из %2"))
                          .arg(kMaxRows)
                          .arg(answer.Rows.size());
        else
            status << Shown(Tr("Search", "Найдено: %1")).arg(answer.Rows.size());
    }
    m_status->setText(status.join(QStringLiteral(" · ")));

    // Sent once rows, list and status all belong to the new answer.
    emit Answered();
    if (m_chooseWhenAnswered) {
        // Cleared before the call, because ChooseCurrent sets it again if yet another search has
        // been started meanwhile.
        m_chooseWhenAnswered = false;
        ChooseCurrent();
    }
}

void SearchPanel::MoveCurrent(int step) {
    const int n = RowCount();
    if (n == 0)
        return;
    const int current = CurrentRow();
    // Stops at the ends instead of wrapping: among 10 rows, a page of 5 down from row 8 gives 13
    // and is held at 9. With no current row, any step goes to the first.
    const int next = std::clamp(current < 0 ? 0 : current + step, 0, n - 1);
    m_list->setCurrentItem(m_list->topLevelItem(next));
}

// An index out of range is ignored, which covers an empty list too. The row becomes current before
// the signal, so ChooseNext continues from it.
void SearchPanel::Choose(int index) {
    if (index < 0 || index >= RowCount())
        return;
    m_list->setCurrentItem(m_list->topLevelItem(index));
    emit ResultChosen(index);
}

void SearchPanel::ChooseCurrent() {
    if (m_pause->isActive() || m_shown != m_generation.load()) {
        // The answer to what was typed is still to come: choose from it.
        if (m_pause->isActive())
            Refresh();
        m_chooseWhenAnswered = true;
        return;
    }
    Choose(CurrentRow() < 0 ? 0 : CurrentRow());
}

// Wraps around: after row 4 of 5 comes row 0. It chooses from the rows on screen, without waiting
// for a pending answer as ChooseCurrent does.
void SearchPanel::ChooseNext() {
    const int n = RowCount();
    if (n > 0)
        Choose(CurrentRow() < 0 ? 0 : (CurrentRow() + 1) % n);
}

void SearchPanel::ChoosePrevious() {
    const int n = RowCount();
    // Adding n keeps the left side of % from going negative: from row 0 of 5, (0 + 5 - 1) % 5
    // gives 4.
    if (n > 0)
        Choose(CurrentRow() < 0 ? n - 1 : (CurrentRow() + n - 1) % n);
}

bool SearchPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ChooseCurrent();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Only the field's keys are redirected; in the list they keep their usual effect.
        if (watched == m_field) {
            // sizeHintForRow gives -1 for an empty list, hence the inner bound on the divisor; the
            // outer one makes a page at least one row. A 400 pixel view with rows of 20 pages by
            // 20.
            const int page =
                std::max(1, m_list->viewport()->height() / std::max(1, m_list->sizeHintForRow(0)));
            const int step = key->key() == Qt::Key_Up       ? -1
                             : key->key() == Qt::Key_Down   ? 1
                             : key->key() == Qt::Key_PageUp ? -page
                                                            : page;
            MoveCurrent(step);
            return true;
        }
        break;
    case Qt::Key_F3:
        if (key->modifiers() & Qt::ShiftModifier)
            ChoosePrevious();
        else
            ChooseNext();
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Serves Escape and F3 when the focus is on a child without the event filter, such as a check box
// that passes the key up.
void SearchPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_F3) {
        if (event->modifiers() & Qt::ShiftModifier)
            ChoosePrevious();
        else
            ChooseNext();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace app
