#include "security/masterpassword/PasswordHash.h"

#include <QRegularExpression>
#include <optional>
#include <sodium.h>

#include "platform/Errors.h"
#include "platform/Sodium.h"

namespace kestrine::passwordhash {

namespace {

constexpr int kErrOutOfMemory = ErrOutOfMemory;

}  // namespace

QString hash(const QString& password)
{
    if (!sodiumReady())
        throw AppError(kErrOutOfMemory, QStringLiteral("Kestrine"),
                       QStringLiteral("The password hash library could not be started."));
    return hash(SecretBytes::fromText(password));
}

QString hash(const SecretBytes& password)
{
    if (!sodiumReady())
        throw AppError(kErrOutOfMemory, QStringLiteral("Kestrine"),
                       QStringLiteral("The password hash library could not be started."));
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.chars(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw AppError(kErrOutOfMemory, QStringLiteral("Kestrine"), QStringLiteral("Out of memory"));
    return QString::fromLatin1(out);
}

namespace {

// The text as the C string libsodium reads, or nothing when it cannot be one.
std::optional<QByteArray> hashBytes(const QString& hashText)
{
    if (!sodiumReady() || !looksLikeHash(hashText))
        return std::nullopt;
    const QByteArray bytes = hashText.toLatin1();
    if (bytes.size() >= crypto_pwhash_STRBYTES || hashText != QString::fromLatin1(bytes))
        return std::nullopt;
    return bytes;
}

}  // namespace

bool verify(const QString& hashText, const QString& password)
{
    if (!sodiumReady())
        return false;
    return verify(hashText, SecretBytes::fromText(password));
}

bool verify(const QString& hashText, const SecretBytes& password)
{
    const std::optional<QByteArray> stored = hashBytes(hashText);
    if (!stored || !withinLimits(hashText))
        return false;
    return crypto_pwhash_str_verify(stored->constData(), password.chars(), password.size()) == 0;
}

bool isWellFormed(const QString& hashText)
{
    const std::optional<QByteArray> stored = hashBytes(hashText);
    // Any limits will do (an older hash may have others); -1 means it is no hash at all.
    if (!stored
        || crypto_pwhash_str_needs_rehash(stored->constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
               == -1)
        return false;
    // The hash proper is 32 bytes as we and the other common tools write it; a shorter one still
    // reads, but is what is left of a truncated value.
    constexpr qsizetype kHashChars = (32 * 4 + 2) / 3;  // unpadded Base64
    return stored->size() - stored->lastIndexOf('$') - 1 >= kHashChars;
}

bool withinLimits(const QString& hashText)
{
    // Memory in KiB and passes, as the string names them; more digits than any limit has are
    // beyond it.
    static const QRegularExpression costs(
        QStringLiteral("^\\$argon2id\\$(?:v=\\d+\\$)?m=(\\d{1,10}),t=(\\d{1,10}),p=\\d{1,10}\\$"));
    const QRegularExpressionMatch match = costs.match(hashText);
    if (!match.hasMatch())
        return false;
    constexpr quint64 kMaxMemory = crypto_pwhash_MEMLIMIT_SENSITIVE / 1024;
    constexpr quint64 kMaxWork = kMaxMemory * crypto_pwhash_OPSLIMIT_SENSITIVE;
    const quint64 memory = match.captured(1).toULongLong();
    const quint64 passes = match.captured(2).toULongLong();
    return memory <= kMaxMemory && memory * passes <= kMaxWork;
}

bool looksLikeHash(const QString& stored)
{
    return stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX));
}

}  // namespace kestrine::passwordhash
