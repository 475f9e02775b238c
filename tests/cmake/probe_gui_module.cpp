// Must not build: a core library that includes a Qt Gui header.
#include <QtGui/QColor>
