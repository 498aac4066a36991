/*
 * Shows a modal QMessageBox and maps the way it ended to a Response. The overloads for resources
 * and exceptions only fetch a text and call the IString overload, which does the work: it asks the
 * responder first, otherwise builds the box from the style bits, runs it with exec() and then
 * reads the watcher and the clicked button. The responder is one function shared by all boxes.
 */
#include "platform/ui/imsgbox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include "platform/ui/iwindow.h"
#include "platform/ui/private/qtconv.h"
#include "platform/ui/private/uiutil.h"

namespace {

// Escape and the close button end the box as cancel, whatever its buttons.
class CancelWatcher : public QObject {
public:
  explicit CancelWatcher(QMessageBox* box) : QObject(box), box_(box) { box->installEventFilter(this); }
  bool cancelled = false;

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    bool escape = event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
    if (escape || event->type() == QEvent::Close) {
      cancelled = true;
      // Ends exec() here; returning true then keeps Qt from handling the event itself, which could
      // pick a button as the answer.
      box_->done(0);
      return true;
    }
    return false;
  }

private:
  QMessageBox* box_;
};

IMessageBox::Responder& responder() {
  static IMessageBox::Responder r;
  return r;
}
}  // namespace

void IMessageBox::setResponder(Responder r) { responder() = std::move(r); }

IMessageBox::IMessageBox(IWindow* owner) : owner_(owner) {}

IMessageBox& IMessageBox::setTitle(const IString& title) {
  title_ = title;
  return *this;
}

IMessageBox& IMessageBox::setTitle(const IResourceId& title) {
  return setTitle(title.resourceLibrary().loadString(title.id()));
}

IMessageBox::Response IMessageBox::show(const IResourceId& text, const Style& style) {
  return show(text.resourceLibrary().loadString(text.id()), style);
}

IMessageBox::Response IMessageBox::show(const IException& exception, const Style& style) {
  return show(exception.text(), style);
}

IMessageBox::Response IMessageBox::show(const IString& text, const Style& style) {
  // Comes before the application check, so a responder can answer without a QApplication.
  if (responder()) return responder()(Shown{title_, text, style});
  if (!QCoreApplication::instance()) throw IInvalidRequest("A message box needs the application to be initialized first.");

  QWidget* ownerWidget = IWindowAccess::widget(owner_);
  if (ownerWidget) ownerWidget = ownerWidget->window();
  QMessageBox box(ownerWidget);
  box.setWindowTitle(iui::toQString(title_));
  box.setText(iui::toQString(text));
  // Keeps text that looks like markup from being rendered as rich text.
  box.setTextFormat(Qt::PlainText);
  // The first match wins: with both warningIcon and errorIcon set, the box shows the warning.
  if (style.has(warningIcon))
    box.setIcon(QMessageBox::Warning);
  else if (style.has(errorIcon))
    box.setIcon(QMessageBox::Critical);
  else if (style.has(queryIcon))
    box.setIcon(QMessageBox::Question);
  else if (style.has(informationIcon))
    box.setIcon(QMessageBox::Information);
  // Window modality needs a window to block, so a box without an owner blocks the application.
  box.setWindowModality(style.has(applicationModal) || style.has(systemModal) || !ownerWidget ? Qt::ApplicationModal
                                                                                                : Qt::WindowModal);

  QPushButton* first = nullptr;
  QPushButton* second = nullptr;
  Response firstAnswer = ok, secondAnswer = cancel;
  if (style.has(okCancelButton)) {
    first = box.addButton(QMessageBox::Ok);
    second = box.addButton(QMessageBox::Cancel);
  } else if (style.has(yesNoButton)) {
    first = box.addButton(QMessageBox::Yes);
    second = box.addButton(QMessageBox::No);
    firstAnswer = yes;
    secondAnswer = no;
  } else {
    first = box.addButton(QMessageBox::Ok);
  }
  // An OK box has no second button, so defButton2 falls back to the first there.
  box.setDefaultButton(style.has(defButton2) && second ? second : first);
  auto* watcher = new CancelWatcher(&box);
  iui::withoutMinMaxButtons(&box);
  if (title_.length() == 0) iui::withoutTitle(&box);
  box.exec();
  // Tested before the buttons, so Escape in a yes/no box answers cancel and not no.
  if (watcher->cancelled) return cancel;
  QAbstractButton* pressed = box.clickedButton();
  if (pressed && pressed == first) return firstAnswer;
  if (pressed && pressed == second) return secondAnswer;
  return cancel;
}
