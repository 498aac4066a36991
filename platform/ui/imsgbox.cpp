#include "platform/ui/imsgbox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "platform/ui/iwindow.h"
#include "platform/ui/private/qtconv.h"

namespace {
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
  if (responder()) return responder()(Shown{title_, text, style});
  if (!QCoreApplication::instance()) throw IInvalidRequest("A message box needs the application to be initialized first.");

  QWidget* ownerWidget = IWindowAccess::widget(owner_);
  if (ownerWidget) ownerWidget = ownerWidget->window();
  QMessageBox box(ownerWidget);
  box.setWindowTitle(iui::toQString(title_));
  box.setText(iui::toQString(text));
  box.setTextFormat(Qt::PlainText);
  if (style.has(warningIcon))
    box.setIcon(QMessageBox::Warning);
  else if (style.has(errorIcon))
    box.setIcon(QMessageBox::Critical);
  else if (style.has(queryIcon))
    box.setIcon(QMessageBox::Question);
  else if (style.has(informationIcon))
    box.setIcon(QMessageBox::Information);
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
  box.setDefaultButton(style.has(defButton2) && second ? second : first);
  // Escape and the close button give no button of their own: they count as
  // cancel.
  box.setEscapeButton(static_cast<QAbstractButton*>(nullptr));
  box.exec();
  QAbstractButton* pressed = box.clickedButton();
  if (pressed && pressed == first) return firstAnswer;
  if (pressed && pressed == second) return secondAnswer;
  return cancel;
}
