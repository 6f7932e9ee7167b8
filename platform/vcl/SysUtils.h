// The framework's exceptions and the messages of input/output errors.
#pragma once

#include <stdexcept>
#include <string>

namespace vcl {

// The base of the framework's exceptions: an error with a message for the user.
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An error of the run-time library's file routines. ErrorCode is a system error code (see
// os/SystemError.h); the message follows from it: 2 "File not found", 3 "Invalid filename",
// 4 "Too many open files", 5 "File access denied", 100 "Read beyond end of file", 101 "Disk
// full", 106 "Invalid numeric input", any other "I/O error <code>".
class EInOutError : public Exception {
 public:
  explicit EInOutError(int errorCode);
  int ErrorCode;
};

std::string InOutErrorMessage(int errorCode);
// The exception for a failed POSIX call, its errno mapped to the system error code.
EInOutError InOutErrorFromErrno(int errnoValue, const std::string& path = {});

// A form description that cannot be read or does not fit its form.
class EReadError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace vcl
