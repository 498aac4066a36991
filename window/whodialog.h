#pragma once
// WhoDialog: the about box, a small modal frame with seven lines of text and
// a push button showing the program's icon; ADialogCommandHandler: the
// command handler that ends it.
//
// The About command builds the box for the main frame, shows it modally and
// destroys it as soon as the modal loop returns. The box reads and writes no
// settings.

#include "platform/ui/icmdhdr.h"
#include "platform/ui/iframe.h"
#include "platform/ui/igeometry.h"
#include "platform/ui/igraphicpb.h"
#include "platform/ui/imccanvas.h"
#include "platform/ui/istatictext.h"

// Ends the frame it is bound to: the cancel command (2) with the value 2,
// the push button's command (2012) with 2012. Every other command is left to
// the frame's other handlers.
class ADialogCommandHandler : public ICommandHandler {
public:
  explicit ADialogCommandHandler(IFrameWindow* dialog);
  ~ADialogCommandHandler() override;

  IString asString() const override { return IString("ADialogCommandHandler"); }

protected:
  bool command(ICommandEvent& event) override;

private:
  IFrameWindow* dialog;
};

class WhoDialog : public IFrameWindow {
public:
  // Builds the complete box, hidden, centred on the owner and two thirds of
  // its size.
  explicit WhoDialog(IWindow* owner);
  ~WhoDialog() override;

  // The rectangle of a box for an owner of that size and rectangle (both in
  // the desktop's coordinates): width and height are the owner's divided by
  // 1.5, and the box's centre is the owner's, each half truncated toward
  // zero. The rectangle is not clipped to the screen.
  static IRectangle placeFor(const ISize& ownerSize, const IRectangle& ownerRect);

private:
  IMultiCellCanvas canvas;
  IStaticText aboutLine1;
  IStaticText aboutLine2;
  IStaticText aboutLine3;
  IStaticText aboutLine4;
  IStaticText aboutLine5;
  IStaticText aboutLine6;
  IStaticText aboutLine7;
  IGraphicPushButton okButton;
  ADialogCommandHandler commandHandler;
};
