#include "sync/ConflictedCopies.h"

#include "platform/Errors.h"
#include "platform/SameFile.h"
#include "platform/db/Database.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace kestrine {

bool isConflictedCopy(const QString& dbName, const QString& fileName)
{
    const QFileInfo db(dbName);
    const QString base = QRegularExpression::escape(db.completeBaseName());
    const QString suffix = db.suffix().isEmpty()
                               ? QString()
                               : QStringLiteral("\\.") + QRegularExpression::escape(db.suffix());
    static const QString kDate = QStringLiteral("\\d{4}-?\\d{2}-?\\d{2}");
    const QStringList patterns {
        // Syncthing: Travik.sync-conflict-20261231-173052-ABCDEFG.mdb
        QStringLiteral("%1\\.sync-conflict-\\d{8}-\\d{6}-[A-Z0-9]+%2").arg(base, suffix),
        // Nextcloud: Travik (conflicted copy 2026-12-31 173052).mdb
        QStringLiteral("%1 \\(conflicted copy %3 [0-9-]+\\)%2").arg(base, suffix, kDate),
        // Dropbox: Travik (Ann's conflicted copy 2026-12-31).mdb, also "(1)" after the date
        QStringLiteral("%1 \\(.+'s conflicted copy %3(?: \\(\\d+\\))?\\)%2").arg(base, suffix, kDate),
    };
    for (const QString& pattern : patterns) {
        const QRegularExpression re(QRegularExpression::anchoredPattern(pattern),
                                    QRegularExpression::UseUnicodePropertiesOption);
        if (re.match(fileName).hasMatch())
            return true;
    }
    return false;
}

QStringList findConflictedCopies(const QString& dbPath)
{
    const QFileInfo db(dbPath);
    QStringList found;
    // One listing, filtered on the name's start: nothing more is read when there is none.
    const QStringList names = db.absoluteDir().entryList({db.completeBaseName() + QLatin1Char('*')},
                                                         QDir::Files, QDir::Name);
    for (const QString& name : names)
        if (isConflictedCopy(db.fileName(), name))
            found << db.absoluteDir().filePath(name);
    return found;
}

QString mergedCopiesFolder(const QString& dbPath)
{
    return QFileInfo(dbPath).absoluteDir().filePath(QStringLiteral("Merged copies"));
}

namespace {

// A free name in the folder for the moved copy: its own, or with a number before the ending.
QString freeName(const QDir& folder, const QString& name)
{
    QString candidate = folder.filePath(name);
    const QFileInfo info(name);
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = folder.filePath(
            QStringLiteral("%1 (%2).%3").arg(info.completeBaseName()).arg(n).arg(info.suffix()));
    return candidate;
}

bool makeFolder(const QString& path)
{
    if (QFileInfo(path).isDir())
        return true;
#ifdef Q_OS_UNIX
    return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0;
#else
    return QDir().mkpath(path);
#endif
}

}  // namespace

std::vector<CopyMerge> mergeConflictedCopies(Database& database, const CopyOpener::Ask& ask)
{
    std::vector<CopyMerge> merged;
    CopyOpener opener(database.name(), ask);
    const QString dbPath = database.name();
    for (const QString& copy : findConflictedCopies(dbPath)) {
        CopyMerge entry;
        entry.file = QFileInfo(copy).fileName();
        // A sync engine that renamed the open file to a conflicted name left a second name of the
        // database itself, not a copy: only that name goes.
        if (sameFile(copy, dbPath)) {
            QFile::remove(copy);
            continue;
        }
        try {
            Database other = opener.open(copy);
            entry.report = mergeCopy(database, other);
        } catch (const AppError& error) {
            entry.error = error.description;
            merged.push_back(entry);
            continue;
        }
        const QString folder = mergedCopiesFolder(dbPath);
        if (!makeFolder(folder)) {
            entry.error = QStringLiteral("The folder %1 could not be made.").arg(folder);
        } else {
            const QString target = freeName(QDir(folder), entry.file);
            if (QFile::rename(copy, target))
                entry.movedTo = target;
            else
                entry.error = QStringLiteral("It could not be moved to %1.").arg(folder);
        }
        merged.push_back(entry);
    }
    return merged;
}

}  // namespace kestrine
