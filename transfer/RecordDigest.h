#pragma once
// Keyed hashes of records, so that an import can tell a record it has met before without
// keeping its texts (passwords among them) in memory. The key is random for each hasher and
// never leaves it: without it a digest says nothing about the texts.
#include <QHashFunctions>
#include <QString>
#include <array>
#include <cstring>
#include <memory>
#include <span>

namespace kestrine {

struct RecordDigest {
    std::array<unsigned char, 16> bytes {};
    friend bool operator==(const RecordDigest&, const RecordDigest&) = default;
};

inline size_t qHash(const RecordDigest& digest, size_t seed = 0) noexcept
{
    size_t value = 0;  // the digest is uniformly random already
    std::memcpy(&value, digest.bytes.data(), sizeof value);
    return value ^ seed;
}

class RecordHasher {
public:
    // A fresh random key. Throws AppError when libsodium cannot start.
    RecordHasher();
    ~RecordHasher();  // wipes the key
    RecordHasher(const RecordHasher&) = delete;
    RecordHasher& operator=(const RecordHasher&) = delete;

    // Equal for the same texts in the same order, and only then (a field's end is part of it).
    RecordDigest digest(std::span<const QString> fields) const;

private:
    friend class RecordSequenceDigest;
    std::array<unsigned char, 32> key_ {};
};

// One keyed digest of many records in their order, added one at a time: the same only for the
// same records on the same lines.
class RecordSequenceDigest {
public:
    explicit RecordSequenceDigest(const RecordHasher& hasher);
    ~RecordSequenceDigest();
    RecordSequenceDigest(const RecordSequenceDigest&) = delete;
    RecordSequenceDigest& operator=(const RecordSequenceDigest&) = delete;

    void add(qint64 line, std::span<const QString> fields);
    RecordDigest result() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace kestrine
