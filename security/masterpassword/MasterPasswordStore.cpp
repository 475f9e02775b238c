#include "security/masterpassword/MasterPasswordStore.h"

#include <optional>

#include "shell/AppState.h"
#include "security/masterpassword/PasswordHash.h"

namespace kestrine {

namespace {

const QString kLoginKey = QStringLiteral("Login");

std::optional<QString> deciphered(const QString& stored, const CipherKeys& keys)
{
    try {
        return FieldCipher(keys).DecryptField(keys.PasswordKey, stored);
    } catch (const AppError&) {
        return std::nullopt;
    }
}

}  // namespace

MasterPasswordStore::MasterPasswordStore(AppState& state) : state_(state) { }

MasterPasswordStore::Form MasterPasswordStore::form() const
{
    const QString& stored = state_.masterPassword.stored;
    if (stored.isEmpty())
        return Form::None;
    if (passwordhash::looksLikeHash(stored))
        return passwordhash::isWellFormed(stored) && passwordhash::withinLimits(stored) ? Form::Hash
                                                                                        : Form::Unreadable;
    // Every older value was written as one plain text.
    if (!state_.masterPassword.plainText)
        return Form::Unreadable;
    return deciphered(stored, state_.cipherKeys) ? Form::Enciphered : Form::Unreadable;
}

bool MasterPasswordStore::isSet() const
{
    return state_.masterPassword.isSet();
}

bool MasterPasswordStore::matches(const QString& typed) const
{
    return snapshot().matches(typed);
}

MasterPasswordStore::Snapshot MasterPasswordStore::snapshot() const
{
    return {form(), state_.masterPassword.stored, state_.cipherKeys};
}

bool MasterPasswordStore::Snapshot::matches(const QString& typed) const
{
    switch (form) {
    case Form::Hash: return passwordhash::verify(stored, typed);
    case Form::Enciphered: return deciphered(stored, keys) == typed;
    case Form::None:
    case Form::Unreadable: break;
    }
    return false;
}

bool MasterPasswordStore::verifyLogin(const QString& typed)
{
    if (!matches(typed))
        return false;
    loggedIn(typed);
    return true;
}

void MasterPasswordStore::loggedIn(const QString& typed)
{
    // When the write fails the older form still opens the program; the next login tries again.
    if (form() == Form::Enciphered)
        save(typed);
}

bool MasterPasswordStore::save(const QString& password)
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
    if (!state_.settings.SaveSetting(kSettings, kLoginKey, stored))
        return false;
    state_.masterPassword = {stored, true};
    return true;
}

}  // namespace kestrine
