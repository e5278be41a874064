#include "app/transfer_actions.h"

#include "app/main_window.h"
#include "app/print_pages.h"
#include "app/record_actions.h"
#include "base/codepage.h"
#include "base/i18n.h"
#include "editor/editor_primitives.h"
#include "editor/rich_edit.h"
#include "store/export.h"
#include "store/import.h"
#include "toolkit/toolkit.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUrl>

using i18n::Tr;

namespace app {
namespace {

QString Q(std::string_view ansi) {
    return codepage::ToQString(ansi);
}
std::string Native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

void Tell(const std::string& text, bool error) {
    tk::MessageRequester(Tr("Transfer", "Codalune"), text,
                         tk::MB_OK | (error ? tk::MB_ICONERROR : 0));
}

// The open record as the editor shows it (unsaved edits included): its selection when
// selectionOnly and there is one, else its whole text. Nothing while no record is open.
std::optional<store::ExportRecord> OpenRecordShown(bool selectionOnly) {
    const std::string name = OpenRecordName();
    if (name.empty()) {
        Tell(Tr("Transfer", "Откройте запись: сейчас ни одна не открыта."), true);
        return std::nullopt;
    }
    std::string text;
    if (selectionOnly)
        if (auto* editor = qobject_cast<editor::RichEdit*>(tk::GadgetID(NoteEditor)))
            text = editor->SelectedText();
    if (text.empty())
        text = editor::GetEditorText(NoteEditor);
    return store::ExportRecord{tk::GetGadgetText(GroupCombo), name, std::move(text)};
}

void Import(const std::vector<std::string>& paths, store::ImportOptions options) {
    if (paths.empty())
        return;
    const store::Notebook& notebook = CurrentNotebook();
    auto plan = store::PlanImport(notebook, paths, options);
    if (!plan) {
        Tell(Tr("Transfer", "Импорт не выполнен: ") + plan.reason(), true);
        return;
    }
    std::string report;
    for (const std::string& line : store::DescribePlan(plan.value()))
        report += line + "\n";
    if (!plan.value().Lost().empty() && plan.value().Unreadable().empty() &&
        plan.value().notFound.empty()) {
        const int answer = tk::QuestionRequester(
            Tr("Transfer", "Импорт"),
            Tr("Transfer", "В этих файлах есть знаки, которых нет в кодировке Windows-1251, и "
                           "без потерь их не импортировать:\n\n") +
                report + Tr("Transfer", "\nИмпортировать остальные файлы без них?"),
            {Tr("Transfer", "Пропустить эти файлы"), Tr("Transfer", "Отмена")}, 1,
            tk::MB_ICONWARNING);
        if (answer != 0)
            return;
        options.skipLostFiles = true;
    }
    if (!plan.value().CanRun(options)) {
        Tell(Tr("Transfer", "Ничего не импортировано:\n\n") + report, true);
        return;
    }
    QProgressDialog progress(Q(Tr("Transfer", "Импорт записей…")), Q(Tr("Transfer", "Отмена")), 0,
                             int(plan.value().items.size()), tk::WindowID(MainWindow));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    auto done = store::RunImport(notebook, plan.value(), options,
                                 [&](std::size_t count, std::size_t total) {
                                     progress.setMaximum(int(total));
                                     progress.setValue(int(count));
                                     return !progress.wasCanceled();
                                 });
    progress.reset();
    ReloadGroups(tk::GetGadgetText(GroupCombo));
    if (!done) {
        Tell(Tr("Transfer", "Импорт не выполнен: ") + done.reason(), true);
        return;
    }
    std::string summary = Tr("Transfer", "Импортировано записей: ") +
                          std::to_string(done.value().imported) +
                          (done.value().cancelled ? Tr("Transfer", " (импорт прерван).") : ".");
    if (!report.empty())
        summary += "\n\n" + report;
    Tell(summary, false);
}

QString FileFilter() {
    return Q(Tr("Transfer", "Файлы PureBasic и текст (*.pb *.pbi *.pbf *.txt);;Все файлы (*)"));
}

// A dropped text imported as a file named after its first line, so that it is read, named and
// refused as an imported file is.
void ImportText(const QString& text) {
    QString name = text.section(u'\n', 0, 0).trimmed().left(80);
    name.replace(u'/', u'_');
    if (name.isEmpty())
        name = Q(Tr("Transfer", "Текст"));
    QTemporaryDir dir;
    QFile file(dir.filePath(name + QStringLiteral(".txt")));
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) ||
        file.write("\xEF\xBB\xBF" + text.toUtf8()) < 0) {
        Tell(Tr("Transfer", "Импорт не выполнен: ") +
                 Tr("Transfer", "не удалось записать временный файл."),
             true);
        return;
    }
    file.close();
    Import({Native(file.fileName())},
           store::ImportOptions{tk::GetGadgetText(GroupCombo), false, false});
}

