// The command line's import, export, list and search, run as a black box: the built program on a
// temporary notebook, without a display, its exit codes, its output and the files it leaves.

#include "support/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The code of -1 remains when the program did not start or finish in time. The tests expect 0 to
// 3, so such a run fails their comparison instead of passing as a result.
struct Outcome {
    int code = -1;
    QString out;
    QString err;
};

// In C++20 a u8 literal consists of char8_t, which QByteArray does not take, hence the cast. The
// bytes are copied up to the terminating NUL.
QByteArray U8(const char8_t* utf8) {
    return QByteArray(reinterpret_cast<const char*>(utf8));
}

} // namespace

class BatchCommandsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    // Run uses the same folder as working directory, so the argument "nb" and At("nb") name the
    // same place.
    QString At(const QString& relative) const { return m_dir->filePath(relative); }
    // Creates missing parent folders first, since writing a file does not. A failed QVERIFY
    // returns from this helper only: the test is marked as failed, but its caller carries on.
    void Put(const QString& relative, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(At(relative)).path());
        QVERIFY(support::WriteBytes(At(relative), bytes));
    }
    // Starts the built program in the temporary folder and waits for it to end. Each call is a
    // separate process, so whatever one command hands to the next has passed through the notebook
    // on disk.
    Outcome Run(const QStringList& arguments) const {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With both display variables gone, a command that needs a screen fails here even on a
        // developer's desktop.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // LC_ALL overrides the other locale settings, so the program runs under UTF-8 whatever the
        // machine uses, matching the decoding of its output below.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(m_dir->path());
        p.start(QStringLiteral(CODALUNE_PROGRAM), arguments);
        // The limit is in milliseconds, one minute.
        if (!p.waitForFinished(60000))
            return {};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    // Runs a tool of poppler-utils on a file; empty when it is not there.
    QByteArray Poppler(const QString& tool, const QStringList& arguments) const {
        // Runs in the test's own working directory, unlike Run, so the file has to be passed with
        // its full path from At. A tool that ends with an error gives the same empty result as a
        // missing one.
        QProcess p;
        p.start(tool, arguments);
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return {};
        return p.readAllStandardOutput();
    }

private slots:
    // Builds a notebook with one group and one record, whose text lies in files/old.txt, and
    // beside it a folder to import. The inputs differ on purpose: plain ASCII, UTF-8 with a byte
    // order mark in a subfolder, and a file type that import has to pass over.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        Put(QStringLiteral("nb/codalune.cdl"), "[Code]\r\nold = old\r\n");
        Put(QStringLiteral("nb/files/old.txt"), "Debug 0\r\n");
        Put(QStringLiteral("in/win.pb"), "OpenWindow(0, 0, 0, 100, 100, \"x\")\r\nDebug 1\r\n");
        Put(QStringLiteral("in/sub/utf.pbi"), U8(u8"\uFEFF; Привет\r\nEndIf\r\n"));
        Put(QStringLiteral("in/sub/notes.md"), "not imported");
    }
    // Destroying the QTemporaryDir deletes the folder with everything in it, so no test sees the
    // files of another.
    void cleanup() { m_dir.reset(); }

    void import_list_search_export_round_trip() {
        Outcome r = Run({QStringLiteral("import"), QStringLiteral("nb"), QStringLiteral("in"),
                         QStringLiteral("--group"), QStringLiteral("Code")});
        QCOMPARE(r.code, 0);
        // Two files are imported, win.pb and sub/utf.pbi; notes.md does not count.
        QVERIFY2(r.out.contains(QLatin1Char('2')), qPrintable(r.out));

        r = Run({QStringLiteral("list"), QStringLiteral("nb")});
        QCOMPARE(r.code, 0);
        // One line per record, the group and the name with a tab between. New records follow the
        // old one, lose their extension, and land in the same group even when they come from a
        // subfolder.
        QCOMPARE(r.out, QStringLiteral("Code\told\nCode\twin\nCode\tutf\n"));

        // The small "п" has to find the capital one, so ignoring case must work beyond ASCII.
        r = Run({QStringLiteral("search"), QStringLiteral("nb"), QStringLiteral("привет")});
        QCOMPARE(r.code, 0);
        // The fields are group, record, line number counted from 1, and the text of the line. The
        // byte order mark of the imported file does not show up in the text.
        QCOMPARE(r.out, QStringLiteral("Code\tutf\t1\t; Привет\n"));
        r = Run({QStringLiteral("search"), QStringLiteral("nb"), QStringLiteral("debug"),
                 QStringLiteral("--whole-word")});
        QCOMPARE(r.out, QStringLiteral("Code\told\t1\tDebug 0\nCode\twin\t2\tDebug 1\n"));
        r = Run({QStringLiteral("search"), QStringLiteral("nb"), QStringLiteral("nowhere")});
        // Finding nothing is no error, yet it has its own exit code, so a script can tell it from
        // a match (0) and from wrong use (2).
        QCOMPARE(r.code, 1);
        QCOMPARE(r.out, QString());

        // Each file comes back with its own bytes, in the encoding it came in.
        r = Run({QStringLiteral("export"), QStringLiteral("nb"), QStringLiteral("--format"),
                 QStringLiteral("pb"), QStringLiteral("--to"), QStringLiteral("out"),
                 QStringLiteral("--record"), QStringLiteral("utf")});
        QCOMPARE(r.code, 0);
        // The source was a .pbi file but the export is named by its format, .pb, inside a folder
        // named after the group. Equal bytes mean that the byte order mark and the CR LF breaks
        // have survived as well.
        QCOMPARE(support::Contents(At(QStringLiteral("out/Code/utf.pb"))),
                 support::Contents(At(QStringLiteral("in/sub/utf.pbi"))));
        // Also covers the spelling with an equals sign; the call above gives each value as a
        // separate argument.
        r = Run({QStringLiteral("export"), QStringLiteral("nb"), QStringLiteral("--format=pb"),
                 QStringLiteral("--to=out1251"), QStringLiteral("--encoding"),
                 QStringLiteral("1251"), QStringLiteral("--group"), QStringLiteral("Code")});
        QCOMPARE(r.code, 0);
        // This record is pure ASCII, whose bytes are the same in code page 1251, so it can be
        // compared with its source directly.
        QCOMPARE(support::Contents(At(QStringLiteral("out1251/Code/win.pb"))),
                 support::Contents(At(QStringLiteral("in/win.pb"))));
        // The whole group is written: old, win and utf.
        QCOMPARE(QDir(At(QStringLiteral("out1251/Code"))).entryList(QDir::Files).size(), 3);

        // Copy: the notebook's own files, byte for byte.
        r = Run({QStringLiteral("export"), QStringLiteral("nb"), QStringLiteral("--format"),
                 QStringLiteral("copy"), QStringLiteral("--to"), QStringLiteral("copy")});
        QCOMPARE(r.code, 0);
        // The imported records are stored under their own names as .txt files in the notebook, and
        // the copy keeps that layout.
        for (const char* f : {"codalune.cdl", "files/old.txt", "files/win.txt", "files/utf.txt"})
            QCOMPARE(support::Contents(At(QStringLiteral("copy/") + QLatin1String(f))),
                     support::Contents(At(QStringLiteral("nb/") + QLatin1String(f))));
    }

    // Nothing becomes "?": the files are named with their characters and lines, and nothing is
    // imported unless they are left out.
    void characters_the_code_page_lacks() {
        Put(QStringLiteral("bad/tick.pb"), U8(u8"ok\n✓ done\n"));
        Put(QStringLiteral("bad/fine.pb"), "fine");
        // Taken before the command runs, to show that a refused import leaves the index as it was.
        const QByteArray index = support::Contents(At(QStringLiteral("nb/codalune.cdl")));
        Outcome r = Run({QStringLiteral("import"), QStringLiteral("nb"), QStringLiteral("bad"),
                         QStringLiteral("--group"), QStringLiteral("Code")});
        QCOMPARE(r.code, 3);
        QVERIFY2(r.err.contains(QStringLiteral("tick.pb")) &&
                     r.err.contains(QStringLiteral("U+2713")) && r.err.contains(QLatin1Char('2')),
                 qPrintable(r.err));
        QCOMPARE(support::Contents(At(QStringLiteral("nb/codalune.cdl"))), index);
        // fine.pb could have been imported by itself; one unsuitable file holds back the whole
        // set.
        QVERIFY(!QFile::exists(At(QStringLiteral("nb/files/fine.txt"))));
        r = Run({QStringLiteral("import"), QStringLiteral("nb"), QStringLiteral("bad"),
                 QStringLiteral("--group"), QStringLiteral("Code"),
                 QStringLiteral("--skip-unrepresentable")});
        QCOMPARE(r.code, 0);
        QCOMPARE(support::Contents(At(QStringLiteral("nb/files/fine.txt"))), QByteArray("fine"));
        // With the option the unsuitable file is left out whole, and no altered copy of it is
        // stored.
        QVERIFY(!QFile::exists(At(QStringLiteral("nb/files/tick.txt"))));
    }

    void bad_use_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        // Lets the rows list their arguments as plain literals.
        const auto L = [](std::initializer_list<const char*> items) {
            QStringList list;
            for (const char* i : items)
                list << QString::fromUtf8(i);
            return list;
        };
        QTest::newRow("import without files") << L({"import", "nb"}) << 2;
        QTest::newRow("unknown option") << L({"list", "nb", "--all"}) << 2;
        QTest::newRow("option without its value") << L({"import", "nb", "in", "--group"}) << 2;
        QTest::newRow("export without --to") << L({"export", "nb", "--format", "html"}) << 2;
        QTest::newRow("unknown format") << L({"export", "nb", "--format", "doc", "--to", "x"}) << 2;
        // The folder exists but holds no codalune.cdl, unlike the next row, where the folder
        // itself is missing.
        QTest::newRow("not a notebook") << L({"list", "in"}) << 2;
        QTest::newRow("no such folder") << L({"search", "missing", "x"}) << 2;
        // The index writes a group name in brackets, as in "[Code]", so a "]" inside the name
        // would end it early.
        QTest::newRow("a group name the index cannot hold")
            << L({"import", "nb", "in", "--group", "a]b"}) << 2;
        // The only row with code 3: the command line is well formed, but the notebook has no such
        // group. Code 2 stands for the other rows, where the arguments or the folder are wrong.
        QTest::newRow("no such group")
            << L({"export", "nb", "--group", "None", "--format", "md", "--to", "x.md"}) << 3;
    }
    void bad_use() {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        const QByteArray index = support::Contents(At(QStringLiteral("nb/codalune.cdl")));
        const Outcome r = Run(arguments);
        QCOMPARE(r.code, code);
        // Messages begin with the program and the command, for example "codalune list:", and go to
        // the error stream, so standard output has to stay empty.
        QVERIFY2(r.err.startsWith(QStringLiteral("codalune ") + arguments[0] + QLatin1Char(':')),
                 qPrintable(r.err));
        QCOMPARE(r.out, QString());
        // Whatever was wrong, the notebook's index must not change; this matters most for the
        // import rows.
        QCOMPARE(support::Contents(At(QStringLiteral("nb/codalune.cdl"))), index);
    }

    void help_of_each_command_data() {
        QTest::addColumn<QString>("command");
        for (const char* c : {"import", "export", "list", "search"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }
    void help_of_each_command() {
        QFETCH(QString, command);
        // No notebook is named, so help has to be answered before the other arguments are checked.
        // It goes to standard output with code 0, unlike the errors above.
        const Outcome r = Run({command, QStringLiteral("--help")});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.contains(QStringLiteral("codalune ") + command), qPrintable(r.out));
    }

    // An existing file stays unless --force; an HTML page and a PDF carry the text and colours.
    void html_and_pdf() {
        // Import takes a single file as well as a folder. The record win comes second, after old,
        // and the link and the page number below depend on that.
        QCOMPARE(Run({QStringLiteral("import"), QStringLiteral("nb"), QStringLiteral("in/win.pb"),
                      QStringLiteral("--group"), QStringLiteral("Code")})
                     .code,
                 0);
        Put(QStringLiteral("page.html"), "mine");
        // Kept in a variable so that the second run differs from the first by --force alone.
        const QStringList html = {QStringLiteral("export"),   QStringLiteral("nb"),
                                  QStringLiteral("--format"), QStringLiteral("html"),
                                  QStringLiteral("--to"),     QStringLiteral("page.html")};
        QCOMPARE(Run(html).code, 3);
        QCOMPARE(support::Contents(At(QStringLiteral("page.html"))), QByteArray("mine"));
        QCOMPARE(Run(html + QStringList{QStringLiteral("--force")}).code, 0);
        const QByteArray page = support::Contents(At(QStringLiteral("page.html")));
        // #fb5702 is 251, 87, 2 in decimal, the command colour that the vocabulary test also
        // expects.
        QVERIFY(page.contains("<span style=\"color:#fb5702\">OpenWindow</span>"));
        // The contents link points to the second record.
        QVERIFY(page.contains("<a href=\"#r2\">win</a>"));

        // Neither a group nor a record is named, so the whole notebook goes into the PDF; this is
        // why "Debug 0" of the record old is looked for as well.
        const Outcome r =
            Run({QStringLiteral("export"), QStringLiteral("nb"), QStringLiteral("--format"),
                 QStringLiteral("pdf"), QStringLiteral("--to"), QStringLiteral("code.pdf")});
        QCOMPARE(r.code, 0);
        const QString pdf = At(QStringLiteral("code.pdf"));
        // The "-" makes pdftotext write to standard output, where Poppler reads it.
        const QString text =
            QString::fromUtf8(Poppler(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}));
        // QSKIP leaves the test at this point, so the colour check below needs the tools too.
        if (text.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QVERIFY2(text.contains(QStringLiteral("Code — win")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("OpenWindow(0, 0, 0, 100, 100, \"x\")")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Debug 0")));
        // Page 2 (the record win) rendered: the command's orange is on it.
        const QByteArray ppm =
            Poppler(QStringLiteral("pdftoppm"),
                    {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
                     QStringLiteral("2"), QStringLiteral("-r"), QStringLiteral("150"), pdf});
        // pdftoppm gets no output name and therefore writes the image to standard output. P6 marks
        // the binary form, with three bytes for each pixel.
        QVERIFY(ppm.startsWith("P6"));
        int orange = 0;
        // The header "P6\n<w> <h>\n255\n", then the pixels.
        qsizetype at = 0;
        // Four header fields end in one blank or line break each, and the increment also runs
        // after the fourth, so "at" stops on the first pixel byte. For "P6\n10 20\n255\n" that is
        // 3 + 3 + 3 + 4 = 13.
        for (int fields = 0; fields < 4; ++at)
            if (ppm[at] == '\n' || ppm[at] == ' ')
                ++fields;
        for (qsizetype i = at; i + 2 < ppm.size(); i += 3) {
            // Where char is signed, a red of 251 would read as -5 without the cast.
            const int red = uchar(ppm[i]), green = uchar(ppm[i + 1]), blue = uchar(ppm[i + 2]);
            // The bounds enclose 251, 87, 2 with some room. White fails on blue and black on red,
            // and the paler pixels at the smoothed edges of letters mostly drop out.
            if (red > 220 && green > 60 && green < 120 && blue < 40)
                ++orange;
        }
        // A word in this colour fills far more than 50 pixels at 150 dpi, while a few stray ones
        // do not reach the limit.
        QVERIFY2(orange > 50, qPrintable(QString::number(orange)));
    }
};

QTEST_GUILESS_MAIN(BatchCommandsTest)
#include "batch_commands_test.moc"
