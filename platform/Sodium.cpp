#include "platform/Sodium.h"

#include <sodium.h>

namespace kestrine {

// libsodium's own check makes later calls cheap, but the static makes the "once" plain and
// thread-safe.
bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}  // namespace kestrine
