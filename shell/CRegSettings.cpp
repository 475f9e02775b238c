#include "shell/CRegSettings.h"

#include <QFile>
#include <QSettings>

#include "platform/PrivateFile.h"

namespace kestrine {

namespace {

// The section's default value, addressed by the key "*".
QString valueName(const QString& key)
{
    return key == QLatin1String("*") ? QStringLiteral("Default") : key;
}

}  // namespace

CRegSettings::CRegSettings() : company_(genericRoot()), appName_(productName()) { }

QString CRegSettings::genericRoot()
{
    return QStringLiteral("Program Settings");
}

QString CRegSettings::productName()
{
    return QStringLiteral("Kestrine");
}

void CRegSettings::setCompany(const QString& company)
{
    const QString trimmed = company.trimmed();
    company_ = trimmed.isEmpty() ? genericRoot() : trimmed;
}

void CRegSettings::setAppName(const QString& appName)
{
    const QString trimmed = appName.trimmed();
    appName_ = trimmed.isEmpty() ? productName() : trimmed;
}

QString CRegSettings::sectionPath(const QString& section) const
{
    QString path = QStringLiteral("Software\\") + company_ + QLatin1Char('\\') + appName_;
    if (!section.isEmpty())
        path += QLatin1Char('\\') + section;
    return path;
}

QString CRegSettings::GetSetting(const QString& section, const QString& key, const QString& defaultValue) const
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, company_, appName_);
    if (store.status() != QSettings::NoError)
        return defaultValue;
    if (!section.isEmpty())
        store.beginGroup(section);
    const QVariant value = store.value(valueName(key));
    if (!value.isValid() || !value.canConvert<QString>())
        return defaultValue;
    const QString text = value.toString();
    return text.isEmpty() ? defaultValue : text;
}

bool CRegSettings::SaveSetting(const QString& section, const QString& key, const QString& setting) const
{
    return SaveSettings(section, {{key, setting}});
}

bool CRegSettings::SaveSettings(const QString& section, const QList<std::pair<QString, QString>>& values) const
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, company_, appName_);
#ifdef Q_OS_UNIX
    // The store keeps the master password's hash and may keep the cipher's keys: its file and
    // folder are made for their owner alone before the first write; Qt keeps a file's mode.
    if (createPrivateFile(store.fileName()) != 0)
        return false;
#endif
    if (!store.isWritable())
        return false;
    if (!section.isEmpty())
        store.beginGroup(section);
    for (const auto& [key, setting] : values)
        store.setValue(valueName(key), setting);
    store.sync();
    return store.status() == QSettings::NoError;
}

bool CRegSettings::DeleteSetting(const QString& section, const QString& key) const
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, company_, appName_);
    if (!store.isWritable())
        return false;
    if (key.isEmpty()) {
        if (section.isEmpty() ? store.allKeys().isEmpty() : !store.childGroups().contains(section))
            return false;
        store.remove(section);
    } else {
        if (!section.isEmpty())
            store.beginGroup(section);
        if (!store.contains(valueName(key)))
            return false;
        store.remove(valueName(key));
    }
    store.sync();
    return store.status() == QSettings::NoError;
}

namespace {

// The text after "key=" on the key's line in the section of an INI file, blanks around it
// removed: the last such line, as the store itself reads it. Nothing when there is no such line.
std::optional<QString> lineAsWritten(const QString& path, const QString& section, const QString& key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString wanted = section.isEmpty() ? QStringLiteral("General") : section;
    QString current = QStringLiteral("General");
    std::optional<QString> found;
    for (const QString& raw : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            current = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0 && current == wanted && line.left(equals).trimmed() == key)
            found = line.mid(equals + 1).trimmed();
    }
    return found;
}

}  // namespace

std::optional<CRegSettings::WrittenSetting> CRegSettings::GetWrittenSetting(const QString& section,
                                                                            const QString& key) const
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, company_, appName_);
    if (!section.isEmpty())
        store.beginGroup(section);
    const QString name = valueName(key);
    if (!store.contains(name))
        return std::nullopt;
    const QVariant value = store.value(name);
    if (value.typeId() == QMetaType::QString)
        return WrittenSetting {value.toString(), true};
    // Its items as they were written; the line itself does not keep that form, as the store
    // writes a list back quoted item by item.
    if (value.typeId() == QMetaType::QStringList)
        return WrittenSetting {value.toStringList().join(QLatin1Char(',')), false};
#ifndef Q_OS_WIN
    if (const std::optional<QString> line = lineAsWritten(store.fileName(), section, name))
        return WrittenSetting {*line, false};
#endif
    return WrittenSetting {value.canConvert<QString>() ? value.toString() : QString(), false};
}

QString CRegSettings::location(const QString& section) const
{
#ifdef Q_OS_WIN
    return QStringLiteral("HKEY_CURRENT_USER\\") + sectionPath(section);
#else
    Q_UNUSED(section);
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, company_, appName_).fileName();
#endif
}

}  // namespace kestrine
