#include "ui/coalesced.h"

#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>

namespace Kit {

namespace {
constexpr char kRetired[] = "kitRetired";
constexpr int kFreeAfterMSecs = 100;
} // namespace

void retire(QWidget *view)
{
    if (!view)
        return;
    view->setProperty(kRetired, true);
    view->hide();
    // Freed on a turn of its own, once its replacement is made, laid out
    // and drawn, not in the turns that do that. Until then it stands
    // outside the window, where nothing looking for a control finds it; its
    // former parent going takes it along.
    QWidget *parent = view->parentWidget();
    view->setParent(nullptr);
    const QPointer<QWidget> held(view);
    const auto free = [held] {
        if (held)
            held->deleteLater();
    };
    if (parent)
        QObject::connect(parent, &QObject::destroyed, view, [view] { delete view; });
    QTimer::singleShot(kFreeAfterMSecs, view, free);
}

bool retired(const QObject *object)
{
    for (const QObject *o = object; o; o = o->parent())
        if (o->property(kRetired).toBool())
            return true;
    return false;
}

} // namespace Kit
