#pragma once
// The one always-on-top switch: puts a window into or out of the band of windows that stay above
// all others, without hiding, moving, resizing or activating it.
class QWidget;

namespace kestrine {

constexpr int HWND_TOPMOST = -1;
constexpr int HWND_NOTOPMOST = -2;

void SetTopmost(QWidget* window, int position);  // any other position does nothing
bool isTopmost(const QWidget* window);

}  // namespace kestrine
