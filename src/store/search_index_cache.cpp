#include "base/file_system.h"
#include "store/search_index_impl.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace store {

using namespace search;

namespace {

std::string CopyName(const std::filesystem::path& file, int copy) {
    if (copy == 1)
        return file.string();
    return (file.parent_path() /
            (file.stem().string() + '-' + std::to_string(copy) + file.extension().string()))
        .string();
}

// A database in memory that the connections of this program share, one for each SearchIndex.
std::string MemoryName(const void* owner) {
    char name[64];
    std::snprintf(name, sizeof name, "file:/codalune-search-%p?vfs=memdb", owner);
    return name;
}

// The folder of the cache files and those above it that are missing. A folder that cannot be
// made shows when its files cannot be opened.
void MakeFolder(const std::filesystem::path& folder) {
    const std::string path = folder.lexically_normal().string();
    std::vector<std::string> created;
    const bool absolute = !path.empty() && path.front() == '/';
    (void)base::fs::MakeDirectories(absolute ? "/" : "", std::string_view(path).substr(absolute),
                                    created);
}

} // namespace

// ---- the cache file ----

void SearchIndex::Impl::CreateSchema() {
    sqlite3* db = Writer.Db;
    // Set before the first table, in a new file only. A query that reads many bodies reads
    // them page by page: larger pages take a quarter of the reads, and of the time, of the
    // usual 4 KB; still larger ones make the reading of one body dearer.
    Exec(db, "PRAGMA page_size=16384");
    Exec(db, "PRAGMA journal_mode=WAL");
    Exec(db, "PRAGMA synchronous=NORMAL");
    Exec(db, "BEGIN");
    Exec(db, "CREATE TABLE IF NOT EXISTS records(id INTEGER PRIMARY KEY, grp BLOB NOT NULL, "
             "name BLOB NOT NULL, size INTEGER NOT NULL, mtime INTEGER NOT NULL, "
             "ctime INTEGER NOT NULL, inode INTEGER NOT NULL, hash INTEGER NOT NULL)");
    // Kept apart from the list of records, so that reading the list reads no body.
    Exec(db, "CREATE TABLE IF NOT EXISTS bodies(id INTEGER PRIMARY KEY, body BLOB NOT NULL)");
    Exec(db, ("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
    Exec(db, "COMMIT");
}

// Chooses the database: the cache file, or the first copy beside it no other program holds, or
// one in memory when the folder takes no file. The cache file's lock is a file of its own
// beside it (SQLite's locks on the database are its own business).
void SearchIndex::Impl::TakeCacheFile() {
    MakeFolder(File.parent_path());
    std::string problem;
    for (int copy = 1; copy <= kCacheCopies; ++copy) {
        const std::string name = CopyName(File, copy);
        std::unique_lock held(Held().Mutex);
        Held().Freed.wait_for(held, kHeldWait,
                              [&] { return Quitting || Held().Names.count(name) == 0; });
        if (Quitting) {
            held.unlock();
            UseMemory({});
            return;
        }
        if (Held().Names.count(name) != 0)
            continue;
        base::fs::Result<base::fs::File> lock =
            base::fs::Open(name + ".lock", {.access = base::fs::Access::ReadWrite,
                                            .create = base::fs::Create::IfMissing,
                                            .links = base::fs::Links::NoFollow,
                                            .permissions = 0600});
        if (!lock) {
            problem = name + ".lock: " + std::strerror(lock.error());
            break;
        }
        if (!lock.value().Lock(base::fs::LockKind::Exclusive))
            continue; // another program's
        Held().Names.insert(name);
        LockFile = std::move(lock).value();
        std::lock_guard readerLock(ReaderMutex);
        Database = name;
        InMemory = false;
        return;
    }
    UseMemory(problem.empty() ? File.string() + ": held by other programs" : problem);
}

void SearchIndex::Impl::ReleaseCacheFile() {
    {
        std::lock_guard readerLock(ReaderMutex);
        Reader.Close();
        Helpers.clear();
        CloseWriter();
    }
    if (!LockFile.IsOpen())
        return;
    {
        std::lock_guard held(Held().Mutex);
        Held().Names.erase(Database);
        LockFile = {}; // closed, and its lock with it
    }
    Held().Freed.notify_all();
}

// The index goes into memory, built anew at every start: the search works as ever, only the
// first query after a start waits for the indexing. Told once, on the error stream; queries
// tell it in CacheProblem.
void SearchIndex::Impl::UseMemory(const std::string& problem) {
    ReleaseCacheFile();
    std::lock_guard readerLock(ReaderMutex);
    Database = MemoryName(this);
    InMemory = true;
    if (problem.empty())
        return;
    std::fprintf(stderr, "codalune: the search cache cannot be kept (%s); indexing in memory\n",
                 problem.c_str());
    std::lock_guard lock(Mutex);
    CacheProblem = problem;
}

void SearchIndex::Impl::OpenCache() {
    TakeCacheFile();
    {
        std::lock_guard readerLock(ReaderMutex);
        Writer.Open(Database, true);
    }
    int version = 0;
    {
        Statement st(Writer.Db, "PRAGMA user_version");
        if (st.Step())
            version = int(st.Int(0));
    }
    if (version != kSchemaVersion) {
        Statement tables(Writer.Db, "SELECT count(*) FROM sqlite_schema");
        tables.Step();
        if (tables.Int(0) != 0)
            throw SqlError{SQLITE_NOTADB}; // another layout: built anew
    }
    CreateSchema();
}

void SearchIndex::Impl::LoadCache() {
    // The entries and their rows are made here, without the lock, and handed over whole: the
    // first query waits for them. A few threads read a range of rows each, on connections of
    // their own; their maps are then joined, their nodes moved and not made again.
    std::int64_t count = 0, first = 0, last = 0;
    {
        Statement st(Writer.Db, "SELECT count(*), min(id), max(id) FROM records");
        if (st.Step() && st.Int(0) > 0) {
            count = st.Int(0);
            first = st.Int(1);
            last = st.Int(2);
        }
    }
    struct Part {
        EntryMap Loaded;
        std::vector<Row> Rows;
        int Error = SQLITE_OK;
    };
    const size_t threads = std::clamp<size_t>(size_t(count) / kRowsPerLoader, 1, SearchThreads());
    std::vector<Part> parts(threads);
    const std::int64_t span = (last - first) / std::int64_t(threads) + 1;
    auto load = [&](size_t p, sqlite3* db) {
        Part& part = parts[p];
        part.Loaded.reserve(size_t(count) / threads);
        part.Rows.reserve(size_t(count) / threads);
        Statement st(db, "SELECT id, grp, name, size, mtime, ctime, inode, hash "
                         "FROM records WHERE id>=? AND id<? ORDER BY id");
        st.Bind(1, first + std::int64_t(p) * span).Bind(2, first + std::int64_t(p + 1) * span);
        while (st.Step()) {
            auto [it, added] = part.Loaded.try_emplace(KeyOf(st.Blob(1), st.Blob(2)));
            if (!added)
                continue; // not written so, but a record is one entry
            Entry& e = Keyed(it);
            e.Id = st.Int(0);
            // The body file's path comes from the program: a record's file is named by it.
            e.Stamp = CacheStamp{st.Int(3), st.Int(4), st.Int(5), st.Int(6)}.Key();
            e.Hash = std::uint64_t(st.Int(7));
            // No signature yet: the body is read again to check its hash, and its signature made
            // then.
            part.Rows.push_back({e.Id, &e, SearchForm(e.Name()), Signatures::kNoSlot});
        }
    };
    {
        std::vector<std::thread> helpers;
        for (size_t p = 1; p < threads; ++p)
            helpers.emplace_back([&, p] {
                try {
                    Connection c;
                    c.Open(Database, false);
                    Exec(c.Db, "BEGIN");
                    load(p, c.Db);
                    Exec(c.Db, "COMMIT");
                } catch (const SqlError& error) {
                    parts[p].Error = error.Code;
                }
            });
        try {
            load(0, Writer.Db);
        } catch (const SqlError& error) {
            parts[0].Error = error.Code;
        }
        for (std::thread& t : helpers)
            t.join();
    }
    EntryMap loaded = std::move(parts[0].Loaded);
    std::vector<Row> rows = std::move(parts[0].Rows);
    loaded.reserve(size_t(count));
    rows.reserve(size_t(count));
    for (Part& part : parts) {
        if (part.Error != SQLITE_OK)
            throw SqlError{part.Error};
        if (&part == &parts[0])
            continue;
        loaded.merge(part.Loaded);
        // A record twice in the cache: the first row counts, as above. What merge leaves behind
        // is those (most often nothing).
        if (part.Loaded.empty()) {
            rows.insert(rows.end(), std::make_move_iterator(part.Rows.begin()),
                        std::make_move_iterator(part.Rows.end()));
            continue;
        }
        std::unordered_set<const Entry*> twice;
        for (const auto& [key, e] : part.Loaded)
            twice.insert(&e);
        for (Row& r : part.Rows)
            if (twice.count(r.Of) == 0)
                rows.push_back(std::move(r));
    }
    std::unique_lock lock(Mutex);
    if (Entries.empty()) {
        // The nodes of the map stay where they are: the rows still point at them.
        Entries.swap(loaded);
        ClearRows();
        Rows.swap(rows);
        Unsigned = Rows.size();
    } else { // the program named some already (changes handed over early)
        size_t step = 0;
        for (const Row& r : rows) { // in the order of the rows, each added at the end
            if (++step % kLockedSteps == 0)
                LetOthersIn(lock); // the program's calls
            Entry& row = *r.Of;
            auto [it, added] = Entries.try_emplace(std::string(row.Key), std::move(row));
            Keyed(it);
            if (!added) {
                it->second.Id = row.Id;
                it->second.Stamp = row.Stamp;
                it->second.Hash = row.Hash;
            }
            AddRow(it->second.Id, &it->second, nullptr);
        }
        rows = {};
    }
    Loaded = true;
}

void SearchIndex::Impl::Rebuild() {
    {
        // No query opens the file while it is being replaced.
        std::lock_guard readerLock(ReaderMutex);
        Reader.Close();
        Helpers.clear();
        CloseWriter(); // the last connection to a database in memory: it goes
        if (!InMemory) {
            for (const char* suffix : {"", "-wal", "-shm", "-journal"})
                (void)base::fs::Remove(Database + suffix);
            MakeFolder(File.parent_path());
        }
        Writer.Open(Database, true);
        CreateSchema();
    }
    std::lock_guard lock(Mutex);
    ++Rebuilds;
    ClearRows();
    Pending.clear();
    Unverified.clear();
    // The notebook's order, so that a rebuild fills the cache as a first indexing would.
    std::vector<std::pair<std::uint64_t, const std::string*>> order;
    order.reserve(Entries.size());
    for (auto it = Entries.begin(); it != Entries.end();) {
        if (!it->second.Listed) {
            it = Entries.erase(it);
            continue;
        }
        it->second.Id = 0;
        order.emplace_back(it->second.Order, &it->first);
        ++it;
    }
    std::sort(order.begin(), order.end());
    for (const auto& [rank, key] : order)
        Pending.push_back(*key);
    Jobs.erase(std::remove_if(Jobs.begin(), Jobs.end(),
                              [](const Job& j) { return j.Kind == JobKind::Removed; }),
               Jobs.end());
    RunDone = 0;
    RunTotal = int(Pending.size());
    Damaged = false;
    Loaded = true;
}

// A failed cache is built anew; one that cannot be built (the folder takes no file, the disk is
// full) is built in memory; and when even that fails, the search has no index and the worker
// ends: queries answer incomplete and empty.
void SearchIndex::Impl::RebuildOrFail(bool& checked) {
    for (;;) {
        try {
            Rebuild();
            if (!checked) {
                Reconcile();
                checked = true;
            }
            return;
        } catch (const SqlError& error) {
            if (InMemory)
                break;
            UseMemory(Database + ": " + sqlite3_errstr(error.Code));
        }
    }
    CloseWriter();
    std::lock_guard lock(Mutex);
    Failed = true;
    Loaded = true;
    Checked = true;
    Pending.clear();
    Unverified.clear();
    Jobs.clear();
}

} // namespace store
