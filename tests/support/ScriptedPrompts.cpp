/*
 * Each prompt is recorded first, then answered with the oldest entry of its queue. Message boxes
 * have one queue; open and save dialogs share the other, so paths must be queued in the order the
 * dialogs come.
 */
#include "support/ScriptedPrompts.h"

namespace kestrine {

Answer ScriptedPrompts::message(const MessageRequest& request)
{
    records.append({Record::Message, request, {}});
    if (!answers_.isEmpty())
        return answers_.takeFirst();
    return request.defaultButton;
}

QString ScriptedPrompts::openFile(const FileRequest& request)
{
    records.append({Record::OpenFile, {}, request});
    return files_.isEmpty() ? QString() : files_.takeFirst();
}

QString ScriptedPrompts::saveFile(const FileRequest& request)
{
    records.append({Record::SaveFile, {}, request});
    return files_.isEmpty() ? QString() : files_.takeFirst();
}

QStringList ScriptedPrompts::messageTexts() const
{
    QStringList texts;
    for (const auto& r : records)
        if (r.kind == Record::Message)
            texts << r.message.text;
    return texts;
}

const MessageRequest& ScriptedPrompts::lastMessage() const
{
    // The result points into records, so use it before another prompt or clear() changes the list.
    for (auto it = records.crbegin(); it != records.crend(); ++it)
        if (it->kind == Record::Message)
            return it->message;
    // Static, so the returned reference stays valid when no message was recorded.
    static const MessageRequest none;
    return none;
}

}  // namespace kestrine
