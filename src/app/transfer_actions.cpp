/*
 * Brings records into the notebook from files, folders and dropped text, and takes them out as
 * exported files, PDF, print, clipboard text or a drag. Both import dialogs and dropped files end
 * in Import, which plans, reports and then runs. Single-record output starts from OpenRecordShown,
 * that of a group or the notebook from RecordsToExport. AcceptDragAndDrop installs the two event
 * filters once the gadgets exist; a drag starts in the record list's filter with the data of
 * RecordDragData, and DraggedFrom recognises it again on a drop.
 */
#include "app/transfer_actions.h"

#include "app/main_window.h"
#include "app/new_record_window.h"
#include "app/print_pages.h"
#include "app/program_state.h"
#include "app/record_actions.h"
#include "base/codepage.h"
#include "base/i18n.h"
#include "editor/editor_primitives.h"
#include "editor/rich_edit.h"
#include "session/fault_text.h"
#include "session/import_report.h"
#include "store/export.h"
#include "store/import.h"
#include "toolkit/toolkit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>
#include <optional>

using i18n::Format;
using i18n::Tr;

namespace app {
namespace {

QString Q(std::string_view ansi) {
    return codepage::ToQString(ansi);
}
// Paths are encoded as the system's file names, not as Windows-1251 like the program's texts: a
// file may have a name that Windows-1251 cannot hold.
std::string Native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// A body as the plain text other programs take: Unicode, LF line breaks.
QString PlainText(std::string_view body) {
    QString plain = Q(body);
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return plain;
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
    // Stays empty when nothing is selected or the gadget is no RichEdit; the whole text is then
    // taken below.
    std::string text;
    if (selectionOnly)
        if (auto* editor = qobject_cast<editor::RichEdit*>(tk::GadgetID(NoteEditor)))
            text = editor->SelectedText();
    if (text.empty())
        text = editor::GetEditorText(NoteEditor);
    return store::ExportRecord{tk::GetGadgetText(GroupCombo), name, std::move(text)};
}

// Works in two steps: PlanImport examines the paths, and RunImport is called only for a plan that
// can run. options is taken by value because the user's answer may change it in between.
void Import(const std::vector<std::string>& paths, store::ImportOptions options) {
    if (paths.empty())
        return;
    const store::Notebook& notebook = CurrentNotebook();
    auto plan = store::PlanImport(notebook, paths, options);
    if (!plan) {
        Tell(Format(Tr("Transfer", "Импорт не выполнен: %1"), {session::FaultText(plan)}), true);
        return;
    }
    std::string report;
    for (const std::string& line : session::DescribePlan(plan.value()))
        report += line + "\n";
    // Skipping is offered only when lost characters are the sole obstacle. If a path is also
    // unreadable or missing, no question is asked and CanRun decides with the options unchanged.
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
    // Asked after the question, because skipLostFiles may just have made the plan runnable.
    if (!plan.value().CanRun(options)) {
        Tell(Tr("Transfer", "Ничего не импортировано:\n\n") + report, true);
        return;
    }
    QProgressDialog progress(Q(Tr("Transfer", "Импорт записей…")), Q(Tr("Transfer", "Отмена")), 0,
                             int(plan.value().items.size()), tk::WindowID(MainWindow));
    // Modality does more than block the main window: for a modal dialog setValue processes pending
    // events, and that is how a press of Cancel is noticed while RunImport keeps this thread busy.
    progress.setWindowModality(Qt::WindowModal);
    // An import expected to take less than 300 ms shows no dialog at all.
    progress.setMinimumDuration(300);
    auto done = store::RunImport(notebook, plan.value(), options,
                                 [&](std::size_t count, std::size_t total) {
                                     progress.setMaximum(int(total));
                                     progress.setValue(int(count));
                                     return !progress.wasCanceled();
                                 });
    progress.reset();
    // Whole batches may be in even when the import failed or was cancelled.
    Session().RecordsAdded();
    ReloadGroups(tk::GetGadgetText(GroupCombo));
    if (!done) {
        Tell(Format(Tr("Transfer", "Импорт не выполнен: %1"), {session::FaultText(done)}), true);
        return;
    }
    // A cancelled import is not a failure here: it returns a value with cancelled set and the
    // number of records that went in, so it reaches this summary and not the error box above.
    std::string summary = Format(done.value().cancelled
                                     ? Tr("Transfer", "Импортировано записей: %1 (импорт прерван).")
                                     : Tr("Transfer", "Импортировано записей: %1."),
                                 {std::to_string(done.value().imported)});
    if (!report.empty())
        summary += "\n\n" + report;
    Tell(summary, false);
}

QString FileFilter() {
    return Q(Tr("Transfer", "Файлы PureBasic и текст (*.pb *.pbi *.pbf *.txt);;Все файлы (*)"));
}

// A dropped text as a new record: read as an imported file is (UTF-8, CR LF), a character
// Windows-1251 cannot hold refused with its line, and a name proposed from its first line, to
// be confirmed or changed as Новая запись asks it.
void NewRecordOfText(const QString& text) {
    // The three bytes in front are the UTF-8 mark, which declares the encoding of the bytes that
    // follow.
    store::DecodedText decoded = store::DecodeText("\xEF\xBB\xBF" + text.toUtf8().toStdString());
    if (!decoded.lost.empty()) {
        std::string where;
        for (const store::LostCharacter& lost : decoded.lost)
            where += (where.empty() ? "" : ", ") +
                     Format(Tr("Transfer", "%1 (строка %2)"),
                            {codepage::CodePointList(QString::fromUcs4(&lost.character, 1)),
                             std::to_string(lost.line)});
        Tell(Format(Tr("Transfer", "Запись не создана: в тексте есть знаки, которых нет в "
                                   "кодировке Windows-1251: %1."),
                    {where}),
             true);
        return;
    }
    // Ends as the first line that is not blank, trimmed: a blank line followed by "  Main loop"
    // gives "Main loop". If all lines are blank it ends empty. Only its first 80 characters go
    // into the proposed name.
    QString first;
    for (const QString& line : text.split(u'\n'))
        if (first = line.trimmed(); !first.isEmpty())
            break;
    OpenNewRecordWindow(store::AcceptableRecordName(codepage::FromQString(first.left(80))),
                        std::move(decoded.body));
}

// What a dragged record carries for a drop inside this program: the process, so that another
// Codalune's record is never taken for one of this notebook, then its group and name.
constexpr char kRecordFormat[] = "application/x-codalune-record";

struct DraggedRecord {
    std::string group;
    std::string name;
};

// Reads back what RecordDragData packs: process id, group and name, separated by line breaks.
std::optional<DraggedRecord> DraggedFrom(const QMimeData* data) {
    if (!data || !data->hasFormat(QLatin1String(kRecordFormat)))
        return std::nullopt;
    // A line break inside a group or name would give more than three parts, and the drag then
    // counts as foreign, as does one from another process. A foreign drag cannot move a record
    // between groups, but its files or text can still be dropped on the record list.
    const QList<QByteArray> parts = data->data(QLatin1String(kRecordFormat)).split('\n');
    if (parts.size() != 3 || parts[0] != QByteArray::number(QCoreApplication::applicationPid()))
        return std::nullopt;
    return DraggedRecord{parts[1].toStdString(), parts[2].toStdString()};
}

// What a drop does runs once the drop is over: the program that dragged hears at once that it
// was taken, and no box of ours holds its drag up while it waits.
template <typename Action> void AfterTheDrop(Action action) {
    // Queued, the action runs from the event loop after the drop handler has returned. The event
    // and its data may be gone by then, so an action must capture copies, not references.
    QMetaObject::invokeMethod(qApp, std::move(action), Qt::QueuedConnection);
}

QComboBox* GroupBox() {
    return qobject_cast<QComboBox*>(tk::GadgetID(GroupCombo));
}

// The group box, its list opened by a drag: a drop on a group's name moves the dragged record
// there, as Переместить в группу… does.
class GroupDrops : public QObject {
public:
    using QObject::QObject;

protected:
    // One object serves two widgets: the box, which only opens its list, and the list's viewport,
    // where a drop counts. Once a drag event gets past the first check the result is true, so the
    // widgets' own drag handling does not see it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        QComboBox* box = GroupBox();
        if (!box || (event->type() != QEvent::DragEnter && event->type() != QEvent::DragMove &&
                     event->type() != QEvent::Drop))
            return QObject::eventFilter(watched, event);
        // The enter and move events derive from QDropEvent, so one cast fits all three types.
        auto* drop = static_cast<QDropEvent*>(event);
        const std::optional<DraggedRecord> record = DraggedFrom(drop->mimeData());
        if (!record) {
            drop->ignore();
            return true;
        }
        if (watched == box) {
            // The box shows the record's own group: its list opens, to drop on another one.
            if (event->type() == QEvent::DragEnter && !box->view()->isVisible())
                box->showPopup();
            drop->ignore();
            return true;
        }
        // Taken on entering the list, so that each move over it is asked about (a refused
        // enter would be the last event the list hears of this drag).
        if (event->type() == QEvent::DragEnter) {
            drop->setDropAction(Qt::MoveAction);
            drop->accept();
            return true;
        }
        // Only the viewport's events get this far, so the position is already in the coordinates
        // indexAt expects. Below the last name the index is invalid; the record's own group is
        // refused because there is nothing to move.
        const QModelIndex at = box->view()->indexAt(drop->position().toPoint());
        const std::string group = at.isValid() ? tk::GetGadgetItemText(GroupCombo, at.row()) : "";
        if (!at.isValid() || group == record->group) {
            drop->ignore();
            return true;
        }
        box->view()->setCurrentIndex(at);
        drop->setDropAction(Qt::MoveAction);
        drop->accept();
        if (event->type() == QEvent::Drop) {
            box->hidePopup();
            AfterTheDrop([record = *record, group] {
                // Its row, found again: the list may have been filled anew under the drag (the
                // group box's list opening and closing shows the group again).
                if (tk::GetGadgetText(GroupCombo) != record.group)
                    return;
                for (int row = 0; row < tk::CountGadgetItems(RecordList); ++row)
                    if (tk::GetGadgetItemText(RecordList, row) == record.name) {
                        // MoveRecord is told only the target group, so the record must be made the
                        // selected one first. If its name is no longer in the list, nothing is
                        // moved.
                        tk::SetGadgetState(RecordList, row);
                        MoveRecord(group);
                        return;
                    }
            });
        }
        return true;
    }
};

// RecordList: files and folders dropped are imported, a text dropped becomes a new record, a
// row dragged carries its record out.
class RecordListDrops : public QObject {
public:
    using QObject::QObject;

protected:
    // Press, move and release build the outgoing drag by hand through m_pressedOnRow and
    // m_pressedAt; the drag and drop events decide what may come in. Press and release return
    // false, so the table still selects rows as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            auto* list = qobject_cast<QTableWidget*>(watched->parent());
            // A press on empty space or with another button arms nothing, and the moves after it
            // go to the table.
            m_pressedOnRow = mouse->button() == Qt::LeftButton && list &&
                             list->indexAt(mouse->position().toPoint()).isValid();
            m_pressedAt = mouse->position().toPoint();
            return false;
        }
        case QEvent::MouseButtonRelease:
            m_pressedOnRow = false;
            return false;
        case QEvent::MouseMove: {
            // A move with the button held drags the row pressed (already selected and opened)
            // instead of selecting the rows it crosses.
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!m_pressedOnRow || !(mouse->buttons() & Qt::LeftButton))
                return false;
            // Shorter moves are swallowed without starting anything. With a start distance of 10,
            // a pointer 6 to the right and 3 down from the press is at 9 and waits; one more pixel
            // starts the drag.
            if ((mouse->position().toPoint() - m_pressedAt).manhattanLength() >=
                QApplication::startDragDistance()) {
                // Cleared before the drag, because exec runs an event loop of its own and the
                // release that ends the drag may not come to this viewport; the flag would then
                // stay set.
                m_pressedOnRow = false;
                DragSelectedRecord(static_cast<QWidget*>(watched));
            }
            return true;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            // A record dragged from this list stays where it is.
            if (!DraggedFrom(drag->mimeData()) &&
                (drag->mimeData()->hasUrls() || drag->mimeData()->hasText())) {
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
            } else {
                drag->ignore();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QMimeData* data = drop->mimeData();
            if (DraggedFrom(data)) {
                drop->ignore();
                return true;
            }
            // Only local files can be imported, so web links are left out. If no path remains, the
            // text that came with the drop is used.
            std::vector<std::string> paths;
            for (const QUrl& url : data->urls())
                if (url.isLocalFile())
                    paths.push_back(Native(url.toLocalFile()));
            // Reports a copy: a source told of a move might delete its originals.
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            // Files go before text, because a drag of files may carry both. The target group is
            // read when the import runs, not at the moment of the drop.
            if (!paths.empty())
                AfterTheDrop([paths] {
                    Import(paths,
                           store::ImportOptions{tk::GetGadgetText(GroupCombo), false, false});
                });
            else if (data->hasText())
                AfterTheDrop([text = data->text()] { NewRecordOfText(text); });
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    static void DragSelectedRecord(QWidget* source) {
        QMimeData* data = RecordDragData();
        if (!data)
            return;
        // The QDrag takes ownership of data, and Qt deletes the QDrag after the drag, so neither
        // is deleted here.
        auto* drag = new QDrag(source);
        drag->setMimeData(data);
        // The action exec returns is not used: the move to another group is done by the drop in
        // GroupDrops, so a program that reports a move makes no record vanish here.
        drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
        // The group box's list opened for the drag closes with it.
        if (QComboBox* box = GroupBox(); box && box->view()->isVisible())
            box->hidePopup();
    }

    // True from a left press on a row until the button is released or the drag starts.
    bool m_pressedOnRow = false;
    // In viewport coordinates; has a meaning only while m_pressedOnRow is set.
    QPoint m_pressedAt;
};

} // namespace

