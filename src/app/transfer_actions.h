#pragma once

// The window's ways in and out of the notebook: import of files or a folder, export of the open
// record, the shown group or the whole notebook, print and PDF of the open record (or its
// selection), and copies of it as HTML or BBCode with the editor's colours.

class QMimeData;

namespace app {

void ImportFilesWithDialog();
void ImportFolderWithDialog();

enum class ExportScope { Record, Group, Notebook };
void ExportWithDialog(ExportScope scope);

void PrintWithDialog();
void ExportPdfWithDialog();

// The open record's selection (or its whole text when nothing is selected) on the clipboard:
// as HTML in the editor's colours beside the plain text, or as BBCode ([code] with [color=…]).
void CopyAsHtml();
void CopyAsBbCode();

// Drag and drop on MainWindow. RecordList takes drops: files and folders from a file manager
// are imported into the shown group, a text becomes a new record (its name asked, the first
// line proposed). A row dragged carries its record: onto the group box, whose list opens, and a
// group's name there, to move it as Переместить в группу… does; or out, to a file manager, as
// a .pb file.
void AcceptDragAndDrop();

// What a drag of RecordList's selected row carries: the record for a drop on the group box,
// and its .pb file (UTF-8 with a byte order mark, as Экспорт writes it) in a temporary folder as
// text/uri-list. Nothing while no row is selected. The caller owns it.
QMimeData* RecordDragData();

} // namespace app
