#pragma once
// The real message boxes and file dialogs, parented to the active window.
#include "platform/Prompts.h"

namespace kestrine {

class QtPrompts : public Prompts {
public:
    Answer message(const MessageRequest& request) override;
    QString openFile(const FileRequest& request) override;
    QString saveFile(const FileRequest& request) override;
};

}  // namespace kestrine
