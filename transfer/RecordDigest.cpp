/*
 * Turns lists of texts into 16-byte keyed hashes with libsodium's generichash, so that records can
 * be compared by digest. RecordHasher draws the key and hashes one list at a time, while
 * RecordSequenceDigest starts from the same key and takes in record after record. Digests can be
 * compared only when they come from one hasher, since each draws its own key.
 */
#include "transfer/RecordDigest.h"

#include <sodium.h>

#include "platform/Errors.h"
#include "platform/Sodium.h"

namespace kestrine {

// libsodium takes no output shorter than this minimum, so shrinking the digest array stops the
// build here.
static_assert(sizeof(RecordDigest::bytes) >= crypto_generichash_BYTES_MIN);

RecordHasher::RecordHasher()
{
    static_assert(std::tuple_size_v<decltype(key_)> == crypto_generichash_KEYBYTES);
    if (!sodiumReady())
        throw AppError(ErrInvalidArgument, QStringLiteral("Kestrine"),
                       QStringLiteral("The records cannot be compared: the cryptography library could not "
                                      "start."));
    crypto_generichash_keygen(key_.data());
}

RecordHasher::~RecordHasher()
{
    sodium_memzero(key_.data(), key_.size());
}

namespace {

void addNumber(crypto_generichash_state& state, quint64 number)
{
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(&number), sizeof number);
}

// {"ab", "c"} goes in as 2, 2, ab, 1, c and {"a", "bc"} as 2, 1, a, 2, bc, so they differ although
// the letters are the same. The count in front marks where one record of a sequence ends.
void addFields(crypto_generichash_state& state, std::span<const QString> fields)
{
    addNumber(state, fields.size());
    for (const QString& field : fields) {
        // The length first, so that no two lists of fields run together into the same bytes.
        addNumber(state, quint64(field.size()));
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(field.constData()),
                                  quint64(field.size()) * sizeof(QChar));
    }
}

// Takes the state by value because finishing a state makes it unfit for more input.
RecordDigest finalDigest(crypto_generichash_state state)
{
    RecordDigest digest;
    crypto_generichash_final(&state, digest.bytes.data(), digest.bytes.size());
    sodium_memzero(&state, sizeof state);
    return digest;
}

}  // namespace

RecordDigest RecordHasher::digest(std::span<const QString> fields) const
{
    crypto_generichash_state state;
    crypto_generichash_init(&state, key_.data(), key_.size(), sizeof(RecordDigest::bytes));
    addFields(state, fields);
    return finalDigest(state);
}

struct RecordSequenceDigest::State {
    crypto_generichash_state hash;
};

RecordSequenceDigest::RecordSequenceDigest(const RecordHasher& hasher) : state_(std::make_unique<State>())
{
    crypto_generichash_init(&state_->hash, hasher.key_.data(), hasher.key_.size(), sizeof(RecordDigest::bytes));
}

RecordSequenceDigest::~RecordSequenceDigest()
{
    sodium_memzero(&state_->hash, sizeof state_->hash);
}

void RecordSequenceDigest::add(qint64 line, std::span<const QString> fields)
{
    // With the line hashed too, even a blank line added above a record changes the result.
    addNumber(state_->hash, quint64(line));
    addFields(state_->hash, fields);
}

RecordDigest RecordSequenceDigest::result() const
{
    return finalDigest(state_->hash);  // of a copy: more records may follow
}

}  // namespace kestrine
