/*
 * Carries records out of a notebook as .pb files, an HTML page, Markdown, coloured fragments of
 * one body, or a copy of the notebook's own files. For the record formats, RecordsToExport or
 * RecordsOf first reads the bodies into ExportRecord values, and the formatters then work on those
 * in memory without touching the disk. Names and bodies stay in Windows-1251 until the moment of
 * output, where Utf8, Escaped or SafeFileName converts them. WritePbFiles and CopyNotebook both
 * write through WriteExportFile, so an occupied target and a failed write are reported alike.
 */
#include "store/export.h"

#include "base/codepage.h"
#include "base/file_system.h"
#include "base/i18n.h"
#include "highlight/highlight_engine.h"
#include "store/search_match.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

using i18n::Tr;

namespace store {
namespace {

namespace fs = base::fs;


// Makes the folder at path and whatever is missing above it.
fs::Status MakeFolder(const std::string& path) {
    std::vector<std::string> created;
    // MakeDirectories takes a base and a path below it, so /a/b is passed as / and a/b, while a
    // relative path has an empty base.
    const bool absolute = path.starts_with('/');
    return fs::MakeDirectories(absolute ? "/" : "",
                               absolute ? std::string_view(path).substr(1) : path, created);
}

// A path whose Stat fails counts as not regular, so callers skip it instead of reporting an error.
bool IsRegularFile(const std::string& path) {
    const fs::Result<fs::Info> info = fs::Stat(path);
    return info && info.value().kind == fs::Kind::Regular;
}

// Paths are UTF-8, but the details of a Status are Windows-1251 like the record names put there
// elsewhere, so a path is converted before it joins them.
std::string ShownPath(const std::string& path) {
    return codepage::FromQString(QString::fromStdString(path));
}

// A Windows-1251 text as UTF-8; a NUL as the sign the editor shows for it where the output is
// for reading (a page, a post), not for the bytes.
std::string Utf8(std::string_view ansi, bool nulAsSign = true) {
    QString text = codepage::ToQString(ansi);
    if (nulAsSign)
        text.replace(QChar(0), QChar(codepage::kNulPlaceholder));
    return text.toUtf8().toStdString();
}

// Escaping after the conversion is sound because every byte of a multi-byte UTF-8 character is
// 0x80 or above and cannot equal one of these four signs. The quote is included so that the result
// also fits inside an attribute. For example, a<b&c becomes a&lt;b&amp;c.
std::string Escaped(std::string_view ansi) {
    std::string out;
    for (const char c : Utf8(ansi)) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string HexColour(base::Colour c) {
    // Room for the hash sign, six hex digits and the closing NUL.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", base::RedOf(c), base::GreenOf(c),
                  base::BlueOf(c));
    return text;
}

// The body's lines with their colour runs, each run through onRun(text, colour), "\n" between
// lines.
template <typename Emit, typename Break>
void ForEachRun(std::string_view body, Emit&& onRun, Break&& lineBreak) {
    const std::vector<std::string_view> lines = SplitLines(body);
    // The break comes before each line but the first, so an empty line, which has no runs, still
    // keeps its place in the output.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            lineBreak();
        for (const ColourRun& run : ColourRunsOf(lines[i]))
            onRun(lines[i].substr(run.start, run.length), run.colour);
    }
}

// The black text colour here is what lets PreOf leave black runs without a span; changing it would
// recolour that text.
constexpr std::string_view kPreStyle =
    "font-family:'Courier New','Liberation Mono',monospace;font-size:10pt;color:#000000;"
    "background:#ffffff";

// The attributes go in raw right after the tag name, so they must start with a space and already
// be valid HTML.
std::string PreOf(std::string_view body, std::string_view attributes) {
    std::string out = "<pre" + std::string(attributes) + ">";
    ForEachRun(
        body,
        [&](std::string_view text, base::Colour colour) {
            if (colour == base::Rgb(0, 0, 0)) {
                out += Escaped(text);
                return;
            }
            out += "<span style=\"color:" + HexColour(colour) + "\">" + Escaped(text) + "</span>";
        },
        [&] { out += "\n"; });
    return out + "</pre>";
}

// A refusal about the file (or folder) at path.
Status Refused(Fault fault, Why why, const std::string& path, int error = 0) {
    return Status::Failed(fault, error, {ShownPath(path)}).Told(why);
}

} // namespace

std::vector<ColourRun> ColourRunsOf(std::string_view line) {
    // The buffer is kept for each thread so that colouring many lines does not allocate anew every
    // time; its content lasts only until the next call on that thread.
    static thread_local std::vector<base::Colour> colours;
    highlight::HighlightEngine::Vocabulary().ColourLine(line, colours);
    std::vector<ColourRun> runs;
    // Neighbouring bytes of one colour are joined: colours R R B give the runs (0, 2, R) and (2,
    // 1, B). The runs cover the line without gaps, and an empty line gives none. Offsets are
    // bytes, which are also characters in Windows-1251.
    for (std::size_t i = 0; i < line.size();) {
        std::size_t end = i + 1;
        while (end < line.size() && colours[end] == colours[i])
            ++end;
        runs.push_back({i, end - i, colours[i]});
        i = end;
    }
    return runs;
}

