#include "users/frmAddUser.h"

#include <QComboBox>
#include <QTimer>

#include "shell/CRegSettings.h"
#include "shell/SharedValues.h"
#include "platform/Errors.h"
#include "platform/Hourglass.h"
#include "ui_frmAddUser.h"

namespace kestrine {

frmAddUser::frmAddUser(CRegSettings& settings, SharedValues& values, QWidget* parent)
    : QDialog(parent), settings_(settings), values_(values), ui_(std::make_unique<Ui::frmAddUser>())
{
    ui_->setupUi(this);
    for (QLineEdit* box : boxes())
        box->installEventFilter(this);
    connect(ui_->cmdAddUser, &QPushButton::clicked, this, [this] { cmdAddUser_Click(); });
    connect(ui_->Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

frmAddUser::~frmAddUser() = default;

std::array<QLineEdit*, 8> frmAddUser::boxes() const
{
    return {ui_->txtUser1, ui_->txtUser2, ui_->txtUser3, ui_->txtUser4,
            ui_->txtUser5, ui_->txtUser6, ui_->txtUser7, ui_->txtUser8};
}

void frmAddUser::Form_Load()
{
    ignoreErrors({
        [&] { setWindowTitle(QStringLiteral("Add New User Form")); },
        [&] {
            const auto b = boxes();
            for (int slot = 0; slot < 8; ++slot)
                if (!values_.UserNames[slot].isEmpty())
                    b[slot]->setText(values_.UserNames[slot]);
        },
    });
}

void frmAddUser::cmdAddUser_Click()
{
    {
        Hourglass hourglass;
        const auto b = boxes();
        for (int slot = 0; slot < 8; ++slot)
            settings_.SaveSetting(kUsers, userSlotKey(slot), b[slot]->text());
        for (int slot = 0; slot < 8; ++slot)
            values_.UserNames[slot] = b[slot]->text();
        emit namesSaved();
    }
    hide();
    emit dismissed();
}

void frmAddUser::Command2_Click()
{
    hide();
    emit dismissed();
}

void frmAddUser::reject()
{
    Command2_Click();
}

bool frmAddUser::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn)
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, box, [box] { box->selectAll(); });
    return QDialog::eventFilter(watched, event);
}

}  // namespace kestrine
