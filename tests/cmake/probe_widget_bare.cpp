// Must not build: a core library that includes a widget header by its bare name.
#include <QWidget>
