#pragma once
// Every message box and file dialog goes through this interface, so tests can answer them. The
// real dialogs are QtPrompts, beside the widgets.
#include <QString>

namespace kestrine {

class HelpViewer;

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class Icon { None, Information, Question, Exclamation, Critical };
enum class Answer { Ok, Cancel, Yes, No, Retry };

struct MessageRequest {
    QString text;
    QString title;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    Answer defaultButton = Answer::Ok;
    QString helpFile;
    int helpContext = 0;
};

struct FileRequest {
    QString title;
    // Descriptions and patterns, each followed by "|" but the last: "(*.mdb)|*.mdb".
    QString filter;
    QString initialFolder;
    QString fileName;  // proposed name
    bool mustExist = false;  // open: refuse the name of a file that does not exist
    bool overwritePrompt = false;  // save: ask before an existing file is chosen
};

class Prompts {
public:
    virtual ~Prompts() = default;
    virtual Answer message(const MessageRequest& request) = 0;
    // Return the chosen path, or an empty text when the user cancels (platform/FileDialogs
    // shows the real ones).
    virtual QString openFile(const FileRequest& request) = 0;
    virtual QString saveFile(const FileRequest& request) = 0;

    // The common shapes: an OK box with the information or the exclamation icon; a Yes/No
    // question.
    void inform(const QString& text, const QString& title = QStringLiteral("Kestrine"));
    void warn(const QString& text, const QString& title);
    Answer askYesNo(const QString& text, const QString& title, Icon icon, Answer defaultButton);

    // Where a message box's Help button sends its help file and context: the program's own help
    // viewer, once the main window has one. Without one a box offers no Help.
    void setHelpViewer(HelpViewer* viewer) { helpViewer_ = viewer; }
    HelpViewer* helpViewer() const { return helpViewer_; }

private:
    HelpViewer* helpViewer_ = nullptr;
};

}  // namespace kestrine
