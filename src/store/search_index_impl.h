#pragma once

// The search index's parts as its units share them: the constants that tune it, the stamps
// of the body files, and SearchIndex::Impl, which the worker (search_index_cache.cpp,
// search_index_worker.cpp) and the queries (search_index_query.cpp) work on.

#include "base/file_system.h"
#include "store/search_index.h"
#include "store/search_index_pieces.h"
#include "store/search_index_sql.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace store {

namespace search {

// Raised when the layout of the cache changes: an older cache is then built anew. 2: pages of
// 16 KB. 3: each body's change time, file number and hash; the pieces' counts kept. 4: no
// full-text index (the records' signatures are made as they are checked).
inline constexpr int kSchemaVersion = 4;

// A notebook open in more programs at once has a cache for each: the first one's file, then
// copies beside it with "-2", "-3"... in their names, each used by one program at a time.
inline constexpr int kCacheCopies = 4;

// The bodies whose stamps agree with the cache are read again in the background and their
// hashes compared, this many at a time.
inline constexpr size_t kVerifyChunk = 4096;

// A worker's run of indexing commits after this long, so that the queries meanwhile see the
// records indexed so far. (A save does not wait for it: the run lets go at once for the
// program's changes.)
inline constexpr auto kBatchTime = std::chrono::milliseconds(100);

// The bodies a run of indexing reads and prepares at once, by a few threads, before it writes
// them one by one.
inline constexpr size_t kPreparedAtOnce = 256;

// The bodies are scanned rather than narrowed down by their signatures when these leave one in
// kScanShare of them or more: reading the rows one by one would then cost more than a walk.
inline constexpr std::uint64_t kScanShare = 8;

// The cache's list of records is read at the start by a thread for each this many rows, up to
// SearchThreads() of them.
inline constexpr size_t kRowsPerLoader = 8192;

// Long walks over the records let go of the lock after this many, so that a query or a call
// of the program waits for a few milliseconds at most.
inline constexpr size_t kLockedSteps = 2048;

// Lets go of the lock for long enough that a thread waiting for it gets it: one let go and
// taken again at once would most often be taken again by the same thread.
inline void LetOthersIn(std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::microseconds(50));
    lock.lock();
}

// A query that scans the bodies walks the rows' names in kWalkRanges ranges, taken by a few
// threads (EachFile: as many as it takes for so many files), when there are kRowsPerRange rows
// or more.
inline constexpr size_t kWalkRanges = 512;
inline constexpr size_t kRowsPerRange = 8192;

// The threads that search the bodies of a query, the caller's own included, take the work in
// chunks, about this many each, so that they end at about the same time; a chunk of the index's
// candidates holds at least kCandidateChunk of them.
inline constexpr size_t kChunksPerThread = 16;
inline constexpr size_t kCandidateChunk = 16;
// A query keeps the bodies with a match it has read, up to this many bytes of them, for the
// lines of its hits.
inline constexpr size_t kKeptBodyBytes = size_t(4) << 20;
// A chunk of candidates at least one in this many rows apart is read by walking its rows.
inline constexpr std::int64_t kDenseCandidates = 16;

inline size_t SearchThreads() {
    static const size_t n = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    return n;
}

// work(i) for every i below n, by up to SearchThreads() threads, the caller's among them (one
// for a few files: a thread costs more than reading them). Stops early once `quit` is true.
template <typename Work> void EachFile(size_t n, const std::atomic<bool>& quit, Work&& work) {
    std::atomic<size_t> next{0};
    auto take = [&] {
        for (size_t i; !quit && (i = next.fetch_add(1, std::memory_order_relaxed)) < n;)
            work(i);
    };
    std::vector<std::thread> threads;
    const size_t helpers = std::min(SearchThreads(), n / 64 + 1) - 1;
    for (size_t t = 0; t < helpers; ++t)
        threads.emplace_back(take);
    take();
    for (std::thread& t : threads)
        t.join();
}

// What the file system says of a body file. The change time moves with every write and rename
// and no program can set it back, as tools that keep modification times do with those; the
// file's number changes when another program writes a new file in its place. A file system
// with a coarse clock (FAT's two seconds) may still keep all of them through a change: the
// bodies are hashed too (BodyHash), and compared in the background after the start.
struct CacheStamp {
    std::int64_t Size = -1; // -1: no file
    std::int64_t MTime = -1;
    std::int64_t CTime = -1;
    std::int64_t Inode = -1;
    friend bool operator==(const CacheStamp&, const CacheStamp&) = default;
    // What an entry keeps of it: eight bytes for each of a notebook's records rather than 32;
    // only equal or not matters, and the bodies' hashes stand behind it.
    std::uint64_t Key() const {
        std::uint64_t h = 0x9E3779B97F4A7C15ull;
        for (const std::int64_t v : {Size, MTime, CTime, Inode}) {
            h ^= std::uint64_t(v) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
            h *= 0xC2B2AE3D27D4EB4Full;
        }
        return h ^ (h >> 31);
    }
};

