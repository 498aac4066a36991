#pragma once
// IWindow: the base of every window of the layer. A window owns a widget of
// the drawing system (never seen outside platform/ui), knows its id, parent
// and owner, and dispatches its events to its handlers.
//
// Dispatch: an event goes to the window's handlers, the last attached first;
// a handler answering true ends it. Unhandled, it goes to the window's
// default procedure: WM_COMMAND and WM_SYSCOMMAND go on to the owner (and
// its owner...), and a frame closes on an unconsumed SC_CLOSE.
//
// Positions and rectangles are in the lower-left coordinates of the parent
// (of the desktop for a window without a parent).

#include <functional>
#include <memory>
#include <vector>

#include "platform/base/iexcept.h"
#include "platform/ui/icolor.h"
#include "platform/ui/ievent.h"
#include "platform/ui/ifont.h"
#include "platform/ui/igeometry.h"

class QWidget;
class IHandler;
class IWindowWatcher;
struct IWindowAccess;

class IWindow {
public:
  enum RefreshType { paintAll, paintAllDescendents, immediate };
  enum ColorArea { background, foreground };

  // A plain window with a widget of its own, a child of the parent's widget
  // (a top-level widget when parent is none).
  IWindow(ULONG id, IWindow* parent, IWindow* owner = nullptr);
  IWindow(const IWindow&) = delete;
  IWindow& operator=(const IWindow&) = delete;
  // Destroys the widget if it still exists and detaches every handler.
  virtual ~IWindow();

  ULONG id() const { return id_; }
  IWindow* parent() const { return parent_; }
  IWindow* owner() const { return owner_; }
  IWindow& setOwner(IWindow* owner) { owner_ = owner; return *this; }
  // True while the window's widget exists.
  bool isValid() const;

  // Events.
  // Dispatches the event to this window synchronously (handlers, then the
  // default procedure) and answers whether it was handled.
  bool dispatch(IEvent& event);
  IEventParameter sendEvent(ULONG eventId, IEventParameter parameter1 = 0, IEventParameter parameter2 = 0);
  // Queues the event; it is dispatched from the message loop (and dropped if
  // the window is gone by then).
  void postEvent(ULONG eventId, IEventParameter parameter1 = 0, IEventParameter parameter2 = 0);
  const std::vector<IHandler*>& handlers() const { return handlers_; }

  // Visibility, focus and drawing.
  virtual IWindow& show(bool visible = true);
  virtual IWindow& hide();
  virtual bool isVisible() const;
  virtual IWindow& setFocus();
  virtual bool hasFocus() const;
  virtual IWindow& disableUpdate();
  virtual IWindow& enableUpdate(bool enable = true);
  virtual bool isUpdateEnabled() const;
  // Marks the window (and with paintAllDescendents its children) for
  // repainting; immediate repaints at once.
  virtual IWindow& refresh(RefreshType type = paintAll);

  // Geometry, in the parent's lower-left coordinates.
  virtual IRectangle rect() const;
  virtual IWindow& moveSizeTo(const IRectangle& rectangle);
  ISize size() const { return rect().size(); }
  IPoint position() const { return rect().bottomLeft(); }
  // Moves the window's lower-left corner there; its size stays.
  virtual IWindow& moveTo(const IPoint& position);
  IWindow& sizeTo(const ISize& size);

  // Font: setFont reports WM_PRESPARAMCHANGED with PP_FONTNAMESIZE to the
  // window's handlers before it returns, but only when the font changes.
  virtual IWindow& setFont(const IFont& font);
  IFont font() const { return IFont(this); }

  // Colours: setting one that differs reports WM_PRESPARAMCHANGED with
  // PP_BACKGROUNDCOLOR (or PP_FOREGROUNDCOLOR) before it returns.
  IColor color() const { return backgroundColor(); }
  IWindow& setColor(const IColor& color) { return setBackgroundColor(color); }
  IColor backgroundColor() const { return queryColor(background); }
  IWindow& setBackgroundColor(const IColor& color) { return changeColor(background, color); }
  IColor foregroundColor() const { return queryColor(foreground); }
  IWindow& setForegroundColor(const IColor& color) { return changeColor(foreground, color); }

  // A window that auto-deletes is deleted when its widget is destroyed (as
  // when its frame closes).
  IWindow& setAutoDeleteObject(bool autoDelete = true) { autoDelete_ = autoDelete; return *this; }
  bool isAutoDeleteObject() const { return autoDelete_; }

  // The desktop: the screen's size, origin at its lower-left corner.
  static IWindow* desktopWindow();

protected:
  // For windows of the layer that make their own widget. The widget is
  // adopted by the window; its parent must already be set.
  IWindow(ULONG id, IWindow* parent, IWindow* owner, QWidget* widget);
  // A window without a widget (the desktop).
  struct NoWidget {};
  IWindow(NoWidget);

  QWidget* widget() const { return widget_; }
  // The widget that a child window's widget is made in.
  static QWidget* parentWidgetOf(IWindow* window);

  // What an unhandled event leads to. The base passes WM_COMMAND and
  // WM_SYSCOMMAND on to the owner.
  virtual bool defaultProcedure(IEvent& event);

  // Reading and applying fonts and colours; windows made of several widgets
  // override them.
  virtual void applyFont(const IFont& font);
  virtual IColor queryColor(ColorArea area) const;
  virtual void applyColor(ColorArea area, const IColor& color);
  IWindow& changeColor(ColorArea area, const IColor& color);

  // Lets a child widget take dropped colours and fonts for this window.
  void acceptPresentationDrops(QWidget* widget);
  // Runs fn; an IException escaping it is reported as the message loop
  // reports it. For calls that come from the drawing system.
  static void guarded(const std::function<void()>& fn);

private:
  friend class IHandler;
  friend class IWindowWatcher;
  friend struct IWindowAccess;
  void adopt(QWidget* widget);
  void widgetDestroyed();

  ULONG id_ = 0;
  IWindow* parent_ = nullptr;
  IWindow* owner_ = nullptr;
  QWidget* widget_ = nullptr;
  IWindowWatcher* watcher_ = nullptr;
  std::vector<IHandler*> handlers_;
  std::shared_ptr<bool> alive_;
  bool autoDelete_ = false;
};
