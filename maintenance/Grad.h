#pragma once
// The maintenance window's painted background: 63 bands across the window, each a box filled
// with the current colour, the colour 4 darker in red, green and blue after every band.
#include <QtGlobal>
#include <functional>

namespace kestrine::Grad {

enum class Direction { Up, Down };

// One box from (0, top) to (right, bottom), in the window's twips, and its colour.
struct Band {
    qint16 top;
    qint16 bottom;
    qint16 right;
    int red;
    int green;
    int blue;
};

// Paints the bands for a window of the given outer size (twips) through `box`, starting at
// the top when painting down and at the bottom when painting up. The colour values are the
// caller's and are left as the last step made them. Coordinates are 16-bit: one that leaves
// that range raises the overflow error (6) after the bands before it are painted.
void paint(double outerWidth, double outerHeight, int& red, int& green, int& blue, Direction direction,
           const std::function<void(const Band&)>& box);

}  // namespace kestrine::Grad
