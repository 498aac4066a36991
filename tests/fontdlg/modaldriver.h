#pragma once
// Drives a modal box of the window layer from a test: the action runs on
// the box once it is the application's active modal widget, from inside its
// modal loop. For tests of the layer and of the program's windows; the test
// links Qt Widgets.
//
// Whatever the action does, the box does not outlive it: an assertion that
// fails inside the action returns from it early, and the box it was meant
// to close would keep the modal loop, and with it the whole test, running
// until ctest's timeout. The helpers here close such a box as the action
// ends.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace modaldriver {

// Closes a box as its user would dismiss it: a dialog is rejected, any
// other window (a frame shown modally) is closed.
inline void closeBox(QWidget* box) {
  if (auto* dialog = qobject_cast<QDialog*>(box))
    dialog->reject();
  else
    box->close();
}

// Made at the start of an action inside a modal loop: when it goes out of
// scope, however the action ended (done, a failed ASSERT, an exception), the
// modal box that was open at the start is closed if it is still open, and a
// box left open counts as a failure of its own.
class CloseBoxWhenDone {
public:
  CloseBoxWhenDone() : box_(QApplication::activeModalWidget()) {}
  CloseBoxWhenDone(const CloseBoxWhenDone&) = delete;
  CloseBoxWhenDone& operator=(const CloseBoxWhenDone&) = delete;
  ~CloseBoxWhenDone() {
    if (!box_ || !box_->isVisible()) return;
    ADD_FAILURE() << "the modal box was still open when the test's action ended; it is closed now";
    closeBox(box_);
  }

private:
  QPointer<QWidget> box_;
};

// Runs `action` from the message loop, inside the modal loop that the
// caller is about to start, and closes the box if the action leaves it open.
inline void whileModal(std::function<void()> action) {
  QTimer::singleShot(0, qApp, [action = std::move(action)] {
    CloseBoxWhenDone closeAfter;
    action();
  });
}

// Runs `action` on the next modal dialog of type Dialog that opens. If none
// opens within ten seconds, every open modal dialog is rejected and the test
// fails, so that a test never hangs in a modal loop.
template <typename Dialog>
void whenOpen(std::function<void(Dialog*)> action) {
  auto* timer = new QTimer(qApp);
  auto* clock = new QElapsedTimer;
  clock->start();
  QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, action] {
    if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      delete clock;
      CloseBoxWhenDone closeAfter;
      action(dialog);
      return;
    }
    if (clock->elapsed() > 10000) {
      timer->stop();
      timer->deleteLater();
      delete clock;
      ADD_FAILURE() << "no modal dialog of the expected kind opened";
      while (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget())) open->reject();
    }
  });
  timer->start(10);
}

// The push button of the dialog's button box with that role or text.
inline QAbstractButton* button(QWidget* dialog, QDialogButtonBox::StandardButton which) {
  auto* box = dialog->findChild<QDialogButtonBox*>();
  return box ? box->button(which) : nullptr;
}

inline QAbstractButton* button(QWidget* dialog, const QString& text) {
  auto* box = dialog->findChild<QDialogButtonBox*>();
  if (!box) return nullptr;
  for (QAbstractButton* candidate : box->buttons())
    if (candidate->text().remove('&') == text) return candidate;
  return nullptr;
}

// Clicks a button; a missing one fails the test and rejects the dialog.
template <typename Which>
void click(QDialog* dialog, Which which) {
  QAbstractButton* target = button(dialog, which);
  if (!target) {
    ADD_FAILURE() << "the dialog has no such button";
    dialog->reject();
    return;
  }
  target->click();
}

}  // namespace modaldriver
