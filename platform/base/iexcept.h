#pragma once
// The exception family of the platform. Every failure of the platform layer
// reaches the program as an IException or one of its descendants; the program
// catches IException and nothing else.

#include <exception>
#include <string>

#include "platform/base/istring.h"

class IException : public std::exception {
public:
  explicit IException(const IString& text, ULONG errorId = 0) : text_(text), errorId_(errorId) {}
  const IString& text() const { return text_; }
  ULONG errorId() const { return errorId_; }
  const char* what() const noexcept override { return text_.c_str(); }

private:
  IString text_;
  ULONG errorId_;
};

// A request that the object cannot carry out in its present state.
class IInvalidRequest : public IException { using IException::IException; };
// An argument outside what the operation accepts.
class IInvalidParameter : public IException { using IException::IException; };
// The host refused access to a resource (a file, a window, a process).
class IAccessError : public IException { using IException::IException; };
// A resource of the host (memory, a handle) ran out.
class IResourceExhausted : public IException { using IException::IException; };
class IOutOfMemory : public IResourceExhausted { using IResourceExhausted::IResourceExhausted; };
// A device or file could not be read or written.
class IDeviceError : public IException { using IException::IException; };
