#pragma once
// The person at the message boxes and file dialogs, for tests and the tools built on them:
// records every prompt and answers from a script (then the default button, or no file). Built
// into the test support library only, never into the program.
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/Prompts.h"

namespace kestrine {

class ScriptedPrompts : public Prompts {
public:
    struct Record {
        enum Kind { Message, OpenFile, SaveFile } kind;
        MessageRequest message;
        FileRequest file;
    };

    Answer message(const MessageRequest& request) override;
    QString openFile(const FileRequest& request) override;
    QString saveFile(const FileRequest& request) override;

    void answerNext(Answer answer) { answers_.append(answer); }
    void answerNextFile(const QString& path) { files_.append(path); }

    QList<Record> records;
    QStringList messageTexts() const;
    const MessageRequest& lastMessage() const;
    void clear() { records.clear(); }

private:
    QList<Answer> answers_;
    QStringList files_;
};

}  // namespace kestrine
