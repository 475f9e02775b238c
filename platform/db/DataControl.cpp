#include "platform/db/DataControl.h"

#include "platform/SvgIcon.h"
#include "platform/db/DbErrors.h"
#include "platform/widgets/PlainTextBox.h"
#include "platform/widgets/TextFromStart.h"

#include <QScopedValueRollback>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QToolButton>
#include <algorithm>
#include <utility>

// The resource lives in a static library; without this reference the linker would drop it.
static void registerArrows()
{
    Q_INIT_RESOURCE(arrows);
}

namespace kestrine {

namespace {

const QString kSource = QStringLiteral("DataControl");

AppError unbound()
{
    return AppError(dberr::ObjectClosed, kSource,
                    QStringLiteral("Object invalid or no longer set: the data control has no recordset."));
}

}  // namespace

QWidget* DataControl::Binding::widget() const
{
    return line ? static_cast<QWidget*>(line.data()) : static_cast<QWidget*>(plain.data());
}

QString DataControl::Binding::text() const
{
    if (line)
        return line->text();
    if (auto* box = qobject_cast<PlainTextBox*>(plain.data()))
        return box->text();
    return plain ? plain->toPlainText() : QString();
}

bool DataControl::Binding::readOnly() const
{
    return line ? line->isReadOnly() : plain ? plain->isReadOnly() : true;
}

void DataControl::Binding::setText(const QString& text)
{
    if (line)
        setTextFromStart(line, text);
    else if (auto* box = qobject_cast<PlainTextBox*>(plain.data()))
        box->setText(text);
    else if (plain)
        plain->setPlainText(text);
}

DataControl::DataControl(QWidget* parent) : QWidget(parent)
{
    [[maybe_unused]] static const bool registered = (registerArrows(), true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    struct ArrowButton {
        const char* object;
        const char* accessible;
        Arrow arrow;
    };
    const ArrowButton arrows[4] = {
        {"firstButton", "First record", Arrow::First},
        {"previousButton", "Previous record", Arrow::Previous},
        {"nextButton", "Next record", Arrow::Next},
        {"lastButton", "Last record", Arrow::Last},
    };
    for (int i = 0; i < 4; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(arrows[i].object));
        b->setAccessibleName(tr(arrows[i].accessible));
        b->installEventFilter(this);
        const Arrow which = arrows[i].arrow;
        connect(b, &QToolButton::clicked, this, [this, which] { arrow(which); });
        layout->addWidget(b);
        buttons_[i] = b;
    }
    // Our own pictures, shared by every navigator: the style's icons would be looked up in the
    // desktop's icon theme on disk first. The outer two carry a bar beside the arrow, so
    // first/last read differently from previous/next at a glance.
    static const char* const pictures[4] = {":/navigator/first.svg", ":/navigator/previous.svg",
                                            ":/navigator/next.svg", ":/navigator/last.svg"};
    for (int i = 0; i < 4; ++i)
        buttons_[i]->setIcon(svgIcon(QLatin1String(pictures[i])));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

DataControl::~DataControl()
{
    // The owner is going away: save what was typed if we can, but never throw from here, and
    // leave the boxes alone (they may be going away too).
    try {
        if (recordset_)
            saveBeforeLeaving();
    } catch (...) { }
    dropRecordset();
}

// ---- binding --------------------------------------------------------------------------

void DataControl::bind(QLineEdit* box, const QString& field)
{
    Binding b;
    b.line = box;
    addBinding(std::move(b), field);
}

void DataControl::bind(QPlainTextEdit* box, const QString& field)
{
    Binding b;
    b.plain = box;
    addBinding(std::move(b), field);
}

void DataControl::addBinding(Binding binding, const QString& field)
{
    binding.field = Recordset::fieldIndex(field);
    if (binding.field < 0)
        throw itemNotFound(kSource, noSuchField(field));
    unbind(binding.widget());
    bindings_.push_back(std::move(binding));
    if (recordset_)
        fillOne(bindings_.back());
}

void DataControl::unbind(QWidget* box)
{
    std::erase_if(bindings_, [box](const Binding& b) { return !b.widget() || b.widget() == box; });
}

void DataControl::follow(RecordsetListener* follower)
{
    if (std::find(followers_.begin(), followers_.end(), follower) != followers_.end())
        return;
    followers_.push_back(follower);
    if (recordset_)
        follower->recordsetMoved(*recordset_);
}

void DataControl::unfollow(RecordsetListener* follower)
{
    std::erase(followers_, follower);
    if (recordset_)
        follower->recordsetGone(*recordset_);
}

void DataControl::saveBeforeLeaving()
{
    saveBoxes(false);
    const auto followers = followers_;
    for (RecordsetListener* f : followers)
        f->recordsetLeaving(*recordset_);
}

void DataControl::fillOne(Binding& b)
{
    QString text;
    Recordset* rs = recordset_.get();
    if (rs && rs->isOpen() && (rs->EditMode() != Recordset::Mode::None || rs->hasCurrentRecord())) {
        try {
            text = rs->field(b.field).toString();
        } catch (const AppError& e) {
            // A row removed by another program shows as empty; reading it again reports why. A
            // damaged file shows nothing of the row either, and is reported once per fill.
            if (e.number == dberr::Corrupt && !fillError_)
                fillError_ = e;
        }
    }
    b.filled = text;
    // A box that already shows the text is left alone: no change signal would fire, and
    // laying out text is most of what a move costs.
    if (b.text() != text)
        b.setText(text);
    else if (b.line)
        b.line->setCursorPosition(0);  // the same text on another record starts at its start too
    b.filled = b.text();  // what the box really holds (a line edit may cut a long text)
}

void DataControl::fill()
{
    fillError_.reset();
    // By index: a change handler run by setText may bind further boxes.
    for (size_t i = 0; i < bindings_.size(); ++i)
        if (bindings_[i].widget())
            fillOne(bindings_[i]);
    if (const std::optional<AppError> error = std::exchange(fillError_, std::nullopt))
        emit errorOccurred(error->number, error->source, error->description);
}

void DataControl::saveBoxes(bool always)
{
    Recordset* rs = recordset_.get();
    if (!rs || !rs->isOpen()) {
        if (always)
            throw unbound();
        return;
    }
    std::vector<size_t> changed;
    for (size_t i = 0; i < bindings_.size(); ++i) {
        const Binding& b = bindings_[i];
        if (b.widget() && !b.readOnly() && b.text() != b.filled)
            changed.push_back(i);
    }
    if (changed.empty()) {
        if (always)
            rs->Update();  // writes a pending row as it is, or reports that nothing is pending
        return;
    }
    if (rs->EditMode() == Recordset::Mode::None) {
        if (!rs->hasCurrentRecord() && !always)
            return;  // typed while no row was current: there is no row to write it into
        rs->Edit();
    }
    for (size_t i : changed)
        rs->setField(bindings_[i].field, bindings_[i].text());
    if (always) {
        rs->Update();
    } else {
        const QScopedValueRollback<bool> guard(saving_, true);
        rs->Update();
    }
}

void DataControl::recordsetLeaving(Recordset&)
{
    if (!saving_)
        saveBoxes(false);
}

void DataControl::recordsetMoved(Recordset&)
{
    if (saving_)
        return;
    fill();
    emit Reposition();
}

// ---- commands -------------------------------------------------------------------------

void DataControl::dropRecordset()
{
    if (recordset_) {
        recordset_->removeListener(this);
        const auto followers = followers_;
        for (RecordsetListener* f : followers)
            f->recordsetGone(*recordset_);
    }
    recordset_.reset();
    database_.reset();
}

void DataControl::Refresh()
{
    refresh(Database::Integrity::Checked);
}

void DataControl::refreshProven()
{
    refresh(Database::Integrity::Proven);
}

void DataControl::refresh(Database::Integrity integrity)
{
    if (recordset_)
        saveBeforeLeaving();
    dropRecordset();
    try {
        if (recordsetType_ != kDynaset)
            throw AppError(
                dberr::InvalidArgument, kSource,
                QStringLiteral("Invalid argument: RecordsetType %1 is not supported; use 1 (dynaset).")
                    .arg(recordsetType_));
        auto opened = Database::openWithRecordset(databaseName_, recordSource_, integrity);
        database_ = std::make_unique<Database>(std::move(opened.database));
        recordset_ = std::move(opened.recordset);
    } catch (...) {
        dropRecordset();
        fill();
        throw;
    }
    // A new recordset stands on its first row already. Followers first, so that they have read
    // the row by the time the boxes are filled and Reposition is told.
    const auto followers = followers_;
    for (RecordsetListener* f : followers)
        f->recordsetMoved(*recordset_);
    recordset_->addListener(this);
    fill();
    emit Reposition();
}

void DataControl::UpdateControls()
{
    if (!recordset_)
        throw unbound();
    fill();
}

void DataControl::UpdateRecord()
{
    if (!recordset_)
        throw unbound();
    saveBoxes(true);
}

void DataControl::close()
{
    if (!recordset_)
        return;
    saveBeforeLeaving();
    dropRecordset();
    fill();
}

// ---- navigator ------------------------------------------------------------------------

void DataControl::arrow(Arrow which)
{
    Recordset* rs = recordset_.get();
    if (!rs || !rs->isOpen())
        return;
    try {
        // The arrows never leave the rows: they stop on the first and on the last one.
        const int count = rs->RecordCount();
        if (count == 0)
            return;
        const int at = rs->AbsolutePosition();
        switch (which) {
        case Arrow::First: rs->MoveFirst(); break;
        case Arrow::Last: rs->MoveLast(); break;
        case Arrow::Next:
            if (at >= 0)
                rs->setAbsolutePosition(std::min(at + 1, count - 1));
            else if (rs->BOF())
                rs->MoveFirst();
            else if (rs->EOF_())
                rs->MoveLast();
            else {  // just after a Delete
                rs->MoveNext();
                if (rs->EOF_())
                    rs->MoveLast();
            }
            break;
        case Arrow::Previous:
            if (at >= 0)
                rs->setAbsolutePosition(std::max(at - 1, 0));
            else if (rs->EOF_())
                rs->MoveLast();
            else if (rs->BOF())
                rs->MoveFirst();
            else {
                rs->MovePrevious();
                if (rs->BOF())
                    rs->MoveFirst();
            }
            break;
        }
    } catch (const AppError& e) {
        emit errorOccurred(e.number, e.source, e.description);
    }
}

bool DataControl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        // Qt hands a disabled button's presses to its filters too; a disabled navigator takes none.
        for (QToolButton* b : buttons_)
            if (watched == b && b->isEnabled()) {
                const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
                emit mouseDown(button);
                // An arrow ignores other buttons, and Qt would hand the press on to this
                // control, which would report it a second time.
                if (button != Qt::LeftButton)
                    return true;
                break;
            }
    }
    return QWidget::eventFilter(watched, event);
}

void DataControl::mousePressEvent(QMouseEvent* event)
{
    emit mouseDown(event->button());
    QWidget::mousePressEvent(event);
}

}  // namespace kestrine
