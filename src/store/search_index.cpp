/*
 * The public side of the search index: it takes changes to records from callers and turns them
 * into jobs for one worker thread. Open starts that thread, the record calls edit Entries and push
 * onto Jobs under Mutex, then notify Changed, and the destructor stops and joins the worker. Until
 * Checked is set the record list may be incomplete, so removals and saves are also noted in
 * RemovedEarly and SavedEarly. The helpers in namespace search give file stamps, bodies and record
 * keys.
 */
#include "store/search_index.h"

#include "base/file_system.h"
#include "store/search_index_impl.h"
#include "store/search_index_testing.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace store {

namespace search {

namespace {

// Seconds and nanoseconds are folded into one number, so 5 s and 7 ns become 5000000007 and a
// change in either part shows.
CacheStamp StampOf(const base::fs::Info& info) {
    return {info.size, info.modifiedSeconds * 1000000000 + info.modifiedNanoseconds,
            info.changedSeconds * 1000000000 + info.changedNanoseconds, std::int64_t(info.inode)};
}

} // namespace

// A missing path, or one that is not a regular file, gets the default stamp.
CacheStamp StampOf(const std::string& path) {
    const base::fs::Result<base::fs::Info> info = base::fs::Stat(path);
    if (!info || info.value().kind != base::fs::Kind::Regular)
        return {};
    return StampOf(info.value());
}

// The stamp comes from the information ReadAll hands back with the bytes, not from a second look
// at the path, which could meet a file replaced in between. A failed read gives an empty body and
// the default stamp.
std::string ReadBody(const std::string& path, CacheStamp& stamp) {
    base::fs::Info opened;
    base::fs::Result<std::string> body = base::fs::ReadAll(path, base::fs::Links::Follow, &opened);
    if (!body) {
        stamp = {};
        return {};
    }
    stamp = StampOf(opened);
    return std::move(body).value();
}

// The NUL keeps the two parts apart: without it group "ab" with name "c" and group "a" with name
// "bc" would both give "abc".
std::string KeyOf(std::string_view group, std::string_view name) {
    std::string key;
    key.reserve(group.size() + name.size() + 1);
    key.append(group);
    key += '\0';
    key.append(name);
    return key;
}

// One object for the whole process, made on first use and shared by all indexes.
HeldFiles& Held() {
    static HeldFiles held;
    return held;
}

} // namespace search

using namespace search;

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
        // Stop changes under Mutex, so a worker about to wait on Changed cannot miss both the flag
        // and the notification.
        std::lock_guard lock(m->Mutex);
        m->Stop = true;
    }
    m->Quitting = true;
    m->Changed.notify_all();
    {
        // Taking and releasing this lock lets a worker that tested Quitting just before it was set
        // reach its wait, so the notification below wakes it.
        std::lock_guard held(Held().Mutex); // a worker waiting for a file sees Quitting
    }
    Held().Freed.notify_all();
    // Not joinable when Open was never called. The cache file is released only after the worker
    // has ended.
    if (m->Worker.joinable())
        m->Worker.join();
    m->ReleaseCacheFile();
}

std::filesystem::path SearchIndex::CacheFileFor(const std::filesystem::path& notebookDirectory) {
    // "" is the working directory, as for the Notebook.
    const QString dir = notebookDirectory.empty()
                            ? QDir::currentPath()
                            : QString::fromStdString(notebookDirectory.string());
    // Links are resolved so that different paths to one folder share a cache. A folder that does
    // not exist has no canonical path, and its absolute path is used.
    QString canonical = QFileInfo(dir).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = QFileInfo(dir).absoluteFilePath();
    const QByteArray hash =
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha1).toHex();
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return std::filesystem::path(cache.toStdString()) / "search" / (hash.toStdString() + ".sqlite");
}

void SearchIndex::Open(std::vector<SearchRecord> records) {
    // The list is moved out, so this function can give it only once.
    Open([list = std::move(records)]() mutable { return std::move(list); });
}

void SearchIndex::Open(std::function<std::vector<SearchRecord>()> records) {
    {
        std::lock_guard lock(m->Mutex);
        // A second call must stop here: assigning to a thread that is still joinable ends the
        // program.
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
        Impl::Entry& e = Impl::Keyed(it);
        // Only a new entry gets the next Order; a changed record keeps its place.
        if (added)
            e.Order = m->NextOrder++;
        e.BodyPath = record.BodyPath; // group and name are the key's
        m->List(e, true);
        // The later call wins: a record removed and then created again before the check must not
        // be dropped as removed.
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
        // Noted even when Entries does not know the record, because the list from Open may still
        // bring it in.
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
        e.BodyPath = bodyPath;
        Jobs.push_back({JobKind::Changed, std::string(e.Key)});
    }
}

void SearchIndex::RecordRenamed(std::string_view oldGroup, std::string_view oldName,
                                const SearchRecord& record) {
    // Removal comes first, so that a rename onto the same group and name ends with the record
    // present.
    RecordRemoved(oldGroup, oldName);
    RecordChanged(record);
}

SearchProgress SearchIndex::Progress() const {
    std::lock_guard lock(m->Mutex);
    // Before Checked is set this counts as indexing even with nothing pending; after a failure it
    // does not, so a caller is not left waiting.
    const bool indexing = !m->Failed && (!m->Pending.empty() || !m->Checked || m->Damaged ||
                                         !m->Unverified.empty() || m->Verifying);
    return {m->RunDone, m->RunTotal, indexing};
}

void SearchIndexTesting::WaitUntilIdle(const SearchIndex& index) {
    SearchIndex::Impl& m = *index.m;
    std::unique_lock lock(m.Mutex);
    m.Changed.wait(lock, [&] {
        // An index that was never opened, is stopping or has failed also ends the wait, since it
        // would not become idle. Unlike Progress, this looks at Busy and Jobs too.
        return !m.Opened || m.Stop || m.Failed ||
               (m.Checked && !m.Busy && m.Jobs.empty() && m.Pending.empty() && !m.Damaged &&
                m.Unverified.empty() && !m.Verifying);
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

} // namespace store
