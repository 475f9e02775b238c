#include "platform/embed/ControlLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QPluginLoader>

#include "platform/Errors.h"
#include "platform/embed/EmbeddedControl.h"

namespace kestrine {

namespace {

bool makesClass(const QJsonObject& metaData, const QString& className)
{
    if (metaData.value(QLatin1String("IID")).toString() != QLatin1String(KESTRINE_CONTROL_FACTORY_IID))
        return false;
    const QJsonArray classes =
        metaData.value(QLatin1String("MetaData")).toObject().value(QLatin1String("Classes")).toArray();
    return classes.contains(QJsonValue(className));
}

ControlFactory* factoryFor(const QString& className)
{
    for (const QString& folder : controlPluginFolders()) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList(QDir::Files)) {
            const QString path = dir.filePath(name);
            if (!QLibrary::isLibrary(path))
                continue;
            // The metadata is read without loading the library; only the one that makes the
            // class is loaded, and it stays loaded for the rest of the run.
            QPluginLoader loader(path);
            if (!makesClass(loader.metaData(), className))
                continue;
            if (auto* factory = qobject_cast<ControlFactory*>(loader.instance()))
                return factory;
        }
    }
    return nullptr;
}

}  // namespace

QStringList controlPluginFolders()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    QStringList folders {
        programFolder + QStringLiteral("/plugins"),
        QDir::cleanPath(programFolder + QLatin1Char('/') + QStringLiteral(KESTRINE_INSTALLED_PLUGIN_FOLDER))};
    folders += QCoreApplication::libraryPaths();
    folders.removeDuplicates();
    return folders;
}

EmbeddedControl* createControl(const QString& className, ControlSite& site, QWidget* parent)
{
    EmbeddedControl* control = nullptr;
    if (ControlFactory* factory = factoryFor(className))
        control = factory->createControl(className, site, parent);
    if (!control)
        throw AppError(429, QStringLiteral("Kestrine"),
                       QStringLiteral("ActiveX component can't create object: ") + className);
    return control;
}

}  // namespace kestrine
