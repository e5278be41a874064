#include "store/search_index_impl.h"

#include <malloc.h>

namespace store {

using namespace search;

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
    // The keys are made by the threads that stamp the files, as they go.
    std::vector<std::uint64_t> stamps(records.size());
    std::vector<std::string> keys(records.size());
    EachFile(records.size(), Quitting, [&](size_t i) {
        stamps[i] = StampOf(records[i].BodyPath).Key();
        keys[i] = KeyOf(records[i].Group, records[i].Name);
    });
    if (Quitting) // the threads stopped early: the keys they left are made here
        for (size_t i = 0; i < records.size(); ++i)
            if (keys[i].empty())
                keys[i] = KeyOf(records[i].Group, records[i].Name);

    std::unique_lock lock(Mutex);
    // Grown once, not a dozen times over while the records are listed.
    GroupsByName.reserve(GroupsByName.size() + records.size());
    Entries.reserve(std::max(Entries.size(), records.size()));
    // Entries read from the cache are not listed until the program names them; those made by
    // a change handed over since Open are.
    for (size_t i = 0; i < records.size(); ++i) {
        if (i % kLockedSteps == 0 && i > 0)
            LetOthersIn(lock); // the queries and the program's calls
        std::string& key = keys[i];
        if (RemovedEarly.count(key) != 0)
            continue; // removed since the list was read
        auto [it, added] = Entries.try_emplace(key);
        Entry& e = Keyed(it);
        if (!added && e.Listed)
            continue; // the same record twice, or handed over since Open: the first one counts
        e.BodyPath = std::move(records[i].BodyPath);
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

// Takes a row out of the cache.
void SearchIndex::Impl::RemoveRow(std::int64_t id) {
    Sql("DELETE FROM bodies WHERE id=?").Bind(1, id).Run();
    Sql("DELETE FROM records WHERE id=?").Bind(1, id).Run();
}

PreparedBody search::PrepareBody(const std::string& path, std::string_view name,
                                 CommonPieces& common) {
    PreparedBody p;
    p.Path = path;
    p.Body = ReadBody(path, p.Stamp);
    thread_local std::string form;
    SearchFormInto(p.Body, form);
    p.Pieces = SignatureOf(SearchForm(name), form, common);
    p.Hash = BodyHash(p.Body);
    return p;
}

// Brings one record's row up to date inside the open transaction; `lock` is held on entry and
// on return, and let go while the file is read and the row written. prepared, when given, is
// the record's body read already (used when it is still the record's file).
bool SearchIndex::Impl::WriteOne(const std::string& key, std::unique_lock<std::mutex>& lock,
                                 PreparedBody* prepared) {
    const auto it = Entries.find(key);
    if (it == Entries.end())
        return false;
    Entry& e = it->second;
    const bool listed = e.Listed;
    const std::int64_t oldId = e.Id;
    const std::string group(e.Group()), name(e.Name()), bodyPath = e.BodyPath;
    lock.unlock();

    std::int64_t newId = 0;
    CacheStamp stamp;
    std::uint64_t hash = 0;
    Signature pieces;
    if (oldId != 0)
        RemoveRow(oldId);
    if (listed) {
        PreparedBody read;
        if (!prepared || prepared->Path != bodyPath) {
            read = PrepareBody(bodyPath, name, Common);
            prepared = &read;
        }
        const std::string& body = prepared->Body;
        stamp = prepared->Stamp;
        hash = prepared->Hash;
        Sql("INSERT INTO records(grp, name, size, mtime, ctime, inode, hash) "
            "VALUES(?,?,?,?,?,?,?)")
            .BindBlob(1, group)
            .BindBlob(2, name)
            .Bind(3, stamp.Size)
            .Bind(4, stamp.MTime)
            .Bind(5, stamp.CTime)
            .Bind(6, stamp.Inode)
            .Bind(7, std::int64_t(hash))
            .Run();
        newId = sqlite3_last_insert_rowid(Writer.Db);
        Sql("INSERT INTO bodies(id, body) VALUES(?,?)").Bind(1, newId).BindBlob(2, body).Run();
        pieces = std::move(prepared->Pieces);
    }

    lock.lock();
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
        AddRow(newId, &now->second, &pieces);
    } else {
        now->second.Id = 0;
        if (!now->second.Listed)
            Entries.erase(now);
    }
    return true;
}

// Indexes records of Pending until the time given, the program's changes handed over or the
// end: a few hundred bodies read at once by a few threads, then written one by one. `lock` is
// held on entry and on return, and let go while the bodies are read.
void SearchIndex::Impl::IndexSome(std::chrono::steady_clock::time_point until,
                                  std::unique_lock<std::mutex>& lock) {
    std::vector<std::string> keys;
    std::vector<std::pair<std::string, std::string>> files; // body file, name
    std::vector<PreparedBody> prepared;
    while (!Pending.empty() && !Stop && Jobs.empty() && std::chrono::steady_clock::now() < until) {
        keys.clear();
        files.clear();
        while (!Pending.empty() && keys.size() < kPreparedAtOnce) {
            const auto it = Entries.find(Pending.front());
            if (it == Entries.end())
                files.emplace_back();
            else
                files.emplace_back(it->second.BodyPath, it->second.Name());
            keys.push_back(std::move(Pending.front()));
            Pending.pop_front();
        }
        Indexing = true;
        prepared.assign(keys.size(), {});
        lock.unlock();
        EachFile(keys.size(), Quitting, [&](size_t i) {
            GiveWayToQueries();
            if (!files[i].first.empty())
                prepared[i] = PrepareBody(files[i].first, files[i].second, Common);
        });
        lock.lock();
        size_t i = 0;
        for (; i < keys.size() && !Stop && Jobs.empty(); ++i) {
            WriteOne(keys[i], lock, &prepared[i]);
            prepared[i] = {};
            ++RunDone;
        }
        // The program's changes come first: the rest waits in its place.
        Pending.insert(Pending.begin(), std::make_move_iterator(keys.begin() + std::ptrdiff_t(i)),
                       std::make_move_iterator(keys.end()));
    }
}

// Reads the next few bodies whose stamps agreed with the cache at the start, by a few threads,
// and queues those whose hash differs from the cache's copy for indexing; the others get their
// signatures. `lock` is held on entry and on return, and let go while the files are read.
void SearchIndex::Impl::VerifySome(std::unique_lock<std::mutex>& lock) {
    struct Item {
        std::string Key;
        std::string Path;
        std::string NameForm;
        std::int64_t Id;
        std::uint64_t Hash;
        bool Differs = false;
        Signature Pieces{};
    };
    std::vector<Item> items;
    while (!Unverified.empty() && items.size() < kVerifyChunk) {
        std::string key = std::move(Unverified.front());
        Unverified.pop_front();
        const auto it = Entries.find(key);
        if (it == Entries.end() || !it->second.Listed || it->second.Id == 0)
            continue; // removed, or to be indexed anyway
        items.push_back({std::move(key), it->second.BodyPath, SearchForm(it->second.Name()),
                         it->second.Id, it->second.Hash});
    }
    Verifying = true;
    lock.unlock();
    EachFile(items.size(), Quitting, [&](size_t i) {
        GiveWayToQueries();
        CacheStamp stamp;
        const std::string body = ReadBody(items[i].Path, stamp);
        items[i].Differs = BodyHash(body) != items[i].Hash;
        if (!items[i].Differs) {
            thread_local std::string form;
            SearchFormInto(body, form);
            items[i].Pieces = SignatureOf(items[i].NameForm, form, Common);
        }
    });
    lock.lock();
    Verifying = false;
    for (Item& item : items) {
        // Written again since it was read (a save): that has taken its body as it is now.
        const auto it = Entries.find(item.Key);
        if (it == Entries.end() || it->second.Id != item.Id)
            continue;
        if (!item.Differs) {
            AddRow(item.Id, &it->second, &item.Pieces);
            continue;
        }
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
                return Stop || Damaged || !Jobs.empty() || !Pending.empty() || !Unverified.empty();
            });
            if (Stop)
                return;
            if (Damaged) {
                lock.unlock();
                throw SqlError{SQLITE_CORRUPT};
            }
            if (Jobs.empty() && Pending.empty()) {
                VerifySome(lock);
                const bool verified = Unverified.empty();
                lock.unlock();
                Changed.notify_all();
                // The bodies read by the threads leave freed pages in their heaps.
                if (verified)
                    ::malloc_trim(0);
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
            IndexSome(begin + kBatchTime, lock);
            const bool runEnded = hadPending && Pending.empty() && Unverified.empty();
            lock.unlock();
            Exec(Writer.Db, "COMMIT");
            lock.lock();
            Indexing = false;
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
                Indexing = false;
            }
            if (Writer.Db)
                sqlite3_exec(Writer.Db, "ROLLBACK", nullptr, nullptr, nullptr);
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

} // namespace store
