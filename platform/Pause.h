#pragma once
#include <QtGlobal>

namespace kestrine {

// Waits the given whole seconds while the event loop keeps running; returns at once below 1.
// It sleeps in the event loop on a monotonic timer, so it never spins and midnight is no matter.
void Pause(qint16 seconds);

}  // namespace kestrine