// The stamp of the file that path names now; that of no file for anything but a regular file.
CacheStamp StampOf(const std::string& path);
// The body file's bytes and the stamp they were read under; empty for a missing file.
std::string ReadBody(const std::string& path, CacheStamp& stamp);

std::string KeyOf(std::string_view group, std::string_view name);

// A body read for indexing, with what the index is given of it.
struct PreparedBody {
    std::string Path; // the file it was read from
    std::string Body;
    Signature Pieces; // SignatureOf the record's name and the body
    CacheStamp Stamp;
    std::uint64_t Hash = 0;
};
// `common` as SignatureOf takes it.
PreparedBody PrepareBody(const std::string& path, std::string_view name, CommonPieces& common);

// The cache files this program uses now. Each is used by one SearchIndex at a time: a file
// held by another program (its lock file taken) is given up for a copy beside it, while one
// held by another SearchIndex of this program is waited for, as that one is on its way out
// (a notebook opened again).
struct HeldFiles {
    std::mutex Mutex;
    std::condition_variable Freed;
    std::set<std::string> Names;
};

HeldFiles& Held();

// How long a cache file another SearchIndex of this program holds is waited for.
inline constexpr auto kHeldWait = std::chrono::seconds(10);

} // namespace search

struct SearchIndex::Impl {
    // A record known to the search: as the program named it, and as the cache holds it.
    struct Entry {
        // The entry's key in Entries, KeyOf its group and name (set by Keyed: the map's nodes
        // stay where they are).
        std::string_view Key;
        std::string BodyPath; // as SearchRecord has it
        std::int64_t Id = 0;  // its row in the cache; 0 while it has none
        std::uint64_t Stamp =
            0;                  // the body file's (CacheStamp::Key), when the cache's copy was read
        std::uint64_t Hash = 0; // BodyHash of the cache's copy
        std::uint64_t Order = 0;
        bool Listed = false; // false: in the cache only, to be removed (see List)
        std::string_view Group() const { return Key.substr(0, Key.find('\0')); }
        std::string_view Name() const { return Key.substr(Key.find('\0') + 1); }
    };
    using EntryMap = std::unordered_map<std::string, Entry>;
    // The entry of a map's node, told its key.
    static Entry& Keyed(EntryMap::iterator it) {
        it->second.Key = it->first;
        return it->second;
    }
    enum class JobKind { Changed, Removed };
    struct Job {
        JobKind Kind;
        std::string Key;
    };

    explicit Impl(std::filesystem::path file) : File(std::move(file)) {}

    std::filesystem::path File; // the cache file wanted
    // The database in use: File, a copy beside it, or one in memory (InMemory) when the cache
    // folder takes no file; set by the worker under ReaderMutex. CacheProblem says why it is
    // not File, in the file system's words; empty while it is.
    std::string Database;
    bool InMemory = false;
    std::string CacheProblem;
    base::fs::File LockFile; // the lock file of Database, held while it is ours
    std::atomic<bool> Quitting{false};
    // The queries running now: the threads that read the body files for the worker wait while
    // there are any, so that a query typed meanwhile has the processors.
    std::atomic<int> Querying{0};
    void GiveWayToQueries() const {
        while (Querying.load(std::memory_order_relaxed) > 0 && !Quitting)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }

