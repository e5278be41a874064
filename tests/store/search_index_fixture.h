/*
 * Gives the index tests a second, simpler way to the same answer. Scan tries each position of one
 * text, PlainScan runs it over the records and ranks the rows, and Describe puts the index's own
 * result into the same layout, so a test compares two string lists. Generate makes the records and
 * Notebook writes their bodies to disk while keeping a copy in memory; a test that changes one
 * must change the other, or scan and index see different notebooks. Texts are code page bytes
 * throughout, one byte a character, while file paths are UTF-8.
 */
#pragma once

// What the search index's tests share: a plain scan of every name and body that the index must
// agree with, the answers described as text, generated notebooks of body files, and a few
// helpers.

#include "base/codepage.h"
#include "highlight/vocabulary.h"
#include "store/search_index.h"
#include "store/search_index_testing.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <map>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace search_fixture {

using store::SearchIndex;
using store::SearchOptions;
using store::SearchRecord;

// Test literals are written in UTF-8, but records and queries are held in the code page, so
// Cyrillic text has to pass through here before it is compared or searched.
inline std::string A(std::u8string_view utf8) {
    return codepage::Ansi(utf8);
}

// ---- the plain scan the index must agree with ----

inline std::string Lowered(std::string_view text) {
    std::string out;
    // One byte goes in and one comes out, so positions in the lowered text are also positions in
    // the original. The cast matters for Cyrillic: those bytes are above 127 and would be negative
    // where char is signed.
    for (const char c : text)
        out += char(codepage::LowerByte(static_cast<unsigned char>(c)));
    return out;
}

// Every line break as one LF, built apart from the search's own code.
inline std::string OneBreak(std::string_view text) {
    std::string out(text);
    // Pairs go first. If single CRs were replaced before them, each CRLF would turn into two
    // breaks. "a\r\nb\rc" becomes "a\nb\rc" here and "a\nb\nc" below.
    for (auto at = out.find("\r\n"); at != std::string::npos; at = out.find("\r\n", at + 1))
        out.replace(at, 2, "\n");
    std::replace(out.begin(), out.end(), '\r', '\n');
    return out;
}

inline bool IsWordByte(unsigned char b) {
    // The byte is decoded through the code page first, so Cyrillic letters count as word
    // characters along with Latin letters, digits and the underscore.
    return b == '_' || codepage::ToQString(std::string(1, char(b))).at(0).isLetterOrNumber();
}

// The vocabulary's entries, lower-cased, each with the word characters of the lists holding it.
inline const std::map<std::string, std::vector<std::string>>& Entries() {
    // Built at the first call and kept, since Scan may look up an entry for each match. An entry
    // found in several lists collects one set of word characters from each.
    static const auto entries = [] {
        std::map<std::string, std::vector<std::string>> map;
        for (const highlight::WordList& list : highlight::VocabularyTable) {
            std::stringstream words{std::string(list.Words)};
            for (std::string entry; std::getline(words, entry, ',');)
                map[Lowered(entry)].push_back(Lowered(list.WordChars));
        }
        return map;
    }();
    return entries;
}

// Expects text that is already lowered and has LF breaks, as Scan prepares it; the keys of Entries
// are lowered too, so the lookup is exact.
inline bool IsWholeEntry(const std::string& text, size_t at, size_t length) {
    const std::string piece = text.substr(at, length);
    const auto it = Entries().find(piece);
    if (piece.find('\n') != std::string::npos || it == Entries().end())
        return false;
    // One list that accepts both edges is enough. In "compilerif" the piece "if" is refused by
    // each list whose word characters include "r", but a list without "r" would let it pass.
    for (const std::string& chars : it->second) {
        // The start of the text and a line break both count as an edge, even if a list's
        // characters were to include the break.
        const bool before =
            at > 0 && text[at - 1] != '\n' && chars.find(text[at - 1]) != std::string::npos;
        const bool after = at + length < text.size() && text[at + length] != '\n' &&
                           chars.find(text[at + length]) != std::string::npos;
        if (!before && !after)
            return true;
    }
    return false;
}

