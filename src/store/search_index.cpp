#include "store/search_index.h"

#include "base/codepage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <malloc.h>
#include <mutex>
#include <optional>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace store {

namespace {

// Raised when the layout of the cache changes: an older cache is then built anew. 2: pages of
// 16 KB. 3: each body's change time, file number and hash; the pieces' counts kept.
constexpr int kSchemaVersion = 3;

// A notebook open in more programs at once has a cache for each: the first one's file, then
// copies beside it with "-2", "-3"... in their names, each used by one program at a time.
constexpr int kCacheCopies = 4;

// The bodies whose stamps agree with the cache are read again in the background and their
// hashes compared, this many at a time.
constexpr size_t kVerifyChunk = 1024;

// A worker's run of indexing commits after this long, so that the queries meanwhile see the
// records indexed so far. (A save does not wait for it: the run lets go at once for the
// program's changes.)
constexpr auto kBatchTime = std::chrono::milliseconds(40);

// A query is narrowed by at most this many of its three-character pieces; more would cost the
// index more than the exact search of the few records left saves.
constexpr size_t kMaxQueryPieces = 12;

// The bodies are scanned rather than narrowed down by the index when its rarest piece is in
// one in kScanShare of them or more: the index would leave too many to save the time it costs.
constexpr std::uint64_t kScanShare = 3;
// Beside the rarest piece, the index is asked for the pieces in at most kPieceSpread times as
// many bodies: the more common ones would cost more than they narrow down.
constexpr std::uint64_t kPieceSpread = 4;

// Long walks over the records let go of the lock after this many, so that a query or a call
// of the program waits for a few milliseconds at most.
constexpr size_t kLockedSteps = 2048;

// Lets go of the lock for long enough that a thread waiting for it gets it: one let go and
// taken again at once would most often be taken again by the same thread.
void LetOthersIn(std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::microseconds(50));
    lock.lock();
}

// The threads that search the bodies of a query, the caller's own included, take the work in
// chunks, about this many each, so that they end at about the same time; a chunk of the index's
// candidates holds at least kCandidateChunk of them.
constexpr size_t kChunksPerThread = 16;
constexpr size_t kCandidateChunk = 16;
// A chunk of candidates at least one in this many rows apart is read by walking its rows.
constexpr std::int64_t kDenseCandidates = 4;

size_t SearchThreads() {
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

// The UTF-8 form of each byte of a text in SearchForm, as the trigram index sees it. NUL, which
// the tokenizer is not meant to see, stands as a blank: the index then finds a record too many
// at worst, and the exact search drops it.
const std::array<std::string, 256>& Utf8OfByte() {
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> t;
        for (int b = 0; b < 256; ++b) {
            const char16_t u = b == 0 ? u' ' : codepage::ToUnicode(static_cast<unsigned char>(b));
            std::string& s = t[size_t(b)];
            if (u < 0x80) {
                s += char(u);
            } else if (u < 0x800) {
                s += char(0xC0 | (u >> 6));
                s += char(0x80 | (u & 0x3F));
            } else {
                s += char(0xE0 | (u >> 12));
                s += char(0x80 | ((u >> 6) & 0x3F));
                s += char(0x80 | (u & 0x3F));
            }
        }
        return t;
    }();
    return table;
}

std::string IndexText(std::string_view form) {
    const auto& utf8 = Utf8OfByte();
    std::string out;
    out.reserve(form.size() + form.size() / 2);
    for (const char c : form)
        out += utf8[static_cast<unsigned char>(c)];
    return out;
}

// A three-character piece of a text in SearchForm as a number, NUL as a blank (as the index
// sees it).
using PieceKey = std::uint32_t;

PieceKey PieceKeyAt(std::string_view form, size_t at) {
    auto byte = [&](size_t i) {
        const auto b = static_cast<unsigned char>(form[at + i]);
        return PieceKey(b == 0 ? ' ' : b);
    };
    return byte(0) << 16 | byte(1) << 8 | byte(2);
}

