#pragma once
// IFlyText: the bubble of fly-over help, a small window of text beside the
// pointer. IFlyOverHelpHandler: fly-over help for the controls of a window.
//
// While the pointer rests on a control with window id N inside a window that
// the handler serves, the bubble shows the string N and the long-text
// window shows the string N + the long-string offset (each when the
// resources have it; a missing long text shows the default text). Over the
// window itself, on no such control, the bubble is hidden and the long-text
// window shows the default text. The initial delay is in milliseconds; 0
// shows the help at once. The help moves at once from one control to the
// next, whatever the delay between controls.

#include <memory>

#include "platform/base/iresource.h"
#include "platform/ui/ihandler.h"
#include "platform/ui/istatictext.h"

class IFlyText : public ITextControl {
public:
  IFlyText(ULONG id, IWindow* owner);
  using ITextControl::setText;
  IFlyText& setText(const IString& text) override;
  IString text() const override;
};

class IFlyOverHelpHandler : public IHandler {
public:
  IFlyOverHelpHandler(IFlyText* flyText, ITextControl* longTextControl, ULONG initialDelay = 0, ULONG delay = 0);
  ~IFlyOverHelpHandler() override;

  IFlyOverHelpHandler& setLongStringTableOffset(LONG offset) { offset_ = offset; return *this; }
  LONG longStringTableOffset() const { return offset_; }
  IFlyOverHelpHandler& setDefaultText(const IString& text);
  IFlyOverHelpHandler& setDefaultText(const IResourceId& text);
  const IString& defaultText() const { return defaultText_; }
  IFlyOverHelpHandler& setResourceLibrary(const IResourceLibrary& library) { library_ = &library; return *this; }

  IString asString() const override { return IString("IFlyOverHelpHandler"); }
  // Besides the handler's events, watches the pointer over the window's
  // controls.
  IHandler& handleEventsFor(IWindow* window) override;
  IHandler& stopHandlingEventsFor(IWindow* window) override;
  bool dispatchHandlerEvent(IEvent&) override { return false; }

  // The help of the control with that id (0: of no control).
  IFlyOverHelpHandler& showHelpFor(ULONG controlId, IWindow* control = nullptr);
  IFlyOverHelpHandler& hideHelp();

private:
  class Watcher;
  friend class Watcher;

  IFlyText* flyText_;
  ITextControl* longText_;
  ULONG initialDelay_;
  LONG offset_ = 0;
  IString defaultText_;
  const IResourceLibrary* library_;
  std::unique_ptr<Watcher> watcher_;
};
