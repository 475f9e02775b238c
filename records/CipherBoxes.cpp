#include "records/CipherBoxes.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTimer>

#include "platform/Clipboard.h"
#include "platform/Errors.h"
#include "platform/Prompts.h"
#include "platform/SvgIcon.h"
#include "records/model/CurrentRecord.h"

namespace kestrine {

namespace {
const QString kOnlyInEditMode = QStringLiteral("This data can only be changed while in edit mode");
const QString kShowPassword = QStringLiteral("Show the password");
}  // namespace

CipherBoxes::CipherBoxes(Prompts& prompts, ErrorReporter& errors, Clipboard& clipboard, CurrentRecord& record,
                         const Widgets& widgets)
    : prompts_(prompts), errors_(errors), clipboard_(clipboard), record_(record), w_(widgets)
{
    const Widgets& ui = w_;
    connect(ui.cmdCopyName, &QAbstractButton::clicked, this, [this] { cmdCopyName_Click(); });
    connect(ui.cmdCopyPass, &QAbstractButton::clicked, this, [this] { cmdCopyPass_Click(); });
    connect(ui.cmdCopyWebAdd, &QAbstractButton::clicked, this, [this] { cmdCopyWebAdd_Click(); });

    // Clicks on the locked display boxes, and select-all when a name or password box gets focus.
    for (QWidget* box : {static_cast<QWidget*>(ui.txtLogEncrypted), static_cast<QWidget*>(ui.Text2),
                         static_cast<QWidget*>(ui.txtLogEnter), static_cast<QWidget*>(ui.Text1),
                         static_cast<QWidget*>(ui.txtWebName), static_cast<QWidget*>(ui.txtTypeSite),
                         static_cast<QWidget*>(ui.txtWebSiteAdd), static_cast<QWidget*>(ui.txtComments)})
        box->installEventFilter(this);

    // A password on screen is masked until the user asks to see it.
    for (QLineEdit* box : {ui.Text2, ui.Text1}) {
        box->setEchoMode(QLineEdit::Password);
        addRevealControl(box);
    }
}

void CipherBoxes::addRevealControl(QLineEdit* box)
{
    QAction* reveal = box->addAction(svgIcon(QStringLiteral(":/icons/reveal.svg")),
                                     QLineEdit::TrailingPosition);
    reveal->setCheckable(true);
    reveal->setToolTip(kShowPassword);
    reveal->setObjectName(box->objectName() + QStringLiteral("Reveal"));
    connect(reveal, &QAction::toggled, box, [box, reveal](bool shown) {
        box->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
        reveal->setToolTip(shown ? QStringLiteral("Hide the password") : kShowPassword);
    });
}

void CipherBoxes::txtLogEncrypted_Click()
{
    prompts_.inform(kOnlyInEditMode);
}

void CipherBoxes::Text2_Click()
{
    trapCommon(errors_, [&] { prompts_.inform(kOnlyInEditMode); });
}

void CipherBoxes::cmdCopyName_Click()
{
    trapCommon(errors_, [&] {
        clipboard_.copy(record_.reachedValue(CurrentRecord::LoginName), Clipboard::Kind::LoginName);
    });
}

void CipherBoxes::cmdCopyPass_Click()
{
    trapCommon(errors_, [&] {
        clipboard_.copy(record_.reachedValue(CurrentRecord::Password), Clipboard::Kind::Password);
    });
}

void CipherBoxes::cmdCopyWebAdd_Click()
{
    trapCommon(errors_,
               [&] { clipboard_.copy(record_.value(CurrentRecord::WebSiteAdd), Clipboard::Kind::Text); });
}

std::optional<Clipboard::Kind> CipherBoxes::secretIn(QObject* box) const
{
    if (box == w_.txtLogEncrypted || box == w_.txtLogEnter)
        return Clipboard::Kind::LoginName;
    if (box == w_.Text2 || box == w_.Text1)
        return Clipboard::Kind::Password;
    return std::nullopt;
}

// What the box's own Copy and Cut would do, but the copy goes through the clipboard object so
// that a login name or password is cleared in time, hinted to clipboard managers and gone at the
// exit. As in the box itself, a masked password is never copied.
void CipherBoxes::copySelection(QLineEdit* box, Clipboard::Kind kind, bool cut)
{
    if (!box->hasSelectedText())
        return;
    if (box->echoMode() == QLineEdit::Normal)
        clipboard_.copy(box->selectedText(), kind);
    if (cut && !box->isReadOnly())
        box->del();
}

void CipherBoxes::showContextMenu(QLineEdit* box, Clipboard::Kind kind, const QPoint& at)
{
    QMenu* menu = box->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The box's own items, known by the box's own (translated) captions.
    const QString copyText = QLineEdit::tr("&Copy");
    const QString cutText = QLineEdit::tr("Cu&t");
    for (QAction* item : menu->actions()) {
        const QString caption = item->text().section(QLatin1Char('\t'), 0, 0);
        if (caption != copyText && caption != cutText)
            continue;
        const bool cut = caption == cutText;
        disconnect(item, &QAction::triggered, nullptr, nullptr);
        connect(item, &QAction::triggered, box,
                [this, box, kind, cut] { trapCommon(errors_, [&] { copySelection(box, kind, cut); }); });
    }
    menu->popup(at);
}

bool CipherBoxes::eventFilter(QObject* watched, QEvent* event)
{
    const Widgets& ui = w_;
    if (const std::optional<Clipboard::Kind> kind = secretIn(watched)) {
        auto* box = static_cast<QLineEdit*>(watched);
        if (event->type() == QEvent::ContextMenu) {
            showContextMenu(box, *kind, static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool copy = key->matches(QKeySequence::Copy);
            if (copy || key->matches(QKeySequence::Cut)) {
                trapCommon(errors_, [&] { copySelection(box, *kind, !copy); });
                return true;
            }
        }
    }
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == ui.txtLogEncrypted)
            txtLogEncrypted_Click();
        else if (watched == ui.Text2)
            Text2_Click();
    } else if (event->type() == QEvent::FocusIn) {
        // After the focus change has placed the cursor, so the selection sticks.
        QTimer::singleShot(0, this, [watched] {
            if (auto* line = qobject_cast<QLineEdit*>(watched))
                line->selectAll();
            else if (auto* plain = qobject_cast<QPlainTextEdit*>(watched))
                plain->selectAll();
        });
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kestrine
