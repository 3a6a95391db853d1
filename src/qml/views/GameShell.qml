pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrune

// The frame around a running game: a top bar with the ways out of the game,
// the campaign title and the score and moves counters, and a body with the
// scene picture beside (wide windows) or above (narrow windows) the node text
// and its choices. "Story", "Map" and "Character" open the campaign progress,
// the location map and the character sheet as bottom sheets.
FocusScope {
    id: shell
    objectName: "gameShell"
    // The story view's heading holds the focus of the shell while nothing
    // else has it.
    focus: true

    // Which item of the narrow layout's bottom bar is highlighted (0 Story,
    // 1 Map, 2 Character). Only taps on that bar change it; closing a sheet
    // keeps it.
    property int selectedTab: 0

    // The layout follows the window's proportions, not this item's: a square
    // window is wide.
    readonly property real windowWidth: Window.window ? Window.window.width : width
    readonly property real windowHeight: Window.window ? Window.window.height : height
    readonly property bool wide: windowWidth >= windowHeight

    readonly property var protagonist: GameControllerProvider.playerState !== undefined
                                       ? GameControllerProvider.playerState.protagonist : undefined
    readonly property string titleText: {
        let title = "Tavrune"
        if (GameControllerProvider.activeCampaign !== undefined)
            title = GameControllerProvider.activeCampaign.title
        else if (GameControllerProvider.story !== undefined)
            title = GameControllerProvider.story.chapterTitle
        return PreviewSession.active ? "Preview · " + title : title
    }
    // The picture box of the wide layout: as wide as the body is high, but
    // never more than 69 % of its width.
    readonly property real pictureBoxWidth: Math.min(body.height, 0.69 * body.width)

    // The sheet opened last (for tests and for closing on leaving the game).
    property var openedSheet: null

    // The sheets and pages the shell opens are read from their files the
    // first time they are opened, not with the shell, which then shows sooner.
    function viewOnDemand(file: string): Component {
        const view = Qt.createComponent(file)
        if (view.status !== Component.Ready) {
            console.error(file + " cannot be shown:", view.errorString())
            return null
        }
        return view
    }

    function openSheet(index: int): void {
        const views = ["QuestMapView.qml", "LocationMapView.qml", "CharacterSheetView.qml"]
        const names = ["Campaign Progress", "Location Map", "Character Sheet"]
        // The character sheet shows the character being played, with no
        // selection control.
        const inputs = [{}, {}, { protagonist: null, campaign: null, onSelect: null }]
        const view = shell.viewOnDemand(views[index])
        if (view)
            shell.openedSheet = ModalSheetHelper.openSheet(shell, view, inputs[index], { name: names[index] })
    }

    // The reading settings: text size, read aloud, motion, contrast.
    function openReadingSheet(): void {
        const view = shell.viewOnDemand("ReadingSettingsView.qml")
        if (view)
            shell.openedSheet = ModalSheetHelper.openSheet(shell, view, {}, { name: "Reading" })
    }

    function selectTab(index: int): void {
        shell.selectedTab = index
        shell.openSheet(index)
    }

    function openRoster(): void {
        Navigator.push(Qt.resolvedUrl("CharacterSelectorView.qml"), {
            campaign: GameControllerProvider.activeCampaign !== undefined ? GameControllerProvider.activeCampaign : null,
            currentCharacter: shell.protagonist !== undefined ? shell.protagonist : null
        })
    }

    Rectangle {
        id: topBar
        objectName: "gameTopBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 60
        color: Theme.topBar

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: Theme.white(0.08)
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            spacing: 0

            GrowIconButton {
                objectName: "selectCharacterControl"
                iconName: "groups"
                tooltip: "Select Character"
                onClicked: shell.openRoster()
            }
            GrowIconButton {
                objectName: "campaignLibraryControl"
                // A preview plays one campaign folder only.
                visible: !PreviewSession.active
                iconName: "collections_bookmark"
                tooltip: "Campaign Library"
                onClicked: GameControllerProvider.exitToMenu()
            }
            Item { implicitWidth: 8 }
            Text {
                objectName: "gameTitle"
                Layout.fillWidth: true
                text: shell.titleText
                color: Theme.gold
                font.family: Theme.uiFont
                font.pixelSize: 18
                font.bold: true
                font.letterSpacing: 2
                elide: Text.ElideRight
                maximumLineCount: 1
                verticalAlignment: Text.AlignVCenter
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            StatPill { label: "SCORE"; value: String(GameControllerProvider.score) }
            Item { implicitWidth: 8 }
            StatPill { label: "MOVES"; value: String(GameControllerProvider.moves) }
            Item { implicitWidth: 4 }
            GrowIconButton {
                objectName: "readingControl"
                iconName: "format_size"
                tooltip: "Reading"
                onClicked: shell.openReadingSheet()
            }

            Item { implicitWidth: 12; visible: shell.wide }
            GrowIconButton {
                objectName: "storyControl"
                visible: shell.wide
                iconName: "menu_book"
                tooltip: "Story"
                onClicked: shell.openSheet(0)
            }
            GrowIconButton {
                objectName: "mapControl"
                visible: shell.wide
                iconName: "explore"
                tooltip: "Map"
                onClicked: shell.openSheet(1)
            }
            GrowIconButton {
                objectName: "characterControl"
                visible: shell.wide
                tooltip: "Character"
                size: 36
                content: Component {
                    PortraitRing {
                        protagonist: shell.protagonist
                        diameter: 36
                        ringColor: Theme.gold
                        fallbackIconSize: 21
                        noPlayerIconSize: 28
                    }
                }
                onClicked: shell.openSheet(2)
            }
            Item { implicitWidth: 8 }
        }
    }

    ComponentHost {
        id: previewBar
        objectName: "previewBarHost"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: topBar.bottom
        height: active && item ? item.implicitHeight : 0
        active: PreviewSession.active
        component: Component { PreviewBar {} }
    }

    Item {
        id: body
        objectName: "gameBody"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: previewBar.bottom
        anchors.bottom: shell.wide ? parent.bottom : bottomBar.top

        // Wide: the picture box on the left, the story on the right.
        Item {
            id: pictureBox
            objectName: "pictureBox"
            visible: shell.wide
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: shell.pictureBoxWidth

            ComponentHost {
                objectName: "widePicture"
                anchors.centerIn: parent
                width: Math.min(parent.width, parent.height)
                height: width
                active: shell.wide
                component: Component { SceneIllustrationView {} }
            }
        }
        ComponentHost {
            objectName: "wideStory"
            visible: shell.wide
            active: shell.wide
            anchors.left: pictureBox.right
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            component: Component { SituationChoicesView { embedded: false } }
        }

        // Narrow: one scrolling column, made afresh for every node so that it
        // starts at the top with the picture.
        ComponentHost {
            id: narrowColumn
            objectName: "narrowColumn"
            anchors.fill: parent
            visible: !shell.wide
            active: !shell.wide
            component: narrowColumnComponent

            Connections {
                target: GameControllerProvider
                function onCurrentNodeIdChanged() {
                    if (!shell.wide)
                        narrowColumn.rebuild()
                }
            }
        }
    }

    Component {
        id: narrowColumnComponent
        Flickable {
            id: column
            objectName: "narrowFlickable"
            contentWidth: width
            // Always scrollable, even when the content is shorter than the screen.
            contentHeight: Math.max(stack.implicitHeight, height + 1)
            boundsBehavior: Flickable.DragAndOvershootBounds
            flickableDirection: Flickable.VerticalFlick
            clip: true
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: stack
                width: column.width
                SceneIllustrationView {
                    width: column.width
                    height: column.width
                }
                SituationChoicesView {
                    width: column.width
                    embedded: true
                    outerFlickable: column
                }
            }
        }
    }

    Rectangle {
        id: bottomBar
        objectName: "bottomNavigationBar"
        visible: !shell.wide
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: shell.wide ? 0 : 64
        color: Theme.topBar

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 1
            color: Theme.white(0.08)
        }

        RowLayout {
            anchors.fill: parent
            spacing: 0
            Repeater {
                model: [
                    { label: "Story", icon: "menu_book" },
                    { label: "Map", icon: "explore" },
                    { label: "Character", icon: "" }
                ]
                delegate: NavigationItem {
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    label: modelData.label
                    iconName: modelData.icon
                    highlighted: shell.selectedTab === index
                    protagonist: shell.protagonist
                    onActivated: shell.selectTab(index)
                }
            }
        }
    }

    // One counter of the top bar: a small label and its value in gold.
    component StatPill: Rectangle {
        id: pill
        required property string label
        required property string value
        objectName: "pill" + label
        implicitWidth: pillRow.implicitWidth + 20
        implicitHeight: 28
        radius: 14
        color: "transparent"
        border.color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.5)
        border.width: 1
        Accessible.role: Accessible.StaticText
        Accessible.name: label + " " + value

        Row {
            id: pillRow
            anchors.centerIn: parent
            spacing: 4
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: pill.label
                color: Theme.white(0.54)
                font.family: Theme.uiFont
                font.pixelSize: 10
                font.letterSpacing: 1
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: pill.value
                color: Theme.gold
                font.family: Theme.uiFont
                font.pixelSize: 12
                font.bold: true
            }
        }
    }
}
