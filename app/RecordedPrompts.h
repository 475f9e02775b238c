#pragma once
// A prompt stand-in for whole-program tests: every prompt is appended to a log file as one line
// of JSON and answered with its default button. Used only when KESTRINE_PROMPT_LOG names a file.
#include "platform/Prompts.h"

namespace kestrine {

class RecordedPrompts : public Prompts {
public:
    explicit RecordedPrompts(QString logPath);
    Answer message(const MessageRequest& request) override;
    QString openFile(const FileRequest& request) override;
    QString saveFile(const FileRequest& request) override;

private:
    void append(const QString& kind, const QString& text, const QString& title);
    QString logPath_;
};

}  // namespace kestrine
