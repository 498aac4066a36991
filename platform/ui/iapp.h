#pragma once
// The running application: its message loop and the application object of
// the drawing system.

#include <functional>

#include "platform/base/iexcept.h"

class IResourceLibrary;

class ICurrentApplication {
public:
  // Creates the drawing system's application object once; later calls do
  // nothing. Tests call it before making windows (with QT_QPA_PLATFORM set
  // to "offscreen" for a headless run).
  static ICurrentApplication& initialize(int& argc, char** argv);
  // The same with no arguments of its own.
  static ICurrentApplication& initialize();
  static bool isInitialized();
  // Whether windows reach a display that a user sees (false for the
  // offscreen platform of headless runs, where nobody could answer a box).
  static bool hasDisplay();

  // Runs the message loop; returns when the main frame has closed.
  ICurrentApplication& run();
  // Ends the message loop.
  ICurrentApplication& exit(int code = 0);
  // Processes the events that are pending, then returns.
  ICurrentApplication& processEvents();

  // What happens to an IException that escapes a handler called from the
  // message loop. The default shows its text in a message box and goes on.
  using ExceptionReporter = std::function<void(const IException&)>;
  ICurrentApplication& setExceptionReporter(ExceptionReporter reporter);
  void reportException(const IException& exception);

private:
  ICurrentApplication() = default;
  ExceptionReporter reporter_;
  friend class IApplication;
};

class IApplication {
public:
  static ICurrentApplication& current();
};
