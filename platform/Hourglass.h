#pragma once
// The hourglass pointer for the length of a scope. Without a GUI application (a console run,
// a window-less test) there is no pointer to change, and Qt's pointer calls would use a
// QGuiApplication that is not there, so the scope then does nothing.
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace kestrine {

class Hourglass {
public:
    Hourglass() : active_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (active_)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~Hourglass()
    {
        if (active_)
            QGuiApplication::restoreOverrideCursor();
    }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;

private:
    bool active_;
};

}  // namespace kestrine
