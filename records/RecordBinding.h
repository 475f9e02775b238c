#pragma once
// Open-and-bind: open a database file once through the engine (so a file that is not a readable
// database fails before the binding changes), then bind the data control to its table Data.
#include <QString>

namespace kestrine {

class DataControl;

void openAndBind(DataControl& data, const QString& path);

}  // namespace kestrine
