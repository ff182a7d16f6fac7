#pragma once
// A field of the state record whose type belongs to a subsystem built on the core (the question
// tables, the signed-in learner): the record only names the type, so the core includes nothing
// from the layers above it. The value is made on first use, by code that knows the type, and is
// copied with the record.
#include <memory>

namespace lumo::core {

template <class T>
class Attached {
public:
    Attached() = default;
    Attached(const Attached &other) : m_value(other.Copy()), m_copy(other.m_copy) {}
    Attached &operator=(const Attached &other)
    {
        if (this != &other) {
            m_value = other.Copy();
            m_copy = other.m_copy;
        }
        return *this;
    }
    Attached(Attached &&) noexcept = default;
    Attached &operator=(Attached &&) noexcept = default;

    Attached &operator=(T value)
    {
        Get() = std::move(value);
        return *this;
    }
    T &operator*() { return Get(); }
    const T &operator*() const { return Get(); }
    T *operator->() { return &Get(); }
    const T *operator->() const { return &Get(); }
    // Back to the value a new record has (made again, empty, on next use).
    void Reset() { m_value.reset(); }

private:
    T &Get() const
    {
        if (!m_value) {
            m_value = std::make_shared<T>();
            m_copy = [](const T &v) { return std::make_shared<T>(v); };
        }
        return *m_value;
    }
    std::shared_ptr<T> Copy() const { return m_value ? m_copy(*m_value) : nullptr; }

    mutable std::shared_ptr<T> m_value;
    mutable std::shared_ptr<T> (*m_copy)(const T &) = nullptr;
};

}  // namespace lumo::core
