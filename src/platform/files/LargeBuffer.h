// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace quellmark {

// A block of bytes too large for the heap to serve well: a data file's text, a bundle file. Taken
// straight from the system, aligned so that the kernel can back it with huge pages. On virtual
// machines every fresh 4 KiB page can cost several microseconds to fault in; filling a few
// megabytes of them then costs more than reading the file, while a huge page costs one fault.
//
// The bytes are uninitialised until written. Move-only.
class LargeBuffer final {
public:
    LargeBuffer() = default;
    ~LargeBuffer();
    LargeBuffer(LargeBuffer&& other) noexcept;
    LargeBuffer& operator=(LargeBuffer&& other) noexcept;
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;

    // Null until some room is reserved.
    char* data() { return m_data; }
    const char* data() const { return m_data; }
    // Bytes in use: the first size() bytes of data().
    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    bool isEmpty() const { return m_size == 0; }

    // Grows the room to at least `capacity`, keeping the bytes in use; false, with nothing
    // changed, when the memory could not be had.
    bool reserve(std::size_t capacity);
    // Marks the first `size` bytes (at most capacity()) as in use.
    void setSize(std::size_t size);
    // Appends, growing the room as needed; false, with nothing changed, when it could not grow.
    bool append(const char* bytes, std::size_t count);
    // Gives back the room past the bytes in use.
    void squeeze();

private:
    void release();

    char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0; // what the mapping holds: whole pages
};

} // namespace quellmark
