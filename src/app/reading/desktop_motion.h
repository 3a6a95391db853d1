#pragma once

// Whether the desktop asks programs to calm their animations. Qt 6.4 has no
// such hint of its own, so the desktop's settings portal is asked over the
// session bus: GNOME's "enable-animations" and KDE's animation speed factor.
// The answer arrives later (or never, without a portal); nothing waits for it.

#include <QObject>
#include <functional>

namespace tavrune {

// Calls apply(true) when the desktop asks for reduced motion, apply(false)
// when it asks for animations; does not call it when the desktop cannot
// tell. apply runs on context's thread, and not once context is gone.
void askDesktopForReducedMotion(QObject* context, std::function<void(bool reduced)> apply);

}  // namespace tavrune
