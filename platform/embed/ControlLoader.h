#pragma once
// Finds the plug-in that makes a control class and creates the control from it.
#include <QString>
#include <QStringList>

class QWidget;

namespace kestrine {

class ControlSite;
class EmbeddedControl;

// Where control plug-ins are looked for: the program's plug-in folder beside it (as built), the
// installed plug-in folder, then Qt's library paths.
QStringList controlPluginFolders();

// Why the library file at path cannot be loaded safely, or an empty text when it can: a file
// cut short names parts past its own end, and loading it would map pages that are not there,
// whose first touch ends the program. A file that is not a library is left to the loader.
QString cutShortLibrary(const QString& path);

// A new control of the class, a child of parent. Throws AppError 429 when no plug-in makes it, after
// logging each plug-in file that could not be read or loaded.
EmbeddedControl* createControl(const QString& className, ControlSite& site, QWidget* parent);

}  // namespace kestrine
