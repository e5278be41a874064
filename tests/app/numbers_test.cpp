// The program's numbers for the toolkit: no two of one kind collide (a second gadget of a
// number frees the first), and the loop's blocks hold what it takes from them.

#include "app/numbers.h"

#include <QTest>

#include <vector>

Q_DECLARE_METATYPE(std::vector<app::NumberSpan>)

namespace {

template <std::size_t N> std::vector<app::NumberSpan> List(const app::NumberSpan (&spans)[N]) {
    return {spans, spans + N};
}

// The names of the first two spans that share a number; empty when none do.
QString Collision(const std::vector<app::NumberSpan>& spans) {
    for (std::size_t i = 0; i < spans.size(); ++i)
        for (std::size_t j = i + 1; j < spans.size(); ++j)
            if (spans[i].first < spans[j].first + spans[j].count &&
                spans[j].first < spans[i].first + spans[i].count)
                return QString::fromLatin1(spans[i].name) + QLatin1Char('/') +
                       QString::fromLatin1(spans[j].name);
    return {};
}

} // namespace

class NumbersTest : public QObject {
    Q_OBJECT

private slots:
    void noTwoCollide_data() {
        QTest::addColumn<std::vector<app::NumberSpan>>("spans");
        QTest::addColumn<QString>("collision");
        QTest::newRow("windows") << List(app::kWindowNumbers) << QString();
        QTest::newRow("gadgets") << List(app::kGadgetNumbers) << QString();
        QTest::newRow("menus") << List(app::kMenuNumbers) << QString();
        QTest::newRow("menu items") << List(app::kMenuItemNumbers) << QString();
        QTest::newRow("images") << List(app::kImageNumbers) << QString();
        QTest::newRow("fonts") << List(app::kFontNumbers) << QString();
        QTest::newRow("watches") << List(app::kWatchNumbers) << QString();
        // The check itself: a repeated number, and one inside another's block.
        QTest::newRow("fixture: the same number")
            << std::vector<app::NumberSpan>{{"a", 5}, {"b", 6}, {"c", 5}} << QStringLiteral("a/c");
        QTest::newRow("fixture: inside a block")
            << std::vector<app::NumberSpan>{{"a", 102, 5}, {"b", 120}, {"c", 106}}
            << QStringLiteral("a/c");
        QTest::newRow("fixture: next to a block")
            << std::vector<app::NumberSpan>{{"a", 102, 5}, {"b", 107}} << QString();
    }
    void noTwoCollide() {
        QFETCH(std::vector<app::NumberSpan>, spans);
        QFETCH(QString, collision);
        QCOMPARE(Collision(spans), collision);
    }

    // The loop tells the bar's items from the popups' by the bar's block alone, and the search's
    // events from the gadgets' by theirs.
    void blocksHoldTheirOwn() {
        for (const app::NumberSpan& item : app::kMenuItemNumbers) {
            const QString name = QString::fromLatin1(item.name);
            const bool popup =
                name.startsWith(QLatin1String("List")) || name == QLatin1String("kEditorMenuItems");
            const bool inBar = item.first >= app::kFirstMenuBarItem &&
                               item.first + item.count - 1 <= app::kLastMenuBarItem;
            QVERIFY2(popup != inBar, item.name);
        }
        for (const app::NumberSpan& gadget : app::kGadgetNumbers) {
            const QString name = QString::fromLatin1(gadget.name);
            const bool event = name.endsWith(QLatin1String("Event"));
            const bool inBlock =
                gadget.first >= app::kFirstSearchEvent && gadget.first <= app::kLastSearchEvent;
            QVERIFY2(event == inBlock, gadget.name);
        }
    }
};

QTEST_GUILESS_MAIN(NumbersTest)
#include "numbers_test.moc"
