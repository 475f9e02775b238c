#pragma once
// The prompts a test answered, as readable lines in the order they came: boxes with their title,
// text, buttons and icon, file dialogs with their title.
#include <QStringList>

#include "support/ScriptedPrompts.h"

inline QString buttonsName(kestrine::Buttons b)
{
    switch (b) {
    case kestrine::Buttons::Ok: return QStringLiteral("Ok");
    case kestrine::Buttons::OkCancel: return QStringLiteral("OkCancel");
    case kestrine::Buttons::YesNo: return QStringLiteral("YesNo");
    case kestrine::Buttons::YesNoCancel: return QStringLiteral("YesNoCancel");
    case kestrine::Buttons::RetryCancel: return QStringLiteral("RetryCancel");
    }
    return {};
}

inline QString iconName(kestrine::Icon i)
{
    switch (i) {
    case kestrine::Icon::None: return QStringLiteral("NoIcon");
    case kestrine::Icon::Information: return QStringLiteral("Information");
    case kestrine::Icon::Question: return QStringLiteral("Question");
    case kestrine::Icon::Exclamation: return QStringLiteral("Exclamation");
    case kestrine::Icon::Critical: return QStringLiteral("Critical");
    }
    return {};
}

// Every prompt in order: "title | text | buttons icon" for a box, "open | title" or
// "save | title" for a file dialog. CR and LF show as \r and \n.
inline QStringList transcript(const kestrine::ScriptedPrompts& prompts)
{
    QStringList lines;
    for (const auto& r : prompts.records) {
        if (r.kind == kestrine::ScriptedPrompts::Record::Message)
            lines << r.message.title + QStringLiteral(" | ")
                         + QString(r.message.text)
                               .replace(QStringLiteral("\r"), QStringLiteral("\\r"))
                               .replace(QStringLiteral("\n"), QStringLiteral("\\n"))
                         + QStringLiteral(" | ") + buttonsName(r.message.buttons) + QLatin1Char(' ')
                         + iconName(r.message.icon);
        else
            lines << (r.kind == kestrine::ScriptedPrompts::Record::OpenFile ? QStringLiteral("open | ")
                                                                            : QStringLiteral("save | "))
                         + r.file.title;
    }
    return lines;
}

inline QList<kestrine::FileRequest> fileRequests(const kestrine::ScriptedPrompts& prompts)
{
    QList<kestrine::FileRequest> files;
    for (const auto& r : prompts.records)
        if (r.kind != kestrine::ScriptedPrompts::Record::Message)
            files << r.file;
    return files;
}
