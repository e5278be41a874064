#pragma once

// The search's pieces of two and three characters and what each record keeps of them: a
// signature, a few bits for each piece its name and body hold, which a query asks before it
// reads the body. A signature answers "perhaps" for a piece the record lacks now and then, never
// "no" for one it holds; the exact search of the bodies left then makes the answer what a scan
// of every body would give. The pieces most records hold (CommonPieces) are left out: they would
// fill the signatures and tell a query nothing.
//
// The signatures of many records lie side by side (Signatures): records of about as many pieces
// share a number of bits, and each 64 of them a block, a word for each bit, whose bit j is the
// block's record j. A query reads, in each block, the words of its pieces and ANDs them: 64
// records are looked at with a few reads, and a rare word reads little more than a few words for
// each block.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace store::search {

// A query is narrowed by at most this many of its three-character pieces, spread over it; a
// long query would otherwise ask the signatures for pieces enough to cost more than they save.
inline constexpr size_t kMaxQueryPieces = 32;

// A piece of a text in SearchForm as a number: three characters, or two with the bit above
// them set.
using PieceKey = std::uint32_t;

inline PieceKey PieceKeyAt(std::string_view form, size_t at) {
    auto byte = [&](size_t i) { return PieceKey(static_cast<unsigned char>(form[at + i])); };
    return byte(0) << 16 | byte(1) << 8 | byte(2);
}
inline PieceKey PairKeyAt(std::string_view form, size_t at) {
    auto byte = [&](size_t i) { return PieceKey(static_cast<unsigned char>(form[at + i])); };
    return PieceKey(1) << 24 | byte(0) << 8 | byte(1);
}

// The distinct three-character pieces of a text in SearchForm, in order of their keys.
std::vector<PieceKey> PiecesOf(std::string_view form);

// The pieces a query in SearchForm is narrowed by: its two characters, or up to
// kMaxQueryPieces of its three-character pieces spread over it. None for a single character.
std::vector<PieceKey> QueryPieces(std::string_view form);

// The pieces are counted in a few hundred thousand buckets (a piece's bucket: PieceBucket),
// and a record's signature is made of the buckets of its pieces.
inline constexpr size_t kPieceBucketBits = 18;
inline std::uint32_t PieceBucket(PieceKey key) {
    std::uint64_t h = (std::uint64_t(key) + 1) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return std::uint32_t(h >> (64 - kPieceBucketBits));
}

// The buckets most records hold: a piece there tells little of a record, so that signatures
// leave such pieces out and queries do not ask for them. A bucket becomes common once one in
// kCommonShare of the records counted so far (one in kCommonSample of those made signatures of;
// and at least kCommonAtLeast records' worth) have been counted with it, and stays common: a
// signature made before lacks none of its pieces, one made after lacks them, and a query asks for
// neither. Thread-safe.
inline constexpr size_t kCommonShare = 4;
inline constexpr std::uint32_t kCommonAtLeast = 1024;
inline constexpr size_t kCommonSample = 8;
class CommonPieces {
public:
    CommonPieces();
    bool IsCommon(std::uint32_t bucket) const {
        return (m_common[bucket / 64].load(std::memory_order_acquire) >> (bucket % 64) & 1) != 0;
    }
    // One more record, with these buckets, each once.
    void Count(std::span<const std::uint32_t> buckets);

private:
    std::atomic<size_t> m_records{0}; // records made signatures of
    std::atomic<size_t> m_counted{0}; // of them counted
    std::unique_ptr<std::atomic<std::uint32_t>[]> m_counts;
    std::unique_ptr<std::atomic<std::uint64_t>[]> m_common;
};

// A signature has about this many bits for each bucket it holds, and sets up to
// kSignatureBitsPerBucket of them for each (SignatureHashes): a bucket the record lacks then
// passes in about one case out of forty. A record of pieces of its own (text rather than code)
// has no more than kSignatureBitsPerByte bits for each byte of its name and body, and sets fewer
// bits for each bucket, so that its signature still tells something.
inline constexpr size_t kSignatureBitsPerPiece = 8;
inline constexpr size_t kSignatureBitsPerByte = 2;
inline constexpr size_t kSignatureBitsPerBucket = 4;

// The classes of signatures: kSignatureSizes sizes, each about a fifth more than the one before,
// from 64 bits up to 64 Kbit (the records of more than about ten thousand distinct rare pieces
// share it and pass more often), each with one to kSignatureBitsPerBucket bits set for a bucket.
inline constexpr size_t kSignatureSizes = 41;
inline constexpr size_t kSignatureClasses = kSignatureSizes * kSignatureBitsPerBucket;
size_t SignatureBits(size_t signatureClass);
size_t SignatureHashes(size_t signatureClass);
// The class of a signature of this many buckets, for a name and body of this many bytes.
size_t SignatureClass(size_t buckets, size_t formBytes);

// One record's signature: its class and the buckets of its pieces that were not common when
// it was made, each once.
struct Signature {
    std::uint8_t Class = 0;
    std::vector<std::uint32_t> Buckets;
};

// The signature of a record's name and body, both in SearchForm: every piece of two and three
// characters of each, but those `common` holds. Counts the record's buckets there.
Signature SignatureOf(std::string_view nameForm, std::string_view bodyForm, CommonPieces& common);

// The buckets a query's pieces are asked for: those not common, each once.
std::vector<std::uint32_t> QueryBuckets(const std::vector<PieceKey>& pieces,
                                        const CommonPieces& common);

// The bits a bucket may set in a signature of `bits` bits kept in block `block` (the first
// SignatureHashes of them): each block places them its own way, so that records alike do not let
// the same pieces through.
using SignaturePlaces = std::array<std::uint32_t, kSignatureBitsPerBucket>;
inline SignaturePlaces PlacesOf(std::uint32_t bucket, std::uint64_t block, size_t bits) {
    std::uint64_t h = (std::uint64_t(bucket) << 32 | block) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    const auto h1 = std::uint32_t(h >> 32), h2 = std::uint32_t(h) | 1;
    SignaturePlaces places;
    for (size_t i = 0; i < places.size(); ++i)
        places[i] = std::uint32_t((std::uint64_t(std::uint32_t(h1 + i * h2)) * bits) >> 32);
    return places;
}

// The signatures of many records, each in a slot; a slot names its record by a number given.
class Signatures {
public:
    using Slot = std::uint32_t;
    static constexpr Slot kNoSlot = ~Slot(0);

    Slot Add(const Signature& signature, std::int64_t owner);
    void Remove(Slot slot);
    void Clear() { m_classes.clear(); }
    size_t Bytes() const;

    // The owners of every slot that may hold all the buckets (QueryBuckets), in no particular
    // order; of every slot for none.
    std::vector<std::int64_t> MayHold(const std::vector<std::uint32_t>& buckets) const;

private:
    struct Block {
        std::vector<std::uint64_t> Words; // a word for each bit: bit j is slot j's
        std::uint64_t Live = 0;           // the slots in use
        std::array<std::int64_t, 64> Owners{};
    };
    struct Class {
        std::vector<Block> Blocks;
        std::vector<std::uint32_t> Free; // slots no longer used
        size_t Slots = 0;                // made, used or free
    };
    std::vector<Class> m_classes; // by SignatureClass, as many as have been used
};

// A hash of a body's bytes, eight at a time: fast enough to check every body of a notebook at
// each start, and 64 bits, so that two bodies agreeing by chance is not to be expected.
std::uint64_t BodyHash(std::string_view body);

} // namespace store::search
