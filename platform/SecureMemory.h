#pragma once
// Secrets in memory of their own: allocated by libsodium with guard pages and locked in RAM (so
// they are never swapped out), and wiped before the memory goes back.
#include <cstddef>

namespace kestrine {

class SecureBytes {
public:
    // Throws AppError (7, out of memory) when libsodium cannot start or give the memory.
    explicit SecureBytes(std::size_t size);
    ~SecureBytes();
    SecureBytes(const SecureBytes&) = delete;
    SecureBytes& operator=(const SecureBytes&) = delete;

    unsigned char* data() { return data_; }
    const unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace kestrine
