#pragma once
// What the program asks of its help viewer: a help file and a help command, with a context
// number for the command that shows one topic. Windows ask through this, whoever answers.
#include <QString>

namespace kestrine {

// The help commands the program sends.
constexpr int HELP_CONTEXT = 1;  // the topic of a context number
constexpr int HELP_TAB = 15;  // the contents
constexpr int HELP_KEY = 257;  // the keyword index; an empty keyword opens it at the top

// The program's own help file.
inline const QString kHelpFile = QStringLiteral("Kestrine.hlp");

class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    virtual void ShowHelp(const QString& helpFile, int command, int context = 0) = 0;
};

}  // namespace kestrine
