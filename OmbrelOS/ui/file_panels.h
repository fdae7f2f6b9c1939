#pragma once
// The file panels (Qt's own QFileDialog, never a desktop's) as the screens
// open them: one existing file to read, or where to write one.
#include <QString>
#include <functional>

class QFileDialog;
class QWidget;

namespace Kit {

// Called with the path the user confirmed; a cancelled panel calls nothing.
using FileChosen = std::function<void(const QString &path)>;

// The file panels a screen asks through: the system's (below) in the
// program, stand-ins in tests.
struct FilePanels {
    // One existing file to read.
    std::function<void(QWidget *over, FileChosen chosen)> open;
    // Where to write, proposing the file name `proposed`.
    std::function<void(QWidget *over, const QString &proposed, FileChosen chosen)> save;
};

// The system's panel for one existing file, titled `title` and starting in
// the home folder; `nameFilter` ("Imagens (*.png *.jpg)") limits the files
// offered. It is window-modal over `over` and opened with open(), never
// exec(), so timers keep running; it deletes itself once closed, and only a
// confirmed choice reaches `chosen`.
QFileDialog *openFilePanel(QWidget *over, const QString &title, const QString &objectName, FileChosen chosen,
                           const QString &nameFilter = QString());
// The same for where to write a file, proposing the name `proposed`.
QFileDialog *saveFilePanel(QWidget *over, const QString &title, const QString &objectName, const QString &proposed,
                           FileChosen chosen);

} // namespace Kit
