#pragma once
// libsodium, started once for the whole run before its first use; and the memory that secrets
// live in while the program needs them.
#include <QStringView>
#include <cstddef>

namespace kestrine {

// Whether libsodium could start; false leaves its random numbers and hashes unusable.
bool sodiumReady();

// A secret's bytes (a password as UTF-8, a key) in memory of libsodium's own: guarded by
// inaccessible pages, kept out of swap where the system allows, and wiped when it goes. It is
// moved, never copied, so no second copy is left behind in ordinary memory.
class SecretBytes {
public:
    SecretBytes() = default;
    // `size` zero bytes. Throws AppError (out of memory) when the memory cannot be had.
    explicit SecretBytes(std::size_t size);
    // The text as UTF-8, encoded straight into the guarded memory.
    static SecretBytes fromText(QStringView text);
    ~SecretBytes();
    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;

    unsigned char* data() { return data_; }
    const unsigned char* data() const { return data_; }
    // Never null: an empty secret reads as "", which the C functions it goes to expect.
    const char* chars() const { return data_ ? reinterpret_cast<const char*>(data_) : ""; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Same length and bytes, compared in a time that does not depend on where they differ.
    bool equals(const SecretBytes& other) const;
    // Wiped and given back now; empty afterwards.
    void wipe();

private:
    unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace kestrine
