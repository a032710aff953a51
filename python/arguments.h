// SPDX-License-Identifier: MIT
// The module's arguments as the library takes them: bytes from any buffer, read in place,
// and addresses checked to be 16-bit.
#pragma once

#include <Python.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <span>
#include <string>

namespace kiro_python {

// The bytes of an object with the buffer protocol (bytes, bytearray, memoryview, mmap,
// array), held without a copy while the view lives. TypeError for any other object,
// BufferError for one that is not contiguous.
class ByteView {
  public:
    explicit ByteView(pybind11::handle object) {
        if (PyObject_GetBuffer(object.ptr(), &view_, PyBUF_SIMPLE) != 0)
            throw pybind11::error_already_set();
    }
    ~ByteView() { PyBuffer_Release(&view_); }
    ByteView(const ByteView&) = delete;
    ByteView& operator=(const ByteView&) = delete;

    std::span<const std::uint8_t> bytes() const {
        return {static_cast<const std::uint8_t*>(view_.buf), static_cast<std::size_t>(view_.len)};
    }

  private:
    Py_buffer view_;
};

// An integer from 0 to 0xFFFF; TypeError for what is not an integer, ValueError for any
// other integer. what names the argument in the message.
std::uint16_t address_argument(pybind11::handle value, const char* what = "address");

// A str as UTF-8; TypeError for any other object, ValueError for one that UTF-8 cannot
// spell ("\udcff"). what names the argument.
std::string text_argument(pybind11::handle value, const std::string& what);

// The name of value's type, for messages.
std::string type_name(pybind11::handle value);

}  // namespace kiro_python
