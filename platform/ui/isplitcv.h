#pragma once
// ISplitCanvas: a canvas that divides its area among its child windows (its
// panes, in the order of their creation), with split bars between them that
// the user can move. A vertical canvas (the default) has vertical split bars
// and its panes stand side by side, left to right; a horizontal one stacks
// them top to bottom.
//
// Each pane gets a share of the canvas proportional to its percentage, as
// isplitshares.h computes it. Moving a split bar sets every pane's percentage
// to the share it then has.

#include <map>
#include <vector>

#include "platform/ui/isplitshares.h"
#include "platform/ui/iwindow.h"

class QWidget;

class ISplitCanvas : public IWindow {
public:
  enum Orientation { verticalSplit, horizontalSplit };
  enum SplitBarArea { splitBarEdge, splitBarMiddle };

  class Style {
  public:
    constexpr explicit Style(Orientation orientation = verticalSplit) : orientation_(orientation) {}
    constexpr Orientation orientation() const { return orientation_; }

  private:
    Orientation orientation_;
  };
  static constexpr Style horizontal() { return Style(horizontalSplit); }

  ISplitCanvas(ULONG id, IWindow* parent, IWindow* owner, const IRectangle& rectangle = IRectangle(),
               const Style& style = Style());
  ~ISplitCanvas() override;

  // Gives the pane that percentage (above 100: 100). The window must be a
  // pane of this canvas.
  ISplitCanvas& setSplitWindowPercentage(IWindow* pane, ULONG percentage);
  // The share of the canvas that the pane has now, 0 to 100.
  ULONG splitWindowPercentage(IWindow* pane) const;

  // The number of panes.
  ULONG paneCount() const;

  using IWindow::setColor;
  ISplitCanvas& setColor(SplitBarArea area, const IColor& color);
  IColor color(SplitBarArea area) const;
  using IWindow::color;

  ISplitCanvas& setSplitBarThickness(ULONG pixels);

  // For the layer: the shares were changed by the user.
  void sizesChangedByUser();
  void applyShares();

private:
  std::vector<std::optional<ULONG>> percentages() const;

  std::map<const QWidget*, ULONG> percentages_;
};
