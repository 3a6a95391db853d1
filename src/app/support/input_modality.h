#pragma once

// Whether the player is using the keyboard or a pointer right now, for the
// focus ring: a key press turns keyboard use on, a mouse button or a touch
// turns it off (as the web's :focus-visible does). Screens that move the focus
// on their own (a new page, the next node's heading) show the ring only while
// the keyboard is in use.

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tavrune {

class InputModality : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool keyboardInUse READ keyboardInUse NOTIFY keyboardInUseChanged)

 public:
  // Watches every input event of the application from its construction on.
  explicit InputModality(QObject* parent = nullptr);
  ~InputModality() override;

  bool keyboardInUse() const { return keyboardInUse_; }

  bool eventFilter(QObject* watched, QEvent* event) override;

 signals:
  void keyboardInUseChanged();

 private:
  void setKeyboardInUse(bool inUse);

  bool keyboardInUse_ = false;
};

}  // namespace tavrune