class RecordListDrops : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (drag->mimeData()->hasUrls() || drag->mimeData()->hasText()) {
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
                return true;
            }
            return false;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QMimeData* data = drop->mimeData();
            std::vector<std::string> paths;
            for (const QUrl& url : data->urls())
                if (url.isLocalFile())
                    paths.push_back(Native(url.toLocalFile()));
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            if (!paths.empty())
                Import(paths, store::ImportOptions{tk::GetGadgetText(GroupCombo), false, false});
            else if (data->hasText())
                ImportText(data->text());
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }
};

} // namespace

void AcceptDropsOnRecordList() {
    auto* list = qobject_cast<QTableWidget*>(tk::GadgetID(RecordList));
    if (!list)
        return;
    list->viewport()->setAcceptDrops(true);
    list->viewport()->installEventFilter(new RecordListDrops(list));
}

void ImportFilesWithDialog() {
    const QStringList files = QFileDialog::getOpenFileNames(
        tk::WindowID(MainWindow), Q(Tr("Transfer", "Импорт файлов")), QString(), FileFilter());
    std::vector<std::string> paths;
    for (const QString& f : files)
        paths.push_back(Native(f));
    Import(paths, store::ImportOptions{tk::GetGadgetText(GroupCombo), false, false});
}

void ImportFolderWithDialog() {
    const QString folder = QFileDialog::getExistingDirectory(tk::WindowID(MainWindow),
                                                             Q(Tr("Transfer", "Импорт папки")));
    if (folder.isEmpty())
        return;
    const int answer = tk::QuestionRequester(
        Tr("Transfer", "Импорт папки"),
        Tr("Transfer", "Куда поместить записи из папки и её вложенных папок?"),
        {Tr("Transfer", "По группе на папку"), Tr("Transfer", "В показанную группу"),
         Tr("Transfer", "Отмена")},
        2, 0);
    if (answer == 2)
        return;
    Import({Native(folder)},
           store::ImportOptions{tk::GetGadgetText(GroupCombo), answer == 0, false});
}

