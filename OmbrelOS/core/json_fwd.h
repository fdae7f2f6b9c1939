#pragma once
// What a record's header needs to take part in the codec: the value types
// its fields are made of, and the declaration of its read and write.
// Records declare their fields once:
//
//   template <class F> static void fields(F &&f)
//   { f("id", &WorkTask::id); f("title", &WorkTask::title); ... }
//
// A std::optional member is an optional key (missing or null reads as
// absent, absent is not written); any other member is required. The codec
// itself (core/json.h) is included only where a document is written or read.
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>
#include <optional>

#include "core/bytes.h"
#include "core/decimal.h"
#include "core/identity.h"
#include "core/instant.h"

namespace json {
class Writer;
class Value;
class Context;
} // namespace json

// Declares a record's copies, moves and destructor, defined by
// RECORD_MEMBERS_IMPL in its .cpp: a record has many members, and each file
// holding one would otherwise compile its own copies of these, member by
// member.
#define RECORD_MEMBERS(Type)                                               \
    Type(const Type &);                                                    \
    Type(Type &&) noexcept;                                                \
    Type &operator=(const Type &);                                         \
    Type &operator=(Type &&) noexcept;                                     \
    ~Type();
#define RECORD_MEMBERS_IMPL(Type)                                          \
    Type::Type(const Type &) = default;                                    \
    Type::Type(Type &&) noexcept = default;                                \
    Type &Type::operator=(const Type &) = default;                         \
    Type &Type::operator=(Type &&) noexcept = default;                     \
    Type::~Type() = default;

// Declares a record's read and write; the definitions come from
// JSON_RECORD_IMPL (core/json_impl.h) in its .cpp.
#define JSON_RECORD(Type)                                                  \
    namespace json {                                                       \
    void write(Writer &w, const Type &v);                                  \
    void read(Value &v, Type &out, Context &c);                            \
    }
