/*
 * Builds the common requests and passes them to the virtual message(), so whoever implements that
 * also answers these.
 */
#include "platform/Prompts.h"

namespace kestrine {

void Prompts::inform(const QString& text, const QString& title)
{
    MessageRequest request;
    request.text = text;
    request.title = title;
    request.icon = Icon::Information;
    message(request);
}

void Prompts::warn(const QString& text, const QString& title)
{
    MessageRequest request;
    request.text = text;
    request.title = title;
    request.icon = Icon::Exclamation;
    message(request);
}

Answer Prompts::askYesNo(const QString& text, const QString& title, Icon icon, Answer defaultButton)
{
    MessageRequest request;
    request.text = text;
    request.title = title;
    request.buttons = Buttons::YesNo;
    request.icon = icon;
    // Must be set: a request's own default is Ok, a button that a Yes/No box does not have.
    request.defaultButton = defaultButton;
    return message(request);
}

}  // namespace kestrine
