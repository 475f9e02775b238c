#pragma once
// A prompt stand-in for whole-program tests in a process of their own: every box and file dialog
// is written to the log as one line, then answered as ScriptedPrompts answers it (the answers
// given in order, then the default button or no file).
//   {"event":"prompt","kind":"message","text":...,"title":...,"icon":...}
//   {"event":"prompt","kind":"open"|"save","text":<the title>,"title":...}
#include "support/JsonLines.h"
#include "support/PromptTranscript.h"
#include "support/ScriptedPrompts.h"

class RecordedPrompts : public kestrine::ScriptedPrompts {
public:
    explicit RecordedPrompts(const JsonLinesFile& log) : log_(log) { }

    kestrine::Answer message(const kestrine::MessageRequest& request) override
    {
        log_.write({{"event", "prompt"},
                    {"kind", "message"},
                    {"text", request.text},
                    {"title", request.title},
                    {"icon", iconName(request.icon)}});
        return ScriptedPrompts::message(request);
    }
    QString openFile(const kestrine::FileRequest& request) override
    {
        logFile("open", request);
        return ScriptedPrompts::openFile(request);
    }
    QString saveFile(const kestrine::FileRequest& request) override
    {
        logFile("save", request);
        return ScriptedPrompts::saveFile(request);
    }

private:
    void logFile(const char* kind, const kestrine::FileRequest& request) const
    {
        log_.write({{"event", "prompt"}, {"kind", kind}, {"text", request.title}, {"title", request.title}});
    }

    const JsonLinesFile& log_;
};
