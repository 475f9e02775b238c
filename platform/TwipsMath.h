#pragma once
// Twips arithmetic without a screen: 1440 twips an inch, converted through a logical DPI. A DPI
// that is not positive counts as 96, the common desktop value (15 twips a pixel).
namespace kestrine {

constexpr double kTwipsPerInch = 1440.0;
constexpr double kDefaultDpi = 96.0;

double twipsPerPixelAt(double dpi);
int twipsToPixelsAt(double twips, double dpi);
double pixelsToTwipsAt(int pixels, double dpi);

}  // namespace kestrine
