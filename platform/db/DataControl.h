#pragma once
// The data control: opens a database file, holds its one dynaset over table Data, shows a
// record navigator (first, previous, next, last) and keeps bound text boxes in step with the
// current row. Promotable in Qt Designer (header platform/db/DataControl.h).
//
// Binding contract:
// - a multi-line field is best bound to a PlainTextBox, which shows any length at once and
//   gives the text back character for character;
// - every move of the recordset, whoever makes it (the arrows, or program code calling
//   Move*, the finds, AddNew, CancelUpdate, Delete, Update, Refresh), refills the bound boxes
//   with setText/setPlainText, so their change signals fire; Null or no current record shows
//   the empty text;
// - a follower (a record model kept in place of bound boxes) is a listener of every recordset
//   the control opens: it hears recordsetMoved once the recordset stands on its first row,
//   recordsetLeaving before the control leaves it (Refresh, close) and recordsetGone before it
//   goes, so what it holds is saved exactly when a bound box's text would be;
// - text typed into a bound box that is not read-only, or put there by program code since
//   the last fill, is written to the current row (or the pending new row) when the control
//   leaves the row: a move, a find, AddNew, Refresh or close. A read-only box's changes are
//   never written and are replaced by the next fill;
// - after AddNew the boxes are empty and belong to the new row until Update or CancelUpdate.
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/Errors.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace kestrine {

class AppError;

class DataControl : public QWidget, private RecordsetListener {
    Q_OBJECT
    Q_PROPERTY(QString DatabaseName READ DatabaseName WRITE setDatabaseName)
    Q_PROPERTY(QString RecordSource READ RecordSource WRITE setRecordSource)
    Q_PROPERTY(int RecordsetType READ RecordsetType WRITE setRecordsetType)
    Q_PROPERTY(QString Connect READ Connect WRITE setConnect)

public:
    static constexpr int kDynaset = 1;

    explicit DataControl(QWidget* parent = nullptr);
    ~DataControl() override;

    QString DatabaseName() const { return databaseName_; }
    void setDatabaseName(const QString& path) { databaseName_ = path; }
    QString RecordSource() const { return recordSource_; }
    void setRecordSource(const QString& source) { recordSource_ = source; }
    int RecordsetType() const { return recordsetType_; }
    void setRecordsetType(int type) { recordsetType_ = type; }
    QString Connect() const { return connect_; }
    void setConnect(const QString& connect) { connect_ = connect; }  // kept for the form; one engine

    // Saves what was typed into the current row, closes the previous file, opens
    // DatabaseName, builds the recordset over RecordSource on its first row and fills the
    // boxes. On failure throws AppError and stays without a recordset (boxes empty).
    void Refresh();
    // Refresh for a file that Database::open checked a moment ago (see Database::Integrity):
    // the same, without walking the whole file a second time.
    void refreshProven();
    // Null while unbound. Valid until the next Refresh or close.
    Recordset* recordset() const { return recordset_.get(); }
    Database* database() const { return database_.get(); }

    // Field names as in table Data, any letter case (3265 for an unknown one). A box bound
    // while a recordset is open is filled at once.
    void bind(QLineEdit* box, const QString& field);
    void bind(QPlainTextEdit* box, const QString& field);
    void unbind(QWidget* box);
    void follow(RecordsetListener* follower);
    void unfollow(RecordsetListener* follower);

    // Reloads the boxes from the current row (or the pending new row), discarding changes.
    void UpdateControls();
    // Writes the boxes' texts into the current row or the pending new row now. With nothing
    // pending and no box changed, raises the recordset's dberr::NothingToWrite.
    void UpdateRecord();
    // Saves what was typed, then closes the recordset and the file. A failed save throws and
    // leaves everything open. (Hides QWidget::close on purpose: this control has no window.)
    void close();

    QToolButton* firstButton() const { return buttons_[0]; }
    QToolButton* previousButton() const { return buttons_[1]; }
    QToolButton* nextButton() const { return buttons_[2]; }
    QToolButton* lastButton() const { return buttons_[3]; }

signals:
    // A mouse button went down on the control or one of its arrows, before that arrow moves.
    void mouseDown(Qt::MouseButton button);
    // The boxes were filled for a new position.
    void Reposition();
    // An arrow's move failed (for example, the typed change could not be saved), or the row
    // moved to could not be read because the file is damaged (3049; the boxes are then empty).
    void errorOccurred(int number, const QString& source, const QString& description);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    enum class Arrow { First, Previous, Next, Last };
    struct Binding {
        QPointer<QLineEdit> line;
        QPointer<QPlainTextEdit> plain;
        int field = -1;
        QString filled;  // the text as the last fill left it in the box
        QWidget* widget() const;
        QString text() const;
        bool readOnly() const;
        void setText(const QString& text);
    };

    void recordsetLeaving(Recordset&) override;
    void recordsetMoved(Recordset&) override;

    void addBinding(Binding binding, const QString& field);
    void arrow(Arrow which);
    void fill();
    void fillOne(Binding& b);
    // Writes the changed, unlocked boxes; `always` asks for an Update even without changes.
    void saveBoxes(bool always);
    // saveBoxes(false) and the followers' save before the recordset is left.
    void saveBeforeLeaving();
    void dropRecordset();
    void refresh(Database::Integrity integrity);

    QString databaseName_;
    QString recordSource_ = QStringLiteral("Data");
    int recordsetType_ = kDynaset;
    QString connect_;

    std::unique_ptr<Database> database_;
    std::unique_ptr<Recordset> recordset_;
    std::vector<Binding> bindings_;
    std::vector<RecordsetListener*> followers_;
    bool saving_ = false;  // our own Update must not refill halfway through a move
    std::optional<AppError> fillError_;  // the first damage a fill met
    QToolButton* buttons_[4] = {};
};

}  // namespace kestrine
