/*
 * Turns files on disk into notebook records in two phases: planning touches nothing in the
 * notebook, and running writes only what the plan holds. Planning walks the given paths, decodes
 * each file's bytes and settles each record's name and group. A set of taken names and a map of
 * known groups, both keyed by lower-cased spelling, grow as files are added, so each choice
 * depends on the files before it. Running checks the plan again, makes the groups, then writes the
 * records in batches, using the texts read while planning and not the files themselves.
 */
#include "store/import.h"

#include "base/codepage.h"
#include "base/file_system.h"
#include "base/i18n.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <map>
#include <set>

using i18n::Tr;

namespace store {
namespace {

namespace fs = std::filesystem;

// How many records one index write takes: a stop loses at most this many, and a large import
// writes the index this many times less often than one record at a time would.
constexpr std::size_t kBatchSize = 100;

// Room left in a cut name for a " (n)" that makes it unique.
constexpr std::size_t kSuffixRoom = 8;


// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. True when the bytes
// hold at least one character beyond ASCII (only then does the choice of encoding matter).
bool IsUtf8BeyondAscii(std::string_view bytes) {
    bool beyond = false;
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        char32_t ch = 0, least = 0;
        // `least` is the smallest code point that needs this many bytes; line by line the loop
        // below joins six bits per further byte. For E2 82 AC, ch goes 0x2, 0x82, 0x20AC, which is
        // above 0x800 and so accepted.
        if ((b & 0xE0) == 0xC0)
            length = 2, ch = b & 0x1F, least = 0x80;
        else if ((b & 0xF0) == 0xE0)
            length = 3, ch = b & 0x0F, least = 0x800;
        else if ((b & 0xF8) == 0xF0)
            length = 4, ch = b & 0x07, least = 0x10000;
        else
            return false;
        // Must come before the loop, which reads the continuation bytes without a bounds check. A
        // character cut off at the end makes the whole text count as not UTF-8.
        if (i + std::size_t(length) > bytes.size())
            return false;
        for (int k = 1; k < length; ++k) {
            const unsigned char c = static_cast<unsigned char>(bytes[i + std::size_t(k)]);
            if ((c & 0xC0) != 0x80)
                return false;
            ch = (ch << 6) | (c & 0x3F);
        }
        // C0 AF decodes to 0x2F, below its least of 0x80, and ED A0 80 decodes to the surrogate
        // 0xD800; both are refused here although their bit patterns look right.
        if (ch < least || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
            return false;
        beyond = true;
        i += std::size_t(length);
    }
    // Pure ASCII gives false, and DecodeText then takes it as Windows-1251, where those bytes mean
    // the same characters.
    return beyond;
}

// Windows-1251 bytes with every line break made CR LF.
std::string WithCrLf(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 16);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            // Skips the LF of a CR LF pair so that it counts as one break. LF CR is not a pair and
            // gives two breaks.
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// Encodes the text and gathers what cannot be encoded in the same pass. The scan goes on after the
// first loss, so the list covers the whole text and not just its first problem.
DecodedText FromUnicode(const std::u32string& text, TextEncoding encoding) {
    DecodedText out;
    out.encoding = encoding;
    out.body.reserve(text.size() + text.size() / 16);
    int line = 1;
    std::set<char32_t> lostOnLine;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c == U'\r' || c == U'\n') {
            out.body += "\r\n";
            if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n')
                ++i;
            // Counts breaks as they are written, a CR LF once, so the numbers match the lines of
            // the source text. The set is emptied with each new line, which is what lets the same
            // character be listed again further down.
            ++line;
            lostOnLine.clear();
            continue;
        }
        // Surrogates are turned away before the code page is asked. Only unpaired ones get this
        // far from UTF-16, since Utf16 joins the proper pairs.
        const int byte = (c >= 0xD800 && c <= 0xDFFF) ? -1 : codepage::FromUnicode(c);
        if (byte < 0) {
            if (lostOnLine.insert(c).second)
                out.lost.push_back({c, line});
            continue;
        }
        out.body += char(byte);
    }
    // A body with gaps must not pass for the file's text, so any loss empties it. RunImport tells
    // such files by `lost`, because an empty body alone may also come from an empty file.
    if (!out.lost.empty())
        out.body.clear();
    return out;
}

