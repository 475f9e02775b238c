#include "platform/MainWindowStacking.h"

#include <QWidget>

#include "platform/WindowStacking.h"

namespace kestrine {

MainWindowStacking::MainWindowStacking(QWidget* mainWindow) : mainWindow_(mainWindow) { }

void MainWindowStacking::keepOnTop()
{
    onTop_ = true;
    SetTopmost(mainWindow_, HWND_TOPMOST);
}

void MainWindowStacking::ownWindowOpens()
{
    SetTopmost(mainWindow_, HWND_NOTOPMOST);
}

void MainWindowStacking::ownWindowCloses()
{
    if (onTop_)
        SetTopmost(mainWindow_, HWND_TOPMOST);
}

void MainWindowStacking::explanationAsked(QWidget* window)
{
    SetTopmost(window, HWND_NOTOPMOST);
}

void MainWindowStacking::keepAbove(QWidget* window)
{
    SetTopmost(window, HWND_TOPMOST);
}

MainWindowStacking::WhileOwnWindowOpen::WhileOwnWindowOpen(MainWindowStacking& stacking) : stacking_(stacking)
{
    stacking_.ownWindowOpens();
}

MainWindowStacking::WhileOwnWindowOpen::~WhileOwnWindowOpen()
{
    stacking_.ownWindowCloses();
}

}  // namespace kestrine
