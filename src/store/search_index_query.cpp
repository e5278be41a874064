#include "store/search_index_impl.h"

#include <optional>

namespace store {

using namespace search;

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
    ++Querying;
    struct Done {
        std::atomic<int>& querying;
        ~Done() { --querying; }
    } done{Querying};

    // A record found, by its row: first only how many matches it has in its name and in its
    // body, which is all the ranking needs. Its group, name, matches and lines are made for the
    // hits handed out alone.
    struct Scored {
        std::int64_t Id;
        int NameCount;
        int BodyCount;
        std::uint64_t Order;
        const Row* Of;           // only while Mutex is held
        const std::string* Body; // as the first pass read it, when kept
    };
    struct Counted {
        std::int64_t Id;
        int Count;
        const std::string* Body = nullptr;
    };

    // The records whose signatures may hold every piece of the query are searched, their names
    // and bodies; or every name and body, walking the rows, when the query is too short to have
    // a piece or the signatures leave too many of them.
    std::vector<Counted> named;
    std::vector<std::int64_t> candidates;
    const std::vector<PieceKey> pieces = QueryPieces(form);
    bool scan = pieces.empty();
    {
        std::lock_guard lock(Mutex);
        if (!scan) {
            candidates = Pieces.MayHold(QueryBuckets(pieces, Common));
            scan = (candidates.size() + Unsigned) * kScanShare >= Rows.size();
        }
        auto name = [&](const Row& row, std::vector<Counted>& out) {
            // A plain look first: cheaper on a short text than the whole search, which counts.
            if (row.NameForm.find(form) == std::string::npos)
                return;
            if (const size_t n = FindMatchesInForm(row.NameForm, form, options).size())
                out.push_back({row.Id, int(n)});
        };
        if (scan) {
            candidates = {};
            // Walked by a few threads, each a range of the rows at a time, what each found kept
            // apart so that the ranges in their order are in the order of the rows.
            const size_t ranges = Rows.size() < kRowsPerRange ? 1 : kWalkRanges;
            std::vector<std::vector<Counted>> inName(ranges);
            const std::atomic<bool> never{false};
            EachFile(ranges, never, [&](size_t r) {
                const size_t end = (r + 1) * Rows.size() / ranges;
                for (size_t i = r * Rows.size() / ranges; i < end; ++i)
                    name(Rows[i], inName[r]);
            });
            for (const auto& found : inName)
                named.insert(named.end(), found.begin(), found.end());
        } else {
            if (Unsigned != 0)
                for (const Row& row : Rows)
                    if (row.Slot == Signatures::kNoSlot)
                        candidates.push_back(row.Id);
            std::sort(candidates.begin(), candidates.end());
            auto row = Rows.begin();
            for (const std::int64_t id : candidates) {
                row = std::lower_bound(row, Rows.end(), id,
                                       [](const Row& r, std::int64_t i) { return r.Id < i; });
                if (row != Rows.end() && row->Id == id)
                    name(*row, named);
            }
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

        std::int64_t firstId = 0, lastId = -1;
        size_t chunks = 0, chunkRows = 0;
        if (!scan) {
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
        // The bodies with a match, as the first pass read them, up to kKeptBodyBytes of them:
        // the second pass does not read them again.
        std::vector<std::deque<std::string>> kept(chunks);
        std::atomic<size_t> keptBytes{0};
        const PreparedQuery prepared(form, options);
        struct ToLine {
            std::int64_t Id;
            size_t Hit; // in result.Hits
            const std::string* Body;
        };
        std::vector<ToLine> toLine;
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
            size_t c = 0;
            auto countBody = [&](std::int64_t id, std::string_view body,
                                 std::vector<Counted>& out) {
                const int n = prepared.Count(body, bodyForm);
                if (n == 0)
                    return;
                // A scan's hits are most often many, and few of them get their lines.
                const std::string* keep = nullptr;
                if (!scan && keptBytes.load(std::memory_order_relaxed) < kKeptBodyBytes &&
                    keptBytes.fetch_add(body.size(), std::memory_order_relaxed) + body.size() <=
                        kKeptBodyBytes)
                    keep = &kept[c].emplace_back(body);
                out.push_back({id, n, keep});
            };
            Statement range(db, "SELECT id, body FROM bodies WHERE id>=? AND id<?");
            std::optional<BodyReader> one;
            std::string read;
            while (!givenUp(caller) &&
                   (c = nextChunk.fetch_add(1, std::memory_order_relaxed)) < chunks) {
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
                    one.emplace(db);
                for (; i < end; ++i)
                    if (one->Read(candidates[i], read))
                        countBody(candidates[i], read, out);
            }
        };
        // One thread's share of the second pass.
        auto linePass = [&](sqlite3* db, bool caller) {
            std::string bodyForm;
            BodyReader one(db);
            std::string read;
            for (size_t c; !givenUp(caller) && (c = nextLineChunk.fetch_add(
                                                    1, std::memory_order_relaxed)) < lineChunks;) {
                const size_t end = std::min(toLine.size(), (c + 1) * lineChunkRows);
                for (size_t i = c * lineChunkRows; i < end; ++i) {
                    const std::string* body = toLine[i].Body;
                    if (!body && one.Read(toLine[i].Id, read))
                        body = &read;
                    if (body) {
                        SearchHit& hit = result.Hits[toLine[i].Hit];
                        SearchFormInto(*body, bodyForm);
                        hit.Matches = FindMatchesInForm(bodyForm, form, options);
                        AddLines(hit, *body);
                    }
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
                auto take = [&](std::int64_t id, int nameCount, int bodyCount,
                                const std::string* body) {
                    while (r < Rows.size() && Rows[r].Id < id)
                        ++r;
                    if (r == Rows.size() || Rows[r].Id != id)
                        return; // gone since the query began
                    const Row& row = Rows[r];
                    found.push_back({id, nameCount, bodyCount, row.Of->Order, &row, body});
                };
                size_t n = 0;
                for (const auto& chunk : counted) {
                    for (const Counted& b : chunk) {
                        for (; n < named.size() && named[n].Id < b.Id; ++n)
                            take(named[n].Id, named[n].Count, 0, nullptr);
                        if (n < named.size() && named[n].Id == b.Id)
                            take(b.Id, named[n++].Count, b.Count, b.Body);
                        else
                            take(b.Id, 0, b.Count, b.Body);
                    }
                }
                for (; n < named.size(); ++n)
                    take(named[n].Id, named[n].Count, 0, nullptr);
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
                    hit.Group = std::string(row.Of->Group());
                    hit.Name = std::string(row.Of->Name());
                    if (found[i].NameCount > 0)
                        for (const TextMatch& t : FindMatchesInForm(row.NameForm, form, options))
                            hit.NameMarks.push_back({t.Column, t.Length});
                    if (found[i].BodyCount > 0)
                        toLine.push_back({found[i].Id, i, found[i].Body});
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
