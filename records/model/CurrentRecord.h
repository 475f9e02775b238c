#pragma once
// The record the main window shows: its seven values as the user sees them (the login name and
// the password deciphered once, when the record is reached), where the record set stands, the
// window's mode and whether the user changed a value. The boxes show it and hand typed text
// back; a save enciphers from here, never from a box, so a value longer than a box can hold is
// kept and written whole. Widget-free: it follows the recordset as one of its listeners.
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <optional>

#include "platform/Errors.h"
#include "platform/db/Recordset.h"
#include "records/cipher/FieldCipher.h"

namespace kestrine {

class CurrentRecord : public QObject, public RecordsetListener {
    Q_OBJECT
public:
    // In the order of table Data's fields.
    enum Field : int { UserName, WebSiteName, LoginName, Password, WebSiteAdd, TypeSite, Comments };
    static constexpr int kFieldCount = Recordset::kFieldCount;

    // Where the record set stands. None: no record set, or the record just deleted.
    enum class Position { None, OnRecord, BeforeFirst, AfterLast };
    enum class Mode { Browse, Adding, Editing, Searching };

    explicit CurrentRecord(const CipherKeys& keys = {}, QObject* parent = nullptr);
    ~CurrentRecord() override;

    // Follows `recordset` (none: nothing to show) and reads its current row.
    void attach(Recordset* recordset);
    Recordset* recordset() const { return recordset_; }
    // The recordset followed; throws the engine's "object required" error without one.
    Recordset& requireRecordset() const;

    QString value(int field) const;
    // The stored form: the login name and password enciphered as in the file.
    QString storedValue(int field) const { return stored_[size_t(field)]; }
    // Whether the value differs from the one the record was reached with.
    bool isChanged(int field) const;
    bool changed() const;
    Position position() const { return position_; }
    Mode mode() const { return mode_; }
    bool searching() const { return mode_ == Mode::Searching; }
    // Adding or editing: the user name, login name and password are being entered.
    bool entering() const { return mode_ == Mode::Adding || mode_ == Mode::Editing; }
    // The value as the record was reached (or last saved), what the browse boxes show.
    QString reachedValue(int field) const { return reached_[size_t(field)]; }

    void setMode(Mode mode);
    // Adding or editing starts; a search under way goes on once the entry ends.
    void beginEntry(Mode mode);
    void endEntry();
    // Text typed into a box, or put there by program code on the user's behalf.
    void setValue(int field, const QString& text);
    // The same for a box whose text is costly to read (a long comment): it is read once it is
    // needed, not on every key. Nothing read (the box is gone) keeps the value as it was.
    void setValueLater(int field, std::function<std::optional<QString>()> text);

    // The Save command: every changed value into the current row or the pending new row, the
    // login name and password enciphered, in one Update. Nothing changed: the pending row as it
    // is, or the recordset's NothingToWrite. A failed write throws and keeps every value.
    void save();
    // The row (or pending new row) read again, changes dropped.
    void reload();
    // The lock: stops following the recordset and drops every value, the deciphered ones and
    // what was kept of the last ones deciphered, so that none is left in the record.
    void forget();

    // Recordset listener. Before a move, values typed into the boxes that are written as they
    // are (all but the user name, login name and password, which only Save writes) go into
    // the row it leaves; after one, the row reached is read.
    void recordsetLeaving(Recordset& recordset) override;
    void recordsetMoved(Recordset& recordset) override;
    void recordsetGone(Recordset& recordset) override;

signals:
    // Another record was reached (or the same one read again): every value may differ.
    void recordChanged();
    void valueChanged(int field);
    void modeChanged(kestrine::CurrentRecord::Mode mode);
    // The row reached cannot be read because the file is damaged (its values show empty).
    void readFailed(const kestrine::AppError& error);
    // A stored login name or password that the cipher cannot read; it shows empty.
    void decipherFailed(const kestrine::AppError& error);

private:
    static constexpr unsigned kSaveOnly = (1u << UserName) | (1u << LoginName) | (1u << Password);
    void read();
    void write(unsigned fields, bool always);
    unsigned changedFields() const;
    QString decipher(int field, const QString& stored);
    void pull(int field) const;

    CipherKeys keys_;
    Recordset* recordset_ = nullptr;
    mutable std::array<QString, kFieldCount> values_;
    mutable std::array<std::function<std::optional<QString>()>, kFieldCount> later_;
    std::array<QString, kFieldCount> reached_;
    std::array<QString, kFieldCount> stored_;
    // The last stored form deciphered for each secret field, and what it gave: a record with the
    // same stored text is not deciphered (nor reported) again.
    std::array<QString, 2> lastStored_;
    std::array<QString, 2> lastClear_;
    unsigned committed_ = 0;  // save-only fields a failed Save left to be written
    Position position_ = Position::None;
    Mode mode_ = Mode::Browse;
    bool saving_ = false;
    bool resumeSearching_ = false;
};

}  // namespace kestrine