// "line:column+length" of every match of query in text, checked at every position.
inline std::vector<std::string> Scan(std::string_view textIn, std::string_view queryIn,
                                     const SearchOptions& options) {
    // Breaks are unified before anything is counted, so a match across a CRLF has the same length
    // as one across a single LF, and a query with either kind finds both.
    const std::string text = Lowered(OneBreak(textIn));
    const std::string query = Lowered(OneBreak(queryIn));
    std::vector<std::string> found;
    if (query.empty())
        return found;
    // The step is one byte, so matches may overlap: "aa" in "aaaaa" is found at 0, 1, 2 and 3.
    // Adding on the left side avoids subtracting from an unsigned size when the query is longer
    // than the text.
    for (size_t at = 0; at + query.size() <= text.size(); ++at) {
        if (text.compare(at, query.size(), query) != 0)
            continue;
        const size_t end = at + query.size();
        // Only the two neighbouring bytes are looked at, not the match itself; where there is no
        // neighbour, the text's end serves as the word's edge.
        if (options.WholeWord &&
            ((at > 0 && IsWordByte(static_cast<unsigned char>(text[at - 1]))) ||
             (end < text.size() && IsWordByte(static_cast<unsigned char>(text[end])))))
            continue;
        if (options.VocabularyOnly && !IsWholeEntry(text, at, query.size()))
            continue;
        // The search starts one byte before the match, so a match that begins with a break belongs
        // to the line that break ends.
        const size_t lineStart = text.rfind('\n', at == 0 ? 0 : at - 1);
        // Columns count from 0 and lines from 1. For "cd" in "ab\ncd", at is 3 and lineStart is 2,
        // so the column is 0 and the result is "2:0+2". A match at 0 is handled apart, because
        // rfind could then return a break at position 0 and the subtraction would wrap.
        const size_t column = at == 0 || lineStart == std::string::npos ? at : at - lineStart - 1;
        const int line = 1 + int(std::count(text.begin(), text.begin() + long(at), '\n'));
        found.push_back(std::to_string(line) + ":" + std::to_string(column) + "+" +
                        std::to_string(query.size()));
    }
    return found;
}

struct Record {
    std::string group, name, body;
};

// Each hit as "group|name|name matches|body matches", best first, as the search must order them.
inline QStringList PlainScan(const std::vector<Record>& records, std::string_view query,
                             const SearchOptions& options) {
    // The first three fields are the sort keys, and text is the finished line that is compared
    // with Describe.
    struct Row {
        bool name;
        size_t count;
        size_t order;
        QString text;
    };
    std::vector<Row> rows;
    for (size_t i = 0; i < records.size(); ++i) {
        const auto inName = Scan(records[i].name, query, options);
        const auto inBody = Scan(records[i].body, query, options);
        if (inName.empty() && inBody.empty())
            continue;
        QStringList names, bodies;
        for (const auto& s : inName)
            names << QString::fromStdString(s.substr(2)); // names are one line
        for (const auto& s : inBody)
            bodies << QString::fromStdString(s);
        rows.push_back({!inName.empty(), inName.size() + inBody.size(), i,
                        codepage::ToQString(records[i].group) + u'|' +
                            codepage::ToQString(records[i].name) + u'|' + names.join(u' ') + u'|' +
                            bodies.join(u' ')});
    }
    // A match in the name outranks any number in the body; then more matches come first; then the
    // notebook's order decides. That last key differs for each record, so std::sort can give only
    // one order although it is not stable.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.name != b.name)
            return a.name;
        if (a.count != b.count)
            return a.count > b.count;
        return a.order < b.order;
    });
    QStringList out;
    for (const Row& r : rows)
        out << r.text;
    return out;
}

// Keeps the hits in the order the index returned them, since that order is part of what is tested.
// The separators must match those in Scan and PlainScan character for character.
inline QStringList Describe(const store::SearchResult& result) {
    QStringList out;
    for (const store::SearchHit& hit : result.Hits) {
        QStringList names, bodies;
        for (const auto& m : hit.NameMarks)
            names << QStringLiteral("%1+%2").arg(m.Column).arg(m.Length);
        for (const auto& m : hit.Matches)
            bodies << QStringLiteral("%1:%2+%3").arg(m.Line).arg(m.Column).arg(m.Length);
        out << codepage::ToQString(hit.Group) + u'|' + codepage::ToQString(hit.Name) + u'|' +
                   names.join(u' ') + u'|' + bodies.join(u' ');
    }
    return out;
}

// ---- generated notebooks ----

// Pieces a body is made of: words in every case, Cyrillic, vocabulary entries and pieces of
// them, runs for overlapping matches, and every kind of line break.
inline const std::vector<std::string>& Pieces() {
    // The order matters: Generate adds to names only from the first twelve pieces, which hold no
    // line break, so a piece with a break belongs after them. Moving or adding pieces also changes
    // the notebook that a given seed produces.
    static const std::vector<std::string> pieces = {"OpenWindow",
                                                    "openwindow",
                                                    "OPENWINDOW(",
                                                    "MyOpenWindowEx",
                                                    A(u8"Пауза"),
                                                    A(u8"ПАУЗА"),
                                                    A(u8"паузами"),
                                                    "If",
                                                    "if ",
                                                    "EndIf",
                                                    "CompilerIf",
                                                    "Delay(",
                                                    "#PB_Window_SystemMenu",
                                                    "#PB_Window_Foo",
                                                    "float buffer",
                                                    "float  buffer",
                                                    "aaaaa",
                                                    "aa",
                                                    A(u8"ёЁж"),
                                                    A(u8"Ёлка"),
                                                    "Title$ = \"q\"",
                                                    A(u8" ж,"),
                                                    A(u8"конец"),
                                                    A(u8"начало"),
                                                    " ",
                                                    " ",
                                                    "  ",
                                                    ", ",
                                                    "_x",
                                                    "x_",
                                                    ";",
                                                    "\t",
                                                    "\r\n",
                                                    "\n",
                                                    "\r",
                                                    "\r\n\r\n",
                                                    A(u8"конец\r\nначало"),
                                                    A(u8"конец\nначало"),
                                                    A(u8"конец\rначало"),
                                                    std::string("nul\0byte", 8)};
    return pieces;
}

