#pragma once
// Start-up steps that need no window: program-wide values, first-start defaults, the settings read.
#include <QDate>
#include <QString>

namespace kestrine {

struct SharedValues;
class CRegSettings;

// "1.1.0     October 1999" for version 1.1.0.
QString buildVersionText(int major, int minor, int revision);

// Version text, start directory, today's date, backup stamp and the mode colours.
void initProgramValues(SharedValues& values, const QString& currentDirectory, const QDate& today);

// The key that remembers the first-start defaults were written for this user.
inline const QString kFirstStartMarker = QStringLiteral("FirstStartDone");

// Writes the marker and the ten first-start values, once per user. True when it wrote them.
bool writeFirstStartValues(const CRegSettings& settings, const QDate& today);

// Reads the settings that several subsystems share into the program-wide values; a value that
// does not convert is skipped. A value one subsystem owns is read by that subsystem's reader
// (readCipherKeys, readMasterPasswordState, readBackupSchedule).
void readSettings(const CRegSettings& settings, SharedValues& values);

// The default database path when no default is configured: the start folder + "Travik.mdb".
QString defaultDatabasePathFor(const QString& startDirectory);

}  // namespace kestrine
