/*
 * Makes document buffers with spare capacity for the parser's padding, large pages being asked for
 * first, and compares labels with texts.
 */
#include "core/json.h"

#include "core/huge_pages.h"
#include "core/text.h"

namespace json {

QByteArray textBuffer(qsizetype size)
{
    QByteArray text;
    text.reserve(size + readPadding);
    preferHugePages(text.data(), text.capacity());
    text.resize(size);
    return text;
}

bool sameLabel(const char16_t *label, const QString &text) { return Text::same(QString::fromUtf16(label), text); }

} // namespace json
