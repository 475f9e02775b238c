#pragma once
// A one-line box given a text shows its beginning, as a reader starts: QLineEdit leaves the
// cursor, and so the view, at the end.
#include <QLineEdit>

namespace kestrine {

inline void setTextFromStart(QLineEdit* box, const QString& text)
{
    box->setText(text);
    box->setCursorPosition(0);
}

}  // namespace kestrine