// Expects the byte order mark to be cut off already, and joins surrogate pairs into single code
// points.
std::u32string Utf16(std::string_view bytes, bool littleEndian) {
    std::u32string out;
    out.reserve(bytes.size() / 2);
    const auto unit = [&](std::size_t i) {
        const auto lo = static_cast<unsigned char>(bytes[littleEndian ? i : i + 1]);
        const auto hi = static_cast<unsigned char>(bytes[littleEndian ? i + 1 : i]);
        return char32_t(lo | (hi << 8));
    };
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char32_t u = unit(i);
        // i counts bytes, so i + 3 is the last byte of the second unit. D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600; the extra step of 2 then skips the low half.
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                out += char32_t(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        out += u; // a lone surrogate stays one, and is told as a character the code page lacks
    }
    // The replacement character has no place in Windows-1251, so FromUnicode lists it as lost and
    // the odd byte does not vanish silently.
    if (bytes.size() % 2 != 0)
        out += U'\uFFFD'; // half a character at the end
    return out;
}

// QString::fromUtf8 puts U+FFFD in place of malformed bytes. That matters for a file with a mark,
// which is not checked beforehand: its bad bytes end up listed as lost characters, with no
// fallback to Windows-1251.
std::u32string Utf8(std::string_view bytes) {
    const QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    const QList<uint> ucs = text.toUcs4();
    return std::u32string(ucs.begin(), ucs.end());
}

// Takes an unsigned char because Windows-1251 letters lie above 0x7F; as a negative char they
// would pass the control character test and be refused.
bool IsRefusedInName(unsigned char c) {
    return c < 0x20 || std::string_view("/\\<>:\"|?*=").find(char(c)) != std::string_view::npos;
}

void TrimBlanks(std::string& s) {
    while (!s.empty() && codepage::IsBlank(s.back()))
        s.pop_back();
    const auto first = std::find_if_not(s.begin(), s.end(), codepage::IsBlank);
    s.erase(s.begin(), first);
}

// Cuts name until its file name (UTF-8, with ".txt") leaves `room` bytes free.
void CutToFit(std::string& name, std::size_t room) {
    // The limit is in UTF-8 bytes while the name is cut by Windows-1251 characters, so the length
    // is measured anew after each cut. With a NAME_MAX of 255, a four-byte suffix and 8 bytes of
    // room it is 243, or 121 Cyrillic letters of two bytes each.
    const std::size_t limit = NAME_MAX - std::string_view(kRecordFileSuffix).size() - room;
    while (!name.empty() && codepage::AnsiToUtf8(name).size() > limit)
        name.pop_back();
}

// A file's name without the extension that made it importable ("a.pb" -> "a"); other names as
// they are.
QString RecordNameOfFile(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A dot in first place does not start an extension, so ".txt" keeps its name and does not
    // become empty. Only the last extension goes: "a.pb.txt" gives "a.pb".
    if (dot > 0 && IsImportableName(fileName.mid(dot).toStdString()))
        return fileName.left(dot);
    return fileName;
}

// The Windows-1251 form of a file's name; characters the code page lacks become "_" and are
// told in why.
std::string AnsiName(const QString& name, Status& why) {
    const QString lost = codepage::Unrepresentable(name);
    if (lost.isEmpty())
        return codepage::FromQString(name);
    // `why` is written only when something was lost; otherwise the caller's value stays as it was.
    why = Status::Failed(Fault::NameRefused, 0, {codepage::CodePointList(lost)})
              .Told(Why::NameLostCharacters);
    std::string out;
    // Walks code points, not UTF-16 units, so a character outside the basic plane becomes one "_"
    // and not two.
    for (const char32_t ch : name.toUcs4()) {
        const int b = codepage::FromUnicode(ch);
        out += b < 0 ? '_' : char(b);
    }
    return out;
}

Result<std::string> ReadWhole(const std::string& path) {
    const base::fs::Result<base::fs::File> file = base::fs::Open(path);
    if (!file)
        return Result<std::string>::Failed(Fault::BodyUnavailable).Told(Why::SourceNotOpened);
    base::fs::Result<std::string> bytes = file.value().ReadRest();
    if (!bytes)
        return Result<std::string>::Failed(Fault::BodyUnavailable).Told(Why::SourceNotRead);
    return std::move(bytes).value();
}

