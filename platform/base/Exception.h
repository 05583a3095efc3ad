#pragma once
#include <exception>
#include <string>

// The framework's exception: a text that the user may be shown.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : Message(std::move(message)) {}
    const char* what() const noexcept override { return Message.c_str(); }
    std::string Message;
};

// A file could not be opened or created; Error is the errno value (0 when
// not known).
class EFOpenError : public Exception {
public:
    explicit EFOpenError(std::string message, int error = 0) : Exception(std::move(message)), Error(error) {}
    int Error;
};

// Reading or writing a stream failed.
class EStreamError : public Exception {
public:
    using Exception::Exception;
};

// A date or time had fields out of range.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};