Result<std::string> ReadBodyAsIs(const Notebook& notebook, std::string_view name) {
    using R = Result<std::string>;
    const std::string path = notebook.BodyPath(name);
    if (path.empty())
        return R::Failed(Fault::NameLeavesFiles).Told(Why::ExportBadCharacter);
    base::fs::Result<std::string> body =
        base::fs::ReadAllInside(notebook.PathOf(kRecordDirectory), path);
    if (body)
        return std::move(body).value();
    const bool system = body.fault() == base::FileFault::System;
    // A record whose body file does not exist is exported with an empty body, so one absent file
    // does not stop the whole export.
    if (system && body.error() == ENOENT)
        return std::string();
    if (!system || body.error() == ELOOP) // a link that leads out of files/, or a loop of links
        return R::Failed(Fault::BodyOutside).Told(Why::ExportBodyNotRead).Because(body);
    return R::Failed(Fault::BodyUnavailable).Told(Why::ExportBodyNotRead).Because(body);
}

Result<std::vector<ExportRecord>> RecordsToExport(const Notebook& notebook,
                                                  const std::optional<std::string>& group,
                                                  const std::optional<std::string>& record) {
    using R = Result<std::vector<ExportRecord>>;
    auto all = notebook.AllRecords();
    if (!all)
        return R::FailedAs(all);
    std::size_t ordinal = 0;
    // No group at all means no filter, while an empty name is a filter of its own: it keeps
    // ordinal 0 and so selects the records outside any group.
    if (group && !group->empty()) {
        auto groups = notebook.Groups();
        const auto& list = groups.value();
        const auto found = std::find_if(list.begin(), list.end(), [&](const Group& g) {
            // Only ASCII letters are folded, so tools finds Tools, but Cyrillic letters must match
            // in case. The first match decides, and records are then filtered by its ordinal, not
            // by name.
            return codepage::EqualFoldingAscii(g.name, *group);
        });
        if (found == list.end())
            return R::Failed(Fault::GroupGone, 0, {*group}).Told(Why::ExportNoGroup);
        ordinal = found->ordinal;
    }
    std::vector<ExportRecord> out;
    for (const RecordFile& r : std::move(all).value()) {
        if (group && r.record.id.groupOrdinal != ordinal)
            continue;
        // Unlike the group, the record name must match byte for byte. Without a group filter,
        // every group that lists this name contributes an entry, all with the same body.
        if (record && r.record.name != *record)
            continue;
        auto body = ReadBodyAsIs(notebook, r.record.name);
        // One unreadable body fails the whole request, so a caller never gets a list with records
        // silently left out.
        if (!body)
            return R::Failed(body.fault(), 0, {r.record.name})
                .Told(Why::ExportRecordNotRead)
                .Because(body);
        out.push_back({r.record.id.group, r.record.name, std::move(body).value()});
    }
    // Finding nothing is an error only when a record was asked for by name; an existing group
    // without records gives an empty list.
    if (record && out.empty())
        return R::Failed(Fault::KeyNotFound, 0, {*record}).Told(Why::ExportNoRecord);
    return out;
}

// The result keeps the order and any repeats of ids. The index is not consulted, so an id whose
// body file is absent yields an empty body here too.
Result<std::vector<ExportRecord>> RecordsOf(const Notebook& notebook,
                                            const std::vector<RecordId>& ids) {
    using R = Result<std::vector<ExportRecord>>;
    std::vector<ExportRecord> out;
    for (const RecordId& id : ids) {
        auto body = ReadBodyAsIs(notebook, id.name);
        if (!body)
            return R::Failed(body.fault(), 0, {id.name})
                .Told(Why::ExportRecordNotRead)
                .Because(body);
        out.push_back({id.group, id.name, std::move(body).value()});
    }
    return out;
}

std::string PbFileBytes(std::string_view body, PbEncoding encoding) {
    if (encoding == PbEncoding::Windows1251)
        return std::string(body);
    // The byte order mark tells readers that the file is UTF-8: a body of A becomes EF BB BF 41.
    // NULs are kept as they are, since this is the file's content and not text for show.
    return "\xEF\xBB\xBF" + Utf8(body, false);
}

