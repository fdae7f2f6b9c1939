#pragma once
// The codec's own failures of a text that is no JSON document at all, said
// in words a user can read (no parser jargon, no byte offsets). Only the
// codec's units throw them.
#include "core/json_error.h"

namespace json {

class Context;

[[noreturn]] void badText(const QString &reason, const QString &path = QString());

// The sorts of text that is no JSON at all: kept apart so that a document
// cut short can be told as such whatever broke first.
struct NotJson : DecodeError {
    NotJson(const QString &what, const QString &path);
};

[[noreturn]] void notJson(const char *what, const Context *c = nullptr);
[[noreturn]] void notUtf8(const Context *c = nullptr);
[[noreturn]] void tooDeep(const Context &c);
[[noreturn]] void inexact(const Context &c);

} // namespace json
