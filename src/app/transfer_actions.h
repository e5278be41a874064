#pragma once

// The window's ways in and out of the notebook: import of files or a folder, export of the open
// record, the shown group or the whole notebook, print and PDF of the open record (or its
// selection), and copies of it as HTML or BBCode with the editor's colours.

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

// RecordList takes drops: files and folders from a file manager are imported into the shown
// group, a text becomes a new record named after its first line.
void AcceptDropsOnRecordList();

} // namespace app
