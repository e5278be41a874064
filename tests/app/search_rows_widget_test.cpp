// The search window over a real notebook search: what the user types is looked for in the
// Windows-1251 bodies, each row leads to its record and match, and a character the bodies
// cannot hold finds nothing instead of a '?'.

#include "app/search_rows.h"
#include "store/search_index_testing.h"
#include "support/notebook_fixture.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>

using fixture::TypeInto;
using fixture::U;

class SearchRowsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    std::string Body(const std::string& name, const std::string& body) {
        const auto path = std::filesystem::path(m_dir.path().toStdString()) /
                          (codepage::AnsiToUtf8(name) + ".txt");
        fixture::Put(QString::fromStdString(path.string()), QByteArray::fromStdString(body));
        return path.string();
    }

private slots:
    void chosenRowLeadsToTheMatch() {
        const std::string pause = codepage::Ansi(u8"Пауза");
        store::SearchIndex index((m_dir.path() + QStringLiteral("/cache.sqlite")).toStdString());
        index.Open({{codepage::Ansi(u8"Звук"), "Beep", Body("Beep", "Beep_(440, 100)\r\nDelay(5)")},
                    {codepage::Ansi(u8"Время"), pause,
                     Body(pause, codepage::Ansi(u8"; ждём\r\nDelay(10) ; пауза\r\nDelay(20)"))}});
        store::SearchIndexTesting::WaitUntilIdle(index);

        app::SearchPanel panel(app::SearchFunctionOver(index));
        panel.SetPause(0);
        panel.show();
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        QSignalSpy answered(&panel, &app::SearchPanel::Answered);
        QSignalSpy chosen(&panel, &app::SearchPanel::ResultChosen);
        TypeInto(panel.Field(), U(u8"ПАУЗА"));
        QTRY_COMPARE(panel.Field()->text(), U(u8"ПАУЗА"));
        QTRY_VERIFY(panel.RowCount() == 2);

        // The name first, then the line; the match marked where it stands.
        QCOMPARE(panel.Row(0).Line, 0);
        QCOMPARE(panel.Row(0).Text, U(u8"Пауза"));
        QCOMPARE(panel.Row(1).Group, U(u8"Время"));
        QCOMPARE(panel.Row(1).Line, 2);
        QCOMPARE(panel.Row(1).Text, U(u8"Delay(10) ; пауза"));
        QCOMPARE(panel.Row(1).Marks.size(), 1);
        QCOMPARE(panel.Row(1).Marks[0].Start, 12);

        QTest::keyClick(panel.Field(), Qt::Key_Down);
        QTest::keyClick(panel.Field(), Qt::Key_Return);
        QCOMPARE(chosen.size(), 1);
        const auto target = panel.Row(chosen.first().at(0).toInt()).Data.value<app::SearchTarget>();
        QCOMPARE(target.Group, codepage::Ansi(u8"Время"));
        QCOMPARE(target.Name, pause);
        QCOMPARE(target.Line, 2);
        QCOMPARE(target.Offset, 19); // "; ждём" and one line break before it
        QCOMPARE(target.Length, 5);

        // U+2713 is in no Windows-1251 text: nothing found, and said why.
        panel.Field()->clear();
        TypeInto(panel.Field(), QStringLiteral("Delay\u2713"));
        QTRY_COMPARE(panel.RowCount(), 0);
        QTRY_VERIFY(panel.StatusText().contains(U(u8"знаки")));
    }

    // The window's rows come from the best records alone, and the status says so.
    void manyRecords() {
        std::vector<store::SearchRecord> records;
        for (size_t i = 0; i < app::kSearchRecordsShown + 20; ++i) {
            const std::string name = "r" + std::to_string(i);
            records.push_back({"G", name, Body(name, "Delay(1)")});
        }
        store::SearchIndex index((m_dir.path() + QStringLiteral("/many.sqlite")).toStdString());
        index.Open(records);
        store::SearchIndexTesting::WaitUntilIdle(index);
        const auto answer = app::SearchFunctionOver(index)({QStringLiteral("delay"), false, false},
                                                           [] { return false; });
        QCOMPARE(size_t(answer.Rows.size()), app::kSearchRecordsShown);
        QVERIFY(answer.Status.contains(QString::number(app::kSearchRecordsShown + 20)));
    }
};

QTEST_MAIN(SearchRowsTest)
#include "search_rows_widget_test.moc"
