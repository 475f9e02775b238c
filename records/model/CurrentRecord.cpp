/*
 * Keeps an in-memory copy of the row a Recordset stands on and tells edited values from those it
 * was read with. A move notice leads to read(), which fills stored_, then values_ (deciphered
 * where needed), then copies values_ to reached_; edits leave reached_ alone, so comparing the two
 * shows what changed. In the other direction save() and recordsetLeaving() pass a bit mask of
 * fields to write(), which enciphers the secret ones and updates the row.
 */
#include "records/model/CurrentRecord.h"

#include <QScopedValueRollback>
#include <optional>
#include <utility>
#include <vector>

#include "platform/db/DbErrors.h"

namespace kestrine {

namespace {

bool isSecret(int field)
{
    return field == CurrentRecord::LoginName || field == CurrentRecord::Password;
}

// Every field other than LoginName lands in slot 1, so callers must have checked isSecret() first.
int secretSlot(int field)
{
    return field == CurrentRecord::LoginName ? 0 : 1;
}

}  // namespace

CurrentRecord::CurrentRecord(const CipherKeys& keys, QObject* parent) : QObject(parent), keys_(keys) { }

CurrentRecord::~CurrentRecord()
{
    if (recordset_)
        recordset_->removeListener(this);
}

void CurrentRecord::attach(Recordset* recordset)
{
    if (recordset_ != recordset) {
        if (recordset_)
            recordset_->removeListener(this);
        recordset_ = recordset;
        if (recordset_)
            recordset_->addListener(this);
    }
    read();
}

Recordset& CurrentRecord::requireRecordset() const
{
    if (!recordset_)
        throw AppError(91, QStringLiteral("Kestrine"), QStringLiteral("No database is open."));
    return *recordset_;
}

// std::exchange empties the slot before the function runs, so a pending text is fetched at most
// once.
void CurrentRecord::pull(int field) const
{
    if (auto text = std::exchange(later_[size_t(field)], nullptr))
        if (std::optional<QString> typed = text())
            values_[size_t(field)] = std::move(*typed);
}

QString CurrentRecord::value(int field) const
{
    pull(field);
    return values_[size_t(field)];
}

// Compares text, not keystrokes: a value typed over and then typed back counts as unchanged.
bool CurrentRecord::isChanged(int field) const
{
    pull(field);
    return values_[size_t(field)] != reached_[size_t(field)];
}

bool CurrentRecord::changed() const
{
    return changedFields() != 0;
}

// Bit i stands for field i: with UserName (0) and Comments (6) changed the result is 1 + 64 = 65.
unsigned CurrentRecord::changedFields() const
{
    unsigned fields = 0;
    for (int i = 0; i < kFieldCount; ++i)
        if (isChanged(i))
            fields |= 1u << i;
    return fields;
}

void CurrentRecord::setMode(Mode mode)
{
    if (mode == mode_)
        return;
    mode_ = mode;
    emit modeChanged(mode);
}

void CurrentRecord::beginEntry(Mode mode)
{
    // Going from Adding straight to Editing must not overwrite the flag, because mode_ no longer
    // tells whether a search came first.
    if (!entering())
        resumeSearching_ = mode_ == Mode::Searching;
    setMode(mode);
}

void CurrentRecord::endEntry()
{
    const bool search = entering() ? resumeSearching_ : mode_ == Mode::Searching;
    resumeSearching_ = false;
    setMode(search ? Mode::Searching : Mode::Browse);
}

void CurrentRecord::setValueLater(int field, std::function<std::optional<QString>()> text)
{
    later_[size_t(field)] = std::move(text);
    emit valueChanged(field);
}

void CurrentRecord::setValue(int field, const QString& text)
{
    // A pending reader left here would overwrite this text at the next pull().
    later_[size_t(field)] = nullptr;
    QString& value = values_[size_t(field)];
    if (value == text)
        return;
    value = text;
    emit valueChanged(field);
}

QString CurrentRecord::decipher(int field, const QString& stored)
{
    const int slot = secretSlot(field);
    if (stored == lastStored_[size_t(slot)])
        return lastClear_[size_t(slot)];
    // Noted before the attempt, so a text that fails is remembered with an empty result and the
    // next read() takes the early return instead of throwing again.
    lastStored_[size_t(slot)] = stored;
    QString& clear = lastClear_[size_t(slot)];
    try {
        const FieldCipher cipher(keys_);
        clear = cipher.DecryptField(field == LoginName ? keys_.LoginNameKey : keys_.PasswordKey, stored);
    } catch (const AppError& error) {
        // Shown empty, so another record's value can never be taken for this one's.
        clear.clear();
        throw;
    }
    return clear;
}

void CurrentRecord::read()
{
    Recordset* rs = recordset_;
    std::optional<AppError> damage;
    std::vector<AppError> unreadable;
    // A pending new row is not a current record, yet its fields can be read, so an edit mode other
    // than None counts as a row.
    const bool hasRow = rs && rs->isOpen()
                        && (rs->EditMode() != Recordset::Mode::None || rs->hasCurrentRecord());
    // Pending texts belong to the row being left and must not be pulled into the new one.
    later_.fill(nullptr);
    for (int i = 0; i < kFieldCount; ++i) {
        QString text;
        if (hasRow) {
            try {
                text = rs->field(i).toString();
            } catch (const AppError& e) {
                // A row removed by another program shows as empty; a damaged file shows nothing
                // of the row either, and is reported once.
                if (e.number == dberr::Corrupt && !damage)
                    damage = e;
            }
        }
        stored_[size_t(i)] = text;
    }
    for (int i = 0; i < kFieldCount; ++i) {
        if (!isSecret(i)) {
            values_[size_t(i)] = stored_[size_t(i)];
            continue;
        }
        try {
            values_[size_t(i)] = decipher(i, stored_[size_t(i)]);
        } catch (const AppError& e) {
            values_[size_t(i)].clear();
            unreadable.push_back(e);
        }
    }
    reached_ = values_;
    committed_ = 0;
    if (!rs || !rs->isOpen())
        position_ = Position::None;
    else if (rs->hasCurrentRecord() || rs->EditMode() == Recordset::Mode::Add)
        position_ = Position::OnRecord;
    else if (rs->BOF())
        position_ = Position::BeforeFirst;
    else if (rs->EOF_())
        position_ = Position::AfterLast;
    else
        position_ = Position::None;
    // Signals go out last, when the members are all set, and the errors are held in locals, so a
    // slot that calls back into this object cannot disturb them.
    emit recordChanged();
    for (const AppError& e : unreadable)
        emit decipherFailed(e);
    if (damage)
        emit readFailed(*damage);
}

// `always` marks an explicit save, which ends in Update() or an error; the write made on leaving a
// row returns quietly when there is no open recordset, field or row for it.
void CurrentRecord::write(unsigned fields, bool always)
{
    Recordset* rs = recordset_;
    if (!rs || !rs->isOpen()) {
        if (always)
            throw AppError(
                dberr::ObjectClosed, QStringLiteral("DataControl"),
                QStringLiteral("Object invalid or no longer set: the data control has no recordset."));
        return;
    }
    if (fields == 0) {
        if (always)
            rs->Update();  // writes a pending row as it is, or reports that nothing is pending
        return;
    }
    // Enciphered before anything is written, so a value the cipher refuses changes nothing.
    std::array<QString, kFieldCount> out;
    const FieldCipher cipher(keys_);
    for (int i = 0; i < kFieldCount; ++i) {
        if (!(fields & (1u << i)))
            continue;
        const QString value = this->value(i);
        out[size_t(i)] = isSecret(i) ? cipher.EncryptField(
                             i == LoginName ? keys_.LoginNameKey : keys_.PasswordKey, value)
                                     : value;
    }
    if (rs->EditMode() == Recordset::Mode::None) {
        if (!rs->hasCurrentRecord() && !always)
            return;  // typed while no row was current: there is no row to write it into
        rs->Edit();
    }
    for (int i = 0; i < kFieldCount; ++i)
        if (fields & (1u << i))
            rs->setField(i, out[size_t(i)]);
    if (always) {
        rs->Update();
    } else {
        // Notices that arrive during this Update() are ignored, since a read() in the middle of
        // leaving would replace the typed values. The guard resets the flag even if Update()
        // throws.
        const QScopedValueRollback<bool> guard(saving_, true);
        rs->Update();
    }
}

void CurrentRecord::save()
{
    const unsigned fields = changedFields();
    // Set before writing, so if write() throws these fields stay marked and the next
    // recordsetLeaving() includes them. read() and forget() clear the mark.
    committed_ |= fields & kSaveOnly;
    write(fields, true);
}

void CurrentRecord::reload()
{
    read();
}

void CurrentRecord::forget()
{
    if (recordset_)
        recordset_->removeListener(this);
    recordset_ = nullptr;
    later_.fill(nullptr);
    for (auto* values : {&values_, &reached_, &stored_})
        values->fill(QString());
    // Both halves go together: with only lastClear_ emptied, the same stored text read later would
    // match and be shown as empty.
    lastStored_.fill(QString());
    lastClear_.fill(QString());
    committed_ = 0;
    position_ = Position::None;
    emit recordChanged();
}

void CurrentRecord::recordsetLeaving(Recordset&)
{
    // kSaveOnly is 1 + 4 + 8 = 13. With UserName and Comments changed (65), 65 & ~13 leaves 64, so
    // only Comments is written; after a failed save of both, committed_ is 1 and the whole 65 goes
    // through.
    if (!saving_)
        write(changedFields() & (~kSaveOnly | committed_), false);
}

void CurrentRecord::recordsetMoved(Recordset& recordset)
{
    if (saving_)
        return;
    if (&recordset != recordset_)
        attach(&recordset);  // an owner that opened a new recordset hands it on this way
    else
        read();
}

void CurrentRecord::recordsetGone(Recordset& recordset)
{
    if (&recordset == recordset_)
        attach(nullptr);
}

}  // namespace kestrine
