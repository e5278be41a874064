#pragma once

// Records on paper or in a PDF: each record from a new page, its text in the editor's colours in
// a fixed-pitch font, long lines wrapped at the page's edge, line numbers when asked for, the
// record's group and name at the top of every page and the page's number at its foot.

#include "store/export.h"

#include <string>
#include <vector>

class QPagedPaintDevice;

namespace app {

struct PageOptions {
    bool lineNumbers = false;
};

// Paints the records onto the device's pages (a QPrinter or a QPdfWriter). Answers how many
// pages were painted; 0 when the device could not be painted on.
int PaintRecordPages(QPagedPaintDevice& device, const std::vector<store::ExportRecord>& records,
                     const PageOptions& options);

// The records as a PDF file at path (replaced only with overwrite), written whole or not at
// all. A QGuiApplication must exist (for the fonts).
store::Status WritePdf(const std::vector<store::ExportRecord>& records, const std::string& title,
                       const std::string& path, const PageOptions& options, bool overwrite = false);

// The command line's commands (import, export, list, search), run without a window: export to
// PDF starts the toolkit's GUI part on the offscreen platform, so that no display is needed.
int RunBatchCommandLine(int argc, char** argv);

} // namespace app
