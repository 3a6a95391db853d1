pragma ComponentBehavior: Bound

import QtQuick
import Tavrune

// The picture half of the story screen: the scene picture of the current
// state filling the box it is given (cropped to cover it), a plain panel when
// the scene has no picture, and the offline panel when the picture cannot be
// had. A change to another picture cross-fades over 600 ms (at once with
// reduced motion) once the new picture is decoded, the old one staying in
// place meanwhile; a change from or to no picture swaps at once; the same
// picture stays in place. A new picture is asked for once the frame of the
// new node has been shown, so that neither its decoding and upload nor the
// fade hold the frame that answers the player's choice.
Item {
    id: root

    objectName: "sceneIllustration"
    clip: true

    Accessible.role: Accessible.Graphic
    Accessible.name: "Scene picture"

    // The caption of the offline panel: the part of the reference after the
    // last "/", without ".jpg", "_" as blanks, upper-cased by the core's
    // Unicode mapping (as the choice cards' captions are).
    function offlineCaption(reference: string): string {
        const name = reference.substring(reference.lastIndexOf("/") + 1)
        return TextCase.upper(name.split(".jpg").join("").split("_").join(" "))
    }

    // The two layers the cross-fade moves between; `front` shows the current
    // reference.
    property Item front: layerA
    readonly property string reference: GameControllerProvider.illustrationAsset
    // True from a change of picture until its fade has ended.
    readonly property bool fading: fade.running || fadePending
    // A fade waiting for the new picture to be decoded.
    property bool fadePending: false

    onReferenceChanged: show(reference)
    Component.onCompleted: {
        front.reference = reference
        catchUpWithoutWindow()
    }

    // The layers' pictures follow their references after the next frame.
    function catchUp(): void {
        layerA.shownReference = layerA.reference
        layerB.shownReference = layerB.reference
    }
    // Out of a window no frame comes to wait for.
    function catchUpWithoutWindow(): void {
        if (!root.Window.window)
            catchUp()
    }
    Connections {
        target: root.Window.window
        enabled: layerA.shownReference !== layerA.reference
                 || layerB.shownReference !== layerB.reference
        function onFrameSwapped() {
            root.catchUp()
        }
    }

    // Starts a waiting fade once the front layer's picture is decoded (or
    // has failed and shows its panel).
    function startPendingFade(): void {
        if (root.fadePending && root.front.pictureSettled) {
            root.fadePending = false
            fade.start()
        }
    }

    function show(next: string) {
        if (next === front.reference)
            return
        const back = front === layerA ? layerB : layerA
        fade.stop()
        fadePending = false
        if (front.reference !== "" && next !== "" && !Theme.reducedMotion) {
            back.reference = next
            back.opacity = 0
            back.z = 1
            front.z = 0
            fadeOut.target = front
            fadeIn.target = back
            front = back
            if (back.pictureSettled)
                fade.start()
            else
                fadePending = true
        } else {
            back.reference = ""
            back.opacity = 0
            front.reference = next
            front.opacity = 1
        }
        catchUpWithoutWindow()
    }

    ParallelAnimation {
        id: fade

        NumberAnimation {
            id: fadeOut
            property: "opacity"
            to: 0
            duration: 600
        }
        NumberAnimation {
            id: fadeIn
            property: "opacity"
            to: 1
            duration: 600
        }
        onFinished: (root.front === layerA ? layerB : layerA).reference = ""
    }

    // One picture with its shading band, or the empty panel. (Not named
    // "layer": inside the panels that name is every item's own layer group.)
    component Layer: Item {
        id: sceneLayer

        property string reference: ""
        // The reference whose picture is asked for: `reference` once a frame
        // has been shown after it changed.
        property string shownReference: ""
        // The picture is decoded, or there is none to wait for.
        readonly property bool pictureSettled: !scenePicture.held
                                               && scenePicture.status !== Image.Loading

        anchors.fill: parent
        onPictureSettledChanged: root.startPendingFade()

        // No picture: a plain panel with a picture icon, nothing else.
        Rectangle {
            objectName: "emptyScenePanel"
            anchors.fill: parent
            visible: sceneLayer.reference === ""
            color: Theme.background

            Text {
                anchors.centerIn: parent
                text: "image"
                font.family: Theme.iconFont
                Accessible.ignored: true
                font.pixelSize: 64
                color: Theme.white(0.24)
            }
        }

        DynamicAssetImage {
            id: scenePicture
            objectName: "scenePicture"
            anchors.fill: parent
            visible: sceneLayer.reference !== ""
            path: sceneLayer.reference
            deferred: sceneLayer.shownReference !== sceneLayer.reference
            fit: Image.PreserveAspectCrop
            decodeShownPart: true
            fallback: offlinePanel
        }

        // Shading along the bottom edge so that the picture blends into the text.
        Rectangle {
            objectName: "sceneShading"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 80
            visible: sceneLayer.reference !== ""
            gradient: Gradient {
                GradientStop {
                    position: 0
                    color: "transparent"
                }
                GradientStop {
                    position: 1
                    color: Theme.shade
                }
            }
        }

        // The picture cannot be had: a castle, the picture's name and a note.
        Component {
            id: offlinePanel

            Rectangle {
                objectName: "offlineScenePanel"
                color: Theme.background

                Column {
                    anchors.centerIn: parent
                    width: parent.width
                    spacing: 0

                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "castle"
                        font.family: Theme.iconFont
                        Accessible.ignored: true
                        font.pixelSize: 64
                        color: Theme.gold
                    }
                    Item {
                        width: 1
                        height: 12
                    }
                    Text {
                        objectName: "offlineCaption"
                        x: 24
                        width: parent.width - 48
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: root.offlineCaption(sceneLayer.reference)
                        color: Theme.gold
                        font.family: Theme.uiFont
                        font.pixelSize: 16
                        font.bold: true
                        font.letterSpacing: 2
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Item {
                        width: 1
                        height: 6
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "SCENE VISUAL OFFLINE"
                        color: Theme.white(0.38)
                        font.family: Theme.uiFont
                        font.pixelSize: 12
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
        }
    }

    Layer {
        id: layerA
        objectName: "sceneLayerA"
    }
    Layer {
        id: layerB
        objectName: "sceneLayerB"
        opacity: 0
    }
}
