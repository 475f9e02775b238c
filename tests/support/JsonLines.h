#pragma once
// A log of one JSON object a line: the test host writes it, the tests that start the host read it.
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

class JsonLinesFile {
public:
    explicit JsonLinesFile(QString path) : path_(std::move(path)) { }

    // Appended and closed at once, so a test reads every line while the writer still runs.
    void write(const QJsonObject& line) const
    {
        QFile file(path_);
        if (!file.open(QIODevice::Append | QIODevice::Text))
            qFatal("cannot append to the log %s", qPrintable(path_));
        file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    }

    // Every line written so far; none while the file does not exist.
    QList<QJsonObject> read() const
    {
        QList<QJsonObject> lines;
        QFile file(path_);
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    lines << QJsonDocument::fromJson(line).object();
        return lines;
    }

private:
    QString path_;
};
