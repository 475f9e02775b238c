/*
 * Answers each prompt at once without showing anything, after writing its kind, text and title to
 * the log through one shared helper.
 */
#include "app/RecordedPrompts.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace kestrine {

RecordedPrompts::RecordedPrompts(QString logPath) : logPath_(std::move(logPath)) {}

void RecordedPrompts::append(const QString& kind, const QString& text, const QString& title)
{
    // Opened anew for each entry, so it is closed again before the answer returns; a log that
    // cannot be opened loses the entry, but the prompt is still answered.
    QFile log(logPath_);
    if (!log.open(QIODevice::Append | QIODevice::Text))
        return;
    const QJsonObject line{{"kind", kind}, {"text", text}, {"title", title}};
    log.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
}

Answer RecordedPrompts::message(const MessageRequest& request)
{
    append(QStringLiteral("message"), request.text, request.title);
    return request.defaultButton;
}

QString RecordedPrompts::openFile(const FileRequest& request)
{
    append(QStringLiteral("open"), request.title, request.title);
    return {};
}

QString RecordedPrompts::saveFile(const FileRequest& request)
{
    append(QStringLiteral("save"), request.title, request.title);
    return {};
}

}  // namespace kestrine
