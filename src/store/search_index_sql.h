#pragma once

// The few SQLite calls the search makes, as C++: a failed call throws SqlError.

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace store::search {

inline bool IsDamage(int code) {
    const int primary = code & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// A failed SQLite call; `damage` when it says the file is not a sound database.
struct SqlError {
    int Code = 0;
    bool Damage() const { return IsDamage(Code); }
};

inline void Check(int rc) {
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

// The bodies of rows read one by one, straight from the table's blobs (no statement run for
// each): the reads of a query's candidates.
class BodyReader {
public:
    explicit BodyReader(sqlite3* db) : m_db(db) {}
    ~BodyReader() { sqlite3_blob_close(m_blob); }
    BodyReader(const BodyReader&) = delete;
    BodyReader& operator=(const BodyReader&) = delete;

    // The body of row id into `body`; false when there is no such row (removed meanwhile).
    bool Read(std::int64_t id, std::string& body) {
        const int rc = m_blob ? sqlite3_blob_reopen(m_blob, id)
                              : sqlite3_blob_open(m_db, "main", "bodies", "body", id, 0, &m_blob);
        if (rc != SQLITE_OK) {
            // The handle is of no use after a failure, be it only a missing row.
            sqlite3_blob_close(m_blob);
            m_blob = nullptr;
            if (rc == SQLITE_ERROR)
                return false;
            throw SqlError{rc};
        }
        body.resize(size_t(sqlite3_blob_bytes(m_blob)));
        if (!body.empty())
            Check(sqlite3_blob_read(m_blob, body.data(), int(body.size()), 0));
        return true;
    }

private:
    sqlite3* m_db;
    sqlite3_blob* m_blob = nullptr;
};

inline void Exec(sqlite3* db, const char* sql) {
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

} // namespace store::search
