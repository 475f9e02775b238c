#pragma once
// The About window as the splash at start-up: loaded as usual so its credits roll, narrowed to
// 5775 twips without its buttons, shown for a few seconds under the hourglass, then closed; a
// click on it or any key closes it at once.
#include <QtGlobal>

namespace kestrine {

class Prompts;
class ErrorReporter;
struct SharedValues;

void showSplash(Prompts& prompts, ErrorReporter& errors, const SharedValues& values, qint16 seconds = 4);

}  // namespace kestrine
