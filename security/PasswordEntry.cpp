#include "security/PasswordEntry.h"

#include <QApplication>
#include <QEvent>
#include <QInputMethodQueryEvent>
#include <QLineEdit>
#include <QProxyStyle>
#include <QTimer>

namespace kestrine {

namespace {

// The box's own style with "*" as the mask character and no moment in which the last typed
// character shows in clear.
class StarMaskStyle : public QProxyStyle {
public:
    StarMaskStyle() : QProxyStyle(QApplication::style()->name()) { }
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        if (hint == SH_LineEdit_PasswordMaskDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

class PasswordEntryFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QLineEdit*>(watched);
        if (!box)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn:
            // After the box's own focus handling, which may place the cursor.
            QTimer::singleShot(0, box, [box] { box->selectAll(); });
            return false;
        case QEvent::InputMethodQuery: {
            // The box answers as usual, except that it takes no input method: a line edit says
            // yes whatever its attribute, and the platform asks this question.
            auto* query = static_cast<QInputMethodQueryEvent*>(event);
            for (int bit = 0; bit < 32; ++bit) {
                const auto q = Qt::InputMethodQuery(int(query->queries()) & (1 << bit));
                if (q)
                    query->setValue(q, q == Qt::ImEnabled ? QVariant(false) : box->inputMethodQuery(q));
            }
            query->accept();
            return true;
        }
        case QEvent::InputMethod: return true;
        default: return false;
        }
    }
};

}  // namespace

void makePasswordEntry(QLineEdit* box)
{
    auto* style = new StarMaskStyle;
    style->setParent(box);
    box->setStyle(style);
    box->setEchoMode(QLineEdit::Password);
    // After the echo mode, which sets the attribute of its own.
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
    box->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText
                             | Qt::ImhNoAutoUppercase);
    box->installEventFilter(new PasswordEntryFilter(box));
}

}  // namespace kestrine
