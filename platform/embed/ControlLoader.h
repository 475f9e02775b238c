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

// A new control of the class, a child of parent. Throws AppError 429 when no plug-in makes it.
EmbeddedControl* createControl(const QString& className, ControlSite& site, QWidget* parent);

}  // namespace kestrine
