// Which language the program speaks for a user's preferred languages.

#include "base/i18n.h"

#include <QTest>

// Lets the enum travel inside a QVariant, which is how addColumn and QFETCH carry a row's values
// from the data function to the test.
Q_DECLARE_METATYPE(i18n::Language)

class I18nTest : public QObject {
    Q_OBJECT

private slots:
    void languageFor_data() {
        QTest::addColumn<QStringList>("uiLanguages");
        QTest::addColumn<i18n::Language>("expected");
        using L = i18n::Language;
        QTest::newRow("Russian") << QStringList{QStringLiteral("ru-RU"), QStringLiteral("ru")}
                                 << L::Russian;
        QTest::newRow("Russian as LANG spells it")
            << QStringList{QStringLiteral("ru_RU.UTF-8")} << L::Russian;
        QTest::newRow("Russian of another country")
            << QStringList{QStringLiteral("ru-UA")} << L::Russian;
        QTest::newRow("English") << QStringList{QStringLiteral("en-US"), QStringLiteral("en")}
                                 << L::English;
        QTest::newRow("British English") << QStringList{QStringLiteral("en-GB")} << L::English;
        QTest::newRow("a language without a translation")
            << QStringList{QStringLiteral("de-DE")} << L::English;
        QTest::newRow("C locale") << QStringList{QStringLiteral("C")} << L::English;
        QTest::newRow("nothing known") << QStringList{} << L::English;
        // An entry without a translation is passed over, not answered with English: the search
        // goes on to ru-RU. English is the fallback when the whole list holds no match, as for
        // de-DE alone.
        QTest::newRow("unknown first, then Russian")
            << QStringList{QStringLiteral("uk-UA"), QStringLiteral("ru-RU")} << L::Russian;
        QTest::newRow("English before Russian")
            << QStringList{QStringLiteral("en-US"), QStringLiteral("ru-RU")} << L::English;
        QTest::newRow("Russian before English")
            << QStringList{QStringLiteral("ru-RU"), QStringLiteral("en-US")} << L::Russian;
    }

    void languageFor() {
        QFETCH(QStringList, uiLanguages);
        QFETCH(i18n::Language, expected);
        QCOMPARE(i18n::LanguageFor(uiLanguages), expected);
    }

    // Without a translation a text is its own Russian source, in Windows-1251.
    void untranslatedTextIsTheSource() {
        // languageFor just compares a returned value and sets no language, so this sees the
        // starting one, which the Tr call below depends on.
        QCOMPARE(i18n::CurrentLanguage(), i18n::Language::Russian);
        // Windows-1251 takes one byte a letter, so the 13 characters give 13 bytes, \xD4 being the
        // first letter; UTF-8 would need 25.
        QCOMPARE(i18n::Tr("MainWindow", "Фаил сохранен"),
                 std::string("\xD4\xE0\xE8\xEB \xF1\xEE\xF5\xF0\xE0\xED\xE5\xED"));
    }
};

QTEST_GUILESS_MAIN(I18nTest)
#include "i18n_test.moc"
