// Must not build: a core library that includes a widget header through its module folder.
#include <QtWidgets/QWidget>
