// Export from a temporary notebook: the page's colours, contents and escaping, Markdown's
// fences, BBCode, .pb files that never overwrite unasked, a copy of the notebook byte for byte,
// and a notebook that an export leaves untouched.

#include "base/codepage.h"
#include "store/export.h"
#include "support/file_bytes.h"
#include "support/notebook_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Turns a UTF-8 literal into the bytes of the notebook's code page, for what is put into the index
// and the bodies.
QByteArray B(const char8_t* utf8) {
    return QByteArray::fromStdString(codepage::Ansi(utf8));
}
// For the exported texts, which are UTF-8 although the records they come from are in the code
// page.
QString U(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

} // namespace

// The notebook comes from the fixture, and the exports go to a second temporary folder, so that
// what an export writes never mixes with its source.
class ExportTest : public QObject, fixture::NotebookFolder {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_out;
    QString Out(const QString& relative) const { return m_out->filePath(relative); }

private slots:
    void init() {
        Make();
        m_out = std::make_unique<QTemporaryDir>();
        // Three records in two groups. The second has no body file, and the third has a name that
        // needs escaping in HTML and replacing in a file name.
        Put(QStringLiteral("codalune.cdl"),
            B(u8"[Окна]\r\nокно = окно\r\nпусто = пусто\r\n[Прочее]\r\nx<y = x<y\r\n"));
        // The body holds a run of three backticks and ends without a line break; the Markdown test
        // depends on both.
        Put(QStringLiteral("files/окно.txt"),
            B(u8"OpenWindow(0, 0, 0, 100, 100, \"Окно\")\r\nIf a < b ; ```\r\nEndIf"));
        Put(QStringLiteral("files/x<y.txt"), "Debug 1");
    }
    void cleanup() {
        m_out.reset();
        Drop();
    }

    void page_has_colours_contents_and_escapes() {
        auto records = store::RecordsToExport(*m_notebook);
        QVERIFY(records);
        QCOMPARE(records.value().size(), 3u);
        // The title is passed in the code page, like the records, and the page comes back as
        // UTF-8.
        const QString page = U(store::HtmlPage(records.value(), codepage::Ansi(u8"Книжка")));
        // The editor's colours: a command orange, a keyword green, the Russian letters light blue.
        QVERIFY(page.contains(QStringLiteral("<span style=\"color:#fb5702\">OpenWindow</span>")));
        QVERIFY(page.contains(QStringLiteral("<span style=\"color:#3e7638\">If</span>")));
        QVERIFY(page.contains(QStringLiteral("<span style=\"color:#1d6fc4\">Окно</span>")));
        // Every record in the contents, linked to its heading; names and text escaped.
        for (const char* id : {"r1", "r2", "r3"}) {
            // The ids count through the whole export and do not start again in each group, so x<y,
            // first in the second group, is r3.
            QVERIFY(page.contains(QStringLiteral("<a href=\"#%1\">").arg(QLatin1String(id))));
            QVERIFY(page.contains(QStringLiteral("<h3 id=\"%1\">").arg(QLatin1String(id))));
        }
        QVERIFY(page.contains(QStringLiteral("<h3 id=\"r3\">x&lt;y</h3>")));
        // The raw name must be absent from the whole page, which covers the contents as well as
        // the heading.
        QVERIFY(!page.contains(QStringLiteral("x<y")));
        // Self-contained: nothing loaded from elsewhere.
        QVERIFY(!page.contains(QStringLiteral("src=")));
        QVERIFY(!page.contains(QStringLiteral("<link")));
        // A missing body file is an empty record, and the export made none.
        QVERIFY(!QFile::exists(At(QStringLiteral("files/пусто.txt"))));
    }

    void markdown_fences_outlast_the_body() {
        // Given a group alone, the selection takes its two records, the one without a body file
        // included.
        auto records = store::RecordsToExport(*m_notebook, codepage::Ansi(u8"Окна"));
        QVERIFY(records);
        QCOMPARE(records.value().size(), 2u);
        const QString md = U(store::MarkdownText(records.value(), "Book"));
        // The fence is one backtick longer than the longest run in the body: three inside, so four
        // around it. Line breaks become plain \n, and one is added before the closing fence
        // because the body has none at its end.
        QVERIFY(md.startsWith(QStringLiteral("# Book\n\n## Окна\n\n### окно\n\n````purebasic\n"
                                             "OpenWindow(0, 0, 0, 100, 100, \"Окно\")\nIf a < b ; "
                                             "```\nEndIf\n````\n")));
        // An empty body needs no longer fence than the usual three, and leaves one empty line
        // between them.
        QVERIFY(md.contains(QStringLiteral("### пусто\n\n```purebasic\n\n```\n")));
    }

