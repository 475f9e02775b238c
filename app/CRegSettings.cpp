/*
 * Reads, writes and deletes named text settings in the user's own store, which Qt places in the
 * registry on Windows and in a file on Unix. Each call opens its own QSettings from the current
 * company and application names, so a change of either name takes effect at the next call. Writes
 * and deletions end with sync(), so their result covers the actual storing.
 */
#include "app/CRegSettings.h"

#include <QSettings>

#include "platform/PrivateFile.h"

namespace kestrine {

namespace {

// The section's default value, addressed by the key "*".
QString valueName(const QString& key)
{
    // Reading, saving and deleting must all map the key here, or they would miss each other's
    // entry. "*" and "Default" therefore name the same value.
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
    // A blank name falls back to the default, so the store is never opened with an empty company.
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
    // An empty section gives the application's own path, without a trailing backslash.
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
    // An empty stored text counts as missing, so a caller cannot tell the two apart when it passes
    // a default.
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
    // All pairs go into one section and share one sync(), with a single result for the whole
    // batch.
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
        // An empty key deletes the whole section, and with an empty section too, everything in the
        // store. Having nothing to delete returns false, and only top-level groups are found here.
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

}  // namespace kestrine
