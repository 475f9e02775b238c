#include "platform/Sodium.h"

#include <QStringEncoder>
#include <sodium.h>
#include <utility>

#include "platform/Errors.h"

namespace kestrine {

// libsodium's own check makes later calls cheap, but the static makes the "once" plain and
// thread-safe.
bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

SecretBytes::SecretBytes(std::size_t size)
{
    // One byte at least, so that an empty secret has memory of its own like any other.
    void* memory = sodiumReady() ? sodium_malloc(size == 0 ? 1 : size) : nullptr;
    if (!memory)
        throw AppError(ErrOutOfMemory, QStringLiteral("Kestrine"), QStringLiteral("Out of memory"));
    data_ = static_cast<unsigned char*>(memory);
    size_ = size;
    sodium_memzero(data_, size == 0 ? 1 : size);
}

SecretBytes SecretBytes::fromText(QStringView text)
{
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    SecretBytes bytes(std::size_t(utf8.requiredSpace(text.size())));
    char* out = reinterpret_cast<char*>(bytes.data_);
    bytes.size_ = std::size_t(utf8.appendToBuffer(out, text) - out);
    return bytes;
}

SecretBytes::~SecretBytes()
{
    wipe();
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0))
{ }

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept
{
    if (this != &other) {
        wipe();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

bool SecretBytes::equals(const SecretBytes& other) const
{
    if (size_ != other.size_)
        return false;
    return size_ == 0 || sodium_memcmp(data_, other.data_, size_) == 0;
}

void SecretBytes::wipe()
{
    // sodium_free wipes the memory before it gives it back.
    if (data_)
        sodium_free(data_);
    data_ = nullptr;
    size_ = 0;
}

}  // namespace kestrine