    void bbcode_colours_runs() {
        // Only coloured runs get a tag: the x stays bare between two keywords.
        QCOMPARE(U(store::BbCodeOfBody(codepage::Ansi(u8"If x\r\nEndIf"))),
                 QStringLiteral("[code][color=#3e7638]If[/color] x\n[color=#3e7638]EndIf[/color]"
                                "[/code]"));
    }

    void selection_by_group_and_record_data() {
        QTest::addColumn<QByteArray>("group");
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("ok");
        QTest::newRow("group") << B(u8"Прочее") << QByteArray() << 1 << true;
        QTest::newRow("record") << B(u8"Окна") << B(u8"пусто") << 1 << true;
        QTest::newRow("no such group") << QByteArray("Nope") << QByteArray() << 0 << false;
        // x<y does exist, but in the other group. A record is looked for in the named group only.
        QTest::newRow("no such record") << B(u8"Окна") << QByteArray("x<y") << 0 << false;
    }
    void selection_by_group_and_record() {
        QFETCH(QByteArray, group);
        QFETCH(QByteArray, record);
        QFETCH(int, count);
        QFETCH(bool, ok);
        // An empty record cell stands for no record, which selects the whole group.
        auto records = store::RecordsToExport(
            *m_notebook, group.toStdString(),
            record.isEmpty() ? std::nullopt : std::optional<std::string>(record.toStdString()));
        QCOMPARE(records.ok(), ok);
        // Read for the failing rows too: a failed selection still holds an empty list.
        QCOMPARE(int(records.value().size()), count);
    }

    // One folder per group, names made file names; nothing written while a file is in the way.
    void pb_files_never_overwrite_unasked() {
        auto records = store::RecordsToExport(*m_notebook);
        const std::string out = support::Native(m_out->path());
        QVERIFY(store::WritePbFiles(records.value(), out, store::PbEncoding::Windows1251));
        QCOMPARE(support::Contents(Out(QStringLiteral("Прочее/x_y.pb"))), QByteArray("Debug 1"));
        QCOMPARE(support::Contents(Out(QStringLiteral("Окна/пусто.pb"))), QByteArray());
        QVERIFY(support::WriteBytes(Out(QStringLiteral("Прочее/x_y.pb")), "mine"));
        // Leaves a gap beside the file that is in the way. If the second export wrote as it went,
        // it could fill this gap before failing; the file must still be absent afterwards.
        QVERIFY(QFile::remove(Out(QStringLiteral("Окна/окно.pb"))));
        const auto again =
            store::WritePbFiles(records.value(), out, store::PbEncoding::Windows1251);
        QCOMPARE(again.fault(), store::Fault::NameTaken);
        QVERIFY(!QFile::exists(Out(QStringLiteral("Окна/окно.pb"))));
        QCOMPARE(support::Contents(Out(QStringLiteral("Прочее/x_y.pb"))), QByteArray("mine"));
        // The last argument allows overwriting, so the same call now succeeds and "mine" is
        // replaced.
        QVERIFY(store::WritePbFiles(records.value(), out, store::PbEncoding::Windows1251, true));
        QCOMPARE(support::Contents(Out(QStringLiteral("Прочее/x_y.pb"))), QByteArray("Debug 1"));
    }

    // The index and every body file with their exact bytes; a link out of files/ left behind.
    void copy_keeps_exact_bytes() {
        // The link sits in files/ and points to a file outside the notebook. It is made before its
        // target, which a symbolic link allows.
        QVERIFY(QFile::link(Out(QStringLiteral("secret")), At(QStringLiteral("files/out.txt"))));
        QVERIFY(support::WriteBytes(Out(QStringLiteral("secret")), "outside"));
        const QString to = Out(QStringLiteral("copy"));
        QVERIFY(store::CopyNotebook(*m_notebook, support::Native(to)));
        for (const char* file : {"codalune.cdl", "files/окно.txt", "files/x<y.txt"})
            QCOMPARE(support::Contents(to + QLatin1Char('/') + QString::fromUtf8(file)),
                     Get(QString::fromUtf8(file)));
        QVERIFY(!QFile::exists(to + QStringLiteral("/files/out.txt")));
        // The folder exists since the first copy, so a second one to the same place is refused.
        QCOMPARE(store::CopyNotebook(*m_notebook, support::Native(to)).fault(),
                 store::Fault::NameTaken);
    }
};

QTEST_GUILESS_MAIN(ExportTest)
#include "export_test.moc"
