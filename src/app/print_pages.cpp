/*
 * Lays record text out as a grid of fixed-width cells: lines are cut into pieces that fit the
 * page, then drawn run by run in their colours. WritePdf aims this at a memory buffer and passes
 * the finished bytes on for writing. RunBatchCommandLine lends WritePdf to the batch commands as a
 * callback.
 */
#include "app/print_pages.h"

#include "base/codepage.h"
#include "base/i18n.h"
#include "session/batch_commands.h"
#include "store/search_match.h"

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <iostream>
#include <memory>

using i18n::Tr;

namespace app {
namespace {

QString Q(std::string_view ansi) {
    return codepage::ToQString(ansi);
}

QColor ColourOf(base::Colour c) {
    return QColor(base::RedOf(c), base::GreenOf(c), base::BlueOf(c));
}

// One printed line: a piece of a text line (a long one is wrapped), with its number on its first
// piece only.
struct PrintedLine {
    // Views, not copies: the text they point into must stay alive until the record is painted.
    std::string_view text;
    std::size_t offset = 0; // of the piece in its line, for the colours
    std::string_view line;  // the whole line, which the colours are worked out on
    int number = 0;         // 0 on a continuation
};

} // namespace

int PaintRecordPages(QPagedPaintDevice& device, const std::vector<store::ExportRecord>& records,
                     const PageOptions& options) {
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    QFont font(QStringLiteral("Liberation Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(9);
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPointSizeF(8);
    painter.setFont(font);
    const QFontMetricsF metrics(font, &device);
    const QFontMetricsF smallMetrics(small, &device);
    const QRectF page = device.pageLayout().paintRectPixels(device.logicalDpiX());
    const QRectF area(0, 0, page.width(), page.height());
    const qreal lineHeight = metrics.lineSpacing();
    const qreal header = smallMetrics.lineSpacing() * 2;
    const qreal footer = smallMetrics.lineSpacing() * 2;
    const qreal charWidth = metrics.horizontalAdvance(QLatin1Char('M'));
    const int digits = options.lineNumbers ? 5 : 0;
    const qreal textLeft = digits * charWidth;
    // At least 1: with zero characters to a piece the wrapping loop below would never advance.
    const auto perLine =
        std::max<std::size_t>(1, std::size_t((area.width() - textLeft) / charWidth));
    // At least 1, since rows are counted modulo this.
    const int linesPerPage = std::max(1, int((area.height() - header - footer) / lineHeight));

    int pageNumber = 0;
    const auto startPage = [&](const store::ExportRecord& r) {
        if (pageNumber > 0)
            device.newPage();
        ++pageNumber;
        painter.setFont(small);
        painter.setPen(QColor(96, 96, 96));
        const QString title =
            r.group.empty() ? Q(r.name) : Q(r.group) + QStringLiteral(" — ") + Q(r.name);
        painter.drawText(QRectF(0, 0, area.width(), header), Qt::AlignLeft | Qt::AlignTop, title);
        painter.drawText(QRectF(0, area.height() - footer, area.width(), footer),
                         Qt::AlignHCenter | Qt::AlignBottom,
                         Q(Tr("Print", "Страница %1")).arg(pageNumber));
        // The pen stays grey, so text drawn after this sets its own.
        painter.setFont(font);
    };
    std::vector<base::Colour> colours;
    for (const store::ExportRecord& r : records) {
        std::vector<PrintedLine> printed;
        int number = 0;
        for (const std::string_view line : store::SplitLines(r.body)) {
            ++number;
            std::size_t at = 0;
            // With 90 characters to a row, a 200-character line gives pieces at 0, 90 and 180. An
            // empty line still gives one piece, which keeps its row and number.
            do {
                printed.push_back({line.substr(at, perLine), at, line, at == 0 ? number : 0});
                at += perLine;
            } while (at < line.size());
        }
        for (std::size_t i = 0; i < printed.size(); ++i) {
            // With 60 rows to a page, pieces 0 and 60 each open one; a record without pieces gets
            // none.
            const int row = int(i % std::size_t(linesPerPage));
            if (row == 0)
                startPage(r);
            const qreal y = header + row * lineHeight + metrics.ascent();
            const PrintedLine& p = printed[i];
            if (p.number > 0 && options.lineNumbers) {
                painter.setPen(QColor(128, 128, 128));
                const QString n = QString::number(p.number);
                // Right-aligned with one blank column before the text: of the five columns, 42
                // starts at 5 - 3 = 2.
                painter.drawText(QPointF(textLeft - (n.size() + 1) * charWidth, y), n);
            }
            for (const store::ColourRun& run : store::ColourRunsOf(p.line)) {
                // The run is cut to this piece: for a run of 20 from 80 and a piece covering 90 to
                // 180, from is 90 and to is 100, drawn at the piece's first column; the piece
                // before drew 80 to 90.
                const std::size_t from = std::max(run.start, p.offset);
                const std::size_t to = std::min(run.start + run.length, p.offset + p.text.size());
                if (from >= to)
                    continue;
                painter.setPen(ColourOf(run.colour));
                painter.drawText(QPointF(textLeft + qreal(from - p.offset) * charWidth, y),
                                 Q(p.line.substr(from, to - from)));
            }
        }
    }
    painter.end();
    return pageNumber;
}

store::Status WritePdf(const std::vector<store::ExportRecord>& records, const std::string& title,
                       const std::string& path, const PageOptions& options, bool overwrite) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(Q(title));
        writer.setCreator(QStringLiteral("Codalune"));
        // Set before painting, since the layout is measured at this resolution: A4 less two 15 mm
        // margins is 180 mm, about 2126 pixels wide.
        writer.setResolution(300);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        // No pages, because painting could not begin or there was nothing to paint, ends here
        // before path is touched.
        if (PaintRecordPages(writer, records, options) == 0)
            return store::Status::Failed(store::Fault::BodyNotWritten)
                .Told(store::Why::PdfNotPainted);
    }
    return store::WriteExportFile(path, buffer.data().toStdString(), overwrite);
}

int RunBatchCommandLine(int argc, char** argv) {
    i18n::UseLanguage(QLocale::system());
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    // The GUI part only for a PDF, and then on the offscreen platform: no display is needed.
    std::unique_ptr<QGuiApplication> gui;
    // The toolkit keeps a reference to this count while the application lives, hence static; 1
    // shows it the program name alone, not the command's arguments.
    static int guiArgc = 1;
    const PdfWriter pdf = [&](const std::vector<store::ExportRecord>& records,
                              const std::string& title, const std::string& path) {
        if (!gui) {
            // Must come before the application is made, which picks its platform then; later PDFs
            // reuse it.
            qputenv("QT_QPA_PLATFORM", "offscreen");
            gui = std::make_unique<QGuiApplication>(guiArgc, argv);
        }
        // The callback is given no overwrite flag, so it is looked up in the raw arguments.
        const bool force =
            std::find(arguments.begin(), arguments.end(), "--force") != arguments.end();
        return WritePdf(records, title, path, PageOptions{}, force);
    };
    return RunBatchCommand(arguments, std::cout, std::cerr, pdf);
}

} // namespace app
