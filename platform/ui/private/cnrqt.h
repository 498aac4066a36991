#pragma once
// What a container keeps of the drawing system beside its own model: the
// view's glue and the widths of its columns, shared by the container's
// source files. Private to the window layer.

#include <QPointer>
#include <optional>
#include <vector>

#include "platform/ui/private/cnritem.h"
#include "platform/ui/private/cnrmodel.h"
#include "platform/ui/private/cnrwidths.h"

// The drawing system's side of a container: the view's glue, which lives as
// a child of the container's widget and may go with it.
struct ICnrQt {
  QPointer<ICnrViewGlue> glue;
  // The counted widths of the shown rows, how texts are measured in the
  // view's font (made when first needed), the indentation of one tree
  // level, the section sizes set last, the least size of each section and
  // the viewport's width that the last section was made to fill.
  ICnrColumnWidths widths;
  std::optional<ICnrTextMeasure> measure;
  int indent = 0;
  std::vector<int> applied;
  std::vector<int> least;
  int viewport = -1;
};

namespace iui {

// Depth-first successor of an item within the subtree of `boundary`.
inline ICnrItem* nextItem(ICnrItem* item, const ICnrItem* boundary, bool skipChildren) {
  if (!skipChildren && !item->children.empty()) return item->children.front();
  while (item && item != boundary) {
    ICnrItem* parent = item->parent;
    auto next = std::next(item->self);
    if (next != parent->children.end()) return *next;
    item = parent;
  }
  return nullptr;
}

template <class F>
void forEachItem(ICnrItem* root, F&& f) {
  ICnrItem* item = root->children.empty() ? nullptr : root->children.front();
  while (item) {
    f(item);
    item = nextItem(item, root, false);
  }
}

}  // namespace iui
