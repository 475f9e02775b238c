#pragma once
// The values read or set at start-up that several subsystems share, apart from the services
// the start-up holds beside them (shell/AppState.h).
#include <QDate>
#include <QString>
#include <array>

namespace kestrine {

// Seconds before a copied login name or password leaves the clipboard, when the setting
// ClearClipboardSeconds is missing, negative or does not convert.
inline constexpr qint16 kDefaultClearClipboardSeconds = 30;

// The values read or set at start-up that several subsystems share. A subsystem that reads them
// takes `const SharedValues&`; one that changes one takes `SharedValues&`.
struct SharedValues {
    // Identity
    QString productName = QStringLiteral("Kestrine");  // title of most boxes and windows
    QString appTitle = QStringLiteral("Travik");  // title of boxes given none
    QString versionText;

    // Start-up values
    QString StartDirectory;
    QDate today;
    QString BackupStamp;
    bool OtherDatabaseLoaded = false;
    bool ErrorMessagesOn = false;
    QString DefaultDatabasePath;

    // Mode colours, 24-bit with red in the low byte
    int colourRed = 255;
    int colourBlack = 0;
    QString colourBlue = QStringLiteral("16711680");

    // Read from the settings at start-up
    std::array<QString, 8> UserNames;
    QString MaintenanceRequested;  // read as a Boolean where it is used
    qint16 ClearClipboardSeconds = kDefaultClearClipboardSeconds;  // 0: copies stay
};

}  // namespace kestrine
