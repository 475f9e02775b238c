#pragma once
// Another copy of the open database, opened for a merge. A copy of an encrypted database is
// merged only when it opens under the open database's own password: with that database's key
// when the copy was sealed under it (copies of the same file keep its salt), else with a key
// derived for the copy's own salt from that password, which the user is asked for once per
// merge and which stays only in guarded memory until the merge is done. A copy that the password
// does not open is refused by name, before anything is written. Widget-free.
#include <QString>
#include <functional>
#include <memory>

#include "platform/Sodium.h"
#include "platform/db/Database.h"

namespace kestrine {

namespace sealed {
class FileKey;
}

class CopyOpener {
public:
    // Asks for the open database's password, to open the copy named; empty when none is given.
    using Ask = std::function<SecretBytes(const QString& copy)>;

    // `databasePath` is the open database the copies are merged into.
    CopyOpener(const QString& databasePath, Ask ask = {});
    ~CopyOpener();
    CopyOpener(const CopyOpener&) = delete;
    CopyOpener& operator=(const CopyOpener&) = delete;

    // The copy at `path`, read-only and checked. Throws AppError: a copy encrypted under another
    // password (or when no password was given) with a text that names it, as `shownAs` when the
    // copy is read under a name of our own.
    Database open(const QString& path, const QString& shownAs = {});

private:
    std::shared_ptr<const sealed::FileKey> keyFor(const QString& path, const QString& shown);

    QString databasePath_;
    Ask ask_;
    std::shared_ptr<const sealed::FileKey> ours_;
    SecretBytes password_;
};

}  // namespace kestrine
