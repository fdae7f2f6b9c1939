#include "ui/file_panels.h"

#include "core/date_text.h"

#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>

namespace Kit {

namespace {

// The detailed view's dates, which Qt writes in the machine's locale
// outside its catalogues, in European Portuguese like the rest of the panel.
// Only what is shown changes: the panel still sorts by the real time.
class PortugueseDates final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole && index.column() == modifiedColumn)
            if (const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel())) {
                const QDateTime modified = files->lastModified(mapToSource(index));
                return modified.isValid() ? Text::abbreviatedDateTime(modified) : QString();
            }
        return QIdentityProxyModel::data(index, role);
    }

private:
    static constexpr int modifiedColumn = 3; // name, size, kind, date modified
};

QFileDialog *filePanel(QWidget *over, const QString &title, const QString &objectName, QFileDialog::AcceptMode mode)
{
    auto *dialog = new QFileDialog(over, title);
    // Always Qt's own panel, in Portuguese like the rest of the program: on a
    // GTK desktop Qt would otherwise hand it to GTK's chooser, in the
    // machine's language and out of the program's look.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setProxyModel(new PortugueseDates(dialog));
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