// Packs the selected record in three forms, the private format first, then text, then a file. A
// later step that fails returns what is packed so far, so a move between groups works even when no
// temporary folder can be made. Null when no record is selected; otherwise the caller owns the
// result.
QMimeData* RecordDragData() {
    const std::string name = SelectedRecordName();
    if (name.empty())
        return nullptr;
    const std::string group = tk::GetGadgetText(GroupCombo);
    auto* data = new QMimeData;
    data->setData(QLatin1String(kRecordFormat),
                  QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                      QByteArray::fromStdString(group) + '\n' + QByteArray::fromStdString(name));
    // Out of the program: the record as a .pb file, in the bytes Экспорт writes by default.
    auto found = store::RecordsToExport(CurrentNotebook(), group, name);
    auto folder = std::make_unique<QTemporaryDir>();
    if (!found || !folder->isValid())
        return data;
    std::vector<store::ExportRecord> records = std::move(found).value();
    // Into an editor (this one too), as its text.
    if (!records.empty())
        data->setText(PlainText(records.front().body));
    for (store::ExportRecord& record : records)
        record.group.clear(); // straight into the folder
    if (!store::WritePbFiles(records, Native(folder->path()), store::PbEncoding::Utf8WithMark))
        return data;
    // Looks only at the top level of the folder, which is why the group is cleared above: a file
    // in a subfolder would be missed.
    QList<QUrl> files;
    for (const QFileInfo& file : QDir(folder->path()).entryInfoList(QDir::Files))
        files << QUrl::fromLocalFile(file.absoluteFilePath());
    data->setUrls(files);
    // Kept beyond this call because the receiving program reads the files later, possibly after
    // the drop. The assignment destroys the folder of the previous drag, and QTemporaryDir removes
    // its files with it.
    State().windows.dragFolder = std::move(folder);
    return data;
}

