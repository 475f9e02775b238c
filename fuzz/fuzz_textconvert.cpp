// The setting-text conversions: any text converts or does not, and a number written as text
// (seven digits, as a single is written) reads back to a number that is written the same way;
// out-of-range numbers are the overflow error, never an undefined conversion (UBSan stops the
// run on one).
#include "fuzz/FuzzInput.h"
#include "platform/Errors.h"
#include "platform/TextConvert.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace kestrine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)textToBoolean(text);
    (void)textToSmallInt(text);
    (void)fromShortDate(text);
    (void)fromShortDate(fuzz::utf16(data, size));
    if (const auto number = textToNumber(text)) {
        try {
            const QString back = numberText(*number);
            const auto again = textToNumber(back);
            if (!again || numberText(*again) != back)
                std::abort();
        } catch (const AppError& e) {
            if (e.number != ErrOverflow)
                std::abort();
        }
    }
    if (size >= sizeof(double)) {
        double value;
        std::memcpy(&value, data, sizeof value);
        try {
            (void)numberText(value);
        } catch (const AppError& e) {
            if (e.number != ErrOverflow)
                std::abort();
        }
    }
    return 0;
}
