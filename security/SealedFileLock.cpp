#include "security/SealedFileLock.h"

#include "platform/Errors.h"
#include "platform/db/DataControl.h"
#include "platform/db/SealedFile.h"

namespace kestrine {

QString SealedFileLock::encryptedFile() const
{
    if (!closed_.isEmpty())
        return closed_;
    const QString path = data_.DatabaseName();
    return !path.isEmpty() && data_.recordset() && sealed::isSealedFile(path) ? path : QString();
}

void SealedFileLock::databaseClosed()
{
    // The connection, and with it the image in memory, is gone; the key must go too, or the
    // file would open again without its password.
    const QString path = data_.DatabaseName();
    if (path.isEmpty() || !sealed::rememberedKey(path))
        return;
    closed_ = path;
    sealed::forgetKey(path);
}

void SealedFileLock::unlocking(const SecretBytes& password)
{
    const QString path = std::exchange(closed_, QString());
    if (path.isEmpty() || sealed::rememberedKey(path))
        return;  // the login window checked the password against the file and left its key
    // Any failure shows when the file opens without its key.
    ignoreError([&] { sealed::rememberKey(path, sealed::unlockFile(path, password)); });
}

}  // namespace kestrine