// Replaces control bytes and the characters Windows forbids in names, so a/b:c becomes a_b_c and a
// record name cannot add a folder level. This runs before the conversion, while one byte is one
// character. Different names can end up equal, as a? and a* both give a_, so a caller writing
// several files must keep them apart.
std::string SafeFileName(std::string_view ansi) {
    std::string out;
    for (const char c : ansi) {
        const auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || std::string_view("/\\<>:\"|?*").find(c) != std::string_view::npos) ? '_'
                                                                                               : c;
    }
    // An empty name, or one that would mean the folder itself or its parent, becomes a single
    // underscore.
    if (out.empty() || out == "." || out == "..")
        out = "_";
    return codepage::AnsiToUtf8(out);
}

Status WriteExportFile(const std::string& path, std::string_view bytes, bool overwrite) {
    // With CreateOnly the write itself refuses an existing file, which covers one that appeared
    // after a caller's earlier check; that refusal arrives as EEXIST below.
    const base::Status written = base::fs::Replace(
        path, bytes,
        overwrite ? base::fs::ReplaceMode::ReplaceOrCreate : base::fs::ReplaceMode::CreateOnly);
    if (written)
        return Succeeded();
    if (written.error() == EEXIST)
        return Refused(Fault::NameTaken, Why::ExportFileThere, path);
    return Status::Failed(Fault::BodyNotWritten, 0, {ShownPath(path)})
        .Told(Why::ExportFileFailed)
        .Because(written);
}

Status WritePbFiles(const std::vector<ExportRecord>& records, const std::string& folder,
                    PbEncoding encoding, bool overwrite) {
    // Every file's path first, so that nothing is written when one of them is in the way.
    std::vector<std::string> paths;
    std::set<std::string> used; // lower-cased, as Windows would see two names
    for (const ExportRecord& r : records) {
        const std::string dir = r.group.empty() ? folder : fs::Join(folder, SafeFileName(r.group));
        const std::string stem = SafeFileName(r.name);
        std::string path = fs::Join(dir, stem + ".pb");
        // Counts up until the path is free among those already planned: Test and TEST in one group
        // become Test.pb and TEST (2).pb. It has to be a loop because a record may really be named
        // TEST (2).
        for (int n = 2; used.contains(QString::fromStdString(path).toLower().toStdString()); ++n)
            path = fs::Join(dir, stem + " (" + std::to_string(n) + ").pb");
        used.insert(QString::fromStdString(path).toLower().toStdString());
        if (!overwrite && fs::Exists(path))
            return Refused(Fault::NameTaken, Why::ExportFileThere, path);
        paths.push_back(std::move(path));
    }
    // The first failure ends the export, and files written before it stay on the disk.
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::string dir = fs::DirectoryOf(paths[i]);
        if (const fs::Status made = MakeFolder(dir); !made)
            return Refused(Fault::BodyNotWritten, Why::ExportFileFailed, dir, made.error());
        if (Status written =
                WriteExportFile(paths[i], PbFileBytes(records[i].body, encoding), overwrite);
            !written)
            return written;
    }
    return Succeeded();
}

std::string HtmlOfBody(std::string_view body) {
    // The style sits on the tag itself because this fragment is used without the page's style
    // sheet; HtmlPage passes no attributes and styles pre once in its head.
    return PreOf(body, " style=\"" + std::string(kPreStyle) + "\"");
}

std::string BbCodeOfBody(std::string_view body) {
    std::string out = "[code]";
    ForEachRun(
        body,
        [&](std::string_view text, base::Colour colour) {
            // Black runs get no colour tag, which keeps the post short; they take the default
            // colour of the place that shows it.
            if (colour == base::Rgb(0, 0, 0))
                out += Utf8(text);
            else
                out += "[color=" + HexColour(colour) + "]" + Utf8(text) + "[/color]";
        },
        [&] { out += "\n"; });
    return out + "[/code]";
}

