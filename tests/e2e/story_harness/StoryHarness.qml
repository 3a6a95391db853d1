import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tavrune

// The story screens side by side, as the wide layout of the game frame places
// them: the scene picture in a square on the left, the story text on the right.
ApplicationWindow {
    id: window

    width: 1280
    height: 800
    visible: true
    title: Theme.title
    color: Theme.background

    Material.theme: Material.Dark
    Material.accent: Theme.gold
    Material.background: Theme.background
    Material.foreground: Theme.text
    font.family: Theme.uiFont

    Row {
        anchors.fill: parent

        Item {
            width: Math.min(parent.height, parent.width * 0.69)
            height: parent.height

            SceneIllustrationView {
                anchors.centerIn: parent
                width: Math.min(parent.width, parent.height)
                height: width
            }
        }
        SituationChoicesView {
            embedded: false
            width: parent.width - x
            height: parent.height
        }
    }
}
