#pragma once
// The explanations shown by a right click: for each window and control, a title and a text.
#include <QList>
#include <QString>
#include <optional>

namespace kestrine {

struct ContextHelpText {
    QString window;  // the window's object name
    QString control;  // the control's object name
    QString title;
    QString text;
};

const QList<ContextHelpText>& contextHelpTexts();
std::optional<ContextHelpText> contextHelpFor(const QString& window, const QString& control);

}  // namespace kestrine