// The distinct pieces of a text in SearchForm, in order of their keys.
std::vector<PieceKey> PiecesOf(std::string_view form) {
    std::vector<PieceKey> keys;
    if (form.size() < 3)
        return keys;
    keys.reserve(form.size() - 2);
    for (size_t i = 0; i + 3 <= form.size(); ++i)
        keys.push_back(PieceKeyAt(form, i));
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// How many bodies hold each piece. Indexing counts every piece of every body it writes, so this
// is a table of its own, open addressing on the piece's number, rather than a general map.
class PieceCounts {
public:
    // A body came (change 1) or went (-1): each of its distinct pieces counted once, but those
    // `skip` names.
    template <typename Skip> void Count(std::string_view form, int change, Skip&& skip) {
        if (form.size() < 3)
            return;
        if (++m_generation == 0) { // the marks have gone round: none may look current
            for (Slot& s : m_slots)
                s.Seen = 0;
            m_generation = 1;
        }
        for (size_t i = 0; i + 3 <= form.size(); ++i) {
            Slot& s = SlotOf(PieceKeyAt(form, i));
            if (s.Seen == m_generation)
                continue;
            s.Seen = m_generation;
            if (!skip(s.Key))
                s.Docs = change > 0 ? s.Docs + 1 : s.Docs > 0 ? s.Docs - 1 : 0;
        }
    }
    std::uint32_t Docs(PieceKey key) const {
        if (m_slots.empty())
            return 0;
        for (size_t i = Home(key);; i = (i + 1) & (m_slots.size() - 1)) {
            if (m_slots[i].Key == key)
                return m_slots[i].Docs;
            if (m_slots[i].Key == kFree)
                return 0;
        }
    }
    void Set(PieceKey key, std::uint32_t docs) { SlotOf(key).Docs = docs; }
    // f(key, docs) for every piece some body holds.
    template <typename F> void ForEach(F&& f) const {
        for (const Slot& s : m_slots)
            if (s.Key != kFree && s.Docs != 0)
                f(s.Key, s.Docs);
    }
    void Clear() {
        m_slots.clear();
        m_used = 0;
    }

private:
    static constexpr PieceKey kFree = ~PieceKey(0); // no piece: they have 24 bits
    struct Slot {
        PieceKey Key = kFree;
        std::uint32_t Docs = 0;
        std::uint32_t Seen = 0;
    };
    size_t Home(PieceKey key) const {
        return size_t((key * 0x9E3779B1u) >> 8) & (m_slots.size() - 1);
    }
    Slot& SlotOf(PieceKey key) {
        if (2 * (m_used + 1) > m_slots.size())
            Grow();
        for (size_t i = Home(key);; i = (i + 1) & (m_slots.size() - 1)) {
            Slot& s = m_slots[i];
            if (s.Key == key)
                return s;
            if (s.Key == kFree) {
                s.Key = key;
                ++m_used;
                return s;
            }
        }
    }
    void Grow() {
        std::vector<Slot> old(std::max<size_t>(1024, 2 * m_slots.size()));
        old.swap(m_slots);
        for (const Slot& s : old) {
            if (s.Key == kFree)
                continue;
            size_t i = Home(s.Key);
            while (m_slots[i].Key != kFree)
                i = (i + 1) & (m_slots.size() - 1);
            m_slots[i] = s;
        }
    }

    std::vector<Slot> m_slots; // a power of two of them, at most half taken
    size_t m_used = 0;
    std::uint32_t m_generation = 0;
};

// The index's term of a piece.
std::string TermOf(PieceKey key) {
    const char bytes[3] = {char(key >> 16), char(key >> 8), char(key)};
    return IndexText(std::string_view(bytes, 3));
}

// The piece of an index's term; false for a term that is no piece of ours.
bool PieceOfTerm(std::string_view term, PieceKey& key) {
    const std::string bytes =
        codepage::FromQString(QString::fromUtf8(term.data(), qsizetype(term.size())));
    if (bytes.size() != 3 || IndexText(bytes) != term)
        return false;
    key = PieceKeyAt(bytes, 0);
    return true;
}

// An FTS5 query term: the piece's text in quotes.
void AppendTerm(std::string& query, std::string_view term) {
    if (!query.empty())
        query += ' ';
    query += '"';
    for (const char c : term) {
        if (c == '"')
            query += '"';
        query += c;
    }
    query += '"';
}

// The FTS5 query that finds the records holding every three-character piece of the query
// (already in SearchForm, at least three characters long), when nothing is known of how common
// each piece is.
std::string PieceQuery(std::string_view form) {
    std::vector<std::string> pieces;
    for (size_t i = 0; i + 3 <= form.size(); ++i) {
        std::string piece = IndexText(form.substr(i, 3));
        if (std::find(pieces.begin(), pieces.end(), piece) == pieces.end())
            pieces.push_back(std::move(piece));
    }
    std::string query;
    const size_t take = std::min(pieces.size(), kMaxQueryPieces);
    for (size_t k = 0; k < take; ++k) {
        // Spread over the whole query, the first and the last piece always among them.
        const size_t i = take == 1 ? 0 : k * (pieces.size() - 1) / (take - 1);
        AppendTerm(query, pieces[i]);
    }
    return query;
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

CacheStamp StampOf(const struct stat& st) {
    return {
        std::int64_t(st.st_size), std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
        std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec, std::int64_t(st.st_ino)};
}

CacheStamp StampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return StampOf(st);
}

// A hash of a body's bytes, eight at a time: fast enough to check every body of a notebook at
// each start, and 64 bits, so that two bodies agreeing by chance is not to be expected.
std::uint64_t BodyHash(std::string_view body) {
    constexpr std::uint64_t k1 = 0x9E3779B97F4A7C15ull, k2 = 0xC2B2AE3D27D4EB4Full;
    auto mix = [](std::uint64_t h, std::uint64_t w) {
        h ^= w * k2;
        h = (h << 31) | (h >> 33);
        return h * k1;
    };
    std::uint64_t h = k1 ^ body.size();
    size_t i = 0;
    for (; i + 8 <= body.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, body.data() + i, 8);
        h = mix(h, w);
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, body.data() + i, body.size() - i);
    h = mix(h, tail);
    h ^= h >> 29;
    h *= k2;
    return h ^ (h >> 32);
}

// The body file's bytes and the stamp they were read under; empty for a missing file.
std::string ReadBody(const std::string& path, CacheStamp& stamp) {
    std::string body;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        stamp = {};
        return body;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        stamp = {};
        return body;
    }
    stamp = StampOf(st);
    body.resize(size_t(st.st_size));
    size_t got = 0;
    while (got < body.size()) {
        const ssize_t n = ::read(fd, body.data() + got, body.size() - got);
        if (n <= 0)
            break;
        got += size_t(n);
    }
    body.resize(got);
    ::close(fd);
    return body;
}

std::string KeyOf(std::string_view group, std::string_view name) {
    std::string key;
    key.reserve(group.size() + name.size() + 1);
    key.append(group);
    key += '\0';
    key.append(name);
    return key;
}

