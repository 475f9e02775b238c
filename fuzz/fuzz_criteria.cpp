// The find criteria parser: any text is either one of the seven fields with a compiled pattern
// or refused with 3077, 3070 or 93.
#include "fuzz/FuzzInput.h"
#include "platform/Errors.h"
#include "platform/db/FindCriteria.h"

#include <cstdlib>

using namespace kestrine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Both as UTF-16 and as Latin-1, so short ASCII seeds reach the parser's shapes quickly.
    const QString texts[] = {fuzz::utf16(data, size),
                             QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size))};
    for (const QString& criteria : texts) {
        try {
            const FindCriteria c = FindCriteria::parse(criteria);
            if (c.fieldIndex < 0 || c.fieldIndex >= 7 || c.field.isEmpty())
                std::abort();
        } catch (const AppError& e) {
            if (e.number != 3077 && e.number != 3070 && e.number != 93)
                std::abort();
        }
    }
    return 0;
}