// Call it once, after the gadgets exist: a missing one is passed over, and a second call would put
// further filters on the same widgets. Each filter is a child of its widget and is deleted with
// it.
void AcceptDragAndDrop() {
    if (auto* list = qobject_cast<QTableWidget*>(tk::GadgetID(RecordList))) {
        // An item view receives mouse and drag events at its viewport, so the flag and the filter
        // go there and not on the table.
        list->viewport()->setAcceptDrops(true);
        list->viewport()->installEventFilter(new RecordListDrops(list));
    }
    if (QComboBox* box = GroupBox()) {
        auto* drops = new GroupDrops(box);
        box->setAcceptDrops(true);
        box->installEventFilter(drops);
        // The opened list is a widget of its own and needs its own flag. It shares the filter,
        // which tells the two apart by comparing watched with the box.
        box->view()->viewport()->setAcceptDrops(true);
        box->view()->viewport()->installEventFilter(drops);
    }
}

void ImportFilesWithDialog() {
    const QStringList files = QFileDialog::getOpenFileNames(
        tk::WindowID(MainWindow), Q(Tr("Transfer", "Импорт файлов")), QString(), FileFilter());
    std::vector<std::string> paths;
    for (const QString& f : files)
        paths.push_back(Native(f));
    // A cancelled dialog gives no paths, and Import then returns at once.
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
    // Answer 0 makes a group for each folder, 1 puts the records in the group shown, 2 cancels.
    if (answer == 2)
        return;
    Import({Native(folder)},
           store::ImportOptions{tk::GetGadgetText(GroupCombo), answer == 0, false});
}

