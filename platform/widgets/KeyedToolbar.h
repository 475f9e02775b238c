#pragma once
// A toolbar whose buttons are found by a text key or by their 1-based position, as the
// record commands address them. Keys that begin with "sep" are spacers: they hold a
// position but show no picture and run nothing.
#include <QIcon>
#include <QList>
#include <QMap>
#include <QString>
#include <QToolBar>

class QAction;

namespace kestrine {

class KeyedToolbar : public QToolBar {
    Q_OBJECT
public:
    struct Button {
        QString key;
        QString toolTip;
        QIcon icon;
    };

    explicit KeyedToolbar(QWidget* parent = nullptr);

    // Replaces all buttons, left to right. Position 1 is the first entry.
    void setButtons(const QList<Button>& buttons);

    int buttonCount() const { return int(m_actions.size()); }

    // The action behind a button, for enabling, tool tips and icons; an unknown key or position
    // raises "Item not found in this collection" (3265). Spacers have an action too, so their
    // positions exist.
    QAction* button(const QString& key) const;
    QAction* button(int index) const;

    QString keyAt(int index) const;  // empty when out of range
    int indexOf(const QString& key) const;  // 0 when unknown

    static bool isSeparatorKey(const QString& key);

    // Every button takes the image stored under its own key; buttons whose key is missing
    // keep the picture they have.
    void setImageList(const QMap<QString, QIcon>& images);

signals:
    // Emitted with the clicked button's key, exactly as given to setButtons.
    void buttonClicked(const QString& key);

private:
    void syncAccessibleName(QAction* action);

    QList<QAction*> m_actions;
    QList<QString> m_keys;
};

}  // namespace kestrine
