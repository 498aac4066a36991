/*
 * Builds a Qt menu bar from a menu resource and turns a chosen item into a WM_COMMAND event for
 * the frame. The constructor walks the resource recursively and leaves each leaf item's id on its
 * QAction as a property. A user's click and selectItem() both fire the action's triggered signal,
 * so both reach the frame through sendCommand().
 */
#include "platform/ui/imenubar.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "platform/ui/iframe.h"
#include "platform/ui/private/qtconv.h"
#include "platform/ui/private/uiutil.h"

namespace {

QMainWindow* mainWindowOf(IFrameWindow* frame) {
  auto* w = qobject_cast<QMainWindow*>(IWindowAccess::widget(frame));
  if (!w) throw IInvalidParameter("A menu bar needs an existing frame window.");
  return w;
}

constexpr const char* kItemId = "kelmsortItemId";

}  // namespace

IMenuBar::IMenuBar(const IResourceId& menu, IFrameWindow* frame)
    : IWindow(menu.id(), frame, frame, iui::named(new QMenuBar(mainWindowOf(frame)), menu.id())) {
  auto* bar = static_cast<QMenuBar*>(widget());
  IMenuResource resource = menu.resourceLibrary().loadMenu(menu.id());
  // A lambda cannot name itself, so it is handed itself as self to descend into submenus.
  auto addItem = [this](QWidget* container, const IMenuItem& item, auto& self) -> void {
    if (!item.submenu.empty()) {
      auto* sub = new QMenu(iui::mnemonicText(item.text), container);
      sub->setObjectName(QString::number(item.id));
      for (const IMenuItem& child : item.submenu) self(sub, child, self);
      if (auto* b = qobject_cast<QMenuBar*>(container))
        b->addMenu(sub);
      else
        static_cast<QMenu*>(container)->addMenu(sub);
      return;
    }
    auto* action = new QAction(iui::mnemonicText(item.text), container);
    action->setProperty(kItemId, QVariant::fromValue(uint(item.id)));
    // Copied because the slot outlives item, which refers into the constructor's local resource.
    ULONG id = item.id;
    QObject::connect(action, &QAction::triggered, [this, id] { guarded([this, id] { sendCommand(id); }); });
    container->addAction(action);
  };
  for (const IMenuItem& item : resource.items) addItem(bar, item, addItem);
  mainWindowOf(frame)->setMenuBar(bar);
}

IMenuBar::~IMenuBar() = default;

bool IMenuBar::selectItem(ULONG itemId) {
  QWidget* bar = widget();
  if (!bar) return false;
  for (QAction* action : bar->findChildren<QAction*>()) {
    QVariant id = action->property(kItemId);
    // The search also meets the actions Qt makes for submenus, which lack the property; without
    // isValid() they would read as 0 and match an itemId of 0.
    if (id.isValid() && id.toUInt() == itemId) {
      action->trigger();
      return true;
    }
  }
  return false;
}

void IMenuBar::sendCommand(ULONG itemId) {
  IWindow* frame = owner();
  if (!frame) return;
  IEvent event(frame, WM_COMMAND, IEventParameter(USHORT(itemId), 0), IEventParameter(CMDSRC_MENU, 0));
  event.setControlWindow(this);
  frame->dispatch(event);
}
