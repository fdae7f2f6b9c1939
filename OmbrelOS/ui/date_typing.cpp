#include "ui/date_typing.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QKeyEvent>

namespace {

// Set on a field between the digit that filled a part (and moved it on)
// and the next key.
constexpr char movedOn[] = "ombrelDatePartMovedOn";

class DateTyping final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *edit = qobject_cast<QDateTimeEdit *>(watched);
        if (!edit)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
            return keyPressed(edit, static_cast<QKeyEvent *>(event));
        case QEvent::FocusOut:
        case QEvent::MouseButtonPress:
            edit->setProperty(movedOn, false);
            return false;
        default:
            return false;
        }
    }

private:
    static bool keyPressed(QDateTimeEdit *edit, QKeyEvent *key)
    {
        const QString text = key->text();
        const bool digit = text.size() == 1 && text.at(0).isDigit();
        const bool separator = text.size() == 1 && !digit && !text.at(0).isLetter() && text.at(0).isPrint();
        const bool wasMovedOn = edit->property(movedOn).toBool();
        edit->setProperty(movedOn, false);
        // Shift may be part of the separator's key ("/" on a Portuguese
        // keyboard), a shortcut's modifiers are not.
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (separator && wasMovedOn && plain)
            return true; // the separator the field has already passed
        if (!digit)
            return false;
        // The field's own handling first, to see whether the part moved on.
        const int before = edit->currentSectionIndex();
        static_cast<QObject *>(edit)->event(key);
        edit->setProperty(movedOn, edit->currentSectionIndex() != before);
        return true;
    }
};

} // namespace

namespace Kit {

void typeDatesAsWritten()
{
    static DateTyping *watcher = [] {
        auto *w = new DateTyping(qApp);
        qApp->installEventFilter(w);
        return w;
    }();
    (void)watcher;
}

} // namespace Kit
