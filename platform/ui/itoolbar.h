#pragma once
// IToolBar: a bar of buttons attached to a frame window, above, below, left
// or right of the frame's client, or floating in a small window of its own
// titled by the floating title. Buttons are added in groups; a gap separates
// the groups. Commands of the buttons go to the tool bar's handlers first,
// then to the frame.

#include <vector>

#include "platform/base/iresource.h"
#include "platform/ui/iwindow.h"

class IFrameWindow;
class IGraphicPushButton;
class IToolBarFollower;

class IToolBar : public IWindow {
public:
  enum Location { aboveClient, belowClient, leftOfClient, rightOfClient, floating, hidden };
  enum ButtonView { noView, bitmapView, textView, bitmapAndTextView };

  class Style {
  public:
    constexpr Style() = default;
  };

  // A tool bar of the frame at that location. The frame owns it.
  IToolBar(ULONG id, IFrameWindow* frame, Location location = aboveClient, bool groupWithPrevious = false,
           const Style& style = Style());
  ~IToolBar() override;

  // Appends the window; startNewGroup puts a gap before it (none before the
  // first window).
  IToolBar& addAsLast(IWindow* window, bool startNewGroup = false);

  IToolBar& setLocation(Location location);
  Location location() const { return location_; }
  bool isFloating() const { return location_ == floating; }

  // How every graphic push button of the bar shows itself.
  IToolBar& setButtonView(ButtonView view);
  ButtonView buttonView() const { return view_; }

  IToolBar& setFloatingTitle(const IResourceId& title);
  IToolBar& setFloatingTitle(const IString& title);
  IString floatingTitle() const { return floatingTitle_; }

  // The windows of the bar in order.
  const std::vector<IWindow*>& windows() const { return windows_; }
  // The index of the group (from 0) of each window, in order.
  const std::vector<ULONG>& groups() const { return groups_; }

private:
  void applyView(IGraphicPushButton* button) const;

  IFrameWindow* frame_;
  // Shows and hides a floating bar with the frame and places it beside the
  // frame when it first shows; owned by the bar's widget.
  IToolBarFollower* follower_ = nullptr;
  Location location_ = aboveClient;
  ButtonView view_ = bitmapAndTextView;
  IString floatingTitle_;
  std::vector<IWindow*> windows_;
  std::vector<ULONG> groups_;
};
