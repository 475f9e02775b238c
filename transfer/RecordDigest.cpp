#include "transfer/RecordDigest.h"

#include <sodium.h>

#include "platform/Errors.h"
#include "platform/Sodium.h"

namespace kestrine {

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

RecordDigest RecordHasher::digest(std::span<const QString> fields) const
{
    crypto_generichash_state state;
    crypto_generichash_init(&state, key_.data(), key_.size(), sizeof(RecordDigest::bytes));
    for (const QString& field : fields) {
        // The length first, so that no two lists of fields run together into the same bytes.
        const quint64 length = quint64(field.size());
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(&length), sizeof length);
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(field.constData()),
                                  quint64(field.size()) * sizeof(QChar));
    }
    RecordDigest digest;
    crypto_generichash_final(&state, digest.bytes.data(), digest.bytes.size());
    sodium_memzero(&state, sizeof state);
    return digest;
}

}  // namespace kestrine