std::string HtmlPage(const std::vector<ExportRecord>& records, std::string_view title) {
    // The contents list and the sections grow in the same pass, so each link and its target are
    // built from the same id.
    std::string toc, sections;
    std::string group;
    bool first = true, open = false;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const ExportRecord& r = records[i];
        // A heading starts whenever the group differs from the previous record's, so records of
        // one group should stand together or the group gets several headings. The first flag is
        // needed because group starts empty, which would otherwise look like a group already begun
        // when the first record has none.
        if (first || r.group != group) {
            if (open)
                toc += "</ul></li>\n";
            group = r.group;
            // Ids come from the record's position, not its name, so repeated or unusual names
            // cannot clash. If the third record starts a group, the group is g3 and the record r3.
            const std::string id = "g" + std::to_string(i + 1);
            const std::string shown =
                group.empty() ? Tr("Export", "Без группы") : std::string(group);
            toc += "<li><a href=\"#" + id + "\">" + Escaped(shown) + "</a><ul>\n";
            sections += "<h2 id=\"" + id + "\">" + Escaped(shown) + "</h2>\n";
            open = true;
            first = false;
        }
        const std::string id = "r" + std::to_string(i + 1);
        toc += "<li><a href=\"#" + id + "\">" + Escaped(r.name) + "</a></li>\n";
        sections += "<h3 id=\"" + id + "\">" + Escaped(r.name) + "</h3>\n" +
                    PreOf(r.body, std::string()) + "\n";
    }
    // Closes the last group's inner list; without records none was opened.
    if (open)
        toc += "</ul></li>\n";
    return "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
           Escaped(title) +
           "</title>\n<style>\nbody{font-family:sans-serif;margin:2em;color:#000000;"
           "background:#ffffff}\npre{" +
           std::string(kPreStyle) +
           ";border:1px solid #c0c0c0;padding:0.5em;overflow:auto}\n</style>\n</head>\n<body>\n"
           "<h1>" +
           Escaped(title) + "</h1>\n<nav>\n<h2>" + Utf8(Tr("Export", "Содержание")) +
           "</h2>\n<ul>\n" + toc + "</ul>\n</nav>\n" + sections + "</body>\n</html>\n";
}

std::string MarkdownText(const std::vector<ExportRecord>& records, std::string_view title) {
    std::string out = "# " + Utf8(title) + "\n";
    std::string group;
    bool first = true;
    for (const ExportRecord& r : records) {
        if (first || r.group != group) {
            group = r.group;
            // Records outside any group get no heading here, unlike in HtmlPage, where they are
            // put under a title of their own.
            if (!group.empty())
                out += "\n## " + Utf8(group) + "\n";
            first = false;
        }
        // A fence longer than any run of backticks in the body.
        std::size_t longest = 0, run = 0;
        // Three backticks in a row inside the body give a fence of four, so the body cannot end
        // its own code block; a body with fewer still gets the usual three.
        for (const char c : r.body) {
            run = c == '`' ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        const std::string fence(std::max<std::size_t>(3, longest + 1), '`');
        out += "\n### " + Utf8(r.name) + "\n\n" + fence + "purebasic\n";
        // Each line is ended here, so the closing fence starts on a line of its own even when the
        // body has no final line break.
        for (const std::string_view line : SplitLines(r.body))
            out += Utf8(line) + "\n";
        out += fence + "\n";
    }
    return out;
}

Status CopyNotebook(const Notebook& notebook, const std::string& folder) {
    if (const fs::Result<fs::Info> there = fs::Stat(folder);
        there && there.value().kind != fs::Kind::Missing) {
        const fs::Result<std::vector<fs::Entry>> entries = fs::List(folder);
        // A folder that exists but cannot be listed counts as not empty, so nothing is written
        // into it.
        const bool empty = there.value().kind == fs::Kind::Directory
                               ? entries && entries.value().empty()
                               : there.value().size == 0;
        if (!empty)
            return Refused(Fault::NameTaken, Why::ExportFolderNotEmpty, folder);
    }
    // Making the record folder also makes the target folder above it.
    if (const fs::Status made = MakeFolder(fs::Join(folder, kRecordDirectory)); !made)
        return Refused(Fault::BodyNotWritten, Why::ExportFileFailed, folder, made.error());
    // Reads the file whole and writes the same bytes, with no change of encoding, so the copy
    // keeps the notebook's own format.
    const auto copy = [&](const std::string& from, const std::string& target) {
        const fs::Result<fs::File> file = fs::Open(from);
        if (!file)
            return Refused(Fault::BodyUnavailable, Why::ExportFileFailed, from, file.error());
        const fs::Result<std::string> bytes = file.value().ReadRest();
        if (!bytes)
            return Refused(Fault::BodyUnavailable, Why::ExportFileNotRead, from);
        return WriteExportFile(target, bytes.value());
    };
    if (IsRegularFile(notebook.IndexPath()))
        if (Status done = copy(notebook.IndexPath(), fs::Join(folder, kIndexFileName)); !done)
            return done;
    const std::string root = notebook.PathOf(kRecordDirectory);
    const fs::Result<std::vector<fs::Entry>> bodies = fs::List(root);
    if (!bodies)
        return Succeeded();
    for (const fs::Entry& body : bodies.value()) {
        // Links are resolved first: one that stays inside the record folder is copied as an
        // ordinary file under the link's name, and one that leads out is skipped. Subfolders and
        // temporary files are left behind too.
        const fs::Result<std::string> real = fs::ResolveInside(root, fs::Join(root, body.name));
        if (!real || !IsRegularFile(real.value()) || fs::IsTemporaryName(body.name))
            continue;
        if (Status done =
                copy(real.value(), fs::Join(fs::Join(folder, kRecordDirectory), body.name));
            !done)
            return done;
    }
    return Succeeded();
}

} // namespace store
