#pragma once
// The always-on-top flag of one window: puts it into or out of the band of windows that stay above
// all others, without hiding, moving, resizing or activating it. The program flips it only through
// MainWindowStacking, which owns the main window's place in the band.
class QWidget;

namespace kestrine {

constexpr int HWND_TOPMOST = -1;
constexpr int HWND_NOTOPMOST = -2;

void SetTopmost(QWidget* window, int position);  // any other position does nothing
bool isTopmost(const QWidget* window);

}  // namespace kestrine
