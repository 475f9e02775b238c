#include "maintenance/Grad.h"

#include <cmath>
#include <limits>

#include "platform/Errors.h"

namespace kestrine::Grad {

namespace {

constexpr int kBands = 63;
constexpr int kStep = 4;

qint16 whole(double value)
{
    const double rounded = std::nearbyint(value);  // halves to the even neighbour
    if (!(rounded >= std::numeric_limits<qint16>::min() && rounded <= std::numeric_limits<qint16>::max()))
        throw AppError(ErrOverflow, QStringLiteral("Grad"), QStringLiteral("Overflow"));
    return qint16(rounded);
}

int darker(int value)
{
    value -= kStep;
    return value <= 0 ? 0 : value;
}

}  // namespace

void paint(double outerWidth, double outerHeight, int& red, int& green, int& blue, Direction direction,
           const std::function<void(const Band&)>& box)
{
    const qint16 h = whole(outerHeight / kBands);
    const qint16 right = whole(outerWidth);
    qint16 y = direction == Direction::Down ? qint16(0) : whole(outerHeight - h);
    for (int band = 0; band < kBands; ++band) {
        box({y, whole(double(y) + h), right, red, green, blue});
        red = darker(red);
        green = darker(green);
        blue = darker(blue);
        y = whole(direction == Direction::Down ? double(y) + h : double(y) - h);
    }
}

}  // namespace kestrine::Grad
