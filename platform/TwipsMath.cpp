/*
 * Converts both ways through one ratio, so the directions agree.
 */
#include "platform/TwipsMath.h"

#include <cmath>

namespace kestrine {

double twipsPerPixelAt(double dpi)
{
    return kTwipsPerInch / (dpi > 0 ? dpi : kDefaultDpi);
}

int twipsToPixelsAt(double twips, double dpi)
{
    // Rounds to nearest: 100 twips at 96 DPI give 7.
    return static_cast<int>(std::lround(twips / twipsPerPixelAt(dpi)));
}

double pixelsToTwipsAt(int pixels, double dpi)
{
    return pixels * twipsPerPixelAt(dpi);
}

}  // namespace kestrine
