#include "app/search_actions.h"
#include "app/search_actions_testing.h"

#include "app/find_bar.h"
#include "app/main_window.h"
#include "app/notebook_session.h"
#include "app/program_state.h"
#include "app/record_actions.h"
#include "app/search_panel.h"
#include "app/search_rows.h"
#include "base/codepage.h"
#include "base/i18n.h"
#include "editor/rich_edit.h"
#include "session/notebook_location.h"
#include "store/search_index.h"
#include "store/search_index_testing.h"
#include "toolkit/toolkit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QTextBlock>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

using codepage::Ansi;
using i18n::Tr;

namespace app {
namespace {

// --- the index -------------------------------------------------------------------------------

// A progress bar only for an indexing the user would otherwise wait for without a sign.
constexpr int kProgressAfterMs = 1000;
constexpr int kProgressTickMs = 100;
// A change handed to the index is in it a few milliseconds later; the open search window asks
// again after this pause.
constexpr int kRefreshAfterChangeMs = 150;

std::shared_ptr<store::SearchIndex> CurrentIndex() {
    std::lock_guard lock(State().search.indexMutex);
    return State().search.index;
}

void SetIndex(std::shared_ptr<store::SearchIndex> index) {
    std::shared_ptr<store::SearchIndex> old;
    {
        std::lock_guard lock(State().search.indexMutex);
        old = std::exchange(State().search.index, std::move(index));
    }
    // old goes here, or with the last query still running on it.
}

std::string BodyPathOf(std::string_view name) {
    return CurrentNotebook().BodyPath(name);
}

// The notebook's records (its folder is absolute, and so are the body files' paths). The index
// is read without its lock, which the program's own calls on the notebook must find free while
// the search reads a large notebook in its thread.
std::vector<store::SearchRecord> ReadRecords(const store::Notebook& notebook) {
    std::vector<store::SearchRecord> records;
    if (auto all = notebook.AllRecordsUnlocked()) {
        records.reserve(all.value().size());
        for (const store::RecordFile& r : all.value())
            records.push_back({r.record.id.group, r.record.name, r.bodyPath});
    }
    return records;
}

store::SearchRecord RecordOf(std::string_view group, std::string_view name) {
    return {std::string(group), std::string(name), BodyPathOf(name)};
}

// --- the search window -----------------------------------------------------------------------

app::SearchAnswer SearchCurrentIndex(const app::SearchQuery& query,
                                     const std::function<bool()>& cancelled) {
    const std::shared_ptr<const store::SearchIndex> index = CurrentIndex();
    if (!index)
        return {};
    return SearchFunctionOver(*index)(query, cancelled);
}

app::SearchPanel* Panel() {
    if (!State().search.panel) {
        // A tool window of MainWindow: it stays above it, also once a chosen result has
        // brought MainWindow to the front. It first opens over the middle of MainWindow.
        State().search.panel = new app::SearchPanel(SearchCurrentIndex);
        State().search.panel->setWindowFlag(Qt::Tool);
        if (const QWidget* main = tk::WindowID(MainWindow))
            State().search.panel->move(main->frameGeometry().center() -
                                       State().search.panel->rect().center());
        QObject::connect(State().search.panel, &app::SearchPanel::ResultChosen,
                         State().search.panel, [](int row) {
                             const QVariant data = State().search.panel->Row(row).Data;
                             if (!data.canConvert<SearchTarget>())
                                 return;
                             State().search.chosen = data.value<SearchTarget>();
                             tk::PostGadgetEvent(SearchResultEvent);
                         });
    }
    return State().search.panel;
}

void RefreshSoon() {
    if (State().search.panel && State().search.panel->isVisible() &&
        !State().search.panel->CurrentQuery().Text.isEmpty())
        QTimer::singleShot(kRefreshAfterChangeMs, State().search.panel, [] {
            if (State().search.panel)
                State().search.panel->Refresh();
        });
}

void ShowProgress() {
    const std::shared_ptr<store::SearchIndex> index = CurrentIndex();
    const store::SearchProgress progress = index ? index->Progress() : store::SearchProgress{};
    const bool shown = progress.Indexing && State().search.indexingClock.isValid() &&
                       State().search.indexingClock.elapsed() >= kProgressAfterMs;
    if (State().search.panel)
        State().search.panel->SetProgress(shown ? progress.Done : 0, shown ? progress.Total : 0);
    if (progress.Indexing)
        return;
    if (State().search.progressTimer)
        State().search.progressTimer->stop();
    if (State().search.awaitingFirstIndex) {
        // What was found while the records were still coming in may be short of hits.
        State().search.awaitingFirstIndex = false;
        if (State().search.panel && State().search.panel->isVisible() &&
            !State().search.panel->CurrentQuery().Text.isEmpty())
            State().search.panel->Refresh();
    }
}

void WatchProgress() {
    if (!qApp)
        return;
    if (!State().search.progressTimer) {
        State().search.progressTimer = new QTimer(qApp);
        State().search.progressTimer->setInterval(kProgressTickMs);
        QObject::connect(State().search.progressTimer, &QTimer::timeout,
                         State().search.progressTimer, ShowProgress);
    }
    State().search.progressTimer->start();
    ShowProgress();
}

// --- the bars below the editor ---------------------------------------------------------------

editor::RichEdit* Editor() {
    return qobject_cast<editor::RichEdit*>(tk::GadgetID(NoteEditor));
}

// While a bar is open, NoteEditor gives up the bar's height at its bottom and keeps its place;
// the bar takes exactly that strip, so nothing overlaps. When the window's layout moves or
// resizes the editor, the strip follows.
class BelowEditor : public QObject {
public:
    explicit BelowEditor(QWidget* editor) : QObject(editor), m_editor(editor) {
        editor->installEventFilter(this);
    }

