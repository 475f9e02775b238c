#include "sync/SealedCopy.h"

#include "platform/Errors.h"
#include "platform/db/DbErrors.h"
#include "platform/db/SealedFile.h"

#include <QFile>
#include <algorithm>
#include <sodium.h>

namespace kestrine {

namespace {

const QString kSource = QStringLiteral("Merge");

AppError refused(const QString& path)
{
    return AppError(
        dberr::WrongPassword, kSource,
        QStringLiteral("The file '%1' could not be opened with the password of the open database: it "
                       "was encrypted with another password. Nothing was merged from it.")
            .arg(path));
}

bool sameKey(const sealed::FileKey& a, const sealed::FileKey& b)
{
    return sodium_memcmp(a.streamKey(), b.streamKey(), 32) == 0
           && sodium_memcmp(a.checkKey(), b.checkKey(), 32) == 0;
}

}  // namespace

CopyOpener::CopyOpener(const QString& databasePath, Ask ask)
    : databasePath_(databasePath), ask_(std::move(ask)), ours_(sealed::rememberedKey(databasePath))
{ }

CopyOpener::~CopyOpener() = default;

std::shared_ptr<const sealed::FileKey> CopyOpener::keyFor(const QString& path, const QString& shown)
{
    if (sealed::saltOfFile(path) == ours_->salt())
        return ours_;
    if (password_.empty()) {
        if (ask_)
            password_ = ask_(shown);
        if (password_.empty())
            throw refused(shown);
        // Only the open database's own password opens a copy for it.
        const bool ours = sameKey(sealed::FileKey(password_, ours_->salt(), ours_->cost()), *ours_);
        if (!ours) {
            password_.wipe();
            throw AppError(dberr::WrongPassword, kSource,
                           QStringLiteral("Not a valid password: it is not the password of the open database "
                                          "'%1'. Nothing was merged from '%2'.")
                               .arg(databasePath_, shown));
        }
    }
    try {
        return sealed::unlockFile(path, password_);
    } catch (const AppError& error) {
        if (error.number == dberr::WrongPassword)
            throw refused(shown);
        throw;
    }
}

Database CopyOpener::open(const QString& path, const QString& shownAs)
{
    const QString shown = shownAs.isEmpty() ? path : shownAs;
    // A plain copy opens as it is; an encrypted one merged into a plain database needs its own
    // password, as any open of it does.
    if (!ours_ || !sealed::isSealedFile(path))
        return Database::open(path, Database::Access::ReadOnly, Database::Integrity::Checked);
    const std::shared_ptr<const sealed::FileKey> key = keyFor(path, shown);
    // The engine opens an encrypted file with the key remembered for its path: this one only for
    // this open, and what was remembered before comes back.
    struct Remembered {
        QString path;
        std::shared_ptr<const sealed::FileKey> before;
        ~Remembered()
        {
            if (before)
                sealed::rememberKey(path, before);
            else
                sealed::forgetKey(path);
        }
    } restore {path, sealed::rememberedKey(path)};
    sealed::rememberKey(path, key);
    try {
        return Database::open(path, Database::Access::ReadOnly, Database::Integrity::Checked);
    } catch (const AppError& error) {
        if (error.number == dberr::WrongPassword)
            throw refused(shown);
        throw;
    }
}

}  // namespace kestrine