// The kind of what path names, a link followed.
base::fs::Kind KindOf(const std::string& path) {
    const base::fs::Result<base::fs::Info> info = base::fs::Stat(path);
    // A path that cannot be examined counts as missing, and PlanImport then puts it among the
    // paths not found.
    return info ? info.value().kind : base::fs::Kind::Missing;
}

// The importable files in folder and below it, by the folder that holds them. Links to files
// are taken; links to folders are not followed (a loop of them would never end).
void CollectFiles(const std::string& folder, std::map<fs::path, std::vector<fs::path>>& byFolder) {
    const base::fs::Result<std::vector<base::fs::Entry>> entries = base::fs::List(folder);
    if (!entries)
        return;
    for (const base::fs::Entry& entry : entries.value()) {
        const std::string path = base::fs::Join(folder, entry.name);
        if (entry.kind == base::fs::Kind::Directory)
            CollectFiles(path, byFolder);
        else if (KindOf(path) == base::fs::Kind::Regular && IsImportableName(entry.name))
            byFolder[fs::path(folder)].push_back(fs::path(path));
    }
}

// The names a new record cannot take, lower-cased: those of every record and key of the
// notebook (a body file belongs to a name in every group) and of every body file present.
std::set<std::string> TakenNames(const Notebook& notebook) {
    std::set<std::string> taken;
    if (auto all = notebook.AllRecords())
        for (const RecordFile& r : all.value()) {
            taken.insert(codepage::Lower(r.record.name));
            taken.insert(codepage::Lower(r.record.key));
        }
    const base::fs::Result<std::vector<base::fs::Entry>> files =
        base::fs::List(notebook.PathOf(kRecordDirectory));
    for (const base::fs::Entry& e : files ? files.value() : std::vector<base::fs::Entry>()) {
        const std::string& file = e.name;
        if (!file.ends_with(kRecordFileSuffix))
            continue;
        // File names are UTF-8 while record names are Windows-1251, so the stem is converted
        // before it is lower-cased; otherwise the two could not be compared. A body file with no
        // record still blocks its name, as a new record would share that file.
        const QString stem = QString::fromStdString(
            file.substr(0, file.size() - std::string_view(kRecordFileSuffix).size()));
        taken.insert(codepage::Lower(codepage::FromQString(stem)));
    }
    return taken;
}

} // namespace

// The marks are tested first because they settle the encoding, and each is cut off so that it does
// not become part of the text. Without a mark, only valid UTF-8 beyond ASCII is told apart from
// Windows-1251, whose bytes are kept as they are apart from line breaks; nothing can be listed as
// lost there.
DecodedText DecodeText(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return FromUnicode(Utf8(bytes.substr(3)), TextEncoding::Utf8WithMark);
    if (bytes.starts_with("\xFF\xFE"))
        return FromUnicode(Utf16(bytes.substr(2), true), TextEncoding::Utf16LE);
    if (bytes.starts_with("\xFE\xFF"))
        return FromUnicode(Utf16(bytes.substr(2), false), TextEncoding::Utf16BE);
    if (IsUtf8BeyondAscii(bytes))
        return FromUnicode(Utf8(bytes), TextEncoding::Utf8);
    DecodedText out;
    out.body = WithCrLf(bytes);
    return out;
}

bool IsImportableName(std::string_view fileName) {
    const std::string lower = codepage::Lower(fileName);
    return lower.ends_with(".pb") || lower.ends_with(".pbi") || lower.ends_with(".pbf") ||
           lower.ends_with(".txt");
}

std::string AcceptableRecordName(std::string_view name) {
    if (CheckNewRecordName(name))
        return std::string(name);
    std::string out;
    for (const char c : name)
        out += IsRefusedInName(static_cast<unsigned char>(c)) ? '_' : c;
    // Cut before trimming, since the cut may leave a blank at the new end. The trimmed name may be
    // empty, which has to be settled before front() is called below.
    CutToFit(out, kSuffixRoom);
    TrimBlanks(out);
    if (out.empty())
        out = Tr("Import", "Без имени");
    if (out.front() == ';' || out.front() == '[')
        out.insert(out.begin(), '_');
    if (out == "." || out == "..")
        out = "_";
    // With no dot, find gives npos and min turns it into the end of the name, so "con" becomes
    // "con_".
    if (!CheckNewRecordName(out)) // a device name of Windows: "con.pb" -> "con_.pb"
        out.insert(std::min(out.find('.'), out.size()), "_");
    return CheckNewRecordName(out) ? out : Tr("Import", "Без имени");
}

