#pragma once
// IMenuBar: the menu bar of a frame window, built from a menu resource. An
// item sends its id as a WM_COMMAND to the frame.

#include "platform/base/iresource.h"
#include "platform/ui/iwindow.h"

class IFrameWindow;

class IMenuBar : public IWindow {
public:
  IMenuBar(const IResourceId& menu, IFrameWindow* frame);
  ~IMenuBar() override;

  // Selects the item as the user does: sends its command to the frame.
  // Answers false when the menu has no item of that id.
  bool selectItem(ULONG itemId);

private:
  void sendCommand(ULONG itemId);
};
