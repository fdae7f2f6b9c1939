#include "ui/kit.h"
#include "ui/text_size.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <memory>

namespace Kit {

void setAlertText(QMessageBox *alert, const QString &text)
{
    alert->setInformativeText(text);
    // The informative text may come from outside (error messages quote
    // names); it is shown as typed, never as markup. The box makes its
    // label anew whenever the text goes from empty to non-empty, with the
    // format guessed from the text: set it each time, also on a label it
    // has dropped but not yet deleted.
    for (QLabel *info : alert->findChildren<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"))) {
        info->setTextFormat(Qt::PlainText);
        info->setMinimumWidth(Kit::textScaled(320)); // reads as a paragraph, not a column
    }
}

QMessageBox *alert(QWidget *parent, const QString &title, const QString &text, QList<AlertButton> buttons,
                   std::function<void(int)> onResult)
{
    if (buttons.isEmpty())
        buttons << AlertButton{QStringLiteral("OK"), AlertRole::cancel, {}};
    int cancel = int(buttons.size()) - 1;
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i].role == AlertRole::cancel) {
            cancel = i;
            break;
        }

    auto *box = new QMessageBox(parent);
    box->setWindowTitle(title);
    box->setTextFormat(Qt::PlainText);
    box->setText(title);
    setAlertText(box, text);
    if (auto *heading = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        heading->setFont(font(TextStyle::headline));

    auto chosen = std::make_shared<int>(cancel);
    QList<QAbstractButton *> made;
    bool destroys = false;
    for (int i = 0; i < buttons.size(); ++i) {
        const AlertButton &b = buttons[i];
        const auto role = b.role == AlertRole::cancel        ? QMessageBox::RejectRole
                          : b.role == AlertRole::destructive ? QMessageBox::DestructiveRole
                                                             : QMessageBox::AcceptRole;
        QPushButton *pb = box->addButton(buttonText(b.text), role);
        name(pb, b.objectName.isEmpty() ? QStringLiteral("alertButton%1").arg(i) : b.objectName, b.text);
        if (b.role == AlertRole::destructive) {
            setTextColor(pb, Color::red);
            destroys = true;
        }
        made << pb;
        if (i == cancel)
            box->setEscapeButton(pb);
    }
    // A question whose answer destroys opens on the safe answer: a Return
    // or a Space pressed at once, like Escape, keeps everything.
    if (destroys)
        box->setDefaultButton(static_cast<QPushButton *>(made.at(cancel)));
    // buttonClicked comes before the box closes; a button's own clicked()
    // would come after.
    QObject::connect(box, &QMessageBox::buttonClicked, box, [chosen, made](QAbstractButton *b) {
        if (int i = int(made.indexOf(b)); i >= 0)
            *chosen = i;
    });
    openSheet(box, [chosen, onResult = std::move(onResult)] {
        if (onResult)
            onResult(*chosen);
    });
    return box;
}

} // namespace Kit
