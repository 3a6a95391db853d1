pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// The application frame: title, dark theme with the gold accent, locale.
ApplicationWindow {
    id: window
    objectName: "mainWindow"

    width: 1280
    height: 800
    minimumWidth: 360
    minimumHeight: 480
    visible: true
    title: Theme.title
    color: Theme.background

    Material.theme: Material.Dark
    Material.accent: Theme.gold
    Material.primary: Theme.gold
    Material.background: Theme.background
    Material.foreground: Theme.text

    font.family: Theme.uiFont
}
