#include "ui/refusal.h"

#include "ui/focus.h"
#include "ui/kit.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <algorithm>

namespace Kit {

namespace {

// Keeps the refusal line of one widget: a child of that widget, so the
// line is found from it and goes with it.
class RefusalLine final : public QObject {
public:
    static QString name() { return QStringLiteral("kitRefusal"); }

    RefusalLine(QWidget *under, QLabel *line) : QObject(under), line(line) { setObjectName(name()); }
    ~RefusalLine() override
    {
        if (line)
            line->deleteLater();
    }

    QPointer<QLabel> line;
};

RefusalLine *keeperOf(const QWidget *under)
{
    return under ? under->findChild<RefusalLine *>(RefusalLine::name(), Qt::FindDirectChildrenOnly) : nullptr;
}

// Whether `layout`, or a layout inside it, holds `target` (a widget or a
// layout) as one of its items; `path` gets the layouts from `layout` in to
// the one that holds it.
bool holds(QLayout *layout, const QObject *target, QList<QLayout *> &path)
{
    path.append(layout);
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == target || item->layout() == target)
            return true;
        if (QLayout *inner = item->layout(); inner && holds(inner, target, path))
            return true;
    }
    path.removeLast();
    return false;
}

int indexIn(const QLayout *layout, const QObject *target)
{
    for (int i = 0; i < layout->count(); ++i)
        if (layout->itemAt(i)->widget() == target || layout->itemAt(i)->layout() == target)
            return i;
    return -1;
}

// Where the line goes: right after `under`, or the row holding it, in the
// nearest vertical box layout around it (a new row under it in a form),
// through rows and the widgets that hold them.
struct Place {
    QBoxLayout *column = nullptr;
    QFormLayout *form = nullptr;
    int index = -1;
};

Place placeAfter(QWidget *under)
{
    for (QWidget *held = under; held && !held->isWindow() && held->parentWidget(); held = held->parentWidget()) {
        QLayout *top = held->parentWidget()->layout();
        QList<QLayout *> path;
        if (!top || !holds(top, held, path))
            continue;
        QObject *item = held;
        for (qsizetype i = path.size() - 1; i >= 0; --i) {
            if (auto *box = qobject_cast<QBoxLayout *>(path.at(i)); box && box->direction() == QBoxLayout::TopToBottom)
                return Place{box, nullptr, indexIn(box, item)};
            if (auto *form = qobject_cast<QFormLayout *>(path.at(i))) {
                int row = -1;
                QFormLayout::ItemRole role;
                if (auto *w = qobject_cast<QWidget *>(item))
                    form->getWidgetPosition(w, &row, &role);
                else
                    form->getLayoutPosition(static_cast<QLayout *>(item), &row, &role);
                return Place{nullptr, form, row};
            }
            item = path.at(i);
        }
    }
    return {};
}

constexpr char freeLine[] = "kitRefusalOutsideLayout";

QLabel *lineOf(QWidget *under)
{
    if (RefusalLine *keeper = keeperOf(under); keeper && keeper->line)
        return keeper->line;
    QLabel *line = plainLabel(QString(), TextStyle::body);
    line->setObjectName(under->objectName() + QStringLiteral("Refused"));
    line->setWordWrap(true);
    setTextColor(line, Color::orange);
    line->hide();
    const Place place = placeAfter(under);
    if (place.column && place.index >= 0) {
        place.column->insertWidget(place.index + 1, line);
    } else if (place.form && place.index >= 0) {
        place.form->insertRow(place.index + 1, static_cast<QWidget *>(nullptr), line);
    } else {
        // No column to go into: it lies over what is under the widget.
        line->setParent(under->parentWidget());
        line->setAutoFillBackground(true);
        line->setProperty(freeLine, true);
    }
    delete keeperOf(under);
    new RefusalLine(under, line);
    return line;
}

// The line laid out at once, so that the areas around it can scroll to it.
void layOut(QLabel *line)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (QWidget *host = line->parentWidget(); host && host->layout())
        host->layout()->activate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

bool takesTab(const QWidget *w, const QWidget *window)
{
    return w->isVisibleTo(window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

// The control of `field` that takes the keyboard: itself, or the first of
// its own controls in the Tab order.
QWidget *takerOf(QWidget *field)
{
    const QWidget *window = field->window();
    if (takesTab(field, window))
        return field;
    int guard = 0;
    for (QWidget *w = field->nextInFocusChain(); w && w != field && guard < 10000; w = w->nextInFocusChain(), ++guard)
        if (field->isAncestorOf(w) && takesTab(w, window))
            return w;
    return field;
}

// Where a reader hears what is said: the control that has the keyboard in
// `window`, else the window.
QWidget *hearer(QWidget *window)
{
    QWidget *focus = QApplication::focusWidget();
    return focus && focus->window() == window ? focus : window;
}

} // namespace

QLabel *refuse(QWidget *field, const QString &text, QWidget *under)
{
    if (!under)
        under = field;
    if (!under)
        return nullptr;
    QLabel *line = lineOf(under);
    line->setText(text);
    if (line->property(freeLine).toBool() && line->parentWidget() == under->parentWidget()) {
        const int width = std::max(under->width(), 260);
        line->setGeometry(under->x(), under->geometry().bottom() + 3, width, line->heightForWidth(width));
        line->raise();
    }
    line->setVisible(!text.isEmpty());
    layOut(line);
    revealInScrollAreas(line, 8);
    if (!field) {
        announce(hearer(line->window()), text);
        return line;
    }
    QWidget *taker = takerOf(field);
    taker->setFocus(Qt::OtherFocusReason);
    revealInScrollAreas(taker, 8);
    // Said where the keyboard went (a proxy may have passed it on).
    QWidget *focus = QApplication::focusWidget();
    announce(focus && (focus == taker || taker->isAncestorOf(focus)) ? focus : taker, text);
    return line;
}

void refuseOn(QLabel *line, const QString &text)
{
    if (!line)
        return;
    line->setText(text);
    line->setVisible(!text.isEmpty());
    if (text.isEmpty())
        return;
    layOut(line);
    revealInScrollAreas(line, 8);
    announce(hearer(line->window()), text);
}

void clearRefusal(QWidget *under)
{
    if (RefusalLine *keeper = keeperOf(under); keeper && keeper->line) {
        keeper->line->clear();
        keeper->line->hide();
    }
}

void clearRefusals(QWidget *within)
{
    if (!within)
        return;
    for (RefusalLine *keeper : within->findChildren<RefusalLine *>(RefusalLine::name()))
        if (keeper->line) {
            keeper->line->clear();
            keeper->line->hide();
        }
}

} // namespace Kit
