#include "passgen/RandomSource.h"

#include <sodium.h>

#include "platform/Errors.h"
#include "platform/Sodium.h"

namespace kestrine {

SystemRandomSource::SystemRandomSource() : ready_(sodiumReady()) { }

quint32 SystemRandomSource::uniform(quint32 upperBound)
{
    if (!ready_)
        throw AppError(ErrInternal, QStringLiteral("Kestrine"),
                       QStringLiteral("The system's random source is not available"));
    return randombytes_uniform(upperBound);
}

}  // namespace kestrine
