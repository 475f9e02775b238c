#include "app/StartFolder.h"

#include <QDir>
#include <QTemporaryFile>

namespace kestrine {

namespace {

// Creating a file is the one sure test: permission bits say yes to root on /proc and say
// nothing about a folder that has gone away.
bool canCreateFilesIn(const QString& folder)
{
    QTemporaryFile probe(folder + QStringLiteral("/.kestrine-XXXXXX"));
    return probe.open();
}

}  // namespace

QString startFolder(const QString& current, const QString& home)
{
    if (home.isEmpty())
        return current;
    if (QDir(current).isRoot() || !canCreateFilesIn(current))
        return home;
    return current;
}

QString enterStartFolder()
{
    const QString folder = startFolder(QDir::currentPath(), QDir::homePath());
    if (folder != QDir::currentPath())
        QDir::setCurrent(folder);
    return folder;
}

}  // namespace kestrine
