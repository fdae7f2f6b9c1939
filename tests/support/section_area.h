#pragma once
// A section of the command centre as the shell shows it: made from the
// table of screens inside a scrolling area of the window's opening size, so
// that a long list scrolls there and makes only what shows.
#include "drive.h"

#include "app/views/screen_table.h"
#include "dashboard/sections.h"
#include "ui/screens.h"

#include <QBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <memory>

struct SectionArea {
    std::unique_ptr<QScrollArea> area = std::make_unique<QScrollArea>();
    QWidget *screen = nullptr;

    SectionArea(const Services &services, SectionId section, QSize size = QSize(1050, 720), Here at = {})
    {
        ScreenRegistry registry;
        ScreenTable::registerAll(registry);
        const SectionEntry *entry = registry.section(section);
        if (!entry || !entry->make)
            stopTest("no section " + Sections::title(section).toStdString(), at);
        area->setWidgetResizable(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *inner = new QWidget;
        auto *stack = new QVBoxLayout(inner);
        screen = entry->make(services, inner);
        stack->addWidget(screen);
        stack->addStretch();
        area->setWidget(inner);
        area->resize(size);
        area->show();
        drive::activate(area.get());
        drive::settle();
    }
    ~SectionArea()
    {
        area.reset();
        drive::settle();
    }

    QScrollBar *bar() const { return area->verticalScrollBar(); }
    void scrollTo(int value) const
    {
        bar()->setValue(value);
        drive::settle();
    }
    // To the end, as a user presses End until it stays: the rows made on
    // the way take their measured height, and the end moves with them.
    void scrollToEnd() const
    {
        for (int i = 0; i < 10; ++i) {
            scrollTo(bar()->maximum());
            drive::settle();
            if (bar()->value() == bar()->maximum())
                return;
        }
    }
    // Whether `w` shows whole in the area.
    bool inView(const QWidget *w) const
    {
        const QRect at(w->mapTo(area->viewport(), QPoint(0, 0)), w->size());
        return w->isVisible() && area->viewport()->rect().contains(at);
    }
    // The widgets named `name` (or, with `prefix`, starting with it) that the
    // section holds, shown or not.
    template <class W = QWidget>
    QList<W *> all(const QString &name, bool prefix = false) const
    {
        QList<W *> out;
        for (W *w : every<W>(screen))
            if (prefix ? w->objectName().startsWith(name) : w->objectName() == name)
                out.append(w);
        return out;
    }
};