inline std::vector<Record> Generate(unsigned seed, int count) {
    // The same seed gives the same records on each platform: the output of mt19937 is fixed by the
    // standard, and a plain remainder is used where the library's distributions may differ.
    std::mt19937 random(seed);
    const auto& pieces = Pieces();
    std::vector<Record> records;
    for (int i = 0; i < count; ++i) {
        Record r;
        r.group = A(u8"Группа ") + std::to_string(i % 4);
        // The number keeps names unique, which Notebook relies on, as it files bodies by name
        // alone.
        r.name = A(u8"Запись ") + std::to_string(i);
        if (i % 5 == 0)
            r.name += ' ' + pieces[random() % 12];
        // From 0 to 29 pieces, so empty bodies occur as well.
        const int length = int(random() % 30);
        for (int k = 0; k < length; ++k)
            r.body += pieces[random() % pieces.size()];
        if (i % 7 == 0)
            r.body = "OpenWindow" + r.body + A(u8"ПАУЗА"); // at the very start and end
        records.push_back(std::move(r));
    }
    return records;
}

class Notebook {
public:
    // Keeps its own copy of the records, so later changes to the caller's vector have no effect
    // here. The check macros leave by a plain return, which a constructor allows.
    explicit Notebook(const std::vector<Record>& records) : m_records(records) {
        QVERIFY(m_dir.isValid());
        for (const Record& r : records)
            WriteBody(r.name, r.body);
    }
    // The group is not part of the path: two records of the same name in different groups would
    // share one file.
    std::filesystem::path Path(const std::string& name) const {
        return std::filesystem::path(m_dir.path().toStdString()) / "files" /
               (codepage::AnsiToUtf8(name) + ".txt");
    }
    // Writes the file only. The copy in m_records stays as it was, so a caller that wants the
    // plain scan to agree must change that too.
    void WriteBody(const std::string& name, const std::string& body) const {
        std::filesystem::create_directories(Path(name).parent_path());
        QFile f(QString::fromStdString(Path(name).string()));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(body.data(), qint64(body.size())), qint64(body.size()));
    }
    std::vector<SearchRecord> List() const {
        std::vector<SearchRecord> list;
        for (const Record& r : m_records)
            list.push_back({r.group, r.name, Path(r.name).string()});
        return list;
    }
    // Names a place beside the bodies and creates nothing. A second index opened on the same path
    // finds what the first one stored, which is how a next start is tried.
    std::filesystem::path Cache() const {
        return std::filesystem::path(m_dir.path().toStdString()) / "cache" / "search.sqlite";
    }
    // Gives the list itself for changing; adding or erasing records moves the others, so
    // references taken earlier do not hold afterwards.
    std::vector<Record>& Records() { return m_records; }
    QString Dir() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    std::vector<Record> m_records;
};

inline store::SearchResult FindWhenIndexed(SearchIndex& index, std::string_view query,
                                           const SearchOptions& options = {}) {
    // Without the wait, Find could answer while bodies are still being indexed and miss some of
    // their matches.
    store::SearchIndexTesting::WaitUntilIdle(index);
    return index.Find(query, options);
}

// Processor time of all the process's threads together, so work done in the background counts and
// time spent waiting does not.
inline double ProcessSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Destroys index on another thread; a destructor that does not return within a few seconds is
// a hang, and ends the test program.
inline void DestroyOrDie(std::unique_ptr<SearchIndex> index) {
    // The detached thread works on this function's own variables by reference. That is why running
    // out of time ends the program: returning would leave the thread using variables that are
    // gone.
    std::promise<void> done;
    std::future<void> destroyed = done.get_future();
    std::thread([&index, &done] {
        index.reset();
        done.set_value();
    }).detach();
    if (destroyed.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
        qFatal("~SearchIndex did not return");
}

// A body rewritten with its size and its modification time kept.
inline void RewriteKeepingTimes(const std::filesystem::path& path, const std::string& body) {
    struct stat before {};
    QCOMPARE(::stat(path.c_str(), &before), 0);
    // The new body must be exactly as long as the old one, or the size alone would give the change
    // away.
    QCOMPARE(qint64(before.st_size), qint64(body.size()));
    QFile f(QString::fromStdString(path.string()));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(body.data(), qint64(body.size())), qint64(body.size()));
    // Closing comes before the times are set, because buffered bytes written later would move the
    // modification time again.
    f.close();
    const timespec times[2] = {before.st_atim, before.st_mtim};
    // Puts back the access and modification times to the nanosecond. The status change time cannot
    // be set this way and still moves, so it remains as a trace of the rewrite.
    QCOMPARE(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

} // namespace search_fixture
