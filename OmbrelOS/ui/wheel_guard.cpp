#include "ui/wheel_guard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>

namespace {

bool takesTheWheelAsAChange(QObject *object)
{
    return qobject_cast<QComboBox *>(object) || qobject_cast<QAbstractSpinBox *>(object);
}

// The control a turn over `object` would change: the object itself, or
// the one whose text field it is (a date field's or an editable pick
// list's, which takes the turn for it).
QWidget *changedBy(QObject *object)
{
    if (takesTheWheelAsAChange(object))
        return static_cast<QWidget *>(object);
    if (object->isWidgetType() && object->parent() && takesTheWheelAsAChange(object->parent()))
        return static_cast<QWidget *>(object->parent());
    return nullptr;
}

class WheelGuard final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            // Qt gives such a control the keyboard on a wheel turn before
            // any filter sees the turn; without the wheel in its policy it
            // keeps the keyboard where it was.
            if (takesTheWheelAsAChange(watched)) {
                auto *control = static_cast<QWidget *>(watched);
                if (control->focusPolicy() == Qt::WheelFocus)
                    control->setFocusPolicy(Qt::StrongFocus);
            }
            return false;
        case QEvent::Wheel:
            if (QWidget *control = changedBy(watched); control && !control->hasFocus()) {
                // Refused here, the turn goes on to the control's parents,
                // the page's scrolling area among them.
                event->ignore();
                return true;
            }
            return false;
        default:
            return false;
        }
    }
};

} // namespace

namespace Kit {

void keepTheWheelForThePage()
{
    static WheelGuard *guard = [] {
        auto *g = new WheelGuard(qApp);
        qApp->installEventFilter(g);
        return g;
    }();
    (void)guard;
}

} // namespace Kit
