#include "users/UserList.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>

#include "shell/SharedValues.h"
#include "platform/Errors.h"
#include "platform/MainWindowStacking.h"
#include "platform/widgets/KeyedToolbar.h"
#include "records/model/CurrentRecord.h"
#include "users/frmAddUser.h"

namespace kestrine {

UserList::UserList(CRegSettings& settings, SharedValues& values, MainWindowStacking& stacking,
                   CurrentRecord& record, const Widgets& widgets)
    : settings_(settings), values_(values), stacking_(stacking), record_(record), w_(widgets)
{
    QComboBox* combo = w_.cmbUsers;
    // Any name may be typed: completing a typed "Bo" to a listed "Bob" would store a name the
    // user never meant.
    combo->setCompleter(nullptr);
    connect(combo, &QComboBox::editTextChanged, this, [this] { cmbUsers_Change(); });
    // Only the user's own change of the name (typed or picked) is copied to the login box: Edit
    // may leave the focus in the combo, and passing through it must not overwrite the login.
    connect(combo, &QComboBox::activated, this, [this] { changedByUser_ = true; });
    combo->installEventFilter(this);
    if (QLineEdit* box = combo->lineEdit()) {
        connect(box, &QLineEdit::textEdited, this, [this] { changedByUser_ = true; });
        box->installEventFilter(this);
    }
    connect(w_.mnuAddUser, &QAction::triggered, this, [this] { mnuAddUser_Click(); });
}

UserList::~UserList() = default;

frmAddUser& UserList::window()
{
    if (!window_) {
        window_ = std::make_unique<frmAddUser>(settings_, values_);
        connect(window_.get(), &frmAddUser::namesSaved, this, [this] { fillCombo(); });
        connect(window_.get(), &frmAddUser::dismissed, this, [this] { restoreMainOnTop(); });
        window_->Form_Load();
        // The list window stays above every other window, the main window included.
        stacking_.keepAbove(window_.get());
    }
    return *window_;
}

void UserList::mnuAddUser_Click()
{
    ignoreError([&] { showWindow(); });
}

void UserList::showWindow()
{
    stacking_.ownWindowOpens();
    frmAddUser& w = window();
    w.show();
    w.raise();
    w.activateWindow();
}

void UserList::restoreMainOnTop()
{
    stacking_.ownWindowCloses();
}

void UserList::fillCombo()
{
    QComboBox* combo = w_.cmbUsers;
    const QString text = combo->currentText();
    combo->clear();
    for (const QString& name : values_.UserNames)
        if (!name.isEmpty())
            combo->addItem(name);
    // Rebuilding the list must not change the name being typed for the record.
    combo->setEditText(text);
}

void UserList::cmbUsers_Change()
{
    ignoreErrors({
        [&] { w_.toolbar->button(QStringLiteral("deleterecord"))->setEnabled(true); },
        [&] { w_.mnuSave->setEnabled(true); },
    });
}

void UserList::cmbUsers_LostFocus()
{
    // The record being entered takes the name as its login name; the login box shows it.
    if (record_.entering())
        record_.setValue(CurrentRecord::LoginName, record_.value(CurrentRecord::UserName));
}

bool UserList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        QComboBox* combo = w_.cmbUsers;
        // Opening the drop-down list is not leaving the combo; nor is moving between its parts.
        // The list's first opening in a run hands it the focus for an ordinary reason, not the
        // popup reason, so the focus landing in the list counts as staying too. Another window
        // taking the focus (a message box, the user list) is not leaving it either: the focus
        // comes back to the combo, and copying then would overwrite the typed login name.
        QWidget* now = QApplication::focusWidget();
        const bool stillInside = now
                                 && (now == combo || combo->isAncestorOf(now)
                                     || now->window() == combo->view()->window());
        const bool otherWindow = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
        if (!otherWindow && !stillInside) {
            if (changedByUser_)
                cmbUsers_LostFocus();
            changedByUser_ = false;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kestrine
