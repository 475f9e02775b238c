#include "security/PasswordEntry.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QProxyStyle>
#include <QTimer>

namespace kestrine {

namespace {

// The box's own style with "*" as the mask character and no moment in which the last typed
// character shows in clear.
class StarMaskStyle : public QProxyStyle {
public:
    StarMaskStyle() : QProxyStyle(QApplication::style()->name()) {}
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

class SelectAllOnFocus : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            if (auto* box = qobject_cast<QLineEdit*>(watched))
                // After the box's own focus handling, which may place the cursor.
                QTimer::singleShot(0, box, [box] { box->selectAll(); });
        return false;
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
    box->installEventFilter(new SelectAllOnFocus(box));
}

}  // namespace kestrine
