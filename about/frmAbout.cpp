/*
 * Runs one dialog in two roles, the modal About window and the start-up splash. The constructor
 * builds the form and tries to create the credits control; Form_Load then fills in the texts and
 * starts the credits, so callers run it before showing the window. Closing goes through
 * closeEvent, which stops the credits again. The system information button closes the dialog
 * first, then looks up a program in the registry and starts it, with a message box when that
 * fails. A null credits_ is a normal state that the methods using it check for.
 */
#include "about/frmAbout.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QVBoxLayout>

#include "shell/SharedValues.h"
#include "credits/CreditsInterface.h"
#include "platform/Errors.h"
#include "platform/Prompts.h"
#include "platform/Registry.h"
#include "platform/Twips.h"
#include "platform/embed/ControlLoader.h"
#include "platform/embed/HostedControl.h"
#include "ui_frmAbout.h"

// Stays outside the namespace because Q_INIT_RESOURCE declares a function at global scope and does
// not work inside one.
static void registerAboutResources()
{
    Q_INIT_RESOURCE(about);
}

namespace kestrine {

namespace {

const QStringList kMakerLines {
    QStringLiteral("Developed by Pellucor"),
    QStringLiteral("Copyright \u00A9 1999 Pellucor. All rights reserved."),
    QStringLiteral("www.example.com"),
    QStringLiteral("kestrine@example.com"),
};

const QString kUnavailable = QStringLiteral("System Information Is Unavailable At This Time");
const QString kCreditsMissing = QStringLiteral("The credits plug-in is missing or damaged.");

// Starts the file at the path itself, never a command line made from it.
bool startProgram(const QString& path)
{
    // The empty argument list keeps a path with blanks whole: it is passed as the program, not
    // split into words.
    return !path.isEmpty() && QProcess::startDetached(path, {});
}

}  // namespace

QString creditsText()
{
    // Each empty entry is a blank line in the roll. join() puts the separator between entries
    // only, so the text does not end in CRLF.
    const QStringList lines {
        QStringLiteral("Pellucor"),
        QString(),
        QStringLiteral("would like to thank the following "),
        QStringLiteral("for their help."),
        QString(),
        QStringLiteral("The Qt Project"),
        QStringLiteral("The SQLite developers"),
        QStringLiteral("The libsodium contributors"),
        QStringLiteral("The Chromium authors"),
        QString(),
        QStringLiteral("ActiveX Technology by:"),
        QStringLiteral("credits@example.com"),
        QStringLiteral("www.example.com/credits"),
        QString(),
        QStringLiteral("Help built with the Qt Resource Compiler"),
        QStringLiteral("www.example.org/qt"),
        QString(),
        QStringLiteral("Data compression by zlib"),
        QStringLiteral("www.example.org/zlib"),
        QString(),
        QString(),
        QStringLiteral("Pellucor"),
        QStringLiteral("www.example.com"),
        QStringLiteral("E-Mail to: kestrine@example.com"),
        QStringLiteral("or support@example.com"),
    };
    return lines.join(QStringLiteral("\r\n"));
}

frmAbout::frmAbout(Prompts& prompts, ErrorReporter& errors, const SharedValues& values,
                   std::unique_ptr<Registry> registry, QWidget* parent)
    : QDialog(parent), prompts_(prompts), errors_(errors), values_(values), registry_(std::move(registry)),
      ui_(std::make_unique<Ui::frmAbout>())
{
    // Runs before setupUi so that resources named by the form can already be found.
    registerAboutResources();
    ui_->setupUi(this);
    connect(ui_->cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(ui_->cmdSysInfo, &QPushButton::clicked, this, [this] { cmdSysInfo_Click(); });
    // The control is created with the window and destroyed with it. Without its plug-in the
    // window still opens and closes, and says in the credits' place that they are missing; the
    // reason is for whoever installed the program.
    trapCommon(errors_, [&] {
        try {
            credits_ = std::make_unique<HostedControl>(ui_->ScrollingCredits1, credits::kClassName);
        } catch (const AppError& error) {
            qWarning("The credits cannot be shown: %s (plug-in folders: %s)", qPrintable(error.description),
                     qPrintable(controlPluginFolders().join(QStringLiteral(", "))));
            // Rethrown after logging so that trapCommon handles it as well. The assignment never
            // completed, so credits_ is still null for the test below.
            throw;
        }
    });
    if (!credits_)
        showCreditsMissing();
}

void frmAbout::showCreditsMissing()
{
    // The placeholder widget is parent to both label and layout and deletes them; the layout keeps
    // the label filling the space the credits would take.
    auto* notice = new QLabel(kCreditsMissing, ui_->ScrollingCredits1);
    notice->setObjectName(QStringLiteral("lblCreditsMissing"));
    notice->setAlignment(Qt::AlignCenter);
    notice->setWordWrap(true);  // one line as wide as the splash; two rather than a wider window
    auto* layout = new QVBoxLayout(ui_->ScrollingCredits1);
    layout->addWidget(notice);
}

frmAbout::~frmAbout() = default;

void frmAbout::Form_Load()
{
    trapCommon(errors_, [&] {
        setWindowTitle(values_.productName + QStringLiteral("  About"));
        ui_->lblVersion->setText(QStringLiteral("Version ") + values_.versionText);
        ui_->lblDescription->setText(kMakerLines.join(QLatin1Char('\n')));
        ui_->lblTitle->setText(values_.productName);
        setWindowHeight(this, 9700);
        // Shows both buttons, so a caller that wants them hidden must call hideButtons() after
        // Form_Load, as showSplash does.
        ui_->cmdOK->setVisible(true);
        ui_->cmdSysInfo->setVisible(true);
        ui_->cmdSysInfo->setEnabled(true);
        RollCredits();
    });
}

void frmAbout::RollCredits()
{
    trapCommon(errors_, [&] {
        if (!credits_)
            return;
        // The text is handed over before the start call, so the roll begins with it in place.
        credits_->put(credits::Text, creditsText());
        credits_->call(credits::StartCredits);
    });
}

// Can run twice in one closing: cmdOK_Click calls it, and the close() there reaches it again
// through closeEvent and Form_Unload.
void frmAbout::stopCredits()
{
    if (credits_)
        credits_->call(credits::StopCredits);
}

void frmAbout::cmdOK_Click()
{
    trapCommon(errors_, [&] {
        stopCredits();
        // Emitted before close(), so the slot in AboutMenu runs while this window is still open.
        emit putMainWindowOnTop();
        close();
    });
}

void frmAbout::Form_Unload()
{
    trapCommon(errors_, [&] { stopCredits(); });
}

void frmAbout::cmdSysInfo_Click()
{
    trapCommon(errors_, [&] {
        // Closing does not destroy the object: in AboutMenu the dialog is a local variable, and
        // exec() returns only after this handler has finished, so StartSysInfo can still use the
        // members.
        close();
        StartSysInfo();
    });
}

void frmAbout::StartSysInfo()
{
    bool started = false;
    try {
        QString path;
        // The second key is read only when the first lookup fails. A path that is found but does
        // not start leads straight to the message.
        if (GetKeyValue(RegRoot::LocalMachine, kSystemInfoKey, kSystemInfoValue, path)) {
            started = startProgram(path);
        } else if (GetKeyValue(RegRoot::LocalMachine, kSystemInfoLocationKey, kSystemInfoLocationValue, path)) {
            // The second value names a folder, so the program's file name is added: on Windows,
            // C:\Tools becomes C:\Tools\MSINFO32.EXE.
            const QString file = path + QDir::separator() + QStringLiteral("MSINFO32.EXE");
            started = QFileInfo::exists(file) && startProgram(file);
        }
    } catch (...) {
        // An exception from the lookup counts as not started, so the user gets the same message as
        // for a missing program.
        started = false;
    }
    if (started)
        return;
    MessageRequest box;
    box.text = kUnavailable;
    box.title = values_.appTitle;
    prompts_.message(box);
}

// Reads one registry value as text into KeyVal. A key or value that cannot be read clears KeyVal
// and returns false; text is taken as UTF-8 and a 32-bit number becomes decimal digits.
bool frmAbout::GetKeyValue(quint32 KeyRoot, const QString& Keyname, const QString& SubKeyRef, QString& KeyVal)
{
    Registry& registry = *registry_;
    RegKey hKey = 0;
    // Read rights are all this needs; asking for full access fails for every user who may not
    // change machine-wide keys.
    if (registry.RegOpenKeyExA(KeyRoot, Keyname, 0, RegAccess::Read, &hKey) != RegResult::Success) {
        KeyVal.clear();
        registry.RegCloseKey(hKey);
        return false;
    }
    quint32 type = 0;
    QByteArray data;
    // Goes in as the limit of 1024 bytes and is read back after the query to cut the data to
    // length.
    quint32 size = 1024;
    if (registry.RegQueryValueExA(hKey, SubKeyRef, &type, &data, &size) != RegResult::Success) {
        KeyVal.clear();
        registry.RegCloseKey(hKey);
        return false;
    }
    data.truncate(static_cast<qsizetype>(size));
    // Drops one terminating zero at most, before the type is looked at, so numbers lose a zero
    // high byte too.
    if (!data.isEmpty() && data.back() == '\0')
        data.chop(1);
    if (type == RegType::String) {
        KeyVal = QString::fromUtf8(data);
    } else if (type == RegType::Number32) {
        // Low byte first; a zero high byte may already have gone with the step above.
        quint32 number = 0;
        // Takes up to four bytes, however many are left: 258 is stored as 02 01 00 00, arrives
        // here as 02 01 00 and gives 2 + 1 * 256. The cast to quint8 keeps bytes from 128 up from
        // being sign-extended.
        for (qsizetype i = 0; i < std::min<qsizetype>(data.size(), 4); ++i)
            number |= static_cast<quint32>(static_cast<quint8>(data[i])) << (8 * i);
        KeyVal = QString::number(number);
    }
    registry.RegCloseKey(hKey);
    return true;
}

void frmAbout::hideButtons()
{
    ui_->cmdOK->hide();
    ui_->cmdSysInfo->hide();
}

void frmAbout::keyPressEvent(QKeyEvent* event)
{
    // Esc presses OK, the cancel button, while it can be pressed; the splash has none.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (ui_->cmdOK->isVisible() && ui_->cmdOK->isEnabled())
            ui_->cmdOK->click();
        // Accepted even when OK is hidden, because QDialog would answer Esc by rejecting the
        // dialog without going through cmdOK_Click.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmAbout::closeEvent(QCloseEvent* event)
{
    Form_Unload();
    QDialog::closeEvent(event);
}

}  // namespace kestrine
