// The search window, driven from the keyboard: results as the user types (at once, one search
// for a burst of keys), typing never held up by a search that runs, arrows, Enter, F3
// and Shift+F3, Esc; the options reach the search; the matches are marked in the list.

#include "app/search_panel.h"
#include "support/notebook_fixture.h"

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

using app::SearchAnswer;
using app::SearchPanel;
using app::SearchQuery;
using app::SearchRow;

using fixture::TypeInto;
using fixture::U;

namespace {

// A small fixed "notebook": a row for every line that holds the query, case ignored.
struct FakeSearch {
    QStringList lines = {U(u8"OpenWindow(0, 0, 0, 100, 100, \"\")"), U(u8"; Пауза"),
                         U(u8"Delay(10) ; пауза"), U(u8"EndIf")};
    std::mutex mutex;
    std::condition_variable asked;
    QList<SearchQuery> seen;

    SearchAnswer operator()(const SearchQuery& q) {
        {
            std::lock_guard lock(mutex);
            seen.append(q);
        }
        asked.notify_all();
        SearchAnswer answer;
        for (int i = 0; i < lines.size(); ++i) {
            const qsizetype at = lines[i].indexOf(q.Text, 0, Qt::CaseInsensitive);
            if (at >= 0)
                answer.Rows.append({U(u8"Группа"),
                                    QStringLiteral("rec%1").arg(i),
                                    i + 1,
                                    lines[i],
                                    {{int(at), int(q.Text.size())}},
                                    i});
        }
        return answer;
    }
    QList<SearchQuery> Seen() {
        std::lock_guard lock(mutex);
        return seen;
    }
    // Blocks, without the event loop, until `count` queries came.
    bool WaitUntilAsked(int count) {
        std::unique_lock lock(mutex);
        return asked.wait_for(lock, std::chrono::seconds(5), [&] { return seen.size() >= count; });
    }
};

} // namespace

class SearchPanelTest : public QObject {
    Q_OBJECT

    FakeSearch* m_fake = nullptr;
    std::unique_ptr<SearchPanel> m_panel;

    SearchPanel* MakePanel() {
        m_fake = new FakeSearch;
        FakeSearch* fake = m_fake;
        m_panel = std::make_unique<SearchPanel>(
            [fake](const SearchQuery& q, const std::function<bool()>&) { return (*fake)(q); });
        m_panel->show();
        if (!QTest::qWaitForWindowActive(m_panel.get()))
            qWarning("the search window did not become active");
        m_panel->Field()->setFocus();
        return m_panel.get();
    }

private slots:
    void cleanup() {
        m_panel.reset();
        delete m_fake;
        m_fake = nullptr;
    }

    // A burst of keys makes one search, started at once, without a pause (the events of the
    // keys handled, nothing else: a timer of any length would not have run); the rows show
    // group, name, line and text, best first as the search gave them.
    void answersAsTheUserTypes() {
        SearchPanel* panel = MakePanel();
        QSignalSpy answered(panel, &SearchPanel::Answered);
        TypeInto(panel->Field(), U(u8"ПАУЗА"));
        QCoreApplication::processEvents();
        QVERIFY(m_fake->WaitUntilAsked(1));
        QVERIFY(answered.wait());
        QCOMPARE(m_fake->Seen().size(), 1);
        QCOMPARE(m_fake->Seen().first().Text, U(u8"ПАУЗА"));
        QCOMPARE(panel->RowCount(), 2);
        QTreeWidgetItem* first = panel->ResultList()->topLevelItem(0);
        QCOMPARE(first->text(0), U(u8"Группа"));
        QCOMPARE(first->text(1), QStringLiteral("rec1"));
        QCOMPARE(first->text(2), QStringLiteral("2"));
        QCOMPARE(first->text(3), U(u8"; Пауза"));
        QCOMPARE(panel->CurrentRow(), 0);
        QCOMPARE(panel->StatusText(), U(u8"Найдено: 2"));

        // Backspace to nothing: the list empties at once, without a search.
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(panel->Field(), Qt::Key_Backspace);
        QVERIFY(answered.wait());
        QCOMPARE(panel->RowCount(), 0);
        QCOMPARE(m_fake->Seen().size(), 1);

        TypeInto(panel->Field(), QStringLiteral("zzz"));
        QVERIFY(answered.wait());
        QCOMPARE(panel->StatusText(), U(u8"Ничего не найдено"));
    }

    // Up and Down in the field move through the rows; Enter chooses; F3 and Shift+F3 step and
    // choose, round the end; Enter in the list chooses too; Esc closes the window.
    void keyboard() {
        SearchPanel* panel = MakePanel();
        QSignalSpy answered(panel, &SearchPanel::Answered);
        QSignalSpy chosen(panel, &SearchPanel::ResultChosen);
        TypeInto(panel->Field(), QStringLiteral("e")); // OpenWindow, Delay, EndIf
        QVERIFY(answered.wait());
        QCOMPARE(panel->RowCount(), 3);

        QTest::keyClick(panel->Field(), Qt::Key_Down);
        QTest::keyClick(panel->Field(), Qt::Key_Down);
        QTest::keyClick(panel->Field(), Qt::Key_Down); // stays on the last
        QCOMPARE(panel->CurrentRow(), 2);
        QTest::keyClick(panel->Field(), Qt::Key_Up);
        QCOMPARE(panel->CurrentRow(), 1);
        QVERIFY(chosen.isEmpty());
        QTest::keyClick(panel->Field(), Qt::Key_Return);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.takeFirst().at(0).toInt(), 1);
        QCOMPARE(panel->Row(1).Data.toInt(), 2);

