/*
 * Narrows a search down to the records that may match, without reading their bodies. SignatureOf
 * cuts a record's name and body into overlapping pieces of two and three bytes, maps them to
 * buckets and drops those CommonPieces has marked common; Signatures::Add then sets bits for the
 * rest. A query takes the same path through QueryPieces and QueryBuckets to MayHold, so both sides
 * must derive keys, buckets and places alike. The answer can name records that do not match, which
 * the bodies themselves must settle. BodyHash stands apart and fingerprints a body's bytes.
 */
#include "store/search_index_pieces.h"

#include <array>
#include <cmath>
#include <cstring>

namespace store::search {

// The distinct three-byte pieces in key order, not text order; a form of n bytes has at most n -
// 2, and one under three bytes has none.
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

// A two-byte form is looked up by its pair, which SignatureOf also records. A shorter one gives no
// pieces, and so rules out no record in MayHold.
std::vector<PieceKey> QueryPieces(std::string_view form) {
    if (form.size() == 2)
        return {PairKeyAt(form, 0)};
    const std::vector<PieceKey> all = PiecesOf(form);
    std::vector<PieceKey> pieces;
    const size_t take = std::min(all.size(), kMaxQueryPieces);
    // Taking 4 of 10 picks indexes 0, 3, 6 and 9; a take of 1 is handled apart, as take - 1 would
    // divide by zero.
    for (size_t k = 0; k < take; ++k) // spread over them, the first and the last among them
        pieces.push_back(all[take == 1 ? 0 : k * (all.size() - 1) / (take - 1)]);
    return pieces;
}

CommonPieces::CommonPieces()
    : m_counts(new std::atomic<std::uint32_t>[size_t(1) << kPieceBucketBits]()),
      m_common(new std::atomic<std::uint64_t>[(size_t(1) << kPieceBucketBits) / 64]()) {}

// Expects each bucket once per record, or a repeated piece would count as several records. Marks
// are only ever set, so a bucket once common stays so even as the threshold grows.
void CommonPieces::Count(std::span<const std::uint32_t> buckets) {
    // Every kCommonSample-th record is counted: as good a measure, at a fraction of the cost.
    if (m_records.fetch_add(1, std::memory_order_relaxed) % kCommonSample != 0)
        return;
    const size_t counted = m_counted.fetch_add(1, std::memory_order_relaxed) + 1;
    // The floor is divided by the sampling rate because m_counts holds sampled records only.
    const auto at =
        std::uint32_t(std::max<size_t>(kCommonAtLeast / kCommonSample, counted / kCommonShare));
    // A common bucket is counted no more: the buckets most records hold would otherwise be
    // written by every thread for every record.
    for (const std::uint32_t b : buckets)
        if (!IsCommon(b) && m_counts[b].fetch_add(1, std::memory_order_relaxed) + 1 >= at)
            m_common[b / 64].fetch_or(std::uint64_t(1) << (b % 64), std::memory_order_release);
}

namespace {

// Signature sizes in bits, four steps to each doubling: 64, 76, 91, 108, 128 and so on. They
// ascend, as the binary search in SignatureClass requires.
const std::array<std::uint32_t, kSignatureSizes>& ClassBits() {
    static const auto bits = [] {
        std::array<std::uint32_t, kSignatureSizes> b{};
        for (size_t c = 0; c < b.size(); ++c)
            b[c] = std::uint32_t(std::lround(64 * std::pow(2.0, double(c) / 4)));
        return b;
    }();
    return bits;
}

} // namespace

size_t SignatureBits(size_t signatureClass) {
    return ClassBits()[signatureClass / kSignatureBitsPerBucket];
}

size_t SignatureHashes(size_t signatureClass) {
    return signatureClass % kSignatureBitsPerBucket + 1;
}

// Packs the index of the size and the number of hashes less one into a single number, which
// SignatureBits and SignatureHashes take apart again. SignatureOf keeps it in eight bits, so the
// number of classes must fit there.
size_t SignatureClass(size_t buckets, size_t formBytes) {
    const auto& sizes = ClassBits();
    const std::uint64_t wanted = std::min(std::uint64_t(buckets) * kSignatureBitsPerPiece,
                                          std::uint64_t(formBytes) * kSignatureBitsPerByte);
    // The first size that is large enough: 100 wanted bits give 108. Beyond the largest size the
    // last one is used and simply fills more densely.
    const auto at = std::lower_bound(sizes.begin(), sizes.end(), wanted);
    const size_t size = at == sizes.end() ? sizes.size() - 1 : size_t(at - sizes.begin());
    // As many bits for a bucket as fill about half of the signature's bits.
    const double perBucket = double(sizes[size]) / double(std::max<size_t>(buckets, 1));
    // With 128 bits for 32 buckets there are 4 bits for each, and 0.69 * 4 = 2.76 rounds to 3
    // hashes, if the upper limit allows it.
    const auto hashes =
        std::clamp<long>(std::lround(0.69 * perBucket), 1, long(kSignatureBitsPerBucket));
    return size * kSignatureBitsPerBucket + size_t(hashes) - 1;
}

Signature SignatureOf(std::string_view nameForm, std::string_view bodyForm, CommonPieces& common) {
    // The buckets seen, each once: a bitmap small enough for the processor's nearest cache,
    // cleared again by the list of those set.
    thread_local std::vector<std::uint64_t> seen((size_t(1) << kPieceBucketBits) / 64);
    thread_local std::vector<std::uint32_t> held;
    // Each position adds at most two pieces, and the unconditional write in add needs one place
    // past the last bucket kept.
    if (const size_t most = 2 * (nameForm.size() + bodyForm.size()) + 2; held.size() < most)
        held.resize(most);
    size_t count = 0;
    // Written whether seen or not, the count moved on only for a bucket not seen before: no
    // branch to guess wrong on every other piece.
    auto add = [&](PieceKey key) {
        const std::uint32_t b = PieceBucket(key);
        std::uint64_t& word = seen[b / 64];
        const std::uint64_t bit = std::uint64_t(1) << (b % 64);
        held[count] = b;
        count += (word & bit) == 0;
        word |= bit;
    };
    // Name and body are cut separately, so no piece spans the two. "abcd" gives three pairs and
    // two triples.
    for (const std::string_view form : {nameForm, bodyForm}) {
        for (size_t i = 0; i + 2 <= form.size(); ++i) {
            add(PairKeyAt(form, i));
            if (i + 3 <= form.size())
                add(PieceKeyAt(form, i));
        }
    }
    const std::span<const std::uint32_t> buckets(held.data(), count);
    // Every bit set has its bucket in the list, so zeroing these words leaves the bitmap empty for
    // this thread's next call.
    for (const std::uint32_t b : buckets)
        seen[b / 64] = 0;
    Signature s;
    for (const std::uint32_t b : buckets)
        if (!common.IsCommon(b))
            s.Buckets.push_back(b);
    common.Count(buckets);
    s.Class = std::uint8_t(SignatureClass(s.Buckets.size(), nameForm.size() + bodyForm.size()));
    return s;
}

// Common buckets must be left out here too: signatures made after a bucket became common lack it,
// and asking for it would wrongly exclude their records.
std::vector<std::uint32_t> QueryBuckets(const std::vector<PieceKey>& pieces,
                                        const CommonPieces& common) {
    std::vector<std::uint32_t> buckets;
    for (const PieceKey key : pieces)
        if (const std::uint32_t b = PieceBucket(key); !common.IsCommon(b))
            buckets.push_back(b);
    std::sort(buckets.begin(), buckets.end());
    buckets.erase(std::unique(buckets.begin(), buckets.end()), buckets.end());
    return buckets;
}

// Records of one class share blocks of 64, where each word holds one bit position for all 64
// records. Index 130 is bit 2 of block 2; in class 3 its slot is 3 << 24 | 130.
Signatures::Slot Signatures::Add(const Signature& signature, std::int64_t owner) {
    if (m_classes.size() <= signature.Class)
        m_classes.resize(size_t(signature.Class) + 1);
    Class& c = m_classes[signature.Class];
    const size_t bits = SignatureBits(signature.Class);
    const size_t hashes = SignatureHashes(signature.Class);
    std::uint32_t index;
    // A freed index can be reused without clearing, since Remove has wiped its bit from every
    // word.
    if (!c.Free.empty()) {
        index = c.Free.back();
        c.Free.pop_back();
    } else {
        index = std::uint32_t(c.Slots++);
        if (index % 64 == 0) {
            c.Blocks.emplace_back();
            c.Blocks.back().Words.assign(bits, 0);
        }
    }
    const size_t block = index / 64;
    Block& b = c.Blocks[block];
    const std::uint64_t mask = std::uint64_t(1) << (index % 64);
    for (const std::uint32_t bucket : signature.Buckets) {
        const SignaturePlaces places = PlacesOf(bucket, block, bits);
        for (size_t h = 0; h < hashes; ++h)
            b.Words[places[h]] |= mask;
    }
    b.Live |= mask;
    b.Owners[index % 64] = owner;
    return Slot(signature.Class) << 24 | index;
}

void Signatures::Remove(Slot slot) {
    if (slot == kNoSlot || (slot >> 24) >= m_classes.size())
        return;
    Class& c = m_classes[slot >> 24];
    const std::uint32_t index = slot & 0xFFFFFF;
    if (index >= c.Slots)
        return;
    Block& b = c.Blocks[index / 64];
    const std::uint64_t keep = ~(std::uint64_t(1) << (index % 64));
    // A slot already removed must not enter Free again, or two later records would be given the
    // same index.
    if ((b.Live & ~keep) == 0)
        return;
    for (std::uint64_t& word : b.Words)
        word &= keep;
    b.Live &= keep;
    c.Free.push_back(index);
}

size_t Signatures::Bytes() const {
    size_t bytes = 0;
    for (const Class& c : m_classes) {
        bytes += c.Blocks.capacity() * sizeof(Block) + c.Free.capacity() * 4;
        for (const Block& b : c.Blocks)
            bytes += b.Words.capacity() * 8;
    }
    return bytes;
}

// Tests 64 records at a time: a record's bit survives only if it is set at every place of every
// bucket. With no buckets, all live owners are returned.
std::vector<std::int64_t> Signatures::MayHold(const std::vector<std::uint32_t>& buckets) const {
    std::vector<std::int64_t> owners;
    for (size_t k = 0; k < m_classes.size(); ++k) {
        const Class& c = m_classes[k];
        const size_t bits = SignatureBits(k), hashes = SignatureHashes(k);
        for (size_t block = 0; block < c.Blocks.size(); ++block) {
            const Block& b = c.Blocks[block];
            std::uint64_t may = b.Live;
            for (size_t i = 0; may != 0 && i < buckets.size(); ++i) {
                // The block number takes part in the places, so it must be the same one Add used.
                const SignaturePlaces places = PlacesOf(buckets[i], block, bits);
                for (size_t h = 0; h < hashes; ++h)
                    may &= b.Words[places[h]];
            }
            // Takes the lowest set bit as the owner's index, then clears it with may &= may - 1.
            for (; may != 0; may &= may - 1)
                owners.push_back(b.Owners[size_t(__builtin_ctzll(may))]);
        }
    }
    return owners;
}

// A hash of a body's bytes, eight at a time: fast enough to check every body of a notebook at
// each start, and 64 bits, so that two bodies agreeing by chance is not to be expected.
std::uint64_t BodyHash(std::string_view body) {
    // The cache stores these hashes, so changing a constant or a step makes unchanged bodies look
    // different from their stored values.
    constexpr std::uint64_t k1 = 0x9E3779B97F4A7C15ull, k2 = 0xC2B2AE3D27D4EB4Full;
    auto mix = [](std::uint64_t h, std::uint64_t w) {
        h ^= w * k2;
        h = (h << 31) | (h >> 33);
        return h * k1;
    };
    // The length seeds the hash, which tells apart bodies that differ only in trailing zero bytes,
    // as the tail is padded with zeros.
    std::uint64_t h = k1 ^ body.size();
    size_t i = 0;
    for (; i + 8 <= body.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, body.data() + i, 8);
        h = mix(h, w);
    }
    // An 11-byte body is one full word and a tail of 3 bytes; a length divisible by eight still
    // mixes in a zero tail.
    std::uint64_t tail = 0;
    if (i < body.size()) // an empty body's data may be null
        std::memcpy(&tail, body.data() + i, body.size() - i);
    h = mix(h, tail);
    h ^= h >> 29;
    h *= k2;
    return h ^ (h >> 32);
}

} // namespace store::search