// Gathers the records and a title by scope, lets one save dialog settle both place and format,
// then writes. A single record is taken from the editor, a group or the notebook from
// RecordsToExport. Failure is told, success is silent.
void ExportWithDialog(ExportScope scope) {
    std::vector<store::ExportRecord> records;
    std::string title;
    if (scope == ExportScope::Record) {
        auto shown = OpenRecordShown(false);
        if (!shown)
            return;
        // Copied before the next line moves the record away.
        title = shown->name;
        records.push_back(std::move(*shown));
    } else {
        const std::string group = tk::GetGadgetText(GroupCombo);
        auto found = scope == ExportScope::Group ? store::RecordsToExport(CurrentNotebook(), group)
                                                 : store::RecordsToExport(CurrentNotebook());
        if (!found) {
            Tell(Format(Tr("Transfer", "Экспорт не выполнен: %1"), {session::FaultText(found)}),
                 true);
            return;
        }
        records = std::move(found).value();
        // For the whole notebook the last part of its folder's path serves as the title:
        // /data/notes gives notes.
        title = scope == ExportScope::Group
                    ? group
                    : codepage::FromQString(QFileInfo(Q(CurrentNotebook().Folder()))
                                                .absoluteFilePath()
                                                .section(u'/', -1));
    }
    // These captions also identify the formats: the dialog returns the picked one in chosen, which
    // is compared with them below. They must therefore differ from each other, in a translation
    // too.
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
    // A name typed with the suffix of a format is that format, whichever filter is shown.
    for (const auto& [suffix, format] :
         {std::pair{".html", html}, {".htm", html}, {".md", md}, {".pdf", pdf}})
        if (path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            chosen = format;
    // Names a folder for the .pb formats and the notebook copy, a file for the others.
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
        Tell(Format(Tr("Transfer", "Экспорт не выполнен: %1"), {session::FaultText(written)}),
             true);
}

void PrintWithDialog() {
    auto shown = OpenRecordShown(true);
    if (!shown)
        return;
    // The dialog puts the user's choices into this object, and PaintRecordPages then draws on it,
    // so both must be given the same printer.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(Q(shown->name));
    QPrintDialog dialog(&printer, tk::WindowID(MainWindow));
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (PaintRecordPages(printer, {*shown}, PageOptions{}) == 0)
        Tell(Tr("Transfer", "Печать не удалась: принтер не принял страницы."), true);
}

// Unlike ExportWithDialog, it has one fixed format and takes the selection alone when there is
// one.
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
        Tell(Format(Tr("Transfer", "Экспорт не выполнен: %1"), {session::FaultText(written)}),
             true);
}

// Offers the same text in two forms, and the program it is pasted into takes the one it
// understands. The clipboard becomes the owner of data.
void CopyAsHtml() {
    auto shown = OpenRecordShown(true);
    if (!shown)
        return;
    auto* data = new QMimeData;
    // The HTML is read as UTF-8, while the body itself is Windows-1251 and goes through PlainText.
    data->setHtml(QString::fromStdString(store::HtmlOfBody(shown->body)));
    data->setText(PlainText(shown->body));
    QGuiApplication::clipboard()->setMimeData(data);
}

// BBCode is markup typed as ordinary text, so the plain text form alone is enough.
void CopyAsBbCode() {
    auto shown = OpenRecordShown(true);
    if (!shown)
        return;
    QGuiApplication::clipboard()->setText(QString::fromStdString(store::BbCodeOfBody(shown->body)));
}

} // namespace app
