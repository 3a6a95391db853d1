import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tavrune

// The library's spinner while the campaign list is read for the first time.
// A file of its own, made only while it shows: the list is usually read
// before the first frame, and the style's spinner needs a module of its own.
BusyIndicator {
    running: true
    Material.accent: Theme.gold
}