    // What the worker and the queries share, under `Mutex`.
    mutable std::mutex Mutex;
    mutable std::condition_variable Changed;
    EntryMap Entries; // by KeyOf(group, name)
    // The entries the cache holds, in the order of their rows, each with its name's SearchForm
    // and the slot of its signature: a query asks the signatures which records may hold it and
    // finds their rows along these.
    struct Row {
        std::int64_t Id;
        Entry* Of;
        std::string NameForm;
        search::Signatures::Slot Slot; // kNoSlot: none yet, the record may hold anything
    };
    std::vector<Row> Rows;
    search::Signatures Pieces;       // the rows' signatures, each naming its row's Id
    search::CommonPieces Common;     // what the signatures leave out (thread-safe: no lock)
    size_t Unsigned = 0;             // rows with no signature yet
    std::deque<Job> Jobs;            // from the program's calls, first
    std::deque<std::string> Pending; // keys still to index in this run
    std::uint64_t NextOrder = 0;
    bool Opened = false;
    bool Loaded = false;   // the cache's list of records has been read
    bool Checked = false;  // and compared with the body files
    bool Busy = false;     // the worker is writing
    bool Indexing = false; // records taken from Pending, not yet committed
    bool Stop = false;
    bool Failed = false;  // not even a database in memory could be made: no index at all
    bool Damaged = false; // a query or the worker found the cache damaged
    // The entries whose stamps agreed with the cache at the start, their bodies still to be
    // hashed and compared with it (Verifying: some of them being read).
    std::deque<std::string> Unverified;
    bool Verifying = false;
    int RunDone = 0;
    int RunTotal = 0;
    int Rebuilds = 0;
    // What gives the notebook's records, run once by the worker.
    std::function<std::vector<SearchRecord>()> Produce;
    // The groups holding a record of each name, among the records the program names.
    // The views are of the entries' own names, which stay while they are listed.
    std::unordered_multimap<std::string_view, Entry*> GroupsByName;
    // Until the records are compared with the cache (Checked): the records removed since Open,
    // which the list, if read before, must not bring back; the names whose bodies were saved.
    std::unordered_set<std::string> RemovedEarly;
    std::vector<std::pair<std::string, std::string>> SavedEarly; // name, body file
    // The queries' connection, opened on the first query, and those of the threads that search
    // the bodies beside it, one each, opened as they are first needed.
    mutable std::mutex ReaderMutex;
    mutable search::Connection Reader;
    mutable std::vector<std::unique_ptr<search::Connection>> Helpers;

    search::Connection Writer; // the worker's alone
    // The worker's statements, prepared once: indexing a record runs four of them.
    std::unordered_map<const char*, std::unique_ptr<search::Statement>> Statements;
    std::thread Worker;

    search::Statement& Sql(const char* sql) {
        auto& st = Statements[sql];
        if (!st)
            st = std::make_unique<search::Statement>(Writer.Db, sql);
        return *st;
    }
    void CloseWriter() {
        Statements.clear();
        Writer.Close();
    }

    // With Mutex held: the entry is one the program names now, or no longer.
    void List(Entry& e, bool listed) {
        if (e.Listed == listed)
            return;
        e.Listed = listed;
        if (listed) {
            GroupsByName.emplace(e.Name(), &e);
            return;
        }
        const auto [first, last] = GroupsByName.equal_range(e.Name());
        for (auto it = first; it != last; ++it)
            if (it->second == &e) {
                GroupsByName.erase(it);
                return;
            }
    }
    void Saved(const std::string& name, const std::string& bodyPath);

    // With Mutex held: the row is the entry's, with this signature (none for one still to be
    // made).
    void AddRow(std::int64_t id, Entry* entry, const search::Signature* signature) {
        const auto at = std::lower_bound(Rows.begin(), Rows.end(), id,
                                         [](const Row& r, std::int64_t i) { return r.Id < i; });
        const search::Signatures::Slot slot =
            signature ? Pieces.Add(*signature, id) : search::Signatures::kNoSlot;
        Unsigned += slot == search::Signatures::kNoSlot;
        if (at != Rows.end() && at->Id == id) {
            at->Of = entry;
            ForgetSlot(*at);
            at->Slot = slot;
        } else {
            Rows.insert(at, {id, entry, SearchForm(entry->Name()), slot});
        }
    }
    void DropRow(std::int64_t id) {
        const auto at = std::lower_bound(Rows.begin(), Rows.end(), id,
                                         [](const Row& r, std::int64_t i) { return r.Id < i; });
        if (at == Rows.end() || at->Id != id)
            return;
        ForgetSlot(*at);
        Rows.erase(at);
    }
    void ForgetSlot(Row& row) {
        if (row.Slot == search::Signatures::kNoSlot)
            --Unsigned;
        else
            Pieces.Remove(row.Slot);
        row.Slot = search::Signatures::kNoSlot;
    }
    void ClearRows() {
        Rows.clear();
        Pieces.Clear();
        Unsigned = 0;
    }

    void Run();
    void TakeCacheFile();
    void ReleaseCacheFile();
    void UseMemory(const std::string& problem);
    void OpenCache();
    void Rebuild();
    void RebuildOrFail(bool& checked);
    void VerifySome(std::unique_lock<std::mutex>& lock);
    void CreateSchema();
    void LoadCache();
    void Reconcile();
    bool WriteOne(const std::string& key, std::unique_lock<std::mutex>& lock,
                  search::PreparedBody* prepared = nullptr);
    void IndexSome(std::chrono::steady_clock::time_point until, std::unique_lock<std::mutex>& lock);
    void RemoveRow(std::int64_t id);
    SearchResult Find(std::string_view query, const SearchOptions& options,
                      const std::function<bool()>& cancelled, size_t maxHits);
};

} // namespace store
