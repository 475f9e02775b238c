/*
 * Shows a request as a modal Qt message box and turns the clicked button back into an Answer. The
 * request's enums are mapped to Qt's on the way in, and one function maps the result on the way
 * out. File requests go straight to showFileDialog, told apart only by their kind.
 */
#include "platform/QtPrompts.h"

#include "platform/FileDialogs.h"
#include "platform/HelpViewer.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace kestrine {

namespace {

QMessageBox::StandardButton toStandard(Answer answer)
{
    switch (answer) {
    case Answer::Ok: return QMessageBox::Ok;
    case Answer::Cancel: return QMessageBox::Cancel;
    case Answer::Yes: return QMessageBox::Yes;
    case Answer::No: return QMessageBox::No;
    case Answer::Retry: return QMessageBox::Retry;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButtons standardButtons(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return QMessageBox::Ok;
    case Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Buttons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon toQtIcon(Icon icon)
{
    switch (icon) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Information: return QMessageBox::Information;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Critical: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// Whatever is not listed becomes Ok, including the NoButton that Qt reports when no button was
// clicked.
Answer fromStandard(int button)
{
    switch (button) {
    case QMessageBox::Cancel: return Answer::Cancel;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Retry: return Answer::Retry;
    default: return Answer::Ok;
    }
}

}  // namespace

Answer QtPrompts::message(const MessageRequest& request)
{
    QMessageBox box(toQtIcon(request.icon), request.title, request.text, standardButtons(request.buttons),
                    QApplication::activeWindow());
    // Qt ignores a default that is not among the box's buttons, such as Ok with RetryCancel.
    box.setDefaultButton(toStandard(request.defaultButton));
    if (HelpViewer* viewer = helpViewer(); viewer && !request.helpFile.isEmpty()) {
        // Help opens the help window at the box's topic and leaves the box open, to be answered
        // once read; the help window takes input beside it.
        QPushButton* help = box.addButton(QMessageBox::Help);
        // This cuts all receivers of the signal, so it has to come before our own connect, which
        // it would otherwise remove too.
        QObject::disconnect(help, &QAbstractButton::clicked, nullptr, nullptr);  // not a box's answer
        // The request is captured by reference: it belongs to the caller and outlives the box,
        // which is gone when message() returns.
        QObject::connect(help, &QPushButton::clicked, &box, [viewer, &request] {
            viewer->ShowHelp(request.helpFile, HELP_CONTEXT, request.helpContext);
        });
    }
    box.exec();
    return fromStandard(box.standardButton(box.clickedButton()));
}

QString QtPrompts::openFile(const FileRequest& request)
{
    return showFileDialog(request, FileDialogKind::Open);
}

QString QtPrompts::saveFile(const FileRequest& request)
{
    return showFileDialog(request, FileDialogKind::Save);
}

}  // namespace kestrine
