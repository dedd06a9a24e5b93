// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <utility>
#include <variant>

namespace quellmark {

// The reason a step failed, wrapped so that it cannot be mistaken for a value.
template <typename E> struct Unexpected { E error; };

template <typename E> Unexpected<E> unexpected(E error) {
    return Unexpected<E>{std::move(error)};
}

// A value, or the reason there is none: what a step that can fail returns, so that the handler
// can tell the user what happened and what to do. The shape of C++23's std::expected, cut down to
// what the program uses.
template <typename T, typename E> class Expected final {
public:
    Expected(T value)
        : m_state(std::in_place_index<0>, std::move(value)) {}
    Expected(Unexpected<E> failure)
        : m_state(std::in_place_index<1>, std::move(failure.error)) {}

    bool hasValue() const { return m_state.index() == 0; }
    explicit operator bool() const { return hasValue(); }

    // Only when hasValue().
    T& operator*() { return std::get<0>(m_state); }
    const T& operator*() const { return std::get<0>(m_state); }
    T* operator->() { return &std::get<0>(m_state); }
    const T* operator->() const { return &std::get<0>(m_state); }
    // Only when !hasValue().
    const E& error() const { return std::get<1>(m_state); }

private:
    std::variant<T, E> m_state;
};

// The value of a step that has nothing to give back but its success.
struct Done {};

} // namespace quellmark