void ExportWithDialog(ExportScope scope) {
    std::vector<store::ExportRecord> records;
    std::string title;
    if (scope == ExportScope::Record) {
        auto shown = OpenRecordShown(false);
        if (!shown)
            return;
        title = shown->name;
        records.push_back(std::move(*shown));
    } else {
        const std::string group = tk::GetGadgetText(GroupCombo);
        auto found = scope == ExportScope::Group ? store::RecordsToExport(CurrentNotebook(), group)
                                                 : store::RecordsToExport(CurrentNotebook());
        if (!found) {
            Tell(Tr("Transfer", "Экспорт не выполнен: ") + found.reason(), true);
            return;
        }
        records = std::move(found).value();
        title = scope == ExportScope::Group
                    ? group
                    : codepage::FromQString(QFileInfo(Q(CurrentNotebook().Folder()))
                                                .absoluteFilePath()
                                                .section(u'/', -1));
    }
    const QString html = Q(Tr("Transfer", "Страница HTML (*.html)"));
    const QString md = Q(Tr("Transfer", "Markdown (*.md)"));
    const QString pdf = Q(Tr("Transfer", "Документ PDF (*.pdf)"));
    const QString pbUtf8 = Q(Tr("Transfer", "Файлы .pb в UTF-8, в папку (*)"));
    const QString pb1251 = Q(Tr("Transfer", "Файлы .pb в Windows-1251, в папку (*)"));
    const QString copy = Q(Tr("Transfer", "Копия записной книжки, в пустую папку (*)"));
    QStringList filters = {html, md, pdf, pbUtf8, pb1251};
    if (scope == ExportScope::Notebook)
        filters << copy;
    QString chosen;
    const QString path =
        QFileDialog::getSaveFileName(tk::WindowID(MainWindow), Q(Tr("Transfer", "Экспорт")),
                                     QString::fromStdString(store::SafeFileName(title)),
                                     filters.join(QStringLiteral(";;")), &chosen);
    if (path.isEmpty())
        return;
    const std::string to = Native(path);
    auto withSuffix = [&](const char* suffix) {
        return path.endsWith(QLatin1String(suffix)) ? to : to + suffix;
    };
    // The dialog has asked before a file is replaced.
    store::Status written = store::Succeeded();
    if (chosen == html)
        written =
            store::WriteExportFile(withSuffix(".html"), store::HtmlPage(records, title), true);
    else if (chosen == md)
        written =
            store::WriteExportFile(withSuffix(".md"), store::MarkdownText(records, title), true);
    else if (chosen == pdf)
        written = WritePdf(records, title, withSuffix(".pdf"), PageOptions{}, true);
    else if (chosen == copy)
        written = store::CopyNotebook(CurrentNotebook(), to);
    else
        written = store::WritePbFiles(records, to,
                                      chosen == pb1251 ? store::PbEncoding::Windows1251
                                                       : store::PbEncoding::Utf8WithMark);
    if (!written)
        Tell(Tr("Transfer", "Экспорт не выполнен: ") + written.reason(), true);
}

void PrintWithDialog() {
    auto shown = OpenRecordShown(true);
    if (!shown)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(Q(shown->name));
    QPrintDialog dialog(&printer, tk::WindowID(MainWindow));
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (PaintRecordPages(printer, {*shown}, PageOptions{}) == 0)
        Tell(Tr("Transfer", "Печать не удалась: принтер не принял страницы."), true);
}

void ExportPdfWithDialog() {
    auto shown = OpenRecordShown(true);
    if (!shown)
        return;
    const QString path =
        QFileDialog::getSaveFileName(tk::WindowID(MainWindow), Q(Tr("Transfer", "Экспорт в PDF")),
                                     QString::fromStdString(store::SafeFileName(shown->name)),
                                     Q(Tr("Transfer", "Документ PDF (*.pdf)")));
    if (path.isEmpty())
        return;
    const std::string to =
        Native(path.endsWith(QLatin1String(".pdf")) ? path : path + QStringLiteral(".pdf"));
    if (store::Status written = WritePdf({*shown}, shown->name, to, PageOptions{}, true); !written)
        Tell(Tr("Transfer", "Экспорт не выполнен: ") + written.reason(), true);
}

void CopyAsHtml() {
    auto shown = OpenRecordShown(true);
    if (!shown)
        return;
    auto* data = new QMimeData;
    data->setHtml(QString::fromStdString(store::HtmlOfBody(shown->body)));
    QString plain = Q(shown->body);
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    data->setText(plain);
    QGuiApplication::clipboard()->setMimeData(data);
}

void CopyAsBbCode() {
    auto shown = OpenRecordShown(true);
    if (!shown)
        return;
    QGuiApplication::clipboard()->setText(QString::fromStdString(store::BbCodeOfBody(shown->body)));
}

} // namespace app
