#pragma once
// An optional value held behind a pointer, so that a record may hold a
// member whose type its header only declares: whoever includes the record
// does not include the member's header, and a change to that type rebuilds
// only the code that uses it. Copies share the value until one of them is
// changed, as Qt's own containers do, so copying a whole world stays cheap
// and a commit's copy never reaches the world it was taken from.
//
// Reads like std::optional: absent or present, `*`, `->`, value_or,
// emplace, reset, assignment from a value or std::nullopt; but `*` and `->`
// only read, whether the holder is const or not, and never copy: a change
// goes through edit(), which copies a value still shared with a copy first.
// Only code that touches the value needs its type complete.
#include <memory>
#include <optional>
#include <utility>

template <class T>
class Boxed {
public:
    Boxed() = default;
    Boxed(std::nullopt_t) {}
    Boxed(const T &value) : m_value(std::make_shared<T>(value)) {}
    Boxed(T &&value) : m_value(std::make_shared<T>(std::move(value))) {}

    Boxed &operator=(std::nullopt_t)
    {
        m_value.reset();
        return *this;
    }
    Boxed &operator=(const T &value)
    {
        m_value = std::make_shared<T>(value);
        return *this;
    }
    Boxed &operator=(T &&value)
    {
        m_value = std::make_shared<T>(std::move(value));
        return *this;
    }

    bool has_value() const { return bool(m_value); }
    explicit operator bool() const { return has_value(); }

    const T &operator*() const { return *m_value; }
    const T *operator->() const { return m_value.get(); }
    // The value to change (there must be one): a value still shared with a
    // copy is copied first, so the copy keeps what it held.
    T &edit() { return *own(); }

    T value_or(T fallback) const { return m_value ? *m_value : std::move(fallback); }
    T &emplace()
    {
        m_value = std::make_shared<T>();
        return *m_value;
    }
    void reset() { m_value.reset(); }

private:
    T *own()
    {
        if (m_value && m_value.use_count() > 1)
            m_value = std::make_shared<T>(*m_value);
        return m_value.get();
    }

    std::shared_ptr<T> m_value;
};
