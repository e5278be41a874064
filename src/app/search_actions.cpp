#include "app/search_actions.h"

#include "app/find_bar.h"
#include "app/main_window.h"
#include "app/notebook_session.h"
#include "app/record_actions.h"
#include "app/search_panel.h"
#include "app/search_rows.h"
#include "base/codepage.h"
#include "base/i18n.h"
#include "editor/rich_edit.h"
#include "store/search_index.h"
#include "toolkit/toolkit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QTextBlock>
#include <QTimer>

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

// The index of the notebook open now. The search window's thread takes its own reference for
// each query, so the index of a notebook left behind lives until the query that uses it ends.
std::mutex g_indexMutex;
std::shared_ptr<store::SearchIndex> g_index;
std::filesystem::path g_cacheFolder;

QElapsedTimer g_indexingClock;
bool g_awaitingFirstIndex = false;
QPointer<QTimer> g_progressTimer;
// A progress bar only for an indexing the user would otherwise wait for without a sign.
constexpr int kProgressAfterMs = 1000;
constexpr int kProgressTickMs = 100;
// A change handed to the index is in it a few milliseconds later; the open search window asks
// again after this pause.
constexpr int kRefreshAfterChangeMs = 150;

std::shared_ptr<store::SearchIndex> CurrentIndex() {
    std::lock_guard lock(g_indexMutex);
    return g_index;
}

