#pragma once
// IFrameWindow: a top-level window with a title bar, a system menu and a
// border, holding a client window, frame extensions (such as an info line
// below the client), a tool bar and a menu bar.
//
// Closing the frame through the window system (its close button, the system
// menu, Alt+F4) does not close it at once: the frame's handlers receive
// WM_SYSCOMMAND with SC_CLOSE first, and only when none of them consumes it
// does the frame close (for a frame shown modally: the modal loop ends with
// DID_CANCEL). Minimizing, maximizing and restoring through the window system
// are reported to the handlers as SC_MINIMIZE, SC_MAXIMIZE and SC_RESTORE.
// When a frame closes, its window and all its child windows are destroyed;
// child windows that auto-delete are deleted with them.
//
// The frame's rectangle is the outer one, border and title bar included, in
// the desktop's lower-left coordinates.

#include <memory>
#include <optional>
#include <vector>

#include "platform/base/iresource.h"
#include "platform/ui/iwindow.h"

class QEventLoop;
class IFrameWidget;

// The style bits of the class below.
class IFrameStyle {
public:
  constexpr explicit IFrameStyle(ULONG bits = 0) : bits_(bits) {}
  constexpr IFrameStyle operator|(const IFrameStyle& other) const { return IFrameStyle(bits_ | other.bits_); }
  constexpr IFrameStyle operator&(const IFrameStyle& other) const { return IFrameStyle(bits_ & other.bits_); }
  constexpr bool has(const IFrameStyle& other) const { return (bits_ & other.bits_) == other.bits_ && other.bits_; }
  constexpr ULONG asUnsignedLong() const { return bits_; }

private:
  ULONG bits_;
};

class IFrameWindow : public IWindow {
public:
  enum FrameSource { noDialogResource, tryDialogResource, dialogResource };
  enum Location { aboveClient, belowClient };
  enum SeparatorType { none, thinLine, thickLine };

  using Style = IFrameStyle;

  // Frame styles. saveBits, synchPaint and clipSiblings are accepted and
  // change nothing on this host (the drawing system buffers and clips every
  // window).
  static constexpr Style titleBar{0x0001}, systemMenu{0x0002}, minimizeButton{0x0004},
      maximizeButton{0x0008}, sizingBorder{0x0010}, dialogBorder{0x0020}, dialogBackground{0x0040},
      windowList{0x0080}, shellPosition{0x0100}, visible{0x0200}, saveBits{0x1000}, synchPaint{0x2000},
      clipSiblings{0x4000};
  static constexpr Style defaultStyle() {
    return titleBar | systemMenu | minimizeButton | maximizeButton | sizingBorder | windowList | shellPosition;
  }

  // A standard frame (title bar, system menu, minimize and maximize buttons,
  // sizing border, task list entry), hidden, where and as large as the
  // desktop proposes; titled with the string of the same id if there is one.
  explicit IFrameWindow(ULONG id, FrameSource source = noDialogResource);
  // A frame of that style. A null title with a title bar gives the string of
  // the frame's id from the id's library. An empty rectangle leaves the
  // frame where and as large as the window system puts it.
  IFrameWindow(const IResourceId& id, IWindow* parent, IWindow* owner, const IRectangle& rectangle,
               const Style& style = defaultStyle(), const char* title = nullptr);
  ~IFrameWindow() override;

  IFrameWindow& setTitle(const IString& title);
  IString title() const;
  IFrameWindow& setIcon(const IResourceId& icon);

  // The client fills the area inside the border, title bar, menu bar, tool
  // bar and extensions. The window must be a child of this frame.
  IFrameWindow& setClient(IWindow* client);
  IWindow* client() const { return client_; }
  // Adds a window above or below the client, across the whole width, with
  // a separator line between it and the client.
  IFrameWindow& addExtension(IWindow* extension, Location location = belowClient, SeparatorType separator = thinLine);

  bool isMinimized() const;
  bool isMaximized() const;
  IFrameWindow& minimize();
  IFrameWindow& maximize();
  // Takes back a minimized or maximized state without showing the frame.
  IFrameWindow& restore();
  IWindow& show(bool visible = true) override;
  IWindow& setFocus() override;

  // Closes the frame at once, without asking the handlers.
  IFrameWindow& close();

  // Shows the frame application-modal and runs a modal loop until dismiss()
  // ends it; answers the value given to dismiss.
  ULONG showModally();
  // Ends the modal loop with the result and hides the frame; a frame not
  // shown modally is only hidden.
  IFrameWindow& dismiss(ULONG result);
  bool isModal() const { return modalLoop_ != nullptr; }

  IRectangle rect() const override;
  // A frame is never smaller than its contents need: a smaller rectangle
  // keeps its lower-left corner and the frame grows up and to the right.
  IWindow& moveSizeTo(const IRectangle& rectangle) override;
  // Moves the frame and keeps its own outer size, also when the window
  // system adds its border and title bar only once the frame is shown.
  IWindow& moveTo(const IPoint& position) override;

protected:
  bool defaultProcedure(IEvent& event) override;

private:
  friend class IFrameWidget;
  static QWidget* makeWidget(IFrameWindow* frame, IWindow* owner, const Style& style);
  void escapePressed();
  // From the drawing system: the user asks to close the frame.
  void closeRequested();
  void windowStateChanged(bool minimized, bool maximized, bool wasMinimized, bool wasMaximized);
  void frameMarginsKnown();
  void closeLater();
  // Where the frame goes: the lower-left corner of its outer rectangle, and
  // the outer size, unless the frame keeps its own.
  struct Placement {
    IPoint corner;
    std::optional<ISize> size;
  };
  void place(const Placement& placement);
  void applyGeometry(const Placement& placement);

  IWindow* client_ = nullptr;
  Style style_;
  QEventLoop* modalLoop_ = nullptr;
  ULONG result_ = 0;
  bool closing_ = false;
  // A placement asked for before the window system told the frame's
  // margins; it is applied again once they are known.
  std::optional<Placement> pending_;
};
