#pragma once
// The toolbar's one click handler, dispatching on the exact key, and the compact and full views.
#include <QString>

namespace kestrine {

struct MainWindowParts;

class ToolbarCommands {
public:
    explicit ToolbarCommands(MainWindowParts& parts);

    void Toolbar1_ButtonClick(const QString& key);
    void compactView();
    void fullView();

    static constexpr double kCompactHeight = 2760;
    static constexpr double kFullHeight = 5625;

private:
    MainWindowParts& p_;
};

}  // namespace kestrine
