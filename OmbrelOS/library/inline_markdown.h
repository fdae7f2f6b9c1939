#pragma once
// A knowledge page's text as inline Markdown: emphasis, strong text,
// strike-through, code and links become rich-text spans; every other
// character, markup included, is escaped and shown as typed, and line
// breaks stay. Links survive only for http, https and mailto addresses.
#include <QString>

namespace InlineMarkdown {

// The rich-text fragment for `text`.
QString toHtml(const QString &text);

// Whether a link may be opened: an http or https address with a host, or
// a mailto address.
bool allowedLink(const QString &url);

} // namespace InlineMarkdown