    void Show(QWidget* bar) {
        if (!m_bar)
            m_full = m_editor->geometry();
        m_bar = bar;
        Place();
    }

    void Release(QWidget* bar) {
        if (!m_bar || m_bar != bar)
            return;
        m_bar = nullptr;
        Set(m_full);
    }

    // The bar's rows changed (find, then replace).
    void Place() {
        if (!m_bar)
            return;
        const int height = std::min(m_bar->sizeHint().height(), m_full.height() / 2);
        Set(QRect(m_full.x(), m_full.y(), m_full.width(), m_full.height() - height));
        m_bar->setGeometry(m_full.x(), m_full.y() + m_full.height() - height, m_full.width(),
                           height);
        m_bar->raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A geometry other than the one set here comes from the window's layout, which gives
        // the editor its whole area. (The events of a geometry set here may arrive later.)
        if (watched == m_editor && m_bar &&
            (event->type() == QEvent::Resize || event->type() == QEvent::Move) &&
            m_editor->geometry() != m_set) {
            m_full = m_editor->geometry();
            Place();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Set(const QRect& rect) {
        m_set = rect;
        m_editor->setGeometry(rect);
    }

    QPointer<QWidget> m_editor;
    QPointer<QWidget> m_bar;
    QRect m_full; // the editor's area with the bar closed
    QRect m_set;  // the editor's geometry as set here last
};

BelowEditor* Below() {
    return static_cast<BelowEditor*>(State().search.belowEditor.data());
}

void ActivateMainWindow() {
    if (QWidget* window = tk::WindowID(MainWindow)) {
        window->raise();
        window->activateWindow();
    }
}

// --- choosing a result -----------------------------------------------------------------------

int ItemIndex(int gadget, std::string_view text) {
    for (int i = 0; i < tk::CountGadgetItems(gadget); ++i)
        if (tk::GetGadgetItemText(gadget, i) == text)
            return i;
    return -1;
}

// Selects the result's group and opens its record, the unsaved edits settled first as for any
// open. The match is selected by the event posted here: its iteration's cycle colours the
// opened text first, which would otherwise turn the selection into a caret.
bool OpenChosenResult() {
    if (!State().search.chosen)
        return true;
    const SearchTarget target = *State().search.chosen;
    State().search.chosen.reset();

    const int group = ItemIndex(GroupCombo, target.Group);
    if (group >= 0 || target.Group.empty()) {
        // The records before the first group line show while GroupCombo shows none.
        tk::SetGadgetState(GroupCombo, group);
        RefreshRecordList();
    }
    const int row = group >= 0 || target.Group.empty() ? ItemIndex(RecordList, target.Name) : -1;
    if (row < 0) {
        tk::MessageRequester(
            "Codalune",
            i18n::Format(Tr("Search", "Этой записи больше нет в записной книжке: %1"),
                         {i18n::Quoted(target.Name)}),
            tk::MB_OK | tk::MB_ICONINFORMATION);
        if (State().search.panel)
            State().search.panel->Refresh();
        return true;
    }
    tk::SetGadgetState(RecordList, row);
    if (OpenRecord() == AfterOpen::EndProgram)
        return false;
    // Held back: the old record's edits could not be saved and are still there.
    if (CurrentRecordFile() != target.Name + store::kRecordFileSuffix || HasUnsavedEdits())
        return true;
    State().search.toSelect = target;
    tk::PostGadgetEvent(SelectMatchEvent);
    ActivateMainWindow();
    return true;
}

void SelectChosenMatch() {
    if (!State().search.toSelect)
        return;
    const SearchTarget target = *State().search.toSelect;
    State().search.toSelect.reset();
    editor::RichEdit* editor = Editor();
    if (!editor || CurrentRecordFile() != target.Name + store::kRecordFileSuffix)
        return;
    // The body may have changed on the disk since it was indexed: stay inside the text.
    const int end = editor->EndPosition();
    const int from = target.Line > 0 ? std::clamp(target.Offset, 0, end) : 0;
    const int to = target.Line > 0 ? std::clamp(target.Offset + target.Length, from, end) : 0;
    editor->SetSelection(from, to);
    editor->CentreCaret();
    tk::SetActiveGadget(NoteEditor);
}

// --- the commands ----------------------------------------------------------------------------

void OpenBar(bool replace) {
    app::FindBar* bar = MainFindBar();
    if (!bar || !Below())
        return;
    if (app::GoToLineBar* go = MainGoToLineBar(); go && go->isVisible())
        go->Close();
    if (replace)
        bar->OpenReplace();
    else
        bar->OpenFind();
    Below()->Show(bar);
}

void StepHit(bool forward) {
    app::FindBar* bar = MainFindBar();
    if (bar && bar->isVisible()) {
        forward ? bar->FindNext() : bar->FindPrevious();
        return;
    }
    if (State().search.panel && State().search.panel->isVisible() &&
        State().search.panel->RowCount() > 0) {
        forward ? State().search.panel->ChooseNext() : State().search.panel->ChoosePrevious();
        return;
    }
    OpenFindBar();
}

} // namespace

bool IsSearchEvent(int gadget) {
    return gadget >= kFirstSearchEvent && gadget <= kLastSearchEvent;
}

bool RunSearchEvent(int gadget) {
    switch (gadget) {
    case SearchResultEvent:
        return OpenChosenResult();
    case SelectMatchEvent:
        SelectChosenMatch();
        break;
    default:
        break;
    }
    return true;
}

// --- the index -------------------------------------------------------------------------------

void StartNotebookSearch() {
    // A choice made in the notebook left behind leads nowhere in this one.
    State().search.chosen.reset();
    State().search.toSelect.reset();
    const store::Notebook& notebook = CurrentNotebook();
    std::filesystem::path file = store::SearchIndex::CacheFileFor(notebook.Folder());
    if (!State().search.cacheFolder.empty())
        file = State().search.cacheFolder / file.filename();

    // The records are read by the index's worker, not here: in a large notebook that takes
    // longer than the window may stand still.
    auto index = std::make_shared<store::SearchIndex>(file);
    index->Open([notebook] { return ReadRecords(notebook); });
    SetIndex(std::move(index));
    State().search.indexingClock.start();
    State().search.awaitingFirstIndex = true;
    WatchProgress();
    if (State().search.panel)
        State().search.panel->Refresh();
}

void FollowNotebookWithSearch() {
    if (NotebookSearchRunning())
        StartNotebookSearch();
}

void StopNotebookSearch() {
    State().search.chosen.reset();
    State().search.toSelect.reset();
    delete State().search.panel.data(); // waits for its query
    delete State().search.progressTimer.data();
    SetIndex(nullptr);
    State().search.awaitingFirstIndex = false;
}

bool NotebookSearchRunning() {
    return CurrentIndex() != nullptr;
}

void UseSearchCacheFolder(const std::filesystem::path& folder) {
    State().search.cacheFolder = folder;
}

void WaitForSearchIndex() {
    if (const auto index = CurrentIndex())
        store::SearchIndexTesting::WaitUntilIdle(*index);
}

void SearchHears(const session::RecordChange& change) {
    using Kind = session::RecordChange::Kind;
    if (change.kind == Kind::NotebookChanged || change.kind == Kind::GroupsChanged) {
        FollowNotebookWithSearch();
        return;
    }
    const auto index = CurrentIndex();
    if (!index)
        return;
    switch (change.kind) {
    case Kind::Saved:
    case Kind::ChangedOutside:
        index->BodySaved(change.name, BodyPathOf(change.name));
        break;
    case Kind::Created:
        index->RecordChanged(RecordOf(change.group, change.name));
        break;
    case Kind::Deleted:
        index->RecordRemoved(change.group, change.name);
        break;
    case Kind::Renamed:
    case Kind::Moved:
        index->RecordRenamed(change.oldGroup, change.oldName, RecordOf(change.group, change.name));
        break;
    default:
        return; // nothing the index holds
    }
    RefreshSoon();
}

// --- MainWindow's side -----------------------------------------------------------------------

void CreateSearchGadgets() {
    editor::RichEdit* editor = Editor();
    QWidget* window = tk::WindowID(MainWindow);
    if (!editor || !window)
        return;
    auto* bar = new app::FindBar(editor);
    tk::AdoptGadget(FindBarGadget, bar, 0, 0, 0, 0);
    bar->hide();
    auto* go = new app::GoToLineBar(editor);
    tk::AdoptGadget(GoToLineGadget, go, 0, 0, 0, 0);
    go->hide();
    State().search.belowEditor = new BelowEditor(editor);
    QObject::connect(bar, &app::FindBar::Closed, bar, [bar] {
        if (Below())
            Below()->Release(bar);
    });
    QObject::connect(go, &app::GoToLineBar::Closed, go, [go] {
        if (Below())
            Below()->Release(go);
    });
}

void OpenSearchWindow() {
    app::SearchPanel* panel = Panel();
    // A word selected in the record is what the user wants to look for.
    if (const editor::RichEdit* editor = Editor()) {
        const QString selected = editor->SelectionText();
        if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator) &&
            !selected.contains(QChar::LineSeparator))
            panel->Field()->setText(selected);
    }
    if (const editor::RichEdit* editor = Editor())
        panel->SetTextFont(editor->font());
    if (QWidget* main = tk::WindowID(MainWindow)) {
        panel->winId(); // its window exists, to be given its owner
        panel->windowHandle()->setTransientParent(main->windowHandle());
    }
    panel->show();
    panel->raise();
    panel->activateWindow();
    panel->Field()->setFocus();
    panel->Field()->selectAll();
    WatchProgress();
}

void OpenFindBar() {
    OpenBar(false);
}

void OpenReplaceBar() {
    OpenBar(true);
}

void OpenGoToLineBar() {
    app::GoToLineBar* go = MainGoToLineBar();
    if (!go || !Below())
        return;
    if (app::FindBar* bar = MainFindBar(); bar && bar->isVisible())
        bar->Close();
    go->Open();
    Below()->Show(go);
}

void FindNextHit() {
    StepHit(true);
}

void FindPreviousHit() {
    StepHit(false);
}

FindBarKeeper::FindBarKeeper() {
    const app::FindBar* bar = MainFindBar();
    QWidget* focus = QApplication::focusWidget();
    const editor::RichEdit* editor = Editor();
    if (!bar || !editor || !bar->isVisible() || !focus || !bar->isAncestorOf(focus))
        return;
    m_keep = true;
    m_focus = focus;
    const editor::RichEdit::CharRange caret = editor->Caret();
    m_anchor = caret.cpMin;
    m_position = caret.cpMax;
}

FindBarKeeper::~FindBarKeeper() {
    if (!m_keep)
        return;
    if (editor::RichEdit* editor = Editor()) {
        const editor::RichEdit::CharRange caret = editor->Caret();
        if (caret.cpMin != m_anchor || caret.cpMax != m_position)
            editor->SetSelection(m_anchor, m_position);
    }
    if (m_focus && QApplication::focusWidget() != m_focus)
        m_focus->setFocus(Qt::OtherFocusReason);
}

app::SearchPanel* SearchWindowPanel() {
    return State().search.panel;
}

app::FindBar* MainFindBar() {
    return qobject_cast<app::FindBar*>(tk::GadgetID(FindBarGadget));
}

app::GoToLineBar* MainGoToLineBar() {
    return qobject_cast<app::GoToLineBar*>(tk::GadgetID(GoToLineGadget));
}

} // namespace app
