#pragma once
// Encrypted copies of a database for the merge tests: a plain file made with syncfiles::File,
// encrypted in place under a password, and read back in clear. Keys cost next to nothing.
#include <QFile>
#include <QString>
#include <memory>

#include "platform/db/SealedFile.h"

namespace sealedcopies {

using kestrine::sealed::FileKey;

// For one test: new keys are cheap to derive.
struct CheapKeys {
    CheapKeys() { kestrine::sealed::setCostForTests(kestrine::sealed::KeyCost {1, 64 * 1024}); }
    ~CheapKeys() { kestrine::sealed::setCostForTests(std::nullopt); }
    CheapKeys(const CheapKeys&) = delete;
    CheapKeys& operator=(const CheapKeys&) = delete;
};

// The plain database at `path` encrypted in place under `key`.
inline void seal(const QString& path, const FileKey& key)
{
    kestrine::sealed::encryptInPlace(path, key);
}

// A clear copy of the encrypted file at `path`, at `clear` (replaced), opened with `password`.
inline QString readBack(const QString& path, const QString& password, const QString& clear)
{
    QFile::remove(clear);
    if (!QFile::copy(path, clear))
        qFatal("cannot copy %s", qPrintable(path));
    kestrine::sealed::decryptInPlace(
        clear, *kestrine::sealed::unlockFile(path, kestrine::SecretBytes::fromText(password)));
    return clear;
}

}  // namespace sealedcopies
