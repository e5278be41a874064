#include "store/search_index.h"

#include "platform/codepage.h"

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
#include <deque>
#include <fcntl.h>
#include <malloc.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace store {

namespace {

// Raised when the layout of the cache changes: an older cache is then built anew.
constexpr int kSchemaVersion = 1;

// A worker's run of indexing commits after this long, so that a save waits no longer for it.
constexpr auto kBatchTime = std::chrono::milliseconds(40);

// A query is narrowed by at most this many of its three-character pieces; more would cost the
// index more than the exact search of the few records left saves.
constexpr size_t kMaxQueryPieces = 12;

// Long walks over the records let go of the lock after this many, so that a query or a call
// of the program waits for a few milliseconds at most.
constexpr size_t kLockedSteps = 2048;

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

// The FTS5 query that finds the records holding every three-character piece of the query
// (already in SearchForm, at least three characters long).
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
        if (!query.empty())
            query += ' ';
        query += '"';
        for (const char c : pieces[i]) {
            if (c == '"')
                query += '"';
            query += c;
        }
        query += '"';
    }
    return query;
}

struct CacheStamp {
    std::int64_t Size = -1; // -1: no file
    std::int64_t MTime = -1;
    friend bool operator==(const CacheStamp&, const CacheStamp&) = default;
};

CacheStamp StampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return {std::int64_t(st.st_size),
            std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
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
    stamp = {std::int64_t(st.st_size),
             std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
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
    void Open(const std::filesystem::path& file, bool write) {
        Close();
        const int flags = write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
        const int rc = sqlite3_open_v2(file.c_str(), &Db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            Close();
            throw SqlError{rc};
        }
        sqlite3_extended_result_codes(Db, 1);
        // The worker's commits are short; a query never waits for more than one of them.
        sqlite3_busy_timeout(Db, 2000);
    }
};

} // namespace

struct SearchIndex::Impl {
    // A record known to the search: as the program named it, and as the cache holds it.
    struct Entry {
        SearchRecord Record;
        std::string NameForm; // SearchForm(Record.Name), kept: every query looks at every name
        std::int64_t Id = 0;  // its row in the cache; 0 while it has none
        CacheStamp Stamp;     // the body file's, when the cache's copy was read
        std::uint64_t Order = 0;
        bool Listed = true; // false: in the cache only, to be removed
    };
    enum class JobKind { Changed, Removed };
    struct Job {
        JobKind Kind;
        std::string Key;
    };

    explicit Impl(std::filesystem::path file) : File(std::move(file)) {}

    std::filesystem::path File;

    // What the worker and the queries share, under `Mutex`.
    mutable std::mutex Mutex;
    mutable std::condition_variable Changed;
    std::unordered_map<std::string, Entry> Entries; // by KeyOf(group, name)
    std::unordered_map<std::int64_t, Entry*> ById;  // the entries the cache holds
    std::deque<Job> Jobs;                           // from the program's calls, first
    std::deque<std::string> Pending;                // keys still to index in this run
    std::uint64_t NextOrder = 0;
    bool Opened = false;
    bool Loaded = false;  // the cache's list of records has been read
    bool Checked = false; // and compared with the body files
    bool Busy = false;    // the worker is writing
    bool Stop = false;
    bool Damaged = false; // a query or the worker found the cache damaged
    int RunDone = 0;
    int RunTotal = 0;
    int Rebuilds = 0;
    std::vector<SearchRecord> Initial;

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

    void Run();
    void OpenCache();
    void Rebuild();
    void CreateSchema();
    void LoadCache();
    void Reconcile();
    bool WriteOne(const std::string& key, std::unique_lock<std::mutex>& lock);
    void RemoveRow(std::int64_t id);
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
    m->Changed.notify_all();
    if (m->Worker.joinable())
        m->Worker.join();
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
    {
        std::lock_guard lock(m->Mutex);
        if (m->Opened)
            return;
        m->Opened = true;
        m->Initial = std::move(records);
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
        it->second.Record = record;
        it->second.NameForm = SearchForm(record.Name);
        it->second.Listed = true;
        m->Jobs.push_back({Impl::JobKind::Changed, std::move(key)});
    }
    m->Changed.notify_all();
}

