#pragma once
// The test host (tests/app/testhost) in a process of its own, for a user of its own whose
// settings live in <home>/config, and what it logged. A test that uses it is registered with
// kestrine_test(... TESTHOST ...).
#include <QProcess>
#include <QStringList>

#include "support/JsonLines.h"

// What a run of the host logged, one object a line, in order.
struct HostLog {
    QList<QJsonObject> lines;

    static HostLog read(const QString& path) { return {JsonLinesFile(path).read()}; }

    QList<QJsonObject> of(const QString& event) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject& line : lines)
            if (line.value("event").toString() == event)
                out << line;
        return out;
    }
    // The boxes and file dialogs, in order.
    QList<QJsonObject> prompts() const { return of(QStringLiteral("prompt")); }
    QStringList promptTexts() const
    {
        QStringList texts;
        for (const QJsonObject& prompt : prompts())
            texts << prompt.value("text").toString();
        return texts;
    }
    // Whether a window of the class (e.g. "kestrine::frmMainLogin") was shown.
    bool shown(const QString& window) const
    {
        for (const QJsonObject& line : of(QStringLiteral("shown")))
            if (line.value("window").toString() == window)
                return true;
        return false;
    }
};

// Starts the host in `folder`, logging to `log`, with the options given.
inline void startHost(QProcess& host, const QString& home, const QString& folder, const QString& log,
                      const QStringList& options)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    host.setProcessEnvironment(env);
    host.setWorkingDirectory(folder);
    host.start(QStringLiteral(KESTRINE_TESTHOST), QStringList {QStringLiteral("--log"), log} + options);
}

// Runs the host until it ends; its exit code, or -1 when it crashed or had to be killed.
inline int runHost(const QString& home, const QString& folder, const QString& log, const QStringList& options)
{
    QProcess host;
    startHost(host, home, folder, log, options);
    if (!host.waitForFinished(60000)) {
        host.kill();
        host.waitForFinished();
        return -1;
    }
    return host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
}
