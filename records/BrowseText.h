#pragma once
// Status panel 1 while browsing: empty.
#include <QString>

namespace kestrine {

inline const QString kBrowseText;

}  // namespace kestrine
