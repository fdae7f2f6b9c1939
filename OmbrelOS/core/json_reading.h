#pragma once
// What the reading of one document keeps while it goes on, apart from the
// parser: texts read before, shared rather than made again, large lists
// whose text repeats, and room kept for the record types.
#include "core/json.h"

#include <QString>
#include <array>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace json {

class Reading {
public:
    explicit Reading(const char *end) : m_end(end) {}

    // A short text read before with the same bytes is shared, not made
    // again: owners, categories, states and the like repeat in every
    // record, and each text made costs an allocation that stays.
    QString text(std::string_view utf8)
    {
        if (utf8.size() > maxShared)
            return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        Slot &slot = m_texts[slotOf(utf8)];
        if (slot.size != utf8.size() || !slot.utf8 || std::memcmp(slot.utf8, utf8.data(), utf8.size()) != 0) {
            slot.utf8 = utf8.data();
            slot.size = utf8.size();
            slot.text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        }
        return slot.text;
    }

    // A large list whose text is byte for byte that of one read before
    // is that list: the active space's records are written twice in a
    // world, once in its campus entry.
    const void *sharedList(const void *type, const char *at) const
    {
        for (const Shared &x : m_lists)
            if (x.type == type && size_t(m_end - at) >= x.size && std::memcmp(at, x.text, x.size) == 0)
                return x.value.get();
        return nullptr;
    }
    void keepList(const void *type, const char *text, size_t size, std::shared_ptr<const void> value)
    {
        m_lists.push_back({type, text, size, std::move(value)});
    }

    void *scratch(const void *type, Callback<std::shared_ptr<void>()> make)
    {
        for (const auto &[t, room] : m_scratch)
            if (t == type)
                return room.get();
        m_scratch.emplace_back(type, make());
        return m_scratch.back().second.get();
    }

private:
    static constexpr size_t maxShared = 64;
    static constexpr size_t slots = 1024;
    struct Slot {
        const char *utf8 = nullptr; // in the document's text or the parser's, both kept while it is read
        size_t size = 0;
        QString text;
    };
    struct Shared {
        const void *type;
        const char *text;
        size_t size;
        std::shared_ptr<const void> value;
    };
    static size_t slotOf(std::string_view s)
    {
        quint64 a = 0, b = 0;
        if (s.size() >= 8) {
            std::memcpy(&a, s.data(), 8);
            std::memcpy(&b, s.data() + s.size() - 8, 8);
        } else {
            std::memcpy(&a, s.data(), s.size());
        }
        const quint64 h = (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full) ^ s.size();
        return size_t(h >> 54) & (slots - 1);
    }

    const char *m_end;
    std::array<Slot, slots> m_texts;
    std::vector<Shared> m_lists;
    std::vector<std::pair<const void *, std::shared_ptr<void>>> m_scratch;
};

} // namespace json
