#pragma once
// The scrolling credits control: a picture, and over it a block of centred text that scrolls
// up through the control and starts again from the bottom, like film credits. Its three
// property values are held once for the whole library, so every instance shows the same.
#include <QWidget>

#include "platform/embed/EmbeddedControl.h"

class QLabel;
class QTimer;

namespace kestrine {

class ScrollingCredits : public QWidget, public EmbeddedControl {
    Q_OBJECT
public:
    ScrollingCredits(ControlSite& site, QWidget* parent);

    // EmbeddedControl
    QWidget* widget() override { return this; }
    DispatchResult Invoke(qint32 memberId, InvokeKind kind, const QVariantList& args) override;
    void ReadProperties(const PropertyBag& bag) override { UserControl_ReadProperties(bag); }
    void WriteProperties(PropertyBag& bag) override { UserControl_WriteProperties(bag); }

    QSize sizeHint() const override;

    // _ScrollingCredits
    qint32 TextColour() const;
    void setTextColour(qint32 NewColour);
    QString Picture() const;
    void setPicture(const QString& NewPicture);
    QString Text() const;
    void setText(const QString& NewText);
    void StartCredits();
    void StopCredits();

    // The control's life, under the names its host's runtime gives these events.
    Q_INVOKABLE void UserControl_Initialize();
    void UserControl_ReadProperties(const PropertyBag& PropBag);
    void UserControl_WriteProperties(PropertyBag& PropBag);
    Q_INVOKABLE void UserControl_Resize();
    Q_INVOKABLE void UserControl_Show();
    Q_INVOKABLE void Timer1_Timer();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void placeText();
    void moveLabel();
    void loadPicture(bool reportFailure);

    ControlSite& site_;
    QLabel* Image1;
    QLabel* Label1;
    QTimer* Timer1;
    // Label1's place in twips: whole pixels would lose the 20-twip step at most resolutions.
    double labelTop_ = 0;
    double labelLeft_ = 0;
};

}  // namespace kestrine
