/*
 * Holds the one application object of the process and puts Qt's application and event loop behind
 * it. initialize() makes the QApplication, run() enters its loop until exit() ends it, and
 * reportException() hands an exception to the reporter that was set, else to a message box.
 */
#include "platform/ui/iapp.h"

#include <QApplication>

#include "platform/ui/imsgbox.h"

namespace {
// QApplication keeps a reference to argc and the argv pointer for its whole life, so these need
// static storage.
int gArgc = 1;
char gName[] = "kelmsort";
char* gArgv[] = {gName, nullptr};
}  // namespace

ICurrentApplication& IApplication::current() {
  static ICurrentApplication application;
  return application;
}

ICurrentApplication& ICurrentApplication::initialize(int& argc, char** argv) {
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
  return IApplication::current();
}

ICurrentApplication& ICurrentApplication::initialize() { return initialize(gArgc, gArgv); }

bool ICurrentApplication::isInitialized() { return QCoreApplication::instance() != nullptr; }

bool ICurrentApplication::hasDisplay() {
  // The cast fails both without an application and for a QCoreApplication that has no windows.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal") &&
         platform != QLatin1String("minimalegl");
}

ICurrentApplication& ICurrentApplication::run() {
  if (!QCoreApplication::instance()) throw IInvalidRequest("The application has not been initialized.");
  QApplication::exec();
  return *this;
}

ICurrentApplication& ICurrentApplication::exit(int code) {
  QCoreApplication::exit(code);
  return *this;
}

ICurrentApplication& ICurrentApplication::processEvents() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
  return *this;
}

ICurrentApplication& ICurrentApplication::setExceptionReporter(ExceptionReporter reporter) {
  // An empty reporter brings the message box back.
  reporter_ = std::move(reporter);
  return *this;
}

void ICurrentApplication::reportException(const IException& exception) {
  if (reporter_) {
    reporter_(exception);
    return;
  }
  // A box with the exception's text and no title of the program's own; the
  // program goes on once the user has read it.
  IMessageBox(nullptr).show(exception);
}
