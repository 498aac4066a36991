#include "window/whodialog.h"

ADialogCommandHandler::ADialogCommandHandler(IFrameWindow* dialog) : dialog(dialog) {}

ADialogCommandHandler::~ADialogCommandHandler() = default;

bool ADialogCommandHandler::command(ICommandEvent& event) {
  switch (event.commandId()) {
    case DID_CANCEL:
      dialog->dismiss(DID_CANCEL);
      return true;
    case WhoDialog::buttonId:
      dialog->dismiss(WhoDialog::buttonId);
      return true;
    default:
      return false;
  }
}

IRectangle WhoDialog::placeFor(const ISize& ownerSize, const IRectangle& ownerRect) {
  // Conversions from double to LONG truncate toward zero, which is what the
  // placement asks for on either side of the desktop's origin.
  const LONG width = static_cast<LONG>(ownerSize.width() / 1.5);
  const LONG height = static_cast<LONG>(ownerSize.height() / 1.5);
  const LONG centreX = static_cast<LONG>((double(ownerRect.left()) + double(ownerRect.right())) * 0.5);
  const LONG centreY = static_cast<LONG>((double(ownerRect.bottom()) + double(ownerRect.top())) * 0.5);
  const LONG offsetX = static_cast<LONG>(width * 0.5);
  const LONG offsetY = static_cast<LONG>(height * 0.5);
  const LONG left = centreX - offsetX;
  const LONG bottom = centreY - offsetY;
  return IRectangle(left, bottom, left + width, bottom + height);
}

namespace {
constexpr IFrameWindow::Style aboutStyle = IFrameWindow::titleBar | IFrameWindow::systemMenu |
                                           IFrameWindow::dialogBorder | IFrameWindow::dialogBackground |
                                           IFrameWindow::saveBits | IFrameWindow::synchPaint |
                                           IFrameWindow::clipSiblings;
}  // namespace

WhoDialog::WhoDialog(IWindow* owner)
    : IFrameWindow(IResourceId(frameId), IWindow::desktopWindow(), owner, IRectangle(), aboutStyle),
      canvas(canvasId, this, this),
      aboutLine1(2004, &canvas, &canvas),
      aboutLine2(2005, &canvas, &canvas),
      aboutLine3(2006, &canvas, &canvas),
      aboutLine4(2007, &canvas, &canvas),
      aboutLine5(2008, &canvas, &canvas),
      aboutLine6(2009, &canvas, &canvas),
      aboutLine7(2011, &canvas, &canvas),
      okButton(buttonId, &canvas, &canvas, IResourceId(iconId)),
      commandHandler(this) {
  moveSizeTo(placeFor(owner->size(), owner->rect()));

  aboutLine1.setText(IResourceId(2004));
  aboutLine2.setText(IResourceId(2005));
  aboutLine3.setText(IResourceId(2006));
  aboutLine4.setText(IResourceId(2007));
  aboutLine5.setText(IResourceId(2008));
  aboutLine6.setText(IResourceId(2009));
  aboutLine7.setText(IResourceId(2011));

  okButton.enableDefault(true);
  okButton.enableTabStop(true);

  canvas.setColumnWidth(1, 10, false);
  canvas.setColumnWidth(3, 10, false);
  canvas.addToCell(&aboutLine1, 4, 3, 2, 1);
  canvas.addToCell(&aboutLine2, 4, 4, 2, 1);
  canvas.addToCell(&aboutLine3, 4, 5, 2, 1);
  canvas.addToCell(&aboutLine4, 4, 6, 2, 1);
  canvas.addToCell(&aboutLine5, 4, 7, 2, 1);
  canvas.addToCell(&aboutLine6, 4, 8, 2, 1);
  canvas.addToCell(&aboutLine7, 4, 9, 2, 1);
  canvas.addToCell(&okButton, 2, 10, 1, 1);

  setClient(&canvas);
  commandHandler.handleEventsFor(this);
  okButton.setFocus();
}

WhoDialog::~WhoDialog() { commandHandler.stopHandlingEventsFor(this); }
