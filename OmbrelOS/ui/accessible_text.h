#pragma once
// A text that assistive tools read but do not change: over AT-SPI a screen
// reader reads the value of a pick list or of a time field there (Qt's
// bridge carries only a number as a value, and no value text).
#include <QAccessible>
#include <QString>
#include <algorithm>

namespace Kit {

class ReadOnlyText : public QAccessibleTextInterface {
public:
    // The text read.
    virtual QString shownText() const = 0;

    QString text(int startOffset, int endOffset) const override
    {
        const QString all = shownText();
        if (endOffset < 0 || endOffset > all.size())
            endOffset = int(all.size());
        startOffset = std::clamp(startOffset, 0, endOffset);
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(shownText().size()); }
    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        return {};
    }
};

} // namespace Kit
