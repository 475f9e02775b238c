#pragma once
// Points the per-user settings at a fresh folder for one test, and reads back what landed there.
#include <QSettings>
#include <QTemporaryDir>

struct SettingsSandbox {
    QTemporaryDir dir;
    SettingsSandbox()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    }
    QString filePath() const { return dir.path() + QStringLiteral("/Pellucor/Kestrine.conf"); }
    // The value as stored in the file, or an invalid variant when absent.
    QVariant stored(const QString& section, const QString& key) const
    {
        QSettings file(filePath(), QSettings::IniFormat);
        return file.value(section.isEmpty() ? key : section + QLatin1Char('/') + key);
    }
    void store(const QString& section, const QString& key, const QString& value) const
    {
        QSettings file(filePath(), QSettings::IniFormat);
        file.setValue(section.isEmpty() ? key : section + QLatin1Char('/') + key, value);
        file.sync();
    }
};
