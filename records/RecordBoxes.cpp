#include "records/RecordBoxes.h"

#include <QScopedValueRollback>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include "platform/Errors.h"
#include "platform/db/DataControl.h"
#include "platform/widgets/PlainTextBox.h"
#include "platform/widgets/TextFromStart.h"
#include "records/model/CurrentRecord.h"

namespace kestrine {

namespace {

QString textOf(QWidget* box)
{
    if (auto* line = qobject_cast<QLineEdit*>(box))
        return line->text();
    if (auto* combo = qobject_cast<QComboBox*>(box))
        return combo->currentText();
    if (auto* plain = qobject_cast<PlainTextBox*>(box))
        return plain->text();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(box))
        return plain->toPlainText();
    return {};
}

bool isReadOnly(QWidget* box)
{
    if (auto* line = qobject_cast<QLineEdit*>(box))
        return line->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(box))
        return plain->isReadOnly();
    return false;
}

}  // namespace

RecordBoxes::RecordBoxes(ErrorReporter& errors, CurrentRecord& record, DataControl& navigator,
                         const Widgets& widgets)
    : errors_(errors), record_(record), navigator_(navigator), w_(widgets)
{
    using F = CurrentRecord::Field;
    const auto takes = [this](QLineEdit* box, int field) {
        connect(box, &QLineEdit::textChanged, this, [this, box, field] { typed(field, box); });
    };
    takes(w_.txtWebName, F::WebSiteName);
    takes(w_.txtWebSiteAdd, F::WebSiteAdd);
    takes(w_.txtTypeSite, F::TypeSite);
    takes(w_.txtLogEnter, F::LoginName);
    takes(w_.Text1, F::Password);
    connect(w_.txtComments, &QPlainTextEdit::textChanged, this, [this] { typed(F::Comments, w_.txtComments); });
    connect(w_.cmbUsers, &QComboBox::editTextChanged, this, [this] { typed(F::UserName, w_.cmbUsers); });

    connect(&record_, &CurrentRecord::recordChanged, this, [this] { fillAll(); });
    connect(&record_, &CurrentRecord::valueChanged, this, [this](int field) {
        if (forwarding_)
            return;
        if (QWidget* box = takingBox(field))
            show(box, record_.value(field));
    });
    connect(&record_, &CurrentRecord::modeChanged, this, [this] { fillEntry(record_.entering()); });
    // Shown whether or not error messages are on.
    connect(&record_, &CurrentRecord::decipherFailed, this,
            [this](const AppError& error) { trapAlwaysShow(errors_, [&] { throw error; }); });
    navigator_.follow(&record_);
}

RecordBoxes::~RecordBoxes()
{
    // The window is going away: what was typed is saved if it can be, as when the navigator
    // itself goes, but the boxes are not filled again.
    disconnect(&record_, nullptr, this, nullptr);
    try {
        if (Recordset* rs = record_.recordset())
            record_.recordsetLeaving(*rs);
    } catch (...) { }
    navigator_.unfollow(&record_);
}

QWidget* RecordBoxes::takingBox(int field) const
{
    using F = CurrentRecord::Field;
    const bool entering = record_.entering();
    switch (field) {
    case F::UserName: return entering ? static_cast<QWidget*>(w_.cmbUsers) : nullptr;
    case F::LoginName: return entering ? w_.txtLogEnter : nullptr;
    case F::Password: return entering ? w_.Text1 : nullptr;
    case F::WebSiteName: return w_.txtWebName;
    case F::WebSiteAdd: return w_.txtWebSiteAdd;
    case F::TypeSite: return w_.txtTypeSite;
    case F::Comments: return w_.txtComments;
    default: return nullptr;
    }
}

void RecordBoxes::show(QWidget* box, const QString& text)
{
    const QScopedValueRollback<bool> guard(filling_, true);
    // A box that already shows the text is left alone: no change signal would fire, and laying
    // out text is most of what a move costs.
    if (auto* combo = qobject_cast<QComboBox*>(box)) {
        if (combo->currentText() != text)
            combo->setEditText(text);
        if (QLineEdit* line = combo->lineEdit())
            line->setCursorPosition(0);
    } else if (auto* line = qobject_cast<QLineEdit*>(box)) {
        if (line->text() != text)
            setTextFromStart(line, text);
        else
            line->setCursorPosition(0);
    } else if (auto* plain = qobject_cast<PlainTextBox*>(box)) {
        if (plain->text() != text)
            plain->setText(text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) {
        if (plain->toPlainText() != text)
            plain->setPlainText(text);
    }
}

void RecordBoxes::fillAll()
{
    using F = CurrentRecord::Field;
    show(w_.txtUserName, record_.value(F::UserName));
    show(w_.txtWebName, record_.value(F::WebSiteName));
    show(w_.txtLoginName, record_.storedValue(F::LoginName));
    show(w_.txtLogEncrypted, record_.reachedValue(F::LoginName));
    show(w_.txtPassword, record_.storedValue(F::Password));
    show(w_.Text2, record_.reachedValue(F::Password));
    show(w_.txtWebSiteAdd, record_.value(F::WebSiteAdd));
    show(w_.txtTypeSite, record_.value(F::TypeSite));
    show(w_.txtComments, record_.value(F::Comments));
    if (record_.entering())
        fillEntry(true);
}

// The entry boxes show the record while it is being added or edited, and nothing otherwise.
void RecordBoxes::fillEntry(bool fromRecord)
{
    using F = CurrentRecord::Field;
    show(w_.txtLogEnter, fromRecord ? record_.value(F::LoginName) : QString());
    show(w_.Text1, fromRecord ? record_.value(F::Password) : QString());
    show(w_.cmbUsers, fromRecord ? record_.value(F::UserName) : QString());
}

void RecordBoxes::typed(int field, QWidget* box)
{
    // Only what the user (or code on the user's behalf) put into a box that takes the field
    // now: a box being filled, a read-only box and an entry box while browsing give nothing back.
    if (filling_ || box != takingBox(field) || isReadOnly(box))
        return;
    const QScopedValueRollback<bool> guard(forwarding_, true);
    if (field == CurrentRecord::Comments) {
        // A comment may be long: read it once the record needs it, not on every key.
        record_.setValueLater(field, [box = QPointer<QWidget>(box)]() -> std::optional<QString> {
            if (!box)
                return std::nullopt;
            return textOf(box);
        });
        return;
    }
    record_.setValue(field, textOf(box));
}

}  // namespace kestrine
