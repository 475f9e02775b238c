#pragma once
// Centres a window on its screen, as a whole number of twips; a minimised or maximised window
// stays where it is, and a window larger than the screen keeps its top or left edge on it.
class QWidget;

namespace kestrine {

void CentreForm(QWidget* window);

}  // namespace kestrine
