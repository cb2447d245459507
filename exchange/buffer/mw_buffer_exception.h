#pragma once
// The error every record-buffer operation raises: a damaged or truncated
// buffer, a write that does not fit, a bad field index. The message is the
// buffer's own text; it never holds field content.
#include <stdexcept>
#include <string>

namespace exchange {

class MWBufferException : public std::runtime_error {
 public:
  explicit MWBufferException(const std::string& message) : std::runtime_error(message) {}
};

// The few errors that are not buffer faults but misuse of the buffer (no
// block at all, a seek outside the data, a delete without a record) keep a
// class of their own so callers can tell them apart.
class MWBufferAccessError : public MWBufferException {
 public:
  using MWBufferException::MWBufferException;
};

}  // namespace exchange
