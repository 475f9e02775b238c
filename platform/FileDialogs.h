#pragma once
// The system's open and save dialogs, set up from a file request: title, filter, folder,
// proposed name and the checks the request asks for.
#include <QString>
#include <QStringList>

namespace kestrine {

struct FileRequest;

enum class FileDialogKind { Open, Save };

// Shows the dialog modally over the active window; the chosen path in the platform's form,
// or an empty text when the user cancels.
QString showFileDialog(const FileRequest& request, FileDialogKind kind);

// "(*.mdb)|*.mdb|All|*.*" as the dialog's name filters: "(*.mdb) (*.mdb)", "All (*.*)".
QStringList nameFilters(const QString& filter);

}  // namespace kestrine
