#pragma once
// Fore colours as 24-bit colour values: red in the low byte, blue in the high byte.
class QWidget;
class QColor;

namespace kestrine {

QColor colourFromValue(int value);
int colourValue(const QColor& colour);
void setForeColour(QWidget* widget, int value);
int foreColour(const QWidget* widget);

}  // namespace kestrine