void SetIndex(std::shared_ptr<store::SearchIndex> index) {
    std::shared_ptr<store::SearchIndex> old;
    {
        std::lock_guard lock(g_indexMutex);
        old = std::exchange(g_index, std::move(index));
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

QPointer<app::SearchPanel> g_panel;
std::optional<SearchTarget> g_chosen;   // the row chosen, until its event is handled
std::optional<SearchTarget> g_toSelect; // the match to select once its record is coloured

app::SearchAnswer SearchCurrentIndex(const app::SearchQuery& query,
                                     const std::function<bool()>& cancelled) {
    const std::shared_ptr<const store::SearchIndex> index = CurrentIndex();
    if (!index)
        return {};
    return SearchFunctionOver(*index)(query, cancelled);
}

app::SearchPanel* Panel() {
    if (!g_panel) {
        // A window of its own, without owner like the new-record window: a chosen result
        // brings MainWindow to the front, where nothing of the search window hides the match.
        // It first opens over the middle of MainWindow.
        g_panel = new app::SearchPanel(SearchCurrentIndex);
        if (const QWidget* main = tk::WindowID(MainWindow))
            g_panel->move(main->frameGeometry().center() - g_panel->rect().center());
        QObject::connect(g_panel, &app::SearchPanel::ResultChosen, g_panel, [](int row) {
            const QVariant data = g_panel->Row(row).Data;
            if (!data.canConvert<SearchTarget>())
                return;
            g_chosen = data.value<SearchTarget>();
            tk::PostGadgetEvent(SearchResultEvent);
        });
    }
    return g_panel;
}

void RefreshSoon() {
    if (g_panel && g_panel->isVisible() && !g_panel->CurrentQuery().Text.isEmpty())
        QTimer::singleShot(kRefreshAfterChangeMs, g_panel, [] {
            if (g_panel)
                g_panel->Refresh();
        });
}

void ShowProgress() {
    const std::shared_ptr<store::SearchIndex> index = CurrentIndex();
    const store::SearchProgress progress = index ? index->Progress() : store::SearchProgress{};
    const bool shown = progress.Indexing && g_indexingClock.isValid() &&
                       g_indexingClock.elapsed() >= kProgressAfterMs;
    if (g_panel)
        g_panel->SetProgress(shown ? progress.Done : 0, shown ? progress.Total : 0);
    if (progress.Indexing)
        return;
    if (g_progressTimer)
        g_progressTimer->stop();
    if (g_awaitingFirstIndex) {
        // What was found while the records were still coming in may be short of hits.
        g_awaitingFirstIndex = false;
        if (g_panel && g_panel->isVisible() && !g_panel->CurrentQuery().Text.isEmpty())
            g_panel->Refresh();
    }
}

void WatchProgress() {
    if (!qApp)
        return;
    if (!g_progressTimer) {
        g_progressTimer = new QTimer(qApp);
        g_progressTimer->setInterval(kProgressTickMs);
        QObject::connect(g_progressTimer, &QTimer::timeout, g_progressTimer, ShowProgress);
    }
    g_progressTimer->start();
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

QPointer<BelowEditor> g_belowEditor;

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

std::string Quoted(std::string_view text) {
    return Ansi(u8"«") + std::string(text) + Ansi(u8"»");
}

// Selects the result's group and opens its record, the unsaved edits settled first as for any
// open. The match is selected by the event posted here: its iteration's cycle colours the
// opened text first, which would otherwise turn the selection into a caret.
bool OpenChosenResult() {
    if (!g_chosen)
        return true;
    const SearchTarget target = *g_chosen;
    g_chosen.reset();

    const int group = ItemIndex(GroupCombo, target.Group);
    if (group >= 0 || target.Group.empty()) {
        // The records before the first group line show while GroupCombo shows none.
        tk::SetGadgetState(GroupCombo, group);
        RefreshRecordList();
    }
    const int row = group >= 0 || target.Group.empty() ? ItemIndex(RecordList, target.Name) : -1;
    if (row < 0) {
        tk::MessageRequester("Codalune",
                             Tr("Search", "Этой записи больше нет в записной книжке: ") +
                                 Quoted(target.Name),
                             tk::MB_OK | tk::MB_ICONINFORMATION);
        if (g_panel)
            g_panel->Refresh();
        return true;
    }
    tk::SetGadgetState(RecordList, row);
    if (OpenRecord() == AfterOpen::EndProgram)
        return false;
    // Held back: the old record's edits could not be saved and are still there.
    if (CurrentRecordFile() != target.Name + store::kRecordFileSuffix || HasUnsavedEdits())
        return true;
    g_toSelect = target;
    tk::PostGadgetEvent(SelectMatchEvent);
    ActivateMainWindow();
    return true;
}

void SelectChosenMatch() {
    if (!g_toSelect)
        return;
    const SearchTarget target = *g_toSelect;
    g_toSelect.reset();
    editor::RichEdit* editor = Editor();
    if (!editor || CurrentRecordFile() != target.Name + store::kRecordFileSuffix)
        return;
    // The body may have changed on the disk since it was indexed: stay inside the text.
    const int end = editor->EndPosition();
    const int from = target.Line > 0 ? std::clamp(target.Offset, 0, end) : 0;
    const int to = target.Line > 0 ? std::clamp(target.Offset + target.Length, from, end) : 0;
    editor->SetSelection(from, to);
    editor->centerCursor();
    tk::SetActiveGadget(NoteEditor);
}

// --- the commands ----------------------------------------------------------------------------

void OpenBar(bool replace) {
    app::FindBar* bar = MainFindBar();
    if (!bar || !g_belowEditor)
        return;
    if (app::GoToLineBar* go = MainGoToLineBar(); go && go->isVisible())
        go->Close();
    if (replace)
        bar->OpenReplace();
    else
        bar->OpenFind();
    g_belowEditor->Show(bar);
}

void StepHit(bool forward) {
    app::FindBar* bar = MainFindBar();
    if (bar && bar->isVisible()) {
        forward ? bar->FindNext() : bar->FindPrevious();
        return;
    }
    if (g_panel && g_panel->isVisible() && g_panel->RowCount() > 0) {
        forward ? g_panel->ChooseNext() : g_panel->ChoosePrevious();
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
    g_chosen.reset();
    g_toSelect.reset();
    const store::Notebook& notebook = CurrentNotebook();
    std::filesystem::path file = store::SearchIndex::CacheFileFor(notebook.Folder());
    if (!g_cacheFolder.empty())
        file = g_cacheFolder / file.filename();

    // The records are read by the index's worker, not here: in a large notebook that takes
    // longer than the window may stand still.
    auto index = std::make_shared<store::SearchIndex>(file);
    index->Open([notebook] { return ReadRecords(notebook); });
    SetIndex(std::move(index));
    g_indexingClock.start();
    g_awaitingFirstIndex = true;
    WatchProgress();
    if (g_panel)
        g_panel->Refresh();
}

void FollowNotebookWithSearch() {
    if (NotebookSearchRunning())
        StartNotebookSearch();
}

void StopNotebookSearch() {
    g_chosen.reset();
    g_toSelect.reset();
    delete g_panel.data(); // waits for its query
    delete g_progressTimer.data();
    SetIndex(nullptr);
    g_awaitingFirstIndex = false;
}

bool NotebookSearchRunning() {
    return CurrentIndex() != nullptr;
}

void UseSearchCacheFolder(const std::filesystem::path& folder) {
    g_cacheFolder = folder;
}

void WaitForSearchIndex() {
    if (const auto index = CurrentIndex())
        index->WaitUntilIdle();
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
    g_belowEditor = new BelowEditor(editor);
    QObject::connect(bar, &app::FindBar::Closed, bar, [bar] {
        if (g_belowEditor)
            g_belowEditor->Release(bar);
    });
    QObject::connect(go, &app::GoToLineBar::Closed, go, [go] {
        if (g_belowEditor)
            g_belowEditor->Release(go);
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
    if (!go || !g_belowEditor)
        return;
    if (app::FindBar* bar = MainFindBar(); bar && bar->isVisible())
        bar->Close();
    go->Open();
    g_belowEditor->Show(go);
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
    return g_panel;
}

app::FindBar* MainFindBar() {
    return qobject_cast<app::FindBar*>(tk::GadgetID(FindBarGadget));
}

app::GoToLineBar* MainGoToLineBar() {
    return qobject_cast<app::GoToLineBar*>(tk::GadgetID(GoToLineGadget));
}

} // namespace app
