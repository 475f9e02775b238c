/*
 * Keeps the master password as one stored text and classifies that text before comparing anything
 * with it. form() tells a hash from the older enciphered form, from no password and from an
 * unreadable value; snapshot() bundles that verdict with what matches() needs. After a successful
 * login, loggedIn() replaces the older form by a hash. Saving and removing both end in write(),
 * which keeps the settings and the shared state in step.
 */
#include "security/masterpassword/MasterPasswordStore.h"

#include <optional>
#include <sodium.h>

#include "platform/Errors.h"
#include "security/masterpassword/PasswordHash.h"
#include "shell/CRegSettings.h"

namespace kestrine {

namespace {

const QString kLoginKey = QStringLiteral("Login");

std::optional<QString> deciphered(const QString& stored, const CipherKeys& keys)
{
    // A value that cannot be deciphered becomes an empty result, which lets form() report
    // Unreadable instead of throwing.
    try {
        return FieldCipher(keys).DecryptField(keys.PasswordKey, stored);
    } catch (const AppError&) {
        return std::nullopt;
    }
}

}  // namespace

MasterPasswordState readMasterPasswordState(const CRegSettings& settings)
{
    const auto login = settings.GetWrittenSetting(kSettings, kLoginKey);
    // A missing value counts as plain text with nothing in it, so form() answers None and not
    // Unreadable.
    return {login ? login->text : QString(), !login || login->plainText};
}

MasterPasswordStore::MasterPasswordStore(const CRegSettings& settings, MasterPasswordState& state,
                                         const CipherKeys& keys)
    : settings_(&settings), state_(&state), keys_(&keys)
{ }

MasterPasswordStore::Form MasterPasswordStore::form() const
{
    const QString& stored = state_->stored;
    if (stored.isEmpty())
        return Form::None;
    // The hash test comes first: a damaged hash, or one beyond the limits, is Unreadable and is
    // never tried as an enciphered value.
    if (passwordhash::looksLikeHash(stored))
        return passwordhash::isWellFormed(stored) && passwordhash::withinLimits(stored) ? Form::Hash
                                                                                        : Form::Unreadable;
    // Every older value was written as one plain text.
    if (!state_->plainText)
        return Form::Unreadable;
    return deciphered(stored, *keys_) ? Form::Enciphered : Form::Unreadable;
}

bool MasterPasswordStore::isSet() const
{
    return state_->isSet();
}

bool MasterPasswordStore::matches(const QString& typed) const
{
    return snapshot().matches(typed);
}

bool MasterPasswordStore::matches(const SecretBytes& typed) const
{
    return snapshot().matches(typed);
}

MasterPasswordStore::Snapshot MasterPasswordStore::snapshot() const
{
    return {form(), state_->stored, *keys_};
}

bool MasterPasswordStore::Snapshot::matches(const QString& typed) const
{
    try {
        return matches(SecretBytes::fromText(typed));
    } catch (const AppError&) {
        return false;
    }
}

bool MasterPasswordStore::Snapshot::matches(const SecretBytes& typed) const
{
    switch (form) {
    case Form::Hash: return passwordhash::verify(stored, typed);
    case Form::Enciphered: {
        std::optional<QString> clear = deciphered(stored, keys);
        if (!clear)
            return false;
        // The older form gives the password back in clear: compared as bytes, then wiped.
        bool same = false;
        try {
            same = SecretBytes::fromText(*clear).equals(typed);
        } catch (const AppError&) { }
        // This runs even if the conversion above threw. size() counts QChars of two bytes, so a
        // text of 8 needs 16 bytes wiped.
        if (!clear->isEmpty())
            sodium_memzero(clear->data(), size_t(clear->size()) * sizeof(QChar));
        return same;
    }
    // With no password stored, even an empty entry does not match.
    case Form::None:
    case Form::Unreadable: break;
    }
    return false;
}

bool MasterPasswordStore::verifyLogin(const QString& typed)
{
    try {
        return verifyLogin(SecretBytes::fromText(typed));
    } catch (const AppError&) {
        return false;
    }
}

bool MasterPasswordStore::verifyLogin(const SecretBytes& typed)
{
    if (!matches(typed))
        return false;
    loggedIn(typed);
    return true;
}

void MasterPasswordStore::loggedIn(const QString& typed)
{
    try {
        loggedIn(SecretBytes::fromText(typed));
    } catch (const AppError&) { }
}

// The typed password is not checked again here, and it may become the stored one, so call this
// only after a match.
void MasterPasswordStore::loggedIn(const SecretBytes& typed)
{
    // When the write fails the older form still opens the program; the next login tries again.
    if (form() == Form::Enciphered)
        save(typed);
}

bool MasterPasswordStore::save(const QString& password)
{
    try {
        return save(SecretBytes::fromText(password));
    } catch (const AppError&) {
        return false;
    }
}

bool MasterPasswordStore::save(const SecretBytes& password)
{
    QString stored;
    try {
        stored = passwordhash::hash(password);
    } catch (const AppError&) {
        return false;
    }
    return write(stored);
}

bool MasterPasswordStore::remove()
{
    return write(QString());
}

bool MasterPasswordStore::write(const QString& stored)
{
    // Settings first, state second: a failed write leaves the state describing what it did before.
    if (!settings_->SaveSetting(kSettings, kLoginKey, stored))
        return false;
    *state_ = {stored, true};
    return true;
}

}  // namespace kestrine
