#pragma once

// The search across a notebook: every record's name and body, found by substring as the user
// types (store/search_match.h says what a match is).
//
// Behind it is a cache of the bodies in SQLite, one database per notebook in the user's cache
// folder, never inside the notebook, with a signature of each record's pieces of two and three
// characters held in memory (store/search_index_pieces.h: a few bits for each piece that most
// records do not hold: about a tenth of the body's size for code, about a quarter at most). The
// signatures only narrow the records down to those that may hold every piece of the query; each of
// them is then searched exactly, so that the answer is the same as a scan of every body would give.
// Queries of one character, and those most records may hold, scan the cached bodies.
//
// The cache is checked against the body files when it is opened: their sizes, modification and
// change times and file numbers at once, then, in the background, a hash of every body whose
// stamps agreed (a coarse clock or a tool that keeps times can leave them all in place); the
// answers are marked incomplete until that is done. It is kept up to date by the calls the
// program makes when it saves, creates, deletes or renames a record, or sees a body changed by
// another program, and rebuilt when it is missing or damaged. All writing happens in one worker
// thread; queries run on the caller's thread, on their own connection, and never wait for the
// worker's writing (the database is in write-ahead-log mode).
//
// One program at a time uses a cache file: a second program on the same notebook takes a copy
// of its own beside it, so that neither writes over what the other indexed. When the cache
// folder takes no file at all (a read-only disk, a file in the way), the index is kept in
// memory, built anew at each start, and every answer says why (CacheProblem).

#include "store/notebook.h"
#include "store/search_match.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace store {

// One record as the search sees it.
struct SearchRecord {
    std::string Group; // Windows-1251
    std::string Name;  // Windows-1251; with Group, what tells records apart
    // The body file's path in the file system's encoding (what store::RecordPath gives); a
    // missing file is an empty body.
    std::string BodyPath;
};

// What Notebook::AllRecords gives, as the search takes it: every record by its group and
// name, with its body file.
std::vector<SearchRecord> SearchRecordsOf(const std::vector<RecordFile>& records);

// A part of a line: where it begins (from 0) and how long it is.
struct LineMark {
    int Column = 0;
    int Length = 0;
    friend bool operator==(const LineMark&, const LineMark&) = default;
};

struct SearchLine {
    int Line = 0;                // from 1
    std::string Text;            // the line without its line break, Windows-1251
    std::vector<LineMark> Marks; // each match that begins in the line, cut at the line's end
};

struct SearchHit {
    std::string Group;
    std::string Name;
    std::vector<LineMark> NameMarks; // the matches in the name
    std::vector<TextMatch> Matches;  // the matches in the body, in order
    std::vector<SearchLine> Lines;   // the body's lines where a match begins, in order
    int MatchCount() const { return int(NameMarks.size() + Matches.size()); }
};

struct SearchResult {
    // Best first: records with a match in the name before the others, then by the number of
    // matches, then in the notebook's order.
    std::vector<SearchHit> Hits;
    std::size_t TotalHits = 0; // how many records matched, Hits.size() or more
    // False while records are still being indexed (a first indexing, a rebuild): hits in them
    // may be missing until it ends.
    bool Complete = true;
    bool Cancelled = false;
    // Why the index is not kept in the cache folder (the file and the file system's reason):
    // it is kept in memory instead. Empty while the cache is on disk.
    std::string CacheProblem;
};

struct SearchProgress {
    int Done = 0;  // records indexed in the current run
    int Total = 0; // records the current run has to index
    bool Indexing = false;
};

class SearchIndex {
public:
    // The database file to keep the cache in; CacheFileFor gives the usual one.
    explicit SearchIndex(std::filesystem::path databaseFile);
    // Waits for the worker to finish the record it is writing (not for the rest).
    ~SearchIndex();
    SearchIndex(const SearchIndex&) = delete;
    SearchIndex& operator=(const SearchIndex&) = delete;

    // The cache file of a notebook: under QStandardPaths::CacheLocation, named by a hash of the
    // folder's canonical path.
    static std::filesystem::path CacheFileFor(const std::filesystem::path& notebookDirectory);

    // Hands over the notebook's records and starts the worker: it opens the cache (rebuilding
    // it when it is damaged or of another version), compares it with the body files and
    // indexes what changed. Returns at once. Call it once.
    void Open(std::vector<SearchRecord> records);
    // The same, with what gives the records run by the worker, before it compares them with the
    // cache (a notebook's index file read there, not on the caller's thread). The calls below
    // may come before it has run, and they hold whichever list it gives: a record removed then
    // stays removed, one created or saved then is indexed.
    void Open(std::function<std::vector<SearchRecord>()> records);

    // A record was saved or created: its body is read again. Returns at once; the worker does
    // it before any other indexing.
    void RecordChanged(const SearchRecord& record);
    void RecordRemoved(std::string_view group, std::string_view name);
    void RecordRenamed(std::string_view oldGroup, std::string_view oldName,
                       const SearchRecord& record);
    // A body file was written, by this program or another (a change seen outside): it is the
    // body of every record of that name, in any group, which is read again (those the list
    // given at Open names, and those handed over since).
    void BodySaved(std::string_view name, std::string bodyPath);

    // Every record whose name or body holds query, the best maxHits of them handed out (all
    // are counted and ranked). Thread-safe; waits only for Open's first reading of the cache
    // (the list of records, not their bodies). `cancelled` is asked now and then; when it
    // answers true the search stops with Cancelled set.
    SearchResult Find(std::string_view query, const SearchOptions& options,
                      const std::function<bool()>& cancelled = {},
                      std::size_t maxHits = std::size_t(-1)) const;

    SearchProgress Progress() const;

    // How often the cache was found damaged and built anew since this object was made.
    int RebuildCount() const;

private:
    friend struct SearchIndexTesting; // search_index_testing.h
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace store
