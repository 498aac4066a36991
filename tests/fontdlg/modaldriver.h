#pragma once
// Drives a modal dialog of the window layer from a test: the action runs on
// the dialog once it is the application's active modal widget, from inside
// its modal loop. For tests of the layer and of the program's windows; the
// test links Qt Widgets.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace modaldriver {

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
