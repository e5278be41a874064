// The code editor's remembered choices: the first run's values, what is written comes back in a
// new run, and a value that a hand-edited file holds out of range reads as a sensible one.

#include "session/settings.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace s = app::settings;

// The settings are reached through free functions, not an object, so the tests share them. Each
// test binds them to its own file in init() and lets go of it in cleanup().
class SettingsTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("settings.ini"));
        // m_dir lasts for the whole run, so the file of the test before is still there and would
        // spoil the first-run values.
        QFile::remove(m_file);
        s::UseSettingsFile(m_file);
    }
    void cleanup() { s::CloseSettings(); }
    void firstRunValues();
    void rememberedAcrossRuns();
    void storedValuesOutOfRange_data();
    void storedValuesOutOfRange();

private:
    QTemporaryDir m_dir;
    QString m_file;
};

void SettingsTest::firstRunValues() {
    QCOMPARE(s::LineNumbersShown(), true);
    QCOMPARE(s::FullColouring(), false);
    QCOMPARE(s::EditorScheme(), s::Scheme::Light);
    QCOMPARE(s::EditorZoom(), 0);
    QCOMPARE(s::AutoCompletion(), false);
}

void SettingsTest::rememberedAcrossRuns() {
    s::SetLineNumbersShown(false);
    s::SetFullColouring(true);
    s::SetEditorScheme(s::Scheme::System);
    s::SetEditorZoom(-3);
    s::SetAutoCompletion(true);
    // Closing and opening the same file again stands for a new run: the values must come back from
    // the file.
    s::CloseSettings();
    s::UseSettingsFile(m_file);
    QCOMPARE(s::LineNumbersShown(), false);
    QCOMPARE(s::FullColouring(), true);
    QCOMPARE(s::EditorScheme(), s::Scheme::System);
    QCOMPARE(s::EditorZoom(), -3);
    QCOMPARE(s::AutoCompletion(), true);
}

// Every row checks both zoom and scheme, so the one it does not touch must read 0. A stored zoom
// of 500 reads as kZoomRange, "big" as 0.
void SettingsTest::storedValuesOutOfRange_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("scheme");
    QTest::newRow("zoom far in") << QStringLiteral("editor/zoom") << QStringLiteral("500")
                                 << s::kZoomRange << 0;
    QTest::newRow("zoom far out") << QStringLiteral("editor/zoom") << QStringLiteral("-500")
                                  << -s::kZoomRange << 0;
    QTest::newRow("zoom not a number")
        << QStringLiteral("editor/zoom") << QStringLiteral("big") << 0 << 0;
    QTest::newRow("unknown scheme")
        << QStringLiteral("editor/scheme") << QStringLiteral("7") << 0 << 0;
    // The counterpart of the row above: 1 is a known scheme and is kept, while 7 falls back to 0.
    QTest::newRow("dark scheme") << QStringLiteral("editor/scheme") << QStringLiteral("1") << 0
                                 << 1;
}

void SettingsTest::storedValuesOutOfRange() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(int, zoom);
    QFETCH(int, scheme);
    // Closed before the edit, so that the settings are read afresh from the changed file.
    s::CloseSettings();
    {
        // The block matters: QSettings writes its pending changes when it is destroyed, which must
        // happen before the file is opened again.
        QSettings file(m_file, QSettings::IniFormat);
        file.setValue(key, value);
    }
    s::UseSettingsFile(m_file);
    QCOMPARE(s::EditorZoom(), zoom);
    QCOMPARE(int(s::EditorScheme()), scheme);
}

QTEST_GUILESS_MAIN(SettingsTest)
#include "settings_test.moc"
