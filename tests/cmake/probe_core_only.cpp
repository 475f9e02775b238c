// Must build: a core library using Qt Core, so that the refusals above are about widgets alone.
#include <QString>
#include <QtCore/QDate>

QString probeCoreOnly()
{
    return QDate(2000, 1, 1).toString();
}
