#pragma once
// What an import will do, before anything is written: the file's layout, where each of the seven
// fields comes from, the first records as they will be stored, the rows that will be skipped
// and why, and the user the records are for when the file does not say.
#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui {
class frmImportPreview;
}

namespace kestrine {

struct ImportPlan;

class frmImportPreview : public QDialog {
    Q_OBJECT
public:
    // `userNames` are the user list's names; the first of them is picked to begin with.
    frmImportPreview(const ImportPlan& plan, const QString& path, const QStringList& userNames,
                     QWidget* parent = nullptr);
    ~frmImportPreview() override;

    // The chosen user, or nothing when the file names the users itself.
    QString userName() const;

private:
    void fillMapping();
    void fillPreview();
    void showUserNames();

    const ImportPlan& plan_;
    std::unique_ptr<Ui::frmImportPreview> ui_;
};

}  // namespace kestrine
