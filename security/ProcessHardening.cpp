#include "security/ProcessHardening.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#include <sys/resource.h>
#endif

namespace kestrine {

void keepSecretsOutOfDumps()
{
#ifdef Q_OS_LINUX
    // Neither call fails for a process lowering its own limits; there is nothing to tell.
    const rlimit noCore {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}

}  // namespace kestrine
