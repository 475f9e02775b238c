#pragma once
// The scrolling credits control as its host knows it: the class name it is created by and the
// member identifiers of its automation interface _ScrollingCredits. A host includes this header,
// never the control's own.
#include <QString>
#include <QtGlobal>

namespace kestrine::credits {

inline const QString kClassName = QStringLiteral("PrjScrollingCredits.ScrollingCredits");

// Properties (get and put).
constexpr qint32 TextColour = 0x68030002;
constexpr qint32 Picture = 0x68030001;
constexpr qint32 Text = 0x68030000;
// Methods without arguments.
constexpr qint32 StartCredits = 0x60030003;
constexpr qint32 StopCredits = 0x60030004;

}  // namespace kestrine::credits
