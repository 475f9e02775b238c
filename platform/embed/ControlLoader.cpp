/*
 * Finds the plug-in library for a control class and has its factory build the control.
 * createControl asks factoryFor, which goes through the folders in order, rejects libraries
 * shorter than their ELF headers demand, and reads the metadata of the rest before loading one.
 * What goes wrong on the way is gathered in a list and logged only if no control comes of it.
 */
#include "platform/embed/ControlLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QPluginLoader>
#include <algorithm>
#include <cstring>
#include <limits>
#ifdef Q_OF_ELF
#include <elf.h>
#endif

#include "platform/Errors.h"
#include "platform/embed/EmbeddedControl.h"

namespace kestrine {

namespace {

// Qt puts the interface identifier at the top level and the plug-in's own JSON under "MetaData". A
// missing key turns into an empty text, object or array, so foreign or empty metadata simply gives
// false. Class names are compared with case.
bool makesClass(const QJsonObject& metaData, const QString& className)
{
    if (metaData.value(QLatin1String("IID")).toString() != QLatin1String(KESTRINE_CONTROL_FACTORY_IID))
        return false;
    const QJsonArray classes =
        metaData.value(QLatin1String("MetaData")).toObject().value(QLatin1String("Classes")).toArray();
    return classes.contains(QJsonValue(className));
}

// The library's headers as the file holds them; false when the file is too short for them.
template <typename Header, typename ProgramHeader>
bool neededLength(QFile& file, quint64& needed)
{
    Header header {};
    if (!file.seek(0) || file.read(reinterpret_cast<char*>(&header), sizeof header) != sizeof header)
        return false;
    // Every sum is taken in 64 bits from 16- and 32-bit counts, or checked.
    const auto reach = [&](quint64 offset, quint64 length) {
        // An unsigned sum that wraps comes out smaller than its offset: 2^64 - 16 plus 32 gives
        // 16. The need is then set to the maximum, which no file can meet, instead of passing as a
        // small one.
        if (offset + length < offset)
            needed = std::numeric_limits<quint64>::max();
        else
            needed = std::max(needed, offset + length);
    };
    // The cast comes before the product, since two 16-bit values multiplied as int can overflow.
    // With a table at 10000 and 30 entries of 64 bytes, the file must reach 11920.
    reach(header.e_shoff, quint64(header.e_shnum) * header.e_shentsize);
    reach(header.e_phoff, quint64(header.e_phnum) * header.e_phentsize);
    // With another entry size the segments cannot be read as ProgramHeader, so only the ends of
    // the two tables count.
    if (header.e_phentsize != sizeof(ProgramHeader))
        return true;
    for (quint64 i = 0; i < header.e_phnum; ++i) {
        ProgramHeader segment {};
        if (!file.seek(qint64(header.e_phoff + i * sizeof segment))
            || file.read(reinterpret_cast<char*>(&segment), sizeof segment) != sizeof segment)
            return false;
        // The size in the file counts, not the size in memory, which may be larger: the loader
        // fills that rest with zeros and the file does not hold it.
        reach(segment.p_offset, segment.p_filesz);
    }
    return true;
}

// The factory of the plug-in that makes the class; every file that looked like one but could not
// be read or loaded is named in problems.
ControlFactory* factoryFor(const QString& className, QStringList& problems)
{
    for (const QString& folder : controlPluginFolders()) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList(QDir::Files)) {
            const QString path = dir.filePath(name);
            // This goes by the file name's suffix alone; the content is judged by the checks
            // below.
            if (!QLibrary::isLibrary(path))
                continue;
            if (const QString cut = cutShortLibrary(path); !cut.isEmpty()) {
                problems.append(cut);
                continue;
            }
            // The metadata is read without loading the library; only the one that makes the
            // class is loaded, and it stays loaded for the rest of the run.
            QPluginLoader loader(path);
            const QJsonObject metaData = loader.metaData();
            // Empty metadata is noted here, and makesClass then turns the file down.
            if (metaData.isEmpty())
                problems.append(loader.errorString());
            if (!makesClass(metaData, className))
                continue;
            // instance() loads the library. The cast gives null both when loading failed and when
            // the root object is no ControlFactory; the search then goes on with the next file.
            // The factory outlives the loader, whose destructor does not unload the library.
            if (auto* factory = qobject_cast<ControlFactory*>(loader.instance()))
                return factory;
            problems.append(loader.errorString());
        }
    }
    return nullptr;
}

}  // namespace

QStringList controlPluginFolders()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    // The order is the order of search, and the first factory found wins. The cleaned path lets
    // removeDuplicates recognise the same folder written in another way; it keeps the first of
    // equal entries, so the order stands. The application object must exist before this is called.
    QStringList folders {
        programFolder + QStringLiteral("/plugins"),
        QDir::cleanPath(programFolder + QLatin1Char('/') + QStringLiteral(KESTRINE_INSTALLED_PLUGIN_FOLDER))};
    folders += QCoreApplication::libraryPaths();
    folders.removeDuplicates();
    return folders;
}

QString cutShortLibrary(const QString& path)
{
#ifdef Q_OF_ELF
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};  // the loader says why
    unsigned char ident[EI_NIDENT] {};
    // A file too short for the identification bytes or without the ELF mark is not judged here,
    // and the empty answer lets it go on to the plug-in loader.
    if (file.read(reinterpret_cast<char*>(ident), EI_NIDENT) != EI_NIDENT
        || std::memcmp(ident, ELFMAG, SELFMAG) != 0)
        return {};
    quint64 needed = 0;
    const bool read = ident[EI_CLASS] == ELFCLASS64 ? neededLength<Elf64_Ehdr, Elf64_Phdr>(file, needed)
                                                    : neededLength<Elf32_Ehdr, Elf32_Phdr>(file, needed);
    const quint64 size = quint64(file.size());
    // A file that ends exactly where its last part ends is complete. One of 8192 bytes whose
    // headers reach to 11920 is not, and both figures go into the text; when the headers
    // themselves could not be read there is no figure, and it says "more".
    if (read && needed <= size)
        return {};
    return QStringLiteral("%1 is cut short: %2 bytes, where its contents need %3")
        .arg(path)
        .arg(size)
        .arg(read ? QString::number(needed) : QStringLiteral("more"));
#else
    Q_UNUSED(path);
    return {};
#endif
}

EmbeddedControl* createControl(const QString& className, ControlSite& site, QWidget* parent)
{
    EmbeddedControl* control = nullptr;
    QStringList problems;
    if (ControlFactory* factory = factoryFor(className, problems))
        control = factory->createControl(className, site, parent);
    // Both ways to fail end here: no factory was found, or the factory returned null for the
    // class. When a control was made, the problems met on the way are dropped unlogged.
    if (!control) {
        for (const QString& problem : problems)
            qWarning("%s", qPrintable(problem));
        throw AppError(ErrCannotCreateObject, QStringLiteral("Kestrine"),
                       QStringLiteral("ActiveX component can't create object: ") + className);
    }
    return control;
}

}  // namespace kestrine
