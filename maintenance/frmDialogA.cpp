#include "maintenance/frmDialogA.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "shell/CRegSettings.h"
#include "shell/SharedValues.h"
#include "maintenance/BackupSchedule.h"
#include "platform/Errors.h"
#include "platform/HelpViewer.h"
#include "platform/Prompts.h"
#include "platform/TextConvert.h"
#include "platform/Twips.h"
#include "ui_frmDialogA.h"

namespace kestrine {

namespace {

constexpr int kMaintenanceTopic = 51;  // the maintenance topic of the help file

QString introduction()
{
    const QString crlf = QStringLiteral("\r\n");
    return QString(14, QLatin1Char(' ')) + QStringLiteral("Kestrine") + crlf + crlf
           + QStringLiteral("Database Selection and Maintaince Screen") + crlf + crlf
           + QStringLiteral("Please select from one of the choices below.") + crlf + crlf + crlf
           + QStringLiteral("See help for instructions prior to Compacting or") + crlf
           + QStringLiteral("Repairing your database.");
}

}  // namespace

frmDialogA::frmDialogA(Prompts& prompts, ErrorReporter& errors, CRegSettings& settings, SharedValues& values,
                       const BackupScheduleState& schedule, QWidget* parent)
    : QDialog(parent), prompts_(prompts), errors_(errors), settings_(settings), values_(values),
      schedule_(schedule), ui_(std::make_unique<Ui::frmDialogA>())
{
    ui_->setupUi(this);
    layout()->setMenuBar(ui_->menuBar);
    ui_->Label1->installEventFilter(this);
    connect(ui_->cmd1, &QPushButton::clicked, this, [this] { cmd1_Click(); });
    connect(ui_->cmd2, &QPushButton::clicked, this, [this] { cmd2_Click(); });
    connect(ui_->cmd3, &QPushButton::clicked, this, [this] { cmd3_Click(); });
    connect(ui_->cmd4, &QPushButton::clicked, this, [this] { cmd4_Click(); });
    connect(ui_->cmd5, &QPushButton::clicked, this, [this] { cmd5_Click(); });
    connect(ui_->mnuFileExit, &QAction::triggered, this, [this] { mnuFileExit_Click(); });
    connect(ui_->mnuDisplayDefault, &QAction::triggered, this, [this] { emit displayDefaultRequested(); });
    connect(ui_->mnuChangeDefault, &QAction::triggered, this, [this] { mnuChangeDefault_Click(); });
    connect(ui_->mnuFileContents, &QAction::triggered, this, [this] { mnuFileContents_Click(); });
    connect(ui_->mnuFileMaintHelp, &QAction::triggered, this, [this] { mnuFileMaintHelp_Click(); });
}

frmDialogA::~frmDialogA() = default;

void frmDialogA::Form_Load()
{
    trapCommon(errors_, [this] {
        setWindowTitle(QStringLiteral("Database Selection and Maintaince"));
        ui_->lblOne->setText(introduction());
        const std::pair<QPushButton*, std::pair<const char*, const char*>> buttons[] = {
            {ui_->cmd1, {"Different Database", "Opens another database"}},
            {ui_->cmd2, {"Compact Database", "Compacts the Database"}},
            {ui_->cmd3, {"Repair Database", "Repairs Database"}},
            {ui_->cmd4, {"Backup Database", "Performs Backup of Database"}},
            {ui_->cmd5, {"Cancel", "Cancels and loads Default Database"}},
        };
        for (const auto& [button, texts] : buttons) {
            button->setText(QString::fromLatin1(texts.first));
            button->setToolTip(QString::fromLatin1(texts.second));
            button->setEnabled(true);
            button->setVisible(true);
        }
        ui_->cmd5->setDefault(true);
        ui_->lblBackDate->setText(schedule_.LastBackupDateText);
    });
}

void frmDialogA::Form_Resize()
{
    trapCommon(errors_, [this] {
        bands_.clear();
        int red = 20, green = 225, blue = 211;
        const QRect outer = frameGeometry();
        Grad::paint(pixelsToTwips(outer.width(), screen()), pixelsToTwips(outer.height(), screen()), red, green,
                    blue, Grad::Direction::Down, [this](const Grad::Band& band) { bands_.append(band); });
    });
    update();  // what was painted before an overflow stays
}

void frmDialogA::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The window's own coordinates begin below its menu bar, as its painted area does.
    painter.translate(0, ui_->menuBar->geometry().bottom() + 1);
    for (const Grad::Band& band : bands_) {
        const int top = twipsToPixels(band.top, screen());
        const int bottom = twipsToPixels(band.bottom, screen());
        painter.fillRect(QRect(0, top, twipsToPixels(band.right, screen()), bottom - top),
                         QColor(band.red, band.green, band.blue));
    }
}

void frmDialogA::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Form_Resize();
}

void frmDialogA::Label1_Click()
{
    values_.ErrorMessagesOn = !values_.ErrorMessagesOn;
    prompts_.inform(values_.ErrorMessagesOn ? QStringLiteral("Error Messages are turned on")
                                            : QStringLiteral("Error Messages are turned off"),
                    values_.productName);
}

void frmDialogA::mnuFileContents_Click()
{
    trapCommon(errors_, [this] { emit helpRequested(kHelpFile, HELP_TAB, 0); });
}

void frmDialogA::mnuFileMaintHelp_Click()
{
    trapCommon(errors_, [this] { emit helpRequested(kHelpFile, HELP_CONTEXT, kMaintenanceTopic); });
}

void frmDialogA::closeWindow()
{
    if (isVisible())
        done(NoChoice);
}

void frmDialogA::done(int choice)
{
    settings_.SaveSetting(kSettings, QStringLiteral("ShowErrors"), booleanText(values_.ErrorMessagesOn));
    QDialog::done(choice);
}

void frmDialogA::keyPressEvent(QKeyEvent* event)
{
    // Esc presses Cancel, which loads the default database; only the close box closes without it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        ui_->cmd5->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool frmDialogA::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui_->Label1 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton
        && ui_->Label1->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
        Label1_Click();
    return QDialog::eventFilter(watched, event);
}

}  // namespace kestrine
