#include "ui/file_panels.h"

#include <QDir>
#include <QFileDialog>

namespace Kit {

namespace {

QFileDialog *filePanel(QWidget *over, const QString &title, const QString &objectName, QFileDialog::AcceptMode mode)
{
    auto *dialog = new QFileDialog(over, title);
    dialog->setObjectName(objectName);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog->setDirectory(QDir::homePath());
    return dialog;
}

// Without a nested event loop; only a confirmed choice reaches `chosen`.
QFileDialog *show(QFileDialog *dialog, FileChosen chosen)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen = std::move(chosen)](const QString &path) {
        if (!path.isEmpty() && chosen)
            chosen(path);
    });
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    return dialog;
}

} // namespace

QFileDialog *openFilePanel(QWidget *over, const QString &title, const QString &objectName, FileChosen chosen,
                           const QString &nameFilter)
{
    QFileDialog *dialog = filePanel(over, title, objectName, QFileDialog::AcceptOpen);
    if (!nameFilter.isEmpty())
        dialog->setNameFilter(nameFilter);
    return show(dialog, std::move(chosen));
}

QFileDialog *saveFilePanel(QWidget *over, const QString &title, const QString &objectName, const QString &proposed,
                           FileChosen chosen)
{
    QFileDialog *dialog = filePanel(over, title, objectName, QFileDialog::AcceptSave);
    dialog->selectFile(proposed);
    return show(dialog, std::move(chosen));
}

} // namespace Kit
