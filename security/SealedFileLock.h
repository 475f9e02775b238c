#pragma once
// The lock of an encrypted database: the file's key goes with the lock, so that nothing in
// memory opens the file while the program is locked, and the password that unlocks is checked
// against the file itself, which needs no stored master password.
#include <QString>

#include "security/SessionLock.h"

namespace kestrine {

class DataControl;

class SealedFileLock : public LockHook {
public:
    explicit SealedFileLock(DataControl& data) : data_(data) { }

    QString encryptedFile() const override;
    void databaseClosed() override;
    void unlocking(const SecretBytes& password) override;

private:
    DataControl& data_;
    QString closed_;  // the encrypted file the lock closed, until the unlock
};

}  // namespace kestrine
