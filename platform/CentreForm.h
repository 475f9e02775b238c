#pragma once
// Centres a window on its screen, as a whole number of twips; a minimised or maximised window
// stays where it is, and a window larger than the screen keeps its top or left edge on it.
class QWidget;

namespace kestrine {

void CentreForm(QWidget* window);

// Centres a window, frame and all, on the window of `owner`, kept inside the screen's free area
// the owner is on (its top left edge first when it is larger). Before the window is first shown
// its frame is taken to be as wide as the owner's. With the owner hidden or minimised the window
// is centred on the screen as CentreForm does.
void CentreOn(QWidget* window, const QWidget* owner);

}  // namespace kestrine