void SearchIndex::RecordRemoved(std::string_view group, std::string_view name) {
    {
        std::lock_guard lock(m->Mutex);
        std::string key = KeyOf(group, name);
        const auto it = m->Entries.find(key);
        if (it == m->Entries.end())
            return;
        it->second.Listed = false;
        m->Jobs.push_back({Impl::JobKind::Removed, std::move(key)});
    }
    m->Changed.notify_all();
}

void SearchIndex::RecordRenamed(std::string_view oldGroup, std::string_view oldName,
                                const SearchRecord& record) {
    RecordRemoved(oldGroup, oldName);
    RecordChanged(record);
}

SearchProgress SearchIndex::Progress() const {
    std::lock_guard lock(m->Mutex);
    return {m->RunDone, m->RunTotal, !m->Pending.empty() || !m->Checked || m->Damaged};
}

void SearchIndex::WaitUntilIdle() const {
    std::unique_lock lock(m->Mutex);
    m->Changed.wait(lock, [&] {
        return !m->Opened || m->Stop ||
               (m->Checked && !m->Busy && m->Jobs.empty() && m->Pending.empty() && !m->Damaged);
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
    Exec(db, "PRAGMA journal_mode=WAL");
    Exec(db, "PRAGMA synchronous=NORMAL");
    Exec(db, "BEGIN");
    Exec(db,
         "CREATE TABLE IF NOT EXISTS records(id INTEGER PRIMARY KEY, grp BLOB NOT NULL, "
         "name BLOB NOT NULL, path BLOB NOT NULL, size INTEGER NOT NULL, mtime INTEGER NOT NULL)");
    // Kept apart from the list of records, so that reading the list reads no body.
    Exec(db, "CREATE TABLE IF NOT EXISTS bodies(id INTEGER PRIMARY KEY, body BLOB NOT NULL)");
    // Contentless: the text indexed is the body's SearchForm in UTF-8, rebuilt from `bodies`
    // when a row has to go. No positions: the exact search comes after it anyway.
    Exec(db, "CREATE VIRTUAL TABLE IF NOT EXISTS pieces USING fts5(text, content='', "
             "detail=none, tokenize='trigram case_sensitive 1')");
    Exec(db, ("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
    Exec(db, "COMMIT");
}

void SearchIndex::Impl::OpenCache() {
    std::error_code ec;
    std::filesystem::create_directories(File.parent_path(), ec);
    {
        std::lock_guard readerLock(ReaderMutex);
        Writer.Open(File, true);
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
    std::vector<std::pair<std::string, Entry>> rows;
    {
        Statement st(Writer.Db, "SELECT id, grp, name, path, size, mtime FROM records");
        while (st.Step()) {
            Entry e;
            e.Id = st.Int(0);
            e.Record.Group = std::string(st.Blob(1));
            e.Record.Name = std::string(st.Blob(2));
            e.NameForm = SearchForm(e.Record.Name);
            e.Record.BodyPath = std::string(st.Blob(3));
            e.Stamp = {st.Int(4), st.Int(5)};
            e.Listed = false;
            rows.emplace_back(KeyOf(e.Record.Group, e.Record.Name), std::move(e));
        }
    }
    std::unique_lock lock(Mutex);
    size_t step = 0;
    for (auto& [key, row] : rows) {
        if (++step % kLockedSteps == 0) { // let the program's calls in
            lock.unlock();
            lock.lock();
        }
        auto [it, added] = Entries.try_emplace(key, std::move(row));
        if (!added) { // the program already named it (a change handed over early)
            it->second.Id = row.Id;
            it->second.Stamp = row.Stamp;
        }
        ById[it->second.Id] = &it->second;
    }
    Loaded = true;
}

// Compares the cache with the records the program handed over and the stamps of their files:
// what differs is queued for indexing, what the program no longer names for removal.
void SearchIndex::Impl::Reconcile() {
    std::vector<SearchRecord> records;
    {
        std::lock_guard lock(Mutex);
        records.swap(Initial);
    }
    std::vector<CacheStamp> stamps(records.size());
    for (size_t i = 0; i < records.size(); ++i)
        stamps[i] = StampOf(records[i].BodyPath);

    std::unique_lock lock(Mutex);
    // Entries read from the cache are not listed until the program names them; those made by
    // a change handed over since Open are.
    for (size_t i = 0; i < records.size(); ++i) {
        if (i % kLockedSteps == 0 && i > 0) { // let the queries in
            lock.unlock();
            lock.lock();
        }
        std::string key = KeyOf(records[i].Group, records[i].Name);
        auto [it, added] = Entries.try_emplace(key);
        Entry& e = it->second;
        if (!added && e.Listed)
            continue; // the same record twice: the first one counts
        const bool samePath = !added && e.Record.BodyPath == records[i].BodyPath;
        e.Record = std::move(records[i]);
        e.NameForm = SearchForm(e.Record.Name);
        e.Listed = true;
        e.Order = NextOrder++;
        if (e.Id == 0 || !samePath || !(e.Stamp == stamps[i]))
            Pending.push_back(key);
    }
    for (auto& [key, e] : Entries)
        if (!e.Listed && e.Id != 0)
            Jobs.push_back({JobKind::Removed, key});
    RunDone = 0;
    RunTotal = int(Pending.size());
    Checked = true;
    lock.unlock();
    records = {};
    // The list handed over at Open and the stamps are gone: their pages go back to the system.
    ::malloc_trim(0);
}

void SearchIndex::Impl::RemoveRow(std::int64_t id) {
    std::string old;
    Statement& read = Sql("SELECT body FROM bodies WHERE id=?");
    read.Bind(1, id);
    const bool had = read.Step();
    if (had)
        old = std::string(read.Blob(0));
    read.Reset();
    // A contentless index forgets a row only when told the text it indexed for it.
    if (had)
        Sql("INSERT INTO pieces(pieces, rowid, text) VALUES('delete', ?, ?)")
            .Bind(1, id)
            .BindText(2, IndexText(SearchForm(old)))
            .Run();
    Sql("DELETE FROM bodies WHERE id=?").Bind(1, id).Run();
    Sql("DELETE FROM records WHERE id=?").Bind(1, id).Run();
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

    std::int64_t newId = 0;
    CacheStamp stamp;
    if (oldId != 0)
        RemoveRow(oldId);
    if (listed) {
        const std::string body = ReadBody(record.BodyPath, stamp);
        Sql("INSERT INTO records(grp, name, path, size, mtime) VALUES(?,?,?,?,?)")
            .BindBlob(1, record.Group)
            .BindBlob(2, record.Name)
            .BindBlob(3, record.BodyPath)
            .Bind(4, stamp.Size)
            .Bind(5, stamp.MTime)
            .Run();
        newId = sqlite3_last_insert_rowid(Writer.Db);
        Sql("INSERT INTO bodies(id, body) VALUES(?,?)").Bind(1, newId).BindBlob(2, body).Run();
        Sql("INSERT INTO pieces(rowid, text) VALUES(?,?)")
            .Bind(1, newId)
            .BindText(2, IndexText(SearchForm(body)))
            .Run();
    }

    lock.lock();
    // The entry may have changed meanwhile (a newer save queued behind this one): its job then
    // writes it again. Only the row and the stamp are ours to set.
    ById.erase(oldId);
    const auto now = Entries.find(key);
    if (now == Entries.end())
        return true;
    if (newId != 0) {
        now->second.Id = newId;
        now->second.Stamp = stamp;
        ById[newId] = &now->second;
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
        CloseWriter();
        std::error_code ec;
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            std::filesystem::remove(File.string() + suffix, ec);
        std::filesystem::create_directories(File.parent_path(), ec);
        Writer.Open(File, true);
        CreateSchema();
    }
    std::lock_guard lock(Mutex);
    ++Rebuilds;
    ById.clear();
    Pending.clear();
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
            Changed.wait(lock,
                         [&] { return Stop || Damaged || !Jobs.empty() || !Pending.empty(); });
            if (Stop)
                return;
            if (Damaged) {
                lock.unlock();
                throw SqlError{SQLITE_CORRUPT};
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
            while (!Pending.empty() && !Stop && Jobs.empty() &&
                   std::chrono::steady_clock::now() - begin < kBatchTime) {
                const std::string key = std::move(Pending.front());
                Pending.pop_front();
                WriteOne(key, lock);
                ++RunDone;
            }
            const bool runEnded = hadPending && Pending.empty();
            lock.unlock();
            Exec(Writer.Db, "COMMIT");
            lock.lock();
            Busy = false;
            lock.unlock();
            Changed.notify_all();
            // A long run leaves many freed pages behind in this thread's heap: hand them back.
            if (runEnded && RunTotal > 1000)
                ::malloc_trim(0);
        } catch (const SqlError&) {
            {
                std::lock_guard lock(Mutex);
                Busy = false;
            }
            if (Writer.Db)
                sqlite3_exec(Writer.Db, "ROLLBACK", nullptr, nullptr, nullptr);
            // A damaged cache is built anew, and so is one that a failed write (a full disk)
            // left behind the files. One that cannot even be created leaves the search without
            // an index: queries then answer incomplete and empty.
            try {
                Rebuild();
                if (!checked) {
                    Reconcile();
                    checked = true;
                }
            } catch (const SqlError&) {
                std::lock_guard lock(Mutex);
                Loaded = true;
                Checked = true;
                Stop = true;
                Pending.clear();
                Jobs.clear();
            }
            Changed.notify_all();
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
        result.Complete = Checked && Pending.empty() && !Damaged && !Stop;
        if (Stop && Entries.empty())
            return result;
    }
    const std::string form = SearchForm(query);
    if (form.empty())
        return result;

    struct Found {
        std::int64_t Id;
        std::uint64_t Order;
        SearchHit Hit;
    };
    std::unordered_map<std::int64_t, Found> found;

    // Names are short and held in memory: searched directly.
    {
        std::lock_guard lock(Mutex);
        for (const auto& [id, e] : ById) {
            const auto matches = FindMatchesInForm(e->NameForm, form, options);
            if (matches.empty())
                continue;
            Found& f = found[id];
            f.Id = id;
            f.Order = e->Order;
            f.Hit.Group = e->Record.Group;
            f.Hit.Name = e->Record.Name;
            for (const TextMatch& t : matches)
                f.Hit.NameMarks.push_back({t.Column, t.Length});
        }
    }

    // The bodies are searched by a few threads at once, each on its own connection, taking the
    // next chunk of the work as it is done with one: the candidates of the index, or ranges of
    // rows when there is no index to ask. What they find is merged by row afterwards, and the
    // ranking orders it, so that the answer does not depend on which thread found what.
    struct BodyHit {
        std::int64_t Id;
        std::vector<TextMatch> Matches;
    };
    auto searchBody = [&](std::int64_t id, std::string_view body, std::string& bodyForm,
                          std::vector<BodyHit>& out) {
        if (!MayHoldForm(body, form))
            return;
        SearchFormInto(body, bodyForm);
        std::vector<TextMatch> matches = FindMatchesInForm(bodyForm, form, options);
        if (!matches.empty())
            out.push_back({id, std::move(matches)});
    };

    try {
        std::lock_guard readerLock(ReaderMutex);
        if (!Reader.Db)
            Reader.Open(File, false);
        Exec(Reader.Db, "BEGIN");
        struct EndRead {
            sqlite3* db;
            ~EndRead() { sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); }
        } endRead{Reader.Db};

        const bool scan = form.size() < 3;
        std::vector<std::int64_t> candidates;
        std::int64_t firstId = 0, lastId = -1;
        size_t chunks = 0, chunkRows = 0;
        if (!scan) {
            Statement st(Reader.Db, "SELECT rowid FROM pieces WHERE pieces MATCH ?");
            st.BindText(1, PieceQuery(form));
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

        std::atomic<size_t> nextChunk{0};
        std::atomic<bool> stop{false};
        std::atomic<int> helperError{SQLITE_OK};
        bool wasCancelled = false;
        // One thread's share: chunks until none is left; `caller` asks `cancelled`.
        auto work = [&](sqlite3* db, std::vector<BodyHit>& out, bool caller) {
            std::string bodyForm;
            Statement range(db, "SELECT id, body FROM bodies WHERE id>=? AND id<?");
            std::optional<Statement> one;
            for (size_t c; !stop.load(std::memory_order_relaxed) &&
                           (c = nextChunk.fetch_add(1, std::memory_order_relaxed)) < chunks;) {
                if (caller && cancelled && cancelled()) {
                    wasCancelled = true;
                    stop = true;
                    break;
                }
                if (scan) {
                    const std::int64_t from = firstId + std::int64_t(c * chunkRows);
                    range.Bind(1, from).Bind(2, from + std::int64_t(chunkRows));
                    while (range.Step())
                        searchBody(range.Int(0), range.Blob(1), bodyForm, out);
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
                            searchBody(id, range.Blob(1), bodyForm, out);
                    }
                    range.Reset();
                    continue;
                }
                if (!one)
                    one.emplace(db, "SELECT body FROM bodies WHERE id=?");
                for (; i < end; ++i) {
                    one->Bind(1, candidates[i]);
                    if (one->Step())
                        searchBody(candidates[i], one->Blob(0), bodyForm, out);
                    one->Reset();
                }
            }
        };

        const size_t helpers = std::min(SearchThreads(), chunks) - std::min<size_t>(chunks, 1);
        while (Helpers.size() < helpers)
            Helpers.push_back(std::make_unique<Connection>());
        std::vector<std::vector<BodyHit>> shares(helpers + 1);
        {
            std::vector<std::thread> threads;
            // Joined before anything they look at goes, an exception on this thread included.
            struct Join {
                std::vector<std::thread>& threads;
                ~Join() {
                    for (std::thread& t : threads)
                        t.join();
                }
            } join{threads};
            for (size_t t = 0; t < helpers; ++t) {
                threads.emplace_back([&, t] {
                    try {
                        Connection& c = *Helpers[t];
                        if (!c.Db) {
                            c.Open(File, false);
                            // Each page is read once a query: a small cache of its own will do.
                            Exec(c.Db, "PRAGMA cache_size=-256");
                        }
                        Exec(c.Db, "BEGIN");
                        EndRead end{c.Db};
                        work(c.Db, shares[t + 1], false);
                    } catch (const SqlError& error) {
                        int none = SQLITE_OK;
                        helperError.compare_exchange_strong(none, error.Code);
                        stop = true;
                    }
                });
            }
            try {
                work(Reader.Db, shares[0], true);
            } catch (...) {
                stop = true;
                throw;
            }
        }
        if (wasCancelled) {
            result.Cancelled = true;
            return result;
        }
        if (helperError != SQLITE_OK)
            throw SqlError{helperError};

        {
            std::lock_guard lock(Mutex);
            for (std::vector<BodyHit>& share : shares) {
                for (BodyHit& h : share) {
                    Found* f = nullptr;
                    if (const auto it = found.find(h.Id); it != found.end()) {
                        f = &it->second;
                    } else {
                        const auto e = ById.find(h.Id);
                        if (e == ById.end())
                            continue; // gone since the query began
                        f = &found[h.Id];
                        f->Id = h.Id;
                        f->Order = e->second->Order;
                        f->Hit.Group = e->second->Record.Group;
                        f->Hit.Name = e->second->Record.Name;
                    }
                    f->Hit.Matches = std::move(h.Matches);
                }
            }
        }

        std::vector<Found*> order;
        order.reserve(found.size());
        for (auto& [id, f] : found)
            order.push_back(&f);
        std::sort(order.begin(), order.end(), [](const Found* a, const Found* b) {
            const bool an = !a->Hit.NameMarks.empty(), bn = !b->Hit.NameMarks.empty();
            if (an != bn)
                return an;
            if (a->Hit.MatchCount() != b->Hit.MatchCount())
                return a->Hit.MatchCount() > b->Hit.MatchCount();
            return a->Order < b->Order;
        });
        result.TotalHits = order.size();
        order.resize(std::min(order.size(), maxHits));
        // Only the hits handed out get their lines: the body is read a second time for them.
        Statement body(Reader.Db, "SELECT body FROM bodies WHERE id=?");
        result.Hits.reserve(order.size());
        for (Found* f : order) {
            if (!f->Hit.Matches.empty()) {
                body.Bind(1, f->Id);
                if (body.Step())
                    AddLines(f->Hit, body.Blob(0));
                body.Reset();
            }
            result.Hits.push_back(std::move(f->Hit));
        }
    } catch (const SqlError& error) {
        if (error.Damage()) {
            std::lock_guard lock(Mutex);
            Damaged = true;
        }
        Changed.notify_all();
        result.Complete = false;
        return result;
    }

    return result;
}

} // namespace store
