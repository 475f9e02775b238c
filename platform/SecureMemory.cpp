#include "platform/SecureMemory.h"

#include <sodium.h>

#include "platform/Errors.h"
#include "platform/Sodium.h"

namespace kestrine {

SecureBytes::SecureBytes(std::size_t size) : size_(size)
{
    if (sodiumReady())
        data_ = static_cast<unsigned char*>(sodium_malloc(size == 0 ? 1 : size));
    if (!data_)
        throw AppError(ErrOutOfMemory, QStringLiteral("Kestrine"),
                       QStringLiteral("Out of memory: no protected memory for a secret."));
}

SecureBytes::~SecureBytes()
{
    // sodium_free wipes the memory before it unlocks and releases it.
    sodium_free(data_);
}

}  // namespace kestrine
