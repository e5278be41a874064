#pragma once

// SearchPanel: a window with a search field and a result list that answers as the user types.
//
// It knows nothing of what it searches: the caller hands it a search function and gets back
// the row the user chose. Each edit of the field (or of an option) runs the function at once (or
// after the pause SetPause sets) in a worker thread of its own, so that typing never waits for
// a search; a newer query cancels the one still running, and only the answer to the latest
// query is shown.
//
// Keys: in the field, Up and Down move through the results and Enter chooses the current one
// (the first when none is current; when the answer is still to come, it is chosen as it
// arrives); in the list, Enter chooses. F3 and Shift+F3 step to the next or the previous
// result and choose it, Esc closes the window.

#include <QFont>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTimer;
class QTreeWidget;

namespace app {

struct SearchRow {
    QString Group;
    QString Name;
    int Line = 0; // from 1; 0: the match is not in a line of the text (shown blank)
    QString Text; // the line, or what else matched, with the matches marked
    struct Mark {
        int Start = 0;
        int Length = 0;
    };
    QList<Mark> Marks; // into Text
    QVariant Data;     // the caller's, handed back untouched
};

struct SearchQuery {
    QString Text;
    bool WholeWord = false;
    bool VocabularyOnly = false;
};

struct SearchAnswer {
    QList<SearchRow> Rows; // best first
    QString Status;        // shown under the list ("indexing ..."), empty for none
};

class SearchPanel : public QWidget {
    Q_OBJECT
public:
    // Runs in the panel's worker thread; `cancelled` turns true once a newer query is waiting.
    using SearchFunction =
        std::function<SearchAnswer(const SearchQuery&, const std::function<bool()>& cancelled)>;

    // At most this many rows are shown; the status then says how many there were.
    static constexpr int kMaxRows = 2000;

    explicit SearchPanel(SearchFunction search, QWidget* parent = nullptr);
    // Waits for the search that is running to end.
    ~SearchPanel() override;

    // The pause after the last edit before the search starts; none unless set.
    void SetPause(int milliseconds);
    // A progress bar under the list while 0 <= done < total; hidden otherwise.
    void SetProgress(int done, int total);
    // Runs the current query again (what it searches has changed).
    void Refresh();
    // The face of the lines shown (the editor's, so that a line looks as it does there).
    void SetTextFont(const QFont& font);

    int RowCount() const;
    const SearchRow& Row(int index) const;
    int CurrentRow() const; // -1 when none
    SearchQuery CurrentQuery() const;

    QLineEdit* Field() const { return m_field; }
    QTreeWidget* ResultList() const { return m_list; }
    QCheckBox* WholeWordBox() const { return m_wholeWord; }
    QCheckBox* VocabularyBox() const { return m_vocabulary; }
    QString StatusText() const;

public slots:
    void ChooseCurrent();
    void ChooseNext();
    void ChoosePrevious();

signals:
    // The user chose Row(index): Enter, a double-click, F3 or Shift+F3.
    void ResultChosen(int index);
    // The list now shows the answer to the latest query.
    void Answered();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void StartSearch();
    void ShowAnswer(std::uint64_t generation, const SearchAnswer& answer);
    void MoveCurrent(int step);
    void Choose(int index);
    void WorkerLoop();

    SearchFunction m_search;
    QLineEdit* m_field = nullptr;
    QCheckBox* m_wholeWord = nullptr;
    QCheckBox* m_vocabulary = nullptr;
    QTreeWidget* m_list = nullptr;
    std::optional<QFont> m_textFont; // the lines' face; the list's own until set
    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    QTimer* m_pause = nullptr;
    QTimer* m_busy = nullptr; // tells of a search that takes long enough to notice
    QList<SearchRow> m_rows;
    bool m_chooseWhenAnswered = false;

    // The worker: the latest query waits in m_request; m_generation numbers the queries, so
    // that a running search sees that it is stale and an old answer is dropped.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<std::pair<std::uint64_t, SearchQuery>> m_request;
    bool m_stop = false;
    std::atomic<std::uint64_t> m_generation{0};
    std::uint64_t m_shown = 0;
    std::thread m_worker;
};

} // namespace app
