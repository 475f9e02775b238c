#include "platform/widgets/KeyedToolbar.h"

#include <QAction>
#include <QWidget>

#include "platform/Errors.h"

namespace kestrine {

namespace {
const QString kSource = QStringLiteral("KeyedToolbar");

// Wide enough to part two groups of buttons, narrow enough that 24 positions fit the window.
constexpr int kSpacerWidth = 6;
}  // namespace

KeyedToolbar::KeyedToolbar(QWidget* parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("Toolbar1"));
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The bar belongs to the window's frame: nothing to drag off or switch away.
    setMovable(false);
    setFloatable(false);
    toggleViewAction()->setVisible(false);
    setContextMenuPolicy(Qt::PreventContextMenu);  // no "hide toolbar" menu from the window
}

bool KeyedToolbar::isSeparatorKey(const QString& key)
{
    return key.startsWith(QLatin1String("sep"));
}

void KeyedToolbar::setButtons(const QList<Button>& buttons)
{
    qDeleteAll(m_actions);  // a spacer's action takes its gap widget with it
    m_actions.clear();
    m_keys.clear();

    for (const Button& b : buttons) {
        QAction* action = nullptr;
        if (isSeparatorKey(b.key)) {
            auto* gap = new QWidget(this);
            gap->setFixedWidth(kSpacerWidth);
            gap->setFocusPolicy(Qt::NoFocus);
            action = addWidget(gap);
        } else {
            // The text doubles as the name in the overflow menu and for screen readers.
            action = addAction(b.icon, b.toolTip.isEmpty() ? b.key : b.toolTip);
            action->setToolTip(b.toolTip);
            const QString key = b.key;
            connect(action, &QAction::triggered, this, [this, key] { emit buttonClicked(key); });
            connect(action, &QAction::changed, this, [this, action] { syncAccessibleName(action); });
            syncAccessibleName(action);
        }
        action->setObjectName(b.key);
        m_actions.append(action);
        m_keys.append(b.key);
    }
}

void KeyedToolbar::syncAccessibleName(QAction* action)
{
    // Tool tips change at run time; the button's spoken name follows them.
    if (QWidget* w = widgetForAction(action))
        w->setAccessibleName(action->toolTip());
}

QAction* KeyedToolbar::button(const QString& key) const
{
    const int i = int(m_keys.indexOf(key));
    if (i < 0)
        throw itemNotFound(kSource, QStringLiteral("the toolbar has no button '%1'").arg(key));
    return m_actions.at(i);
}

QAction* KeyedToolbar::button(int index) const
{
    if (index < 1 || index > m_actions.size())
        throw itemNotFound(kSource, QStringLiteral("the toolbar has no button %1").arg(index));
    return m_actions.at(index - 1);
}

QString KeyedToolbar::keyAt(int index) const
{
    return index >= 1 && index <= m_keys.size() ? m_keys.at(index - 1) : QString();
}

int KeyedToolbar::indexOf(const QString& key) const
{
    return int(m_keys.indexOf(key)) + 1;
}

void KeyedToolbar::setImageList(const QMap<QString, QIcon>& images)
{
    for (int i = 0; i < m_actions.size(); ++i) {
        const auto it = images.constFind(m_keys.at(i));
        if (it != images.constEnd())
            m_actions.at(i)->setIcon(*it);
    }
}

}  // namespace kestrine
