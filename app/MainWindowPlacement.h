#pragma once
// Where the main window opens and what it remembers of its placement, in twips.
class QWidget;

namespace kestrine {

class CRegSettings;

constexpr double kMainWidth = 8475;
constexpr double kMainHeight = 5625;

// The full size, centred; then the saved placement when there is one, each value that does not
// convert leaving the one before. A placement off the current screen is restored as saved.
void placeAtLoad(QWidget* window, const CRegSettings& settings);
void savePlacement(const QWidget* window, const CRegSettings& settings);

}  // namespace kestrine