        QTest::keyClick(panel->Field(), Qt::Key_F3);
        QTest::keyClick(panel->Field(), Qt::Key_F3);                    // round to the first
        QTest::keyClick(panel->Field(), Qt::Key_F3, Qt::ShiftModifier); // back to the last
        QCOMPARE(chosen.size(), 3);
        QCOMPARE(chosen.at(0).at(0).toInt(), 2);
        QCOMPARE(chosen.at(1).at(0).toInt(), 0);
        QCOMPARE(chosen.at(2).at(0).toInt(), 2);
        chosen.clear();

        panel->ResultList()->setFocus();
        QTest::keyClick(panel->ResultList(), Qt::Key_Up);
        QTest::keyClick(panel->ResultList(), Qt::Key_Enter);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().at(0).toInt(), 1);

        QTest::keyClick(panel->ResultList(), Qt::Key_Escape);
        QVERIFY(!panel->isVisible());
    }

    // Enter pressed before the answer came chooses its first row once it is there.
    void enterBeforeTheAnswer() {
        SearchPanel* panel = MakePanel();
        panel->SetPause(10000);
        QSignalSpy chosen(panel, &SearchPanel::ResultChosen);
        TypeInto(panel->Field(), QStringLiteral("endif"));
        QTest::keyClick(panel->Field(), Qt::Key_Return);
        QVERIFY(chosen.wait());
        QCOMPARE(chosen.first().at(0).toInt(), 0);
        QCOMPARE(panel->Row(0).Name, QStringLiteral("rec3"));
    }

    // While a search runs, keys still reach the field; the search running learns that it is
    // stale, and only the answer to what was typed last is shown.
    void typingNeverWaitsForASearch() {
        std::atomic<int> running{0};
        std::atomic<int> cancelledSeen{0};
        SearchPanel panel([&](const SearchQuery& q, const std::function<bool()>& cancelled) {
            SearchAnswer answer;
            if (q.Text == QStringLiteral("a")) {
                running = 1;
                while (!cancelled()) // a search that would never end on its own
                    std::this_thread::yield();
                ++cancelledSeen;
                answer.Rows.append({{}, QStringLiteral("stale"), 1, q.Text, {}, {}});
                return answer;
            }
            answer.Rows.append({{}, QStringLiteral("fresh"), 1, q.Text, {}, {}});
            return answer;
        });
        panel.SetPause(0);
        panel.show();
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        QSignalSpy answered(&panel, &SearchPanel::Answered);
        TypeInto(panel.Field(), QStringLiteral("a"));
        QTRY_COMPARE(running.load(), 1);
        // A search that takes long enough to notice says so.
        QTRY_COMPARE(panel.StatusText(), U(u8"Идёт поиск…"));
        TypeInto(panel.Field(), QStringLiteral("b"));
        QCOMPARE(panel.Field()->text(), QStringLiteral("ab"));
        QVERIFY(answered.wait());
        QCOMPARE(cancelledSeen.load(), 1);
        QCOMPARE(panel.RowCount(), 1);
        QCOMPARE(panel.Row(0).Name, QStringLiteral("fresh"));
        QCOMPARE(panel.Row(0).Text, QStringLiteral("ab"));
        QCOMPARE(panel.StatusText(), U(u8"Найдено: 1"));
    }

    // The options go with the query, and a change of one searches again.
    void optionsReachTheSearch() {
        SearchPanel* panel = MakePanel();
        QSignalSpy answered(panel, &SearchPanel::Answered);
        TypeInto(panel->Field(), QStringLiteral("delay"));
        QVERIFY(answered.wait());
        panel->WholeWordBox()->setFocus();
        QTest::keyClick(panel->WholeWordBox(), Qt::Key_Space);
        QVERIFY(answered.wait());
        panel->VocabularyBox()->setFocus();
        QTest::keyClick(panel->VocabularyBox(), Qt::Key_Space);
        QVERIFY(answered.wait());
        const auto seen = m_fake->Seen();
        QCOMPARE(seen.size(), 3);
        QVERIFY(!seen[0].WholeWord && !seen[0].VocabularyOnly);
        QVERIFY(seen[1].WholeWord && !seen[1].VocabularyOnly);
        QVERIFY(seen[2].WholeWord && seen[2].VocabularyOnly);
    }

    // The match is drawn on its own background in the text column.
    void matchMarked() {
        SearchPanel* panel = MakePanel();
        QSignalSpy answered(panel, &SearchPanel::Answered);
        TypeInto(panel->Field(), QStringLiteral("OpenWindow"));
        QVERIFY(answered.wait());
        panel->ResultList()->clearSelection();
        panel->ResultList()->setCurrentItem(nullptr);
        const QImage image = panel->ResultList()->viewport()->grab().toImage();
        int marked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                marked += image.pixelColor(x, y) == QColor(255, 214, 102) ? 1 : 0;
        QVERIFY2(marked > 50, qPrintable(QString::number(marked)));
    }
};

QTEST_MAIN(SearchPanelTest)
#include "search_panel_widget_test.moc"