bool IsDamage(int code) {
    const int primary = code & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// A failed SQLite call; `damage` when it says the file is not a sound database.
struct SqlError {
    int Code = 0;
    bool Damage() const { return IsDamage(Code); }
};

void Check(int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw SqlError{rc};
}

class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        Check(sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr));
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int i, std::int64_t v) {
        Check(sqlite3_bind_int64(m_stmt, i, v));
        return *this;
    }
    Statement& BindBlob(int i, std::string_view v) {
        Check(sqlite3_bind_blob64(m_stmt, i, v.data(), v.size(), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& BindText(int i, std::string_view v) {
        Check(sqlite3_bind_text64(m_stmt, i, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
        return *this;
    }
    // True while there is a row.
    bool Step() {
        const int rc = sqlite3_step(m_stmt);
        Check(rc);
        return rc == SQLITE_ROW;
    }
    void Run() {
        Step();
        Reset();
    }
    void Reset() {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    std::int64_t Int(int col) const { return sqlite3_column_int64(m_stmt, col); }
    bool IsNull(int col) const { return sqlite3_column_type(m_stmt, col) == SQLITE_NULL; }
    std::string_view Blob(int col) const {
        const void* p = sqlite3_column_blob(m_stmt, col);
        return {static_cast<const char*>(p), size_t(sqlite3_column_bytes(m_stmt, col))};
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

void Exec(sqlite3* db, const char* sql) {
    Check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
}

struct Connection {
    sqlite3* Db = nullptr;
    ~Connection() { Close(); }
    void Close() {
        sqlite3_close_v2(Db);
        Db = nullptr;
    }
    // name: a file, or a URI ("file:...") of a database in memory.
    void Open(const std::string& name, bool write) {
        Close();
        const int flags = write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
        const int rc = sqlite3_open_v2(name.c_str(), &Db,
                                       flags | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
        if (rc != SQLITE_OK) {
            Close();
            throw SqlError{rc};
        }
        sqlite3_extended_result_codes(Db, 1);
        // The worker's commits are short; a query never waits for more than one of them.
        sqlite3_busy_timeout(Db, 2000);
    }
};

// The cache files this program uses now. Each is used by one SearchIndex at a time: a file
// held by another program (its lock file taken) is given up for a copy beside it, while one
// held by another SearchIndex of this program is waited for, as that one is on its way out
// (a notebook opened again).
struct HeldFiles {
    std::mutex Mutex;
    std::condition_variable Freed;
    std::set<std::string> Names;
};

HeldFiles& Held() {
    static HeldFiles held;
    return held;
}

// How long a cache file another SearchIndex of this program holds is waited for.
constexpr auto kHeldWait = std::chrono::seconds(10);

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

} // namespace

struct SearchIndex::Impl {
    // A record known to the search: as the program named it, and as the cache holds it.
    struct Entry {
        SearchRecord Record;
        std::int64_t Id = 0; // its row in the cache; 0 while it has none
        std::uint64_t Stamp =
            0;                  // the body file's (CacheStamp::Key), when the cache's copy was read
        std::uint64_t Hash = 0; // BodyHash of the cache's copy
        std::uint64_t Order = 0;
        bool Listed = false; // false: in the cache only, to be removed (see List)
    };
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
    int LockFd = -1; // the lock file of Database, held while it is ours
    std::atomic<bool> Quitting{false};

    // What the worker and the queries share, under `Mutex`.
    mutable std::mutex Mutex;
    mutable std::condition_variable Changed;
    std::unordered_map<std::string, Entry> Entries; // by KeyOf(group, name)
    // The entries the cache holds, in the order of their rows, each with its name's SearchForm:
    // every query looks at every name, and walks the rows it found along these.
    struct Row {
        std::int64_t Id;
        Entry* Of;
        std::string NameForm;
    };
    std::vector<Row> Rows;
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
    // How many bodies of the cache hold each piece: what a query asks the index for, the
    // rarest pieces, and whether it asks at all. Only the speed of a query depends on it, never
    // its answer. Read from the index after a start on a cache in place, term by term up to
    // PieceTermsRead while PieceDocsLoading; kept up to date with every body written.
    PieceCounts PieceDocs;
    bool PieceDocsLoading = false;
    std::string PieceTermsRead;
    // The worker's: the cache holds the counts as they are (written when a run of indexing
    // ends, and at the end; dropped with the first change after that).
    bool CountsStored = false;

    // The queries' connection, opened on the first query, and those of the threads that search
    // the bodies beside it, one each, opened as they are first needed.
    mutable std::mutex ReaderMutex;
    mutable Connection Reader;
    mutable std::vector<std::unique_ptr<Connection>> Helpers;

    Connection Writer; // the worker's alone
    // The worker's statements, prepared once: indexing a record runs five of them.
    std::unordered_map<const char*, std::unique_ptr<Statement>> Statements;
    std::thread Worker;

    Statement& Sql(const char* sql) {
        auto& st = Statements[sql];
        if (!st)
            st = std::make_unique<Statement>(Writer.Db, sql);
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
            GroupsByName.emplace(e.Record.Name, &e);
            return;
        }
        const auto [first, last] = GroupsByName.equal_range(e.Record.Name);
        for (auto it = first; it != last; ++it)
            if (it->second == &e) {
                GroupsByName.erase(it);
                return;
            }
    }
    void Saved(const std::string& name, const std::string& bodyPath);

    void AddRow(std::int64_t id, Entry* entry) {
        const auto at = std::lower_bound(Rows.begin(), Rows.end(), id,
                                         [](const Row& r, std::int64_t i) { return r.Id < i; });
        if (at != Rows.end() && at->Id == id)
            at->Of = entry;
        else
            Rows.insert(at, {id, entry, SearchForm(entry->Record.Name)});
    }
    void DropRow(std::int64_t id) {
        const auto at = std::lower_bound(Rows.begin(), Rows.end(), id,
                                         [](const Row& r, std::int64_t i) { return r.Id < i; });
        if (at != Rows.end() && at->Id == id)
            Rows.erase(at);
    }

    void Run();
    void TakeCacheFile();
    void ReleaseCacheFile();
    void UseMemory(const std::string& problem);
    void OpenCache();
    void Rebuild();
    void RebuildOrFail(bool& checked);
    void StoreCounts();
    void ForgetStoredCounts();
    void VerifySome(std::unique_lock<std::mutex>& lock);
    void CreateSchema();
    void LoadCache();
    void Reconcile();
    bool WriteOne(const std::string& key, std::unique_lock<std::mutex>& lock);
    std::string RemoveRow(std::int64_t id);
    void CountPieces(std::string_view form, int change);
    bool LoadPieceDocs();
    SearchResult Find(std::string_view query, const SearchOptions& options,
                      const std::function<bool()>& cancelled, size_t maxHits);
};

std::vector<SearchRecord> SearchRecordsOf(const std::vector<RecordFile>& records) {
    std::vector<SearchRecord> out;
    out.reserve(records.size());
    for (const RecordFile& r : records)
        out.push_back({r.record.id.group, r.record.name, r.bodyPath});
    return out;
}

SearchIndex::SearchIndex(std::filesystem::path databaseFile)
    : m(std::make_unique<Impl>(std::move(databaseFile))) {}

SearchIndex::~SearchIndex() {
    {
        std::lock_guard lock(m->Mutex);
        m->Stop = true;
    }
    m->Quitting = true;
    m->Changed.notify_all();
    {
        std::lock_guard held(Held().Mutex); // a worker waiting for a file sees Quitting
    }
    Held().Freed.notify_all();
    if (m->Worker.joinable())
        m->Worker.join();
    m->ReleaseCacheFile();
}

std::filesystem::path SearchIndex::CacheFileFor(const std::filesystem::path& notebookDirectory) {
    // "" is the working directory, as for the Notebook.
    const QString dir = notebookDirectory.empty()
                            ? QDir::currentPath()
                            : QString::fromStdString(notebookDirectory.string());
    QString canonical = QFileInfo(dir).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = QFileInfo(dir).absoluteFilePath();
    const QByteArray hash =
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha1).toHex();
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return std::filesystem::path(cache.toStdString()) / "search" / (hash.toStdString() + ".sqlite");
}

void SearchIndex::Open(std::vector<SearchRecord> records) {
    Open([list = std::move(records)]() mutable { return std::move(list); });
}

void SearchIndex::Open(std::function<std::vector<SearchRecord>()> records) {
    {
        std::lock_guard lock(m->Mutex);
        if (m->Opened)
            return;
        m->Opened = true;
        m->Produce = std::move(records);
    }
    m->Worker = std::thread([this] { m->Run(); });
}

void SearchIndex::RecordChanged(const SearchRecord& record) {
    {
        std::lock_guard lock(m->Mutex);
        std::string key = KeyOf(record.Group, record.Name);
        auto [it, added] = m->Entries.try_emplace(key);
        if (added)
            it->second.Order = m->NextOrder++;
        // Group and name are the key's: only the body file may differ.
        if (it->second.Listed)
            it->second.Record.BodyPath = record.BodyPath;
        else
            it->second.Record = record;
        m->List(it->second, true);
        if (!m->Checked)
            m->RemovedEarly.erase(key);
        m->Jobs.push_back({Impl::JobKind::Changed, std::move(key)});
    }
    m->Changed.notify_all();
}

void SearchIndex::RecordRemoved(std::string_view group, std::string_view name) {
    {
        std::lock_guard lock(m->Mutex);
        std::string key = KeyOf(group, name);
        if (!m->Checked)
            m->RemovedEarly.insert(key);
        const auto it = m->Entries.find(key);
        if (it == m->Entries.end())
            return;
        m->List(it->second, false);
        m->Jobs.push_back({Impl::JobKind::Removed, std::move(key)});
    }
    m->Changed.notify_all();
}

void SearchIndex::BodySaved(std::string_view name, std::string bodyPath) {
    {
        std::lock_guard lock(m->Mutex);
        if (!m->Checked) {
            m->SavedEarly.emplace_back(std::string(name), std::move(bodyPath));
            return; // the records come in first
        }
        m->Saved(std::string(name), bodyPath);
    }
    m->Changed.notify_all();
}

// With Mutex held: every record of the name is read again.
void SearchIndex::Impl::Saved(const std::string& name, const std::string& bodyPath) {
    const auto [first, last] = GroupsByName.equal_range(name);
    for (auto it = first; it != last; ++it) {
        Entry& e = *it->second;
        e.Record.BodyPath = bodyPath;
        Jobs.push_back({JobKind::Changed, KeyOf(e.Record.Group, e.Record.Name)});
    }
}

void SearchIndex::RecordRenamed(std::string_view oldGroup, std::string_view oldName,
                                const SearchRecord& record) {
    RecordRemoved(oldGroup, oldName);
    RecordChanged(record);
}

SearchProgress SearchIndex::Progress() const {
    std::lock_guard lock(m->Mutex);
    const bool indexing = !m->Failed && (!m->Pending.empty() || !m->Checked || m->Damaged ||
                                         !m->Unverified.empty() || m->Verifying);
    return {m->RunDone, m->RunTotal, indexing};
}

void SearchIndex::WaitUntilIdle() const {
    std::unique_lock lock(m->Mutex);
    m->Changed.wait(lock, [&] {
        return !m->Opened || m->Stop || m->Failed ||
               (m->Checked && !m->Busy && m->Jobs.empty() && m->Pending.empty() && !m->Damaged &&
                !m->PieceDocsLoading && m->Unverified.empty() && !m->Verifying);
    });
}

int SearchIndex::RebuildCount() const {
    std::lock_guard lock(m->Mutex);
    return m->Rebuilds;
}

SearchResult SearchIndex::Find(std::string_view query, const SearchOptions& options,
                               const std::function<bool()>& cancelled, size_t maxHits) const {
    return m->Find(query, options, cancelled, maxHits);
}

// ---- the worker ----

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
    // Contentless: the text indexed is the body's SearchForm in UTF-8, rebuilt from `bodies`
    // when a row has to go. No positions: the exact search comes after it anyway.
    Exec(db, "CREATE VIRTUAL TABLE IF NOT EXISTS pieces USING fts5(text, content='', "
             "detail=none, tokenize='trigram case_sensitive 1')");
    // What the program keeps beside: "piece_docs", the pieces' counts (see StoreCounts).
    Exec(db, "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value BLOB NOT NULL)");
    Exec(db, ("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
    Exec(db, "COMMIT");
    // The terms of the index with the number of bodies holding each, for this connection.
    Exec(db, "CREATE VIRTUAL TABLE IF NOT EXISTS temp.piece_terms USING fts5vocab(main, pieces, "
             "row)");
}

// Chooses the database: the cache file, or the first copy beside it no other program holds, or
// one in memory when the folder takes no file. The cache file's lock is a file of its own
// beside it (SQLite's locks on the database are its own business).
void SearchIndex::Impl::TakeCacheFile() {
    std::error_code ec;
    std::filesystem::create_directories(File.parent_path(), ec);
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
        const int fd =
            ::open((name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            problem = name + ".lock: " + std::strerror(errno);
            break;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd); // another program's
            continue;
        }
        Held().Names.insert(name);
        LockFd = fd;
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
    if (LockFd < 0)
        return;
    {
        std::lock_guard held(Held().Mutex);
        Held().Names.erase(Database);
        ::flock(LockFd, LOCK_UN);
        ::close(LockFd);
        LockFd = -1;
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
    // first query waits for them.
    std::unordered_map<std::string, Entry> loaded;
    std::vector<Row> rows;
    {
        Statement count(Writer.Db, "SELECT count(*) FROM records");
        if (count.Step()) {
            loaded.reserve(size_t(count.Int(0)));
            rows.reserve(size_t(count.Int(0)));
        }
        Statement st(Writer.Db, "SELECT id, grp, name, size, mtime, ctime, inode, hash "
                                "FROM records ORDER BY id");
        while (st.Step()) {
            auto [it, added] = loaded.try_emplace(KeyOf(st.Blob(1), st.Blob(2)));
            if (!added)
                continue; // not written so, but a record is one entry
            Entry& e = it->second;
            e.Id = st.Int(0);
            e.Record.Group = std::string(st.Blob(1));
            e.Record.Name = std::string(st.Blob(2));
            // The body file's path comes from the program: a record's file is named by it.
            e.Stamp = CacheStamp{st.Int(3), st.Int(4), st.Int(5), st.Int(6)}.Key();
            e.Hash = std::uint64_t(st.Int(7));
            rows.push_back({e.Id, &e, SearchForm(e.Record.Name)});
        }
    }
    // The pieces' counts as the cache kept them; without them they are read from the index
    // itself, which takes long enough that queries meanwhile are narrowed down less well.
    PieceCounts counts;
    bool countsKept = false;
    {
        Statement st(Writer.Db, "SELECT value FROM meta WHERE key='piece_docs'");
        if (st.Step()) {
            const std::string_view blob = st.Blob(0);
            countsKept = blob.size() % 8 == 0;
            for (size_t i = 0; countsKept && i < blob.size(); i += 8) {
                std::uint32_t pair[2];
                std::memcpy(pair, blob.data() + i, 8);
                counts.Set(pair[0], pair[1]);
            }
        }
    }
    CountsStored = countsKept;
    std::unique_lock lock(Mutex);
    if (Entries.empty()) {
        // The nodes of the map stay where they are: the rows still point at them.
        Entries.swap(loaded);
        Rows.swap(rows);
    } else { // the program named some already (changes handed over early)
        size_t step = 0;
        for (const Row& r : rows) { // in the order of the rows, each added at the end
            if (++step % kLockedSteps == 0)
                LetOthersIn(lock); // the program's calls
            Entry& row = *r.Of;
            auto [it, added] =
                Entries.try_emplace(KeyOf(row.Record.Group, row.Record.Name), std::move(row));
            if (!added) {
                it->second.Id = row.Id;
                it->second.Stamp = row.Stamp;
                it->second.Hash = row.Hash;
            }
            AddRow(it->second.Id, &it->second);
        }
        rows = {};
    }
    // The bodies' pieces are counted as they are written; those already in the cache are read.
    PieceDocs = std::move(counts);
    PieceTermsRead.clear();
    PieceDocsLoading = !countsKept && !Rows.empty();
    Loaded = true;
}

// Compares the cache with the records the program handed over and the stamps of their files:
// what differs is queued for indexing, what the program no longer names for removal.
void SearchIndex::Impl::Reconcile() {
    std::function<std::vector<SearchRecord>()> produce;
    {
        std::lock_guard lock(Mutex);
        produce.swap(Produce);
    }
    std::vector<SearchRecord> records;
    if (produce)
        records = produce();
    produce = nullptr;
    std::vector<std::uint64_t> stamps(records.size());
    EachFile(records.size(), Quitting,
             [&](size_t i) { stamps[i] = StampOf(records[i].BodyPath).Key(); });

    std::vector<std::string> keys(records.size());
    for (size_t i = 0; i < records.size(); ++i)
        keys[i] = KeyOf(records[i].Group, records[i].Name);

    std::unique_lock lock(Mutex);
    // Entries read from the cache are not listed until the program names them; those made by
    // a change handed over since Open are.
    for (size_t i = 0; i < records.size(); ++i) {
        if (i % kLockedSteps == 0 && i > 0)
            LetOthersIn(lock); // the queries and the program's calls
        std::string& key = keys[i];
        if (RemovedEarly.count(key) != 0)
            continue; // removed since the list was read
        auto [it, added] = Entries.try_emplace(key);
        Entry& e = it->second;
        if (!added && e.Listed)
            continue; // the same record twice, or handed over since Open: the first one counts
        e.Record = std::move(records[i]);
        List(e, true);
        e.Order = NextOrder++;
        // Another file in the record's place has another number (and another hash).
        if (e.Id == 0 || e.Stamp != stamps[i])
            Pending.push_back(std::move(key));
        else
            Unverified.push_back(std::move(key));
    }
    for (auto& [key, e] : Entries)
        if (!e.Listed && e.Id != 0)
            Jobs.push_back({JobKind::Removed, key});
    // A body saved meanwhile may have been stamped before it was written.
    for (const auto& [name, bodyPath] : SavedEarly)
        Saved(name, bodyPath);
    SavedEarly.clear();
    RemovedEarly.clear();
    RunDone = 0;
    RunTotal = int(Pending.size());
    Checked = true;
    lock.unlock();
    records = {};
    keys = {};
    // The list handed over at Open and the stamps are gone: their pages go back to the system.
    ::malloc_trim(0);
}

// Takes a row out of the cache; answers the SearchForm of the body it held.
std::string SearchIndex::Impl::RemoveRow(std::int64_t id) {
    std::string old;
    Statement& read = Sql("SELECT body FROM bodies WHERE id=?");
    read.Bind(1, id);
    const bool had = read.Step();
    if (had)
        old = std::string(read.Blob(0));
    read.Reset();
    std::string form;
    // A contentless index forgets a row only when told the text it indexed for it.
    if (had) {
        form = SearchForm(old);
        Sql("INSERT INTO pieces(pieces, rowid, text) VALUES('delete', ?, ?)")
            .Bind(1, id)
            .BindText(2, IndexText(form))
            .Run();
    }
    Sql("DELETE FROM bodies WHERE id=?").Bind(1, id).Run();
    Sql("DELETE FROM records WHERE id=?").Bind(1, id).Run();
    return form;
}

// With Mutex held: a body with these pieces came (change 1) or went (-1). While the counts are
// still being read from the index, those of the terms not read yet are left to the reading,
// which finds this body's change in place.
void SearchIndex::Impl::CountPieces(std::string_view form, int change) {
    PieceDocs.Count(form, change,
                    [&](PieceKey key) { return PieceDocsLoading && TermOf(key) > PieceTermsRead; });
}

// Reads the next few counts of pieces from the index, inside the worker's transaction; false
// once all are read.
bool SearchIndex::Impl::LoadPieceDocs() {
    constexpr int kTermsAtOnce = 16;
    Statement& st = Sql("SELECT term, doc FROM temp.piece_terms WHERE term>? LIMIT ?");
    std::vector<std::pair<std::string, std::uint32_t>> read;
    {
        std::string from;
        {
            std::lock_guard lock(Mutex);
            from = PieceTermsRead;
        }
        st.BindText(1, from).Bind(2, kTermsAtOnce);
        while (st.Step())
            read.emplace_back(std::string(st.Blob(0)), std::uint32_t(st.Int(1)));
        st.Reset();
    }
    std::lock_guard lock(Mutex);
    for (const auto& [term, docs] : read) {
        PieceKey key;
        if (PieceOfTerm(term, key))
            PieceDocs.Set(key, docs);
        PieceTermsRead = std::max(PieceTermsRead, term); // they come in their order
    }
    if (int(read.size()) < kTermsAtOnce) {
        PieceDocsLoading = false;
        PieceTermsRead.clear();
    }
    return PieceDocsLoading;
}

// Brings one record's row up to date inside the open transaction; `lock` is held on entry and
// on return, and let go while the file is read and the row written.
bool SearchIndex::Impl::WriteOne(const std::string& key, std::unique_lock<std::mutex>& lock) {
    const auto it = Entries.find(key);
    if (it == Entries.end())
        return false;
    Entry& e = it->second;
    const bool listed = e.Listed;
    const std::int64_t oldId = e.Id;
    const SearchRecord record = e.Record;
    lock.unlock();

    ForgetStoredCounts();
    std::int64_t newId = 0;
    CacheStamp stamp;
    std::uint64_t hash = 0;
    std::string oldForm, form;
    if (oldId != 0)
        oldForm = RemoveRow(oldId);
    if (listed) {
        const std::string body = ReadBody(record.BodyPath, stamp);
        form = SearchForm(body);
        hash = BodyHash(body);
        Sql("INSERT INTO records(grp, name, size, mtime, ctime, inode, hash) "
            "VALUES(?,?,?,?,?,?,?)")
            .BindBlob(1, record.Group)
            .BindBlob(2, record.Name)
            .Bind(3, stamp.Size)
            .Bind(4, stamp.MTime)
            .Bind(5, stamp.CTime)
            .Bind(6, stamp.Inode)
            .Bind(7, std::int64_t(hash))
            .Run();
        newId = sqlite3_last_insert_rowid(Writer.Db);
        Sql("INSERT INTO bodies(id, body) VALUES(?,?)").Bind(1, newId).BindBlob(2, body).Run();
        Sql("INSERT INTO pieces(rowid, text) VALUES(?,?)")
            .Bind(1, newId)
            .BindText(2, IndexText(form))
            .Run();
    }

    lock.lock();
    CountPieces(oldForm, -1);
    CountPieces(form, 1);
    // The entry may have changed meanwhile (a newer save queued behind this one): its job then
    // writes it again. Only the row and the stamp are ours to set.
    DropRow(oldId);
    const auto now = Entries.find(key);
    if (now == Entries.end())
        return true;
    if (newId != 0) {
        now->second.Id = newId;
        now->second.Stamp = stamp.Key();
        now->second.Hash = hash;
        AddRow(newId, &now->second);
    } else {
        now->second.Id = 0;
        if (!now->second.Listed)
            Entries.erase(now);
    }
    return true;
}

void SearchIndex::Impl::Rebuild() {
    {
        // No query opens the file while it is being replaced.
        std::lock_guard readerLock(ReaderMutex);
        Reader.Close();
        Helpers.clear();
        CloseWriter(); // the last connection to a database in memory: it goes
        if (!InMemory) {
            std::error_code ec;
            for (const char* suffix : {"", "-wal", "-shm", "-journal"})
                std::filesystem::remove(Database + suffix, ec);
            std::filesystem::create_directories(File.parent_path(), ec);
        }
        Writer.Open(Database, true);
        CreateSchema();
    }
    CountsStored = false;
    std::lock_guard lock(Mutex);
    ++Rebuilds;
    Rows.clear();
    PieceDocs.Clear();
    PieceDocsLoading = false;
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

// The pieces' counts into the cache, in a transaction of their own, so that the next start reads
// them at once: pairs of the piece and the number of bodies holding it.
void SearchIndex::Impl::StoreCounts() {
    if (CountsStored || InMemory)
        return;
    std::string blob;
    {
        std::lock_guard lock(Mutex);
        if (PieceDocsLoading)
            return;
        PieceDocs.ForEach([&](PieceKey key, std::uint32_t docs) {
            const std::uint32_t pair[2] = {key, docs};
            blob.append(reinterpret_cast<const char*>(pair), sizeof pair);
        });
    }
    Exec(Writer.Db, "BEGIN IMMEDIATE");
    Sql("INSERT OR REPLACE INTO meta(key, value) VALUES('piece_docs', ?)").BindBlob(1, blob).Run();
    Exec(Writer.Db, "COMMIT");
    CountsStored = true;
}

// Inside the worker's transaction, before its first change: the counts kept are no longer the
// cache's.
void SearchIndex::Impl::ForgetStoredCounts() {
    if (!CountsStored)
        return;
    Sql("DELETE FROM meta WHERE key='piece_docs'").Run();
    CountsStored = false;
}

// Reads the next few bodies whose stamps agreed with the cache at the start, by a few threads,
// and queues those whose hash differs from the cache's copy for indexing. `lock` is held on
// entry and on return, and let go while the files are read.
void SearchIndex::Impl::VerifySome(std::unique_lock<std::mutex>& lock) {
    struct Item {
        std::string Key;
        std::string Path;
        std::int64_t Id;
        std::uint64_t Hash;
        bool Differs = false;
    };
    std::vector<Item> items;
    while (!Unverified.empty() && items.size() < kVerifyChunk) {
        std::string key = std::move(Unverified.front());
        Unverified.pop_front();
        const auto it = Entries.find(key);
        if (it == Entries.end() || !it->second.Listed || it->second.Id == 0)
            continue; // removed, or to be indexed anyway
        items.push_back(
            {std::move(key), it->second.Record.BodyPath, it->second.Id, it->second.Hash});
    }
    Verifying = true;
    lock.unlock();
    EachFile(items.size(), Quitting, [&](size_t i) {
        CacheStamp stamp;
        items[i].Differs = BodyHash(ReadBody(items[i].Path, stamp)) != items[i].Hash;
    });
    lock.lock();
    Verifying = false;
    for (Item& item : items) {
        if (!item.Differs)
            continue;
        // Written again since it was read (a save): that has taken its body as it is now.
        const auto it = Entries.find(item.Key);
        if (it == Entries.end() || it->second.Id != item.Id)
            continue;
        Pending.push_back(std::move(item.Key));
        ++RunTotal;
    }
}

void SearchIndex::Impl::Run() {
    bool checked = false;
    for (;;) {
        try {
            if (!checked) {
                OpenCache();
                LoadCache();
                Changed.notify_all();
                Reconcile();
                checked = true;
                Changed.notify_all();
            }
            std::unique_lock lock(Mutex);
            Changed.wait(lock, [&] {
                return Stop || Damaged || !Jobs.empty() || !Pending.empty() || PieceDocsLoading ||
                       !Unverified.empty();
            });
            if (Stop) {
                lock.unlock();
                // What the next start reads first; a program killed leaves it to be counted.
                try {
                    StoreCounts();
                } catch (const SqlError&) {
                    sqlite3_exec(Writer.Db, "ROLLBACK", nullptr, nullptr, nullptr);
                }
                return;
            }
            if (Damaged) {
                lock.unlock();
                throw SqlError{SQLITE_CORRUPT};
            }
            if (Jobs.empty() && Pending.empty() && !PieceDocsLoading) {
                VerifySome(lock);
                lock.unlock();
                Changed.notify_all();
                continue;
            }
            Busy = true;
            Exec(Writer.Db, "BEGIN IMMEDIATE");
            const auto begin = std::chrono::steady_clock::now();
            const bool hadPending = !Pending.empty();
            // The program's own changes first, then indexing, in one transaction for a while.
            while (!Jobs.empty()) {
                const Job job = std::move(Jobs.front());
                Jobs.pop_front();
                WriteOne(job.Key, lock);
            }
            bool countsRead = false;
            while (PieceDocsLoading && !Stop && Jobs.empty() &&
                   std::chrono::steady_clock::now() - begin < kBatchTime) {
                lock.unlock();
                countsRead = !LoadPieceDocs();
                lock.lock();
            }
            while (!Pending.empty() && !Stop && Jobs.empty() &&
                   std::chrono::steady_clock::now() - begin < kBatchTime) {
                const std::string key = std::move(Pending.front());
                Pending.pop_front();
                Indexing = true;
                WriteOne(key, lock);
                ++RunDone;
            }
            const bool runEnded = hadPending && Pending.empty() && Unverified.empty();
            lock.unlock();
            Exec(Writer.Db, "COMMIT");
            lock.lock();
            Indexing = false;
            lock.unlock();
            if (runEnded || countsRead)
                StoreCounts();
            lock.lock();
            Busy = false;
            lock.unlock();
            Changed.notify_all();
            // A long run leaves many freed pages behind in this thread's heap: hand them back.
            if ((runEnded && RunTotal > 1000) || countsRead)
                ::malloc_trim(0);
        } catch (const SqlError&) {
            {
                std::lock_guard lock(Mutex);
                Busy = false;
                Indexing = false;
            }
            if (Writer.Db)
                sqlite3_exec(Writer.Db, "ROLLBACK", nullptr, nullptr, nullptr);
            CountsStored = false; // not known after a failed write
            RebuildOrFail(checked);
            Changed.notify_all();
            bool failed;
            {
                std::lock_guard lock(Mutex);
                failed = Failed;
            }
            if (failed)
                return;
        }
    }
}

// ---- the queries ----

namespace {

// The lines of body where hit's matches begin, walked once up to the last of them.
void AddLines(SearchHit& hit, std::string_view body) {
    int lineNumber = 1;
    size_t lineStart = 0;
    auto lineEnd = [&] {
        size_t end = lineStart;
        while (end < body.size() && body[end] != '\r' && body[end] != '\n')
            ++end;
        return end;
    };
    for (const TextMatch& t : hit.Matches) {
        if (hit.Lines.empty() || hit.Lines.back().Line != t.Line) {
            for (; lineNumber < t.Line; ++lineNumber) {
                const size_t end = lineEnd();
                lineStart = end + (body.compare(end, 2, "\r\n") == 0 ? 2 : 1);
            }
            hit.Lines.push_back(
                {t.Line, std::string(body.substr(lineStart, lineEnd() - lineStart)), {}});
        }
        SearchLine& line = hit.Lines.back();
        line.Marks.push_back({t.Column, std::min(t.Length, int(line.Text.size()) - t.Column)});
    }
}

} // namespace

SearchResult SearchIndex::Impl::Find(std::string_view query, const SearchOptions& options,
                                     const std::function<bool()>& cancelled, size_t maxHits) {
    SearchResult result;
    {
        std::unique_lock lock(Mutex);
        if (!Opened) {
            result.Complete = false;
            return result;
        }
        Changed.wait(lock, [&] { return Loaded; });
        result.Complete = Checked && Pending.empty() && !Indexing && Unverified.empty() &&
                          !Verifying && !Damaged && !Stop && !Failed;
        result.CacheProblem = CacheProblem;
        if (Failed)
            return result;
    }
    const std::string form = SearchForm(query);
    if (form.empty())
        return result;

    // A record found, by its row: first only how many matches it has in its name and in its
    // body, which is all the ranking needs. Its group, name, matches and lines are made for the
    // hits handed out alone.
    struct Scored {
        std::int64_t Id;
        int NameCount;
        int BodyCount;
        std::uint64_t Order;
        const Row* Of; // only while Mutex is held
    };
    struct Counted {
        std::int64_t Id;
        int Count;
    };

    // Names are short and held in memory: searched directly.
    std::vector<Counted> named;
    // The bodies: scanned when the query is too short for the index, or when it would name
    // most of them anyway; else the index is asked for those holding its rarest pieces.
    bool scan = form.size() < 3;
    std::string pieceQuery;
    {
        std::lock_guard lock(Mutex);
        for (const Row& row : Rows) {
            // A plain look first: cheaper on a short text than the whole search, which counts.
            if (row.NameForm.find(form) == std::string::npos)
                continue;
            if (const size_t n = FindMatchesInForm(row.NameForm, form, options).size())
                named.push_back({row.Id, int(n)});
        }
        if (!scan && PieceDocsLoading) {
            pieceQuery = PieceQuery(form);
        } else if (!scan) {
            std::vector<std::pair<std::uint32_t, PieceKey>> pieces;
            for (const PieceKey key : PiecesOf(form))
                pieces.emplace_back(PieceDocs.Docs(key), key);
            std::sort(pieces.begin(), pieces.end());
            const std::uint64_t rarest = pieces.front().first;
            scan = rarest * kScanShare >= Rows.size();
            for (size_t i = 0; !scan && i < pieces.size() && i < kMaxQueryPieces &&
                               pieces[i].first <= rarest * kPieceSpread + kCandidateChunk;
                 ++i)
                AppendTerm(pieceQuery, TermOf(pieces[i].second));
        }
    }

    try {
        std::lock_guard readerLock(ReaderMutex);
        if (!Reader.Db)
            Reader.Open(Database, false);
        Exec(Reader.Db, "BEGIN");
        struct EndRead {
            sqlite3* db;
            ~EndRead() { sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); }
        } endRead{Reader.Db};

        std::vector<std::int64_t> candidates;
        std::int64_t firstId = 0, lastId = -1;
        size_t chunks = 0, chunkRows = 0;
        if (!scan) {
            Statement st(Reader.Db, "SELECT rowid FROM pieces WHERE pieces MATCH ?");
            st.BindText(1, pieceQuery);
            while (st.Step())
                candidates.push_back(st.Int(0));
            if (!std::is_sorted(candidates.begin(), candidates.end()))
                std::sort(candidates.begin(), candidates.end());
            chunkRows =
                std::max(kCandidateChunk, candidates.size() / (SearchThreads() * kChunksPerThread));
            chunks = (candidates.size() + chunkRows - 1) / chunkRows;
        } else {
            Statement st(Reader.Db,
                         "SELECT (SELECT min(id) FROM bodies), (SELECT max(id) FROM bodies)");
            if (st.Step() && !st.IsNull(0)) {
                firstId = st.Int(0);
                lastId = st.Int(1);
            }
            const auto rows = std::uint64_t(lastId - firstId + 1);
            chunks = size_t(std::min<std::uint64_t>(rows, SearchThreads() * kChunksPerThread));
            chunkRows = chunks == 0 ? 0 : size_t((rows + chunks - 1) / chunks);
        }

        // The bodies are searched by a few threads at once, each on its own connection, in two
        // passes. The first counts the matches of every body: the candidates of the index, or
        // ranges of rows when there is no index to ask, taken in chunks as each thread is done
        // with one. What each chunk found is kept apart, so that the chunks in their order are
        // in the order of the rows, whichever thread searched which. Then the caller ranks, and
        // the second pass makes the matches and the lines of the hits handed out.
        std::vector<std::vector<Counted>> counted(chunks);
        const PreparedQuery prepared(form, options);
        std::vector<std::pair<std::int64_t, size_t>> toLine; // a row, its hit in result.Hits
        size_t lineChunks = 0, lineChunkRows = 0;
        std::atomic<size_t> nextChunk{0}, nextLineChunk{0};
        std::atomic<bool> stop{false};
        std::atomic<int> helperError{SQLITE_OK};
        std::atomic<bool> wasCancelled{false};
        auto givenUp = [&](bool caller) {
            if (caller && cancelled && cancelled()) {
                wasCancelled = true;
                stop = true;
            }
            return stop.load(std::memory_order_relaxed);
        };

        // One thread's share of the first pass: chunks until none is left; `caller` asks
        // `cancelled`.
        auto countPass = [&](sqlite3* db, bool caller) {
            std::string bodyForm;
            auto countBody = [&](std::int64_t id, std::string_view body,
                                 std::vector<Counted>& out) {
                if (const int n = prepared.Count(body, bodyForm))
                    out.push_back({id, n});
            };
            Statement range(db, "SELECT id, body FROM bodies WHERE id>=? AND id<?");
            std::optional<Statement> one;
            for (size_t c; !givenUp(caller) &&
                           (c = nextChunk.fetch_add(1, std::memory_order_relaxed)) < chunks;) {
                std::vector<Counted>& out = counted[c];
                if (scan) {
                    const std::int64_t from = firstId + std::int64_t(c * chunkRows);
                    range.Bind(1, from).Bind(2, from + std::int64_t(chunkRows));
                    while (range.Step())
                        countBody(range.Int(0), range.Blob(1), out);
                    range.Reset();
                    continue;
                }
                size_t i = c * chunkRows;
                const size_t end = std::min(candidates.size(), (c + 1) * chunkRows);
                const std::int64_t from = candidates[i], to = candidates[end - 1] + 1;
                if (std::int64_t(end - i) * kDenseCandidates >= to - from) {
                    // Candidates close together: one walk over their rows, the others skipped.
                    range.Bind(1, from).Bind(2, to);
                    while (range.Step() && i < end) {
                        const std::int64_t id = range.Int(0);
                        while (i < end && candidates[i] < id)
                            ++i;
                        if (i < end && candidates[i] == id)
                            countBody(id, range.Blob(1), out);
                    }
                    range.Reset();
                    continue;
                }
                if (!one)
                    one.emplace(db, "SELECT body FROM bodies WHERE id=?");
                for (; i < end; ++i) {
                    one->Bind(1, candidates[i]);
                    if (one->Step())
                        countBody(candidates[i], one->Blob(0), out);
                    one->Reset();
                }
            }
        };
        // One thread's share of the second pass.
        auto linePass = [&](sqlite3* db, bool caller) {
            std::string bodyForm;
            Statement one(db, "SELECT body FROM bodies WHERE id=?");
            for (size_t c; !givenUp(caller) && (c = nextLineChunk.fetch_add(
                                                    1, std::memory_order_relaxed)) < lineChunks;) {
                const size_t end = std::min(toLine.size(), (c + 1) * lineChunkRows);
                for (size_t i = c * lineChunkRows; i < end; ++i) {
                    one.Bind(1, toLine[i].first);
                    if (one.Step()) {
                        SearchHit& hit = result.Hits[toLine[i].second];
                        const std::string_view body = one.Blob(0);
                        SearchFormInto(body, bodyForm);
                        hit.Matches = FindMatchesInForm(bodyForm, form, options);
                        AddLines(hit, body);
                    }
                    one.Reset();
                }
            }
        };

        const size_t helpers = std::min(SearchThreads(), chunks) - std::min<size_t>(chunks, 1);
        while (Helpers.size() < helpers)
            Helpers.push_back(std::make_unique<Connection>());
        // Between the passes the helpers wait for the ranking; with `stop` set they end there.
        std::mutex gateMutex;
        std::condition_variable gate;
        size_t helpersCounted = 0;
        bool linesBegin = false;
        auto openGate = [&] {
            {
                std::lock_guard lock(gateMutex);
                linesBegin = true;
            }
            gate.notify_all();
        };
        {
            std::vector<std::thread> threads;
            // Joined before anything they look at goes, an exception on this thread included.
            struct Join {
                std::vector<std::thread>& threads;
                std::function<void()> openGate;
                ~Join() {
                    openGate();
                    for (std::thread& t : threads)
                        t.join();
                }
            } join{threads, openGate};
            for (size_t t = 0; t < helpers; ++t) {
                threads.emplace_back([&, t] {
                    bool arrived = false;
                    auto arrive = [&] {
                        arrived = true;
                        std::lock_guard lock(gateMutex);
                        ++helpersCounted;
                        gate.notify_all();
                    };
                    try {
                        Connection& c = *Helpers[t];
                        if (!c.Db) {
                            c.Open(Database, false);
                            // Each page is read once a query: a small cache of its own will do.
                            Exec(c.Db, "PRAGMA cache_size=-256");
                        }
                        Exec(c.Db, "BEGIN");
                        EndRead end{c.Db};
                        countPass(c.Db, false);
                        arrive();
                        {
                            std::unique_lock lock(gateMutex);
                            gate.wait(lock, [&] { return linesBegin; });
                        }
                        linePass(c.Db, false);
                    } catch (const SqlError& error) {
                        int none = SQLITE_OK;
                        helperError.compare_exchange_strong(none, error.Code);
                        stop = true;
                        if (!arrived)
                            arrive();
                    }
                });
            }
            try {
                countPass(Reader.Db, true);
                {
                    std::unique_lock lock(gateMutex);
                    gate.wait(lock, [&] { return helpersCounted == threads.size(); });
                }
                if (stop) {
                    if (wasCancelled) {
                        result.Cancelled = true;
                        return result;
                    }
                    if (helperError != SQLITE_OK)
                        throw SqlError{helperError};
                }

                // The rows found, each with its entry; ranked, and the best of them made hits.
                std::lock_guard lock(Mutex);
                std::vector<Scored> found;
                size_t bodies = 0;
                for (const auto& chunk : counted)
                    bodies += chunk.size();
                found.reserve(named.size() + bodies);
                // Taken in the order of the rows, found along Rows in one walk.
                size_t r = 0;
                auto take = [&](std::int64_t id, int nameCount, int bodyCount) {
                    while (r < Rows.size() && Rows[r].Id < id)
                        ++r;
                    if (r == Rows.size() || Rows[r].Id != id)
                        return; // gone since the query began
                    const Row& row = Rows[r];
                    found.push_back({id, nameCount, bodyCount, row.Of->Order, &row});
                };
                size_t n = 0;
                for (const auto& chunk : counted) {
                    for (const Counted& b : chunk) {
                        for (; n < named.size() && named[n].Id < b.Id; ++n)
                            take(named[n].Id, named[n].Count, 0);
                        if (n < named.size() && named[n].Id == b.Id)
                            take(b.Id, named[n++].Count, b.Count);
                        else
                            take(b.Id, 0, b.Count);
                    }
                }
                for (; n < named.size(); ++n)
                    take(named[n].Id, named[n].Count, 0);
                counted = {};

                auto better = [](const Scored& a, const Scored& b) {
                    if ((a.NameCount > 0) != (b.NameCount > 0))
                        return a.NameCount > 0;
                    const int ac = a.NameCount + a.BodyCount, bc = b.NameCount + b.BodyCount;
                    if (ac != bc)
                        return ac > bc;
                    return a.Order < b.Order;
                };
                result.TotalHits = found.size();
                if (maxHits < found.size()) {
                    std::nth_element(found.begin(), found.begin() + std::ptrdiff_t(maxHits),
                                     found.end(), better);
                    found.resize(maxHits);
                }
                std::sort(found.begin(), found.end(), better);
                result.Hits.resize(found.size());
                for (size_t i = 0; i < found.size(); ++i) {
                    SearchHit& hit = result.Hits[i];
                    const Row& row = *found[i].Of;
                    hit.Group = row.Of->Record.Group;
                    hit.Name = row.Of->Record.Name;
                    if (found[i].NameCount > 0)
                        for (const TextMatch& t : FindMatchesInForm(row.NameForm, form, options))
                            hit.NameMarks.push_back({t.Column, t.Length});
                    if (found[i].BodyCount > 0)
                        toLine.emplace_back(found[i].Id, i);
                }
            } catch (...) {
                stop = true;
                throw;
            }
            lineChunkRows =
                std::max(kCandidateChunk, toLine.size() / (SearchThreads() * kChunksPerThread));
            lineChunks = (toLine.size() + lineChunkRows - 1) / lineChunkRows;
            openGate();
            try {
                linePass(Reader.Db, true);
            } catch (...) {
                stop = true;
                throw;
            }
        }
        if (wasCancelled) {
            result = {};
            result.Cancelled = true;
            return result;
        }
        if (helperError != SQLITE_OK)
            throw SqlError{helperError};
    } catch (const SqlError& error) {
        if (error.Damage()) {
            std::lock_guard lock(Mutex);
            Damaged = true;
        }
        Changed.notify_all();
        result = {};
        result.Complete = false;
        std::lock_guard lock(Mutex);
        result.CacheProblem = CacheProblem;
        return result;
    }

    return result;
}

} // namespace store