// Differs from record names in refusing only control characters, "]" and "=". "[a]" first becomes
// "[a_", then "_[a_" for its leading bracket.
std::string AcceptableGroupName(std::string_view name) {
    if (CheckGroupName(name))
        return std::string(name);
    std::string out;
    for (const char c : name)
        out += (static_cast<unsigned char>(c) < 0x20 || c == ']' || c == '=') ? '_' : c;
    TrimBlanks(out);
    if (out.empty())
        out = Tr("Import", "Импорт");
    if (out.front() == ';' || out.front() == '[')
        out.insert(out.begin(), '_');
    return out;
}

// The pointers lead into `items`, so they hold only while the plan lives and that vector is not
// changed.
std::vector<const ImportItem*> ImportPlan::Lost() const {
    std::vector<const ImportItem*> out;
    for (const ImportItem& item : items)
        if (!item.text.lost.empty())
            out.push_back(&item);
    return out;
}

std::vector<const ImportItem*> ImportPlan::Unreadable() const {
    std::vector<const ImportItem*> out;
    // A Status is true on success, so this picks the items whose reading failed.
    for (const ImportItem& item : items)
        if (!item.readError)
            out.push_back(&item);
    return out;
}

bool ImportPlan::CanRun(const ImportOptions& options) const {
    return notFound.empty() && Unreadable().empty() && (options.skipLostFiles || Lost().empty());
}

Result<ImportPlan> PlanImport(const Notebook& notebook, const std::vector<std::string>& paths,
                              const ImportOptions& options) {
    ImportPlan plan;
    // The groups the notebook has, by their lower-cased names, as spelled there.
    std::map<std::string, std::string> groups;
    if (auto listed = notebook.Groups())
        for (const Group& g : listed.value())
            groups.emplace(codepage::Lower(g.name), g.name);
    // Gives a group in the spelling first known for it and plans a new one only when no letter
    // case of it is known. Folders "Songs" and "songs" thus share the one group "Songs". An empty
    // name means the top section and is never planned.
    const auto groupFor = [&](const std::string& wanted) {
        if (wanted.empty())
            return wanted;
        const std::string lower = codepage::Lower(wanted);
        if (auto found = groups.find(lower); found != groups.end())
            return found->second;
        groups.emplace(lower, wanted);
        plan.groups.push_back(wanted);
        return wanted;
    };
    const std::string given = options.group.empty() ? std::string() : groupFor(options.group);

    std::set<std::string> taken = TakenNames(notebook);
    const auto add = [&](const fs::path& file, const std::string& group) {
        ImportItem item;
        item.source = file.string();
        item.group = group;
        const QString fileName = QFile::decodeName(QByteArray::fromStdString(file.filename()));
        std::string original = AnsiName(RecordNameOfFile(fileName), item.renamed);
        std::string base = AcceptableRecordName(original);
        // The first reason for a changed name is the one kept: lost characters, then a refused
        // name, then a taken one. Each later step writes `renamed` only while it still says
        // success.
        if (base != original && item.renamed)
            item.renamed = CheckNewRecordName(original);
        std::string name = base;
        // With "a" taken, "A" is tried as "A (2)", then "A (3)". A name that was acceptable from
        // the start was never cut to leave room, so base loses characters here until the suffix
        // fits; it stays shortened for the next n.
        for (int n = 2; taken.contains(codepage::Lower(name)); ++n) {
            const std::string suffix = " (" + std::to_string(n) + ")";
            while (!base.empty() && !CheckNewRecordName(base + suffix))
                base.pop_back();
            name = base + suffix;
        }
        if (name != base && item.renamed)
            item.renamed = Status::Failed(Fault::NameTaken).Told(Why::SourceNameTaken);
        // Reserved at once, even if the file then proves unreadable or lossy, so later files in
        // the same import see it.
        taken.insert(codepage::Lower(name));
        item.name = std::move(name);
        if (auto bytes = ReadWhole(item.source))
            item.text = DecodeText(bytes.value());
        else
            item.readError = Status::FailedAs(bytes);
        plan.items.push_back(std::move(item));
    };

    for (const std::string& path : paths) {
        const fs::path given_path(path);
        const base::fs::Kind kind = KindOf(path);
        // A file named directly is taken whatever its extension; IsImportableName filters only
        // what is found inside folders.
        if (kind == base::fs::Kind::Regular) {
            add(given_path, given);
            continue;
        }
        if (kind != base::fs::Kind::Directory) {
            plan.notFound.push_back(path);
            continue;
        }
        // A folder's files, in name order, each folder's own before its subfolders'.
        std::map<fs::path, std::vector<fs::path>> byFolder;
        // Paths compare part by part, so "a/b" sorts before "a-b" and a folder's subtree stays
        // together. As plain strings "a-b" would come between "a" and "a/b".
        CollectFiles(path, byFolder);
        for (auto& [folder, files] : byFolder) {
            std::sort(files.begin(), files.end());
            std::string group = given;
            if (options.groupPerFolder) {
                // A path ending in a slash has an empty filename, so "songs/" takes its name from
                // the parent path "songs".
                const fs::path named = folder.filename().empty() ? folder.parent_path() : folder;
                Status why = Succeeded();
                group = groupFor(AcceptableGroupName(
                    AnsiName(QFile::decodeName(QByteArray::fromStdString(named.filename())), why)));
            }
            for (const fs::path& file : files)
                add(file, group);
        }
    }
    // The top section can take records only while there are no groups, and `groups` holds the
    // planned ones as well as the existing. A loose file beside a folder with groupPerFolder
    // therefore fails unless options.group is given.
    const bool toTop = std::any_of(plan.items.begin(), plan.items.end(),
                                   [](const ImportItem& i) { return i.group.empty(); });
    if (toTop && !groups.empty())
        return Result<ImportPlan>::Failed(Fault::GroupsAppeared).Told(Why::ImportNeedsGroup);
    return plan;
}

