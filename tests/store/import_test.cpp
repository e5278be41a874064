// Import into a temporary notebook: the encodings and line breaks read, characters Windows-1251
// cannot hold refused with their lines, the names chosen, folders walked into groups, a stop in
// the middle, a crash at every step, and the bytes of a round trip through an export.

#include "base/codepage.h"
#include "session/fault_text.h"
#include "session/import_report.h"
#include "store/export.h"
#include "store/import.h"
#include "support/crash_harness.h"
#include "support/file_bytes.h"
#include "support/notebook_folder.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using store::DecodeText;
using store::ImportOptions;
using store::TextEncoding;

// Drives planning and running an import against a real temporary notebook, then compares names,
// groups and file bytes on disk. A test writes source files, has a plan made from their paths and
// the options, and hands that plan with the same options to the run. The decoding rows bypass the
// notebook and test the text conversion alone. Around each test and each data row, a fresh
// notebook and source folder are made and dropped, so nothing carries over. The metatype
// declarations let the two encoding enums travel through QTest data columns.
Q_DECLARE_METATYPE(store::TextEncoding)
Q_DECLARE_METATYPE(store::PbEncoding)

namespace {

// Gives the code page bytes of a literal, the form in which the notebook holds names, index and
// bodies; U8 keeps the literal's UTF-8 bytes as they are.
QByteArray B(const char8_t* utf8) {
    return QByteArray::fromStdString(codepage::Ansi(utf8));
}
QByteArray U8(const char8_t* utf8) {
    return QByteArray(reinterpret_cast<const char*>(utf8));
}
// Puts the byte order mark first, then splits each 16-bit unit: "D" (0x0044) becomes 44 00 in
// little endian and 00 44 in big endian.
QByteArray Utf16(const QString& text, bool little) {
    QByteArray out = little ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
    for (const QChar c : text) {
        const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
        out.append(little ? lo : hi).append(little ? hi : lo);
    }
    return out;
}
std::string S(const QByteArray& bytes) {
    return bytes.toStdString();
}

} // namespace

class ImportTest : public QObject, fixture::NotebookFolder {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_source;

    QString Src(const QString& relative) const { return m_source->filePath(relative); }
    // A failed QVERIFY returns only from this helper; the calling test is marked as failed but
    // runs on.
    void PutSource(const QString& relative, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(Src(relative)).path());
        QVERIFY(support::WriteBytes(Src(relative), bytes));
    }
    // Sorted, so that comparisons don't hang on the notebook's own order. std::string compares
    // bytes as unsigned, so Latin names come before Cyrillic ones.
    std::vector<std::string> Names(std::string_view group) const {
        std::vector<std::string> names;
        for (const store::Record& r : m_notebook->Records(group).value())
            names.push_back(r.name);
        std::sort(names.begin(), names.end());
        return names;
    }
    // Logs the fault before value() is taken, so that a plan that could not be made leaves its
    // reason in the test output.
    store::ImportPlan Plan(const std::vector<QString>& paths, const ImportOptions& options) {
        std::vector<std::string> native;
        for (const QString& p : paths)
            native.push_back(support::Native(p));
        auto plan = store::PlanImport(*m_notebook, native, options);
        if (!plan)
            qWarning("%s", session::FaultText(plan).c_str());
        return std::move(plan).value();
    }

