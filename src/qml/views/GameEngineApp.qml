pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Tavrune

// The one root view of the run. Shows the campaign library while no game
// runs (handed the last player's protagonist) and the game shell while one
// does; pages pushed over it sit on its stack. After the first frame it asks
// the controller, once, to resume the last session, without waiting for it:
// the library stays usable while the session is read, and a player who opens
// something meanwhile keeps it.
// A failure the controller reports (a chapter that cannot be opened, a save
// that failed) is shown as a short message at the bottom.
Item {
    id: app
    objectName: "gameEngineApp"

    // False in tests that drive the resume themselves.
    property bool resumeAfterFirstFrame: true
    // How many times the resume was asked for (once per run).
    property int resumeCount: 0

    readonly property bool inGame: GameControllerProvider.isInGame
    readonly property var lastProtagonist: GameControllerProvider.playerState !== undefined
                                           ? GameControllerProvider.playerState.protagonist : null
    readonly property Item homeView: home.item
    readonly property alias pages: pages
    readonly property alias messageBar: messageBar

    function resumeLastSession(): void {
        if (app.resumeCount > 0)
            return
        app.resumeCount = 1
        // Let the frame that triggered us finish; the resume publishes a state
        // that switches to the game when it succeeds.
        Qt.callLater(() => GameControllerProvider.autoResumeLastSession())
    }

    Component {
        id: libraryComponent
        CampaignSelectorView { protagonist: app.lastProtagonist }
    }

    // Views that the library's first frame does not show (the game shell and
    // everything it opens, the preview's findings) are named by file, not by
    // type: the type loader then reads them the first time they are needed
    // instead of before the window can show anything.
    readonly property var lazyViews: ({})
    function lazyView(file: string): Component {
        if (!app.lazyViews[file])
            app.lazyViews[file] = Qt.createComponent(file)
        return app.lazyViews[file]
    }

    StackView {
        id: pages
        objectName: "pages"
        anchors.fill: parent
        initialItem: FocusScope {
            objectName: "homePage"
            ComponentHost {
                id: home
                objectName: "home"
                anchors.fill: parent
                component: app.inGame ? app.lazyView("GameShell.qml") : libraryComponent
            }
        }
        // The page on top takes the keyboard at once, so that keys pressed
        // while it slides in already reach it.
        onCurrentItemChanged: Qt.callLater(app.focusCurrentPage)

        // A change of game ends every page over the first one.
        Connections {
            target: GameControllerProvider
            function onIsInGameChanged() {
                Navigator.popToFirst()
            }
        }
    }

    // A preview's findings float over whatever the root shows, so that a
    // campaign broken from the start still says why nothing plays. Only a
    // preview has any.
    Item {
        id: previewPanelHost
        objectName: "previewPanelHost"
        anchors.fill: parent
        property Item panel: null
        function ensurePanel(): void {
            if (previewPanelHost.panel !== null || !PreviewSession.active)
                return
            const panel = app.lazyView("PreviewPanel.qml").createObject(previewPanelHost)
            if (!panel) {
                console.error("The preview's findings cannot be shown:", app.lazyView("PreviewPanel.qml").errorString())
                return
            }
            panel.anchors.right = previewPanelHost.right
            panel.anchors.bottom = previewPanelHost.bottom
            panel.anchors.margins = 16
            previewPanelHost.panel = panel
        }
        Connections {
            target: PreviewSession
            function onActiveChanged() { previewPanelHost.ensurePanel() }
        }
        Component.onCompleted: ensurePanel()
    }

    MessageBar { id: messageBar }

    // The reader's settings applied to the theme, and their keys, on every screen.
    ReadingComfort {}

    Connections {
        target: GameControllerProvider
        function onLastErrorChanged() {
            if (GameControllerProvider.lastError.length > 0)
                Navigator.showMessage(GameControllerProvider.lastError, 6000)
        }
    }

    // A player who opens a page or a sheet before the last game is back keeps
    // what they opened: the resume is dropped when it arrives.
    Connections {
        target: pages
        enabled: GameControllerProvider.resuming
        function onDepthChanged() {
            if (pages.depth > 1)
                GameControllerProvider.cancelResume()
        }
    }
    Connections {
        target: ModalSheetHelper
        enabled: GameControllerProvider.resuming
        function onSheetOpened() {
            GameControllerProvider.cancelResume()
        }
    }

    Connections {
        target: PreviewSession
        function onNoticeChanged() {
            if (PreviewSession.notice.length > 0)
                Navigator.showMessage(PreviewSession.notice, 8000)
        }
    }

    // A preview plays its own campaign; there is no last session to resume.
    Connections {
        target: app.Window.window
        enabled: app.resumeAfterFirstFrame && !PreviewSession.active && app.resumeCount === 0
        function onFrameSwapped() {
            app.resumeLastSession()
        }
    }

    // Keyboard focus never stays with nothing or with a hidden item: when the
    // item that had it goes away (a page closed, a card removed, a node left),
    // the page on top takes it back, and inside it the control that last had
    // it, or the page's first card or heading.
    function currentPage() {
        const page = pages.currentItem
        return page && page.objectName === "homePage" ? home.item : page
    }
    function focusCurrentPage(): void {
        const page = app.currentPage()
        if (page && !KeyboardFocus.popupHasFocus(app))
            KeyboardFocus.moveTo(page)
    }
    function keepFocus(): void {
        const page = app.currentPage()
        if (page && KeyboardFocus.focusIsIdle(page))
            KeyboardFocus.moveTo(page)
    }
    Connections {
        target: app.Window.window
        function onActiveFocusItemChanged() {
            Qt.callLater(app.keepFocus)
        }
    }

    Component.onCompleted: {
        Qt.callLater(app.keepFocus)
        Navigator.stack = pages
        Navigator.messageBar = messageBar
    }
    Component.onDestruction: {
        if (Navigator.stack === pages)
            Navigator.stack = null
        if (Navigator.messageBar === messageBar)
            Navigator.messageBar = null
    }
}
