pragma ComponentBehavior: Bound

import QtQuick
import Tavrune

// Shows the picture named by an asset reference, or a fallback:
// "" → the fallback; "http://", "https://" → a network picture; "assets/" →
// the asset bundle; anything else → a file path (the fallback when no file
// is there right now). The prefixes are case-sensitive. Loading is
// asynchronous, and any failure to load or decode ends in the fallback. A file
// that is not there is looked for again whenever a picture may have arrived:
// when the campaign library has been read anew or the rosters are to be (after
// an installation, say), and after every turn.
// A view that fills a box with the picture (cropped to cover it) may set
// decodeShownPart: a picture of the bundle is then decoded only as far as the
// box shows it (a band of a cover on a wide card), which spares memory and
// the decoding and upload of what is never seen. The box is decoded anew once
// a resize has settled and changed it by more than a tenth; meanwhile the
// part decoded holds a margin that covers a box up to a third narrower.
// While `deferred` is set nothing is loaded and nothing shown, not even the
// fallback: the view asks for the picture later. Nor is anything loaded or
// shown before the window's first frame is out, in a window that says when
// that is (a `firstFrameShown` property, as the application window has), or
// while the last session is being resumed: the game is about to replace what
// shows, and the library stays quicker to answer meanwhile.
Item {
    id: root

    property string path
    property int fit: Image.PreserveAspectCrop
    // Shown when there is no picture; the default is a dark radial panel with
    // a gold landscape icon.
    property Component fallback: null
    property bool decodeShownPart: false
    property bool deferred: false
    // Nothing loads while this holds: deferred, the first frame not yet out,
    // or a resume under way.
    readonly property bool held: deferred || GameControllerProvider.resuming
                                 || (root.Window.window !== null
                                     && root.Window.window.firstFrameShown === false)

    // "none", "network", "asset" or "file"; the file test runs each time the
    // path changes and each time `fileCheck` moves on.
    readonly property string sourceKind: {
        if (path.length === 0)
            return "none"
        if (path.startsWith("http://") || path.startsWith("https://"))
            return "network"
        if (path.startsWith("assets/"))
            return "asset"
        return fileCheck >= 0 && AssetLocator.fileExists(path) ? "file" : "none"
    }
    // Raised when a missing file may have arrived.
    property int fileCheck: 0

    function lookAgain(): void {
        if (root.sourceKind === "none" && root.path.length > 0)
            ++root.fileCheck
    }
    Connections {
        target: CampaignListProvider
        function onLoadFinished() { root.lookAgain() }
    }
    Connections {
        target: CharacterListProvider
        function onInvalidated() { root.lookAgain() }
    }
    Connections {
        target: GameControllerProvider
        function onStateChanged() { root.lookAgain() }
    }
    readonly property url source: {
        switch (sourceKind) {
        case "network": return path
        case "asset": return AssetLocator.assetSource(path)
        // A preview raises the revision when a picture of its folder changes;
        // the new address makes the picture load anew instead of from cache.
        case "file": return PreviewSession.pictureRevision > 0
                            ? AssetLocator.fileSource(path) + "?revision=" + PreviewSession.pictureRevision
                            : AssetLocator.fileSource(path)
        default: return ""
        }
    }
    readonly property bool showingFallback: !held
                                            && (sourceKind === "none" || picture.status === Image.Error)
    readonly property alias status: picture.status

    // The box the shown part was decoded for, while only that part is decoded.
    property size decodedBox: Qt.size(0, 0)
    readonly property bool decodesPart: decodeShownPart && sourceKind === "asset"

    // Hands the picture its source (and the box whose part to decode) in one
    // step, so that no whole picture is decoded on the way.
    function applySource(): void {
        if (root.held) {
            picture.source = ""
            return
        }
        if (root.decodesPart) {
            if (root.width <= 0 || root.height <= 0) {
                // Nothing is decoded before the box has a size.
                picture.source = ""
                return
            }
            const box = Qt.size(Math.ceil(root.width), Math.ceil(root.height))
            // (Sizes are compared by their fields: `===` on two size values
            // compares the values' wrappers, never their contents.)
            if (String(picture.source) === String(root.source)
                    && root.decodedBox.width === box.width && root.decodedBox.height === box.height)
                return
            root.decodedBox = box
            picture.sourceSize = box
        } else {
            root.decodedBox = Qt.size(0, 0)
            picture.sourceSize = undefined
        }
        picture.source = root.source
    }
    function boxChanged(): void {
        if (!root.decodesPart)
            return
        if (root.decodedBox.width <= 0 || String(picture.source) === "")
            root.applySource()
        else
            resizeSettled.restart()
    }
    // Once the bindings of a change have all settled: a view may change the
    // path and `deferred` together, and the picture must see both.
    onSourceChanged: Qt.callLater(root.applySource)
    onDecodesPartChanged: Qt.callLater(root.applySource)
    onHeldChanged: Qt.callLater(root.applySource)
    onWidthChanged: boxChanged()
    onHeightChanged: boxChanged()
    Component.onCompleted: applySource()

    Timer {
        id: resizeSettled
        interval: 300
        onTriggered: {
            const box = root.decodedBox
            if (Math.abs(root.width - box.width) > box.width / 10
                    || Math.abs(root.height - box.height) > box.height / 10)
                root.applySource()
        }
    }

    implicitWidth: picture.implicitWidth
    implicitHeight: picture.implicitHeight
    clip: true

    Image {
        id: picture
        objectName: "dynamicAssetPicture"
        anchors.fill: parent
        asynchronous: true
        cache: true
        fillMode: root.fit
        visible: status === Image.Ready
    }

    ComponentHost {
        objectName: "dynamicAssetFallback"
        anchors.fill: parent
        active: root.showingFallback
        component: root.fallback !== null ? root.fallback : defaultFallback
    }

    Component {
        id: defaultFallback
        Item {
            objectName: "defaultFallback"
            RadialFill {
                anchors.fill: parent
                centreColor: Theme.slate
                edgeColor: Theme.deepSlate
            }
            Text {
                anchors.centerIn: parent
                text: "landscape"
                font.family: Theme.iconFont
                font.pixelSize: 36
                color: Theme.gold
                Accessible.ignored: true
            }
        }
    }
}