private slots:
    void init() {
        Make();
        m_source = std::make_unique<QTemporaryDir>();
        // The group "Прочее" starts empty, and the one record "старое" is listed without a body
        // file being written for it.
        Put(QStringLiteral("codalune.cdl"), B(u8"[Код]\r\nстарое = старое\r\n[Прочее]\r\n"));
    }
    void cleanup() {
        m_source.reset();
        Drop();
    }

    void decodes_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<QByteArray>("body");
        // The body expected from the first five rows: whatever the encoding and breaks of the
        // file, the result is code page bytes with CR LF and no mark.
        const QByteArray body = B(u8"Debug \"Привет\"\r\n; №1 — €\r\n");
        QTest::newRow("UTF-8 with its mark, CR LF")
            << U8(u8"\uFEFFDebug \"Привет\"\r\n; №1 — €\r\n") << TextEncoding::Utf8WithMark << body;
        QTest::newRow("UTF-8 without a mark, LF")
            << U8(u8"Debug \"Привет\"\n; №1 — €\n") << TextEncoding::Utf8 << body;
        QTest::newRow("Windows-1251, lone CR")
            << B(u8"Debug \"Привет\"\r; №1 — €\r") << TextEncoding::Windows1251 << body;
        QTest::newRow("UTF-16 LE, mixed breaks")
            << Utf16(QString::fromUtf8(u8"Debug \"Привет\"\n; №1 — €\r\n"), true)
            << TextEncoding::Utf16LE << body;
        QTest::newRow("UTF-16 BE")
            << Utf16(QString::fromUtf8(u8"Debug \"Привет\"\r\n; №1 — €\r"), false)
            << TextEncoding::Utf16BE << body;
        // Bytes that are no UTF-8 (a lone 0xC0) are Windows-1251, even if some would be.
        QTest::newRow("almost UTF-8")
            << QByteArray("\xD0\x9F\xC0\n", 4) << TextEncoding::Windows1251
            << QByteArray("\xD0\x9F\xC0\r\n");
        // The lengths are given because the NUL would otherwise end the literal. The four bytes
        // grow to five as LF becomes CR LF. All are below 0x80, yet without a mark the row expects
        // Windows-1251.
        QTest::newRow("a NUL byte kept")
            << QByteArray("a\0b\n", 4) << TextEncoding::Windows1251 << QByteArray("a\0b\r\n", 5);
    }
    void decodes() {
        QFETCH(QByteArray, file);
        QFETCH(TextEncoding, encoding);
        QFETCH(QByteArray, body);
        const store::DecodedText text = DecodeText(S(file));
        QCOMPARE(text.encoding, encoding);
        // The characters in the rows, № and € among them, all exist in Windows-1251, so nothing
        // may be reported as lost.
        QVERIFY(text.lost.empty());
        QCOMPARE(QByteArray::fromStdString(text.body), body);
    }

    // Nothing becomes "?": the file is listed with its characters and lines, and the import of
    // the batch is refused until such files are left out.
    void refuses_characters_the_code_page_lacks() {
        PutSource(QStringLiteral("bad.pb"), U8(u8"a\n✓ b 😀\nc 😀 ✓ ✓\n"));
        PutSource(QStringLiteral("good.pb"), U8(u8"Debug 1\r\n"));
        const store::DecodedText text = DecodeText(S(U8(u8"a\n✓ b 😀\nc 😀 ✓ ✓\n")));
        // Entries go by line, then by first appearance in the line, one per character and line:
        // the third line has ✓ twice but gives a single {✓, 3}, after 😀.
        const std::vector<store::LostCharacter> lost = {{U'✓', 2}, {U'😀', 2}, {U'😀', 3}, {U'✓', 3}};
        QCOMPARE(text.lost, lost);
        // One lost character empties the whole body, so a partly converted text can't be used by
        // mistake.
        QVERIFY(text.body.empty());

        ImportOptions options{codepage::Ansi(u8"Код"), false, false};
        const store::ImportPlan plan = Plan({m_source->path()}, options);
        QVERIFY(!plan.CanRun(options));
        const std::vector<std::string> report = session::DescribePlan(plan);
        QCOMPARE(report.size(), 1u);
        // The report turns the list round, grouping lines under each character. A single arg()
        // fills both %1 places.
        QVERIFY2(codepage::ToQString(report[0]).contains(
                     QStringLiteral("U+2713 %1 2, 3; U+1F600 %1 2, 3")
                         .arg(codepage::ToQString(codepage::Ansi(u8"в строках")))),
                 report[0].c_str());
        // The whole tree is compared, since the refused run must not write the good file of the
        // batch either.
        const fixture::FolderTree before = Tree();
        QVERIFY(!store::RunImport(*m_notebook, plan, options));
        QCOMPARE(Tree(), before);

        options.skipLostFiles = true;
        // The plan is made anew because the changed option has to be known to both the planning
        // and the run.
        QVERIFY(store::RunImport(*m_notebook, Plan({m_source->path()}, options), options));
        QCOMPARE(Names(codepage::Ansi(u8"Код")),
                 (std::vector<std::string>{"good", codepage::Ansi(u8"старое")}));
    }

    void names_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("told");
        QTest::newRow("own name") << QStringLiteral("loop.pbi") << QByteArray("loop") << false;
        // Names collide regardless of letter case, but the new name keeps the file's own capitals
        // and gets " (2)".
        QTest::newRow("taken in this group, other case")
            << QString::fromUtf8(u8"СТАРОЕ.pb") << B(u8"СТАРОЕ (2)") << true;
        // Only files/orphan.txt exists, with no index entry; taking the name would overwrite that
        // body.
        QTest::newRow("a body file nobody lists")
            << QStringLiteral("orphan.pb") << QByteArray("orphan (2)") << true;
        // Bodies of all groups share one folder, so a name must be unique across the notebook, not
        // just in its group.
        QTest::newRow("taken in another group")
            << QStringLiteral("other.pb") << QByteArray("other (2)") << true;
        // The index writes a record as "name = name", so an equals sign inside a name would be
        // ambiguous there.
        QTest::newRow("an equals sign") << QStringLiteral("a=b.pb") << QByteArray("a_b") << true;
        // The underscore goes in front and the semicolon stays, unlike the equals sign, which is
        // replaced.
        QTest::newRow("a leading semicolon")
            << QStringLiteral(";x.pb") << QByteArray("_;x") << true;
        // Windows reserves "con" even with an extension, so con.txt would not be usable as a body
        // file.
        QTest::newRow("a device name") << QStringLiteral("con.pb") << QByteArray("con_") << true;
        QTest::newRow("a letter the code page lacks")
            << QString::fromUtf8(u8"Я✓.txt") << QByteArray("\xDF_") << true;
        // Only known extensions such as .pb, .pbi and .txt are cut off; any other is part of the
        // name and needs no notice.
        QTest::newRow("another extension stays")
            << QStringLiteral("x.bas") << QByteArray("x.bas") << false;
    }
    void names() {
        QFETCH(QString, file);
        QFETCH(QByteArray, name);
        QFETCH(bool, told);
        // Replaces the index from init() to add "other" to the second group.
        Put(QStringLiteral("codalune.cdl"),
            B(u8"[Код]\r\nстарое = старое\r\n[Прочее]\r\nother = other\r\n"));
        Put(QStringLiteral("files/orphan.txt"), "kept");
        PutSource(file, "Debug 1\r\n");
        const ImportOptions options{codepage::Ansi(u8"Код"), false, false};
        const store::ImportPlan plan = Plan({Src(file)}, options);
        QCOMPARE(plan.items.size(), 1u);
        QCOMPARE(QByteArray::fromStdString(plan.items[0].name), name);
        // renamed holds a fault explaining the change, so ok() means that the name was kept.
        QCOMPARE(!plan.items[0].renamed.ok(), told);
        QCOMPARE(session::DescribePlan(plan).size(), told ? 1u : 0u);
        QVERIFY(store::RunImport(*m_notebook, plan, options));
        QCOMPARE(Get(QString::fromStdString(store::RecordPath(S(name)))),
                 QByteArray("Debug 1\r\n"));
        // The body nobody lists must survive the import that avoided its name.
        QCOMPARE(Get(QStringLiteral("files/orphan.txt")), QByteArray("kept"));
    }

    // A folder's files in name order, its subfolders walked, other files left; one group per
    // folder (an existing one taken in any letter case) when asked.
    void folders_become_groups() {
        PutSource(QStringLiteral("прочее/b.pb"), "b");
        // The capitals check that the extension is matched in any letter case.
        PutSource(QStringLiteral("прочее/a.PBF"), "a");
        PutSource(QStringLiteral("прочее/notes.md"), "not taken");
        PutSource(QStringLiteral("прочее/[lib]/x.pbi"), "x");
        const ImportOptions options{{}, true, false};
        const store::ImportPlan plan = Plan({Src(QStringLiteral("прочее"))}, options);
        // Only groups still to be created are listed: "прочее" finds the existing "Прочее". In
        // "[lib]" the leading bracket gets an underscore before it and the closing one becomes an
        // underscore.
        QCOMPARE(plan.groups, (std::vector<std::string>{"_[lib_"}));
        QVERIFY(store::RunImport(*m_notebook, plan, options));
        QCOMPARE(Names(codepage::Ansi(u8"Прочее")), (std::vector<std::string>{"a", "b"}));
        QCOMPARE(Names("_[lib_"), (std::vector<std::string>{"x"}));
        QCOMPARE(Get(QStringLiteral("files/x.txt")), QByteArray("x"));
    }

    // A stop keeps the batches written before it and takes back the one under way.
    void stops_between_batches() {
        // Numbers are padded to three digits so that name order equals number order.
        for (int i = 0; i < 250; ++i)
            PutSource(QStringLiteral("many/%1.pb").arg(i, 3, 10, QLatin1Char('0')), "1");
        const ImportOptions options{"Test", false, false};
        const store::ImportPlan plan = Plan({Src(QStringLiteral("many"))}, options);
        std::size_t seen = 0;
        // Returning false asks for the stop; here that happens once 150 files are reported done.
        auto outcome = store::RunImport(*m_notebook, plan, options, [&](std::size_t done, auto) {
            seen = done;
            return done < 150;
        });
        // A stop is no fault: the outcome still has a value, with cancelled set.
        QVERIFY(outcome);
        QVERIFY(outcome.value().cancelled);
        QCOMPARE(seen, 150u);
        // Of the 150 files reported, the first 100 stay and the next 50 are taken back, as batches
        // of 100 would give.
        QCOMPARE(outcome.value().imported, 100u);
        QCOMPARE(Names("Test").size(), 100u);
        // Counting the bodies on disk shows that those of the undone batch are gone too, not
        // merely unlisted.
        QCOMPARE(QDir(At(QStringLiteral("files"))).entryList(QDir::Files).size(), 100);
    }

    // Killed at any step, the notebook lists only records whose bodies are whole.
    void a_crash_leaves_whole_records() {
        // Each source file is named after its index here, which lets the check turn a record's
        // name back into its expected body.
        const QByteArray bodies[] = {"first\r\n", "second\r\n", "third\r\n"};
        for (int i = 0; i < 3; ++i)
            PutSource(QStringLiteral("c/%1.pb").arg(i), bodies[i]);
        const QByteArray index = B(u8"[Код]\r\nстарое = старое\r\n");
        const ImportOptions options{codepage::Ansi(u8"Код"), false, false};
        // Each run needs an untouched notebook, while the source folder is only read and can be
        // shared.
        const auto setup = [&] {
            Make();
            Put(QStringLiteral("codalune.cdl"), index);
        };
        const auto op = [&] {
            auto plan = store::PlanImport(*m_notebook, {support::Native(Src(QStringLiteral("c")))},
                                          options);
            (void)store::RunImport(*m_notebook, plan.value(), options);
        };
        const auto check = [&] {
            const auto records = m_notebook->Records(codepage::Ansi(u8"Код"));
            QVERIFY(records);
            const std::size_t n = records.value().size();
            // One record means the old state, four the old one plus all three imports. Two or
            // three would mean that a batch was only partly listed.
            QVERIFY2(n == 1 || n == 4, qPrintable(QString::number(n)));
            // "старое" is left out because setup writes no body for it, and its name is no number
            // for stoi.
            for (const store::Record& r : records.value())
                if (r.name != codepage::Ansi(u8"старое"))
                    QCOMPARE(
                        Get(QStringLiteral("files/%1.txt").arg(QString::fromStdString(r.name))),
                        bodies[std::stoi(r.name)]);
        };
        QVERIFY(crash::RunCrashSeries(setup, op, check, 30) > 0);
    }

    // Import, then export in the file's own encoding: the same bytes.
    void round_trip_keeps_bytes_data() {
        // The rows use CR LF only: import turns other breaks into CR LF, so a file with lone LF
        // could not come back unchanged.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<store::PbEncoding>("encoding");
        QTest::newRow("UTF-8 with its mark")
            << U8(u8"\uFEFFOpenWindow(0, 0, 0, 100, 100, \"Окно\")\r\n; №\r\n")
            << store::PbEncoding::Utf8WithMark;
        // The last line has no break and must not gain one; the blank line must stay.
        QTest::newRow("Windows-1251")
            << B(u8"If a <> 0 ; «да»\r\n\r\nEndIf") << store::PbEncoding::Windows1251;
        // 0xFF never occurs in UTF-8, so the file is read as Windows-1251.
        QTest::newRow("Windows-1251 with a NUL")
            << QByteArray("a\0\xFF\r\n", 5) << store::PbEncoding::Windows1251;
        QTest::newRow("UTF-8 with its mark and a NUL")
            << QByteArray("\xEF\xBB\xBF\x00\xD0\xAF\r\n", 8) << store::PbEncoding::Utf8WithMark;
    }
    void round_trip_keeps_bytes() {
        QFETCH(QByteArray, file);
        QFETCH(store::PbEncoding, encoding);
        PutSource(QStringLiteral("in/Окно.pb"), file);
        const ImportOptions options{codepage::Ansi(u8"Код"), false, false};
        QVERIFY(store::RunImport(*m_notebook, Plan({Src(QStringLiteral("in"))}, options), options));
        auto records =
            store::RecordsToExport(*m_notebook, codepage::Ansi(u8"Код"), codepage::Ansi(u8"Окно"));
        QVERIFY(records);
        QVERIFY(store::WritePbFiles(records.value(), support::Native(Src(QStringLiteral("out"))),
                                    encoding));
        // Export writes a folder per group and a .pb file per record, hence "Код/Окно.pb" below
        // the target.
        QCOMPARE(support::Contents(Src(QStringLiteral("out/Код/Окно.pb"))), file);
    }
};

QTEST_GUILESS_MAIN(ImportTest)
#include "import_test.moc"
