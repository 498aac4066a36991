/*
 * Builds a fixed-layout dialog frame and turns its button and cancel commands into dismissal
 * results. The constructor sizes the frame through placeFor, fills a canvas with text and a
 * button, then attaches the command handler. From then on a matching command reaches the handler,
 * which dismisses the frame with that command's id, so the id tells whoever ran the dialog how it
 * ended.
 */
#include "window/whodialog.h"

#include "resources/ids.h"

// Keeps the pointer without owning it or calling through it here, so WhoDialog can pass itself
// while still under construction.
ADialogCommandHandler::ADialogCommandHandler(IFrameWindow* dialog) : dialog(dialog) {}

ADialogCommandHandler::~ADialogCommandHandler() = default;

bool ADialogCommandHandler::command(ICommandEvent& event) {
  switch (event.commandId()) {
    case DID_CANCEL:
      dialog->dismiss(DID_CANCEL);
      return true;
    case command_id::aboutButton:
      dialog->dismiss(command_id::aboutButton);
      return true;
    // False leaves the command unhandled, so it can travel on to other handlers.
    default:
      return false;
  }
}

IRectangle WhoDialog::placeFor(const ISize& ownerSize, const IRectangle& ownerRect) {
  // Conversions from double to LONG truncate toward zero, which is what the
  // placement asks for on either side of the desktop's origin.
  const LONG width = static_cast<LONG>(ownerSize.width() / 1.5);
  const LONG height = static_cast<LONG>(ownerSize.height() / 1.5);
  // The edges are added as doubles, so the sum cannot overflow a LONG. Edges 100 and 740 give
  // centre 420; an owner width of 640 gives width 426 and offset 213, so the box runs from 207 to
  // 633.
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

// The canvas is declared before the controls because they take its address as parent and owner.
// The owner is dereferenced unchecked and must not be null.
WhoDialog::WhoDialog(IWindow* owner)
    : IFrameWindow(IResourceId(window_id::aboutFrame), IWindow::desktopWindow(), owner, IRectangle(), aboutStyle),
      canvas(window_id::aboutCanvas, this, this),
      aboutLine1(window_id::aboutLine1, &canvas, &canvas),
      aboutLine2(window_id::aboutLine2, &canvas, &canvas),
      aboutLine3(window_id::aboutLine3, &canvas, &canvas),
      aboutLine4(window_id::aboutLine4, &canvas, &canvas),
      aboutLine5(window_id::aboutLine5, &canvas, &canvas),
      aboutLine6(window_id::aboutLine6, &canvas, &canvas),
      aboutLine7(window_id::aboutLine7, &canvas, &canvas),
      okButton(window_id::aboutOkButton, &canvas, &canvas, IResourceId(icon_id::program)),
      commandHandler(this) {
  moveSizeTo(placeFor(owner->size(), owner->rect()));

  aboutLine1.setText(IResourceId(string_id::aboutLine1));
  aboutLine2.setText(IResourceId(string_id::aboutLine2));
  aboutLine3.setText(IResourceId(string_id::aboutLine3));
  aboutLine4.setText(IResourceId(string_id::aboutLine4));
  aboutLine5.setText(IResourceId(string_id::aboutLine5));
  aboutLine6.setText(IResourceId(string_id::aboutLine6));
  aboutLine7.setText(IResourceId(string_id::aboutLine7));

  okButton.enableDefault(true);
  okButton.enableTabStop(true);

  // Columns 1 and 3 are fixed 10-pixel gaps beside the button's column 2; the texts span columns 4
  // and 5, one row each.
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

// Detaches while the handler still exists: members are destroyed after this body, but before the
// frame base.
WhoDialog::~WhoDialog() { commandHandler.stopHandlingEventsFor(this); }