Result<ImportOutcome> RunImport(const Notebook& notebook, const ImportPlan& plan,
                                const ImportOptions& options,
                                const std::function<bool(std::size_t, std::size_t)>& progress) {
    using R = Result<ImportOutcome>;
    // Checked before the first write, so a refused plan leaves the notebook untouched.
    if (!plan.CanRun(options))
        return R::Failed(Fault::NameRefused).Told(Why::ImportNotAll);
    for (const std::string& group : plan.groups) {
        Status made = notebook.NewGroup(group);
        // A group that has appeared since planning serves just as well, so NameTaken is not an
        // error here.
        if (!made && made.fault() != Fault::NameTaken)
            return R::Failed(made.fault(), 0, {group}).Told(Why::GroupNotMade).Because(made);
    }
    std::vector<const ImportItem*> items;
    // Lossy files can be present only when the options leave them out; the totals given to
    // progress do not count them.
    for (const ImportItem& item : plan.items)
        if (item.text.lost.empty())
            items.push_back(&item);
    ImportOutcome outcome;
    std::size_t next = 0;
    while (next < items.size()) {
        const std::string& group = items[next]->group;
        std::vector<Notebook::NewRecord> batch;
        // A batch goes to one group, so it ends at a change of group as well as at the size limit:
        // 250 files of one group are written as 100, 100 and 50.
        while (next < items.size() && items[next]->group == group && batch.size() < kBatchSize) {
            batch.push_back({items[next]->name, items[next]->text.body});
            ++next;
        }
        std::size_t done = outcome.imported;
        // Reports the count before raising it: the first call of the second full batch says 100.
        // The full total is therefore reported only by the call after the loop.
        const auto goOn = [&] {
            const bool go = !progress || progress(done, items.size());
            ++done;
            return go;
        };
        auto created = notebook.CreateWithBodies(group, batch, goOn);
        // Groups and batches written before the failure are not undone here.
        if (!created)
            return R::FailedAs(created);
        // Fewer records than asked for means that progress said stop. The batch is not added, so
        // `imported` counts only the earlier whole batches.
        if (created.value().size() != batch.size()) {
            outcome.cancelled = true;
            return outcome;
        }
        outcome.imported += batch.size();
    }
    // The answer is ignored, as there is nothing left to stop.
    if (progress)
        progress(outcome.imported, items.size());
    return outcome;
}

} // namespace store
