#include "platform/Clipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

namespace kestrine {

void copyToClipboard(const QString& text, bool secret)
{
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    auto* data = new QMimeData;
    data->setText(text);
    if (secret)
        data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    clipboard->setMimeData(data);
}

}  // namespace kestrine
