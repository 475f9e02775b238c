#pragma once
// A prompt stand-in for whole-program tests in a process of their own: every prompt is appended
// to a log file as one line of JSON and answered with its default button.
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/Prompts.h"

class RecordedPrompts : public kestrine::Prompts {
public:
    explicit RecordedPrompts(QString logPath) : logPath_(std::move(logPath)) {}

    kestrine::Answer message(const kestrine::MessageRequest& request) override
    {
        append(QStringLiteral("message"), request.text, request.title);
        return request.defaultButton;
    }
    QString openFile(const kestrine::FileRequest& request) override
    {
        append(QStringLiteral("open"), request.title, request.title);
        return {};
    }
    QString saveFile(const kestrine::FileRequest& request) override
    {
        append(QStringLiteral("save"), request.title, request.title);
        return {};
    }

private:
    void append(const QString& kind, const QString& text, const QString& title) const
    {
        QFile log(logPath_);
        if (!log.open(QIODevice::Append | QIODevice::Text))
            qFatal("cannot append to the prompt log %s", qPrintable(logPath_));
        const QJsonObject line{{"kind", kind}, {"text", text}, {"title", title}};
        log.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    }

    QString logPath_;
};
