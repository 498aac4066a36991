#pragma once
// IGraphicPushButton: a push button that shows an icon of the resources and
// a text. Pressing it sends its window id as a WM_COMMAND to its owner.

#include <memory>

#include "platform/base/iresource.h"
#include "platform/ui/iwindow.h"

class IGraphicPushButton : public IWindow {
public:
  enum View { bitmapOnly, textOnly, bitmapAndText };

  class Style {
  public:
    constexpr Style() = default;
  };

  // The graphic is the icon resource of that id. An empty rectangle gives the
  // button its own size.
  IGraphicPushButton(ULONG id, IWindow* parent, IWindow* owner, const IResourceId& graphic,
                     const IRectangle& rectangle = IRectangle(), const Style& style = Style());
  ~IGraphicPushButton() override;

  IGraphicPushButton& setText(const IResourceId& text);
  IGraphicPushButton& setText(const IString& text);
  IString text() const;
  IGraphicPushButton& setGraphic(const IResourceId& graphic);

  // The picture of the button as a window of its own size: sizing it scales
  // the picture. An empty size means the picture's own size (32 by 32).
  IWindow* graphicWindow() const;

  IGraphicPushButton& setView(View view);
  View view() const { return view_; }

  // The default push button of its window (drawn as such; Enter presses it).
  IGraphicPushButton& enableDefault(bool enable = true);
  bool isDefault() const { return default_; }
  IGraphicPushButton& enableTabStop(bool enable = true);

  // Presses the button: sends the command to the owner, as a click does.
  IGraphicPushButton& click();

private:
  class Graphic;
  void sendCommand();

  std::unique_ptr<Graphic> graphic_;
  IResourceId graphicId_;
  View view_ = bitmapAndText;
  bool default_ = false;
};
