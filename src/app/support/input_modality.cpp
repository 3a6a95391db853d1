/*
 * Tracks keyboard versus pointer use by filtering the application's events, so it sees them before
 * their receivers do; a signal goes out only when the answer changes.
 */
#include "input_modality.h"

#include <QCoreApplication>
#include <QEvent>

namespace tavrune {

InputModality::InputModality(QObject* parent) : QObject(parent) {
  if (auto* application = QCoreApplication::instance()) application->installEventFilter(this);
}

InputModality::~InputModality() {
  if (auto* application = QCoreApplication::instance()) application->removeEventFilter(this);
}

bool InputModality::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
      setKeyboardInUse(true);
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
      setKeyboardInUse(false);
      break;
    default:
      break;
  }
  // The base filter returns false, so the event still reaches its receiver; returning true here
  // would swallow input.
  return QObject::eventFilter(watched, event);
}

void InputModality::setKeyboardInUse(bool inUse) {
  if (keyboardInUse_ == inUse) return;
  keyboardInUse_ = inUse;
  emit keyboardInUseChanged();
}

}  // namespace tavrune
