/*
 * Lets a test watch a container from two sides: the notifications it sends, and the rows its Qt
 * view really shows. NoteTaker turns each notification into a short string that is compared in
 * order, while viewRows and names turn the view and object lists into strings of the same kind.
 * Both rest on nameOf, so an object goes by its icon text.
 */
#pragma once
// Helpers for the container tests: a counted container object with a text
// member for a column, and a handler that writes down every notification.

#include <QHeaderView>
#include <QTreeView>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/ui/icnrctl.h"
#include "platform/ui/icnrhdr.h"
#include "platform/ui/private/qtconv.h"

class Row : public ICnrObj {
public:
  explicit Row(const std::string& name, const std::string& pid = "0") : ICnrObj(IString(name)), pidText(IString(pid)) {
    ++live;
  }
  ~Row() override { --live; }
  // Public so that tests can take its offset for a column.
  IString pidText;
  // Constructors count up and destructors down; nothing resets it between tests.
  static inline int live = 0;
};

// A null object gives "-".
inline std::string nameOf(const ICnrObj* object) { return object ? object->iconText().str() : "-"; }

// Notes every notification as "kind:object" (with the container's id when
// asked to), consuming none.
class NoteTaker : public ICnrHandler {
public:
  // Grows until the test clears it.
  std::vector<std::string> notes;
  bool withContainer = false;

  std::string tag(ICnrCtl* container) const {
    // Empty for a null container too.
    return withContainer && container ? "@" + std::to_string(container->id()) : "";
  }

protected:
  bool treeExpanded(ICnrObj* object, ICnrCtl* c) override { notes.push_back("expanded:" + nameOf(object) + tag(c)); return false; }
  bool treeCollapsed(ICnrObj* object, ICnrCtl* c) override { notes.push_back("collapsed:" + nameOf(object) + tag(c)); return false; }
  bool cursoredChanged(ICnrEmphasisEvent& e) override {
    // One notification serves both gain and loss, so the container is asked, and must already hold
    // the new state.
    bool has = e.container()->isCursored(e.object());
    notes.push_back(std::string(has ? "gained:" : "lost:") + nameOf(e.object()) + tag(e.container()));
    return false;
  }
  bool selectedChanged(ICnrEmphasisEvent& e) override {
    // Selection is asked of the object, not of the container, since containers share it.
    notes.push_back(std::string(e.object()->isSelected() ? "selected:" : "deselected:") + nameOf(e.object()) + tag(e.container()));
    return false;
  }
  // Carries no container id, even when ids are asked for.
  bool inuseChanged(ICnrEmphasisEvent& e) override { notes.push_back("inuse:" + nameOf(e.object())); return false; }
  bool windowScrolled(ICnrScrollEvent& e) override {
    // The amount is signed: -10 scrolls back.
    notes.push_back(std::string(e.isVertical() ? "vscroll:" : "hscroll:") + std::to_string(e.amount()) + tag(e.container()));
    return false;
  }
  bool enter(ICnrEnterEvent& e) override { notes.push_back("enter:" + nameOf(e.object())); return false; }
  bool help(ICnrHelpEvent& e) override { notes.push_back("help:" + nameOf(e.object())); return false; }
};

inline QTreeView* viewOf(ICnrCtl& container) { return IWindowAccess::widget(&container)->findChild<QTreeView*>(); }

inline std::vector<std::string> names(const std::vector<ICnrObj*>& objects) {
  std::vector<std::string> result;
  for (const ICnrObj* o : objects) result.push_back(nameOf(o));
  return result;
}

// The names that the container's view shows, top to bottom.
inline std::vector<std::string> viewRows(ICnrCtl& container) {
  QTreeView* view = viewOf(container);
  std::vector<std::string> result;
  // indexBelow passes over hidden rows and those below a collapsed one; an empty view gives an
  // empty list.
  for (QModelIndex index = view->model()->index(0, 0); index.isValid(); index = view->indexBelow(index))
    result.push_back(index.data().toString().toStdString());
  return result;
}
