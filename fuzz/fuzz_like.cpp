// The Like matcher: any pattern either compiles or is refused with error 93, and a compiled one
// answers the same on a text whether it is given as UTF-16 or as the UTF-8 bytes the engine
// hands over.
#include "fuzz/FuzzInput.h"
#include "platform/Errors.h"
#include "platform/db/LikePattern.h"

#include <cstdlib>

using namespace kestrine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte says where the pattern ends and the text begins.
    const fuzz::Split in = fuzz::split(data, size);
    const size_t cut = in.restSize == 0 ? 0 : (in.choice % (in.restSize + 1)) & ~size_t(1);
    const QString pattern = fuzz::utf16(in.rest, cut);
    const QString text = fuzz::utf16(in.rest + cut, in.restSize - cut);
    try {
        const LikePattern like(pattern);
        const bool direct = like.matches(text);
        const QByteArray utf8 = text.toUtf8();
        // Lone surrogates do not survive UTF-8, so only well-formed texts must agree.
        if (QString::fromUtf8(utf8) == text && like.matchesUtf8(utf8.constData(), utf8.size()) != direct)
            std::abort();
        if (like.matchesValue(QVariant()))
            std::abort();
    } catch (const AppError& e) {
        if (e.number != 93)
            std::abort();
    }
    return 0;
}
