pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tavrune

// The application frame and root view: title, dark theme with the gold
// accent, locale. Its first page is the campaign library while no game runs
// and the game shell while one does; the published game state alone decides.
// Pages pushed over it (the roster) and short messages go through Navigator.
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

    // Pictures start loading once the first frame is out (see
    // DynamicAssetImage): none of them would be decoded in time for it, and
    // decoding them beside it only slows it. The flag is raised after the
    // calls that frame queues, so that the resume the root asks for then has
    // begun (pictures wait for it too) before any picture is asked for.
    property bool firstFrameShown: false
    function showPictures(): void {
        window.firstFrameShown = true
    }
    Connections {
        target: window
        enabled: !window.firstFrameShown
        function onFrameSwapped() { Qt.callLater(window.showPictures) }
    }

    GameEngineApp {
        id: root
        anchors.fill: parent
    }
}
