// The field cipher both ways: enciphering any text either refuses with the documented errors or
// gives a text of the same length that deciphers back to it; deciphering any stored text
// either refuses or gives a text of the same length. Nothing else may happen.
#include "fuzz/FuzzInput.h"
#include "platform/Errors.h"
#include "records/cipher/FieldCipher.h"

#include <cstdlib>

using namespace kestrine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::Split in = fuzz::split(data, size);
    const QString text = fuzz::utf16(in.rest, in.restSize);
    const FieldCipher cipher;
    const quint8 key = (in.choice & 1) ? cipher.keys().PasswordKey : cipher.keys().LoginNameKey;

    try {
        const QString stored = cipher.EncryptField(key, text);
        if (stored.size() != text.size() || cipher.whyNotEncipherable(key, text))
            std::abort();
        if (cipher.DecryptField(key, stored) != text)
            std::abort();
    } catch (const AppError& e) {
        if (e.number != ErrInvalidArgument && e.number != ErrOverflow)
            std::abort();
        if (e.number == ErrInvalidArgument && !cipher.whyNotEncipherable(key, text))
            std::abort();
    }
    try {
        if (cipher.DecryptField(key, text).size() != text.size())
            std::abort();
    } catch (const AppError& e) {
        if (e.number != ErrInvalidArgument && e.number != ErrOverflow)
            std::abort();
    }
    return 0;
}
