#pragma once
// Our own SVG pictures as icons. Each file is read once for the whole program, when it is first
// shown, and each size it is shown at is drawn once; every control showing it shares both. No
// icon plug-in is looked up and the file is not read twice, as a plain QIcon of an SVG file does.
#include <QIcon>
#include <QString>

namespace kestrine {

QIcon svgIcon(const QString& path);

}  // namespace kestrine
