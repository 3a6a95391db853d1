pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrune

// The roster: the user's characters as cards, optionally for one campaign. A
// card opens the character's sheet; its "Select"/"Embark" control stores the
// character, remembers the session and then starts the campaign with it, or
// asks for the campaign library when there is no campaign.
Page {
    id: root
    objectName: "characterSelectorView"

    // The campaign the character is chosen for (a campaign map), or null.
    required property var campaign
    // The character in use when the screen was opened (a character map), or null.
    required property var currentCharacter

    // The campaign library is wanted for character: above this screen
    // (replace false), or instead of it (replace true, when this screen is
    // the only one and its library control was pressed).
    signal libraryRequested(var character, bool replace)

    readonly property CharacterList roster: CharacterListProvider.forCampaign(root.campaign)
    property var openSheet: null

    background: Rectangle { color: Theme.background }
    focus: true

    function showCharacterSheet(character: var) {
        const sheet = ModalSheetHelper.openSheet(root, sheetComponent, {
            protagonist: character,
            campaign: root.campaign,
            onSelect: root.select
        }, { name: character.name })
        if (!sheet)
            return
        root.openSheet = sheet
        sheet.finished.connect(result => {
            if (root.openSheet === sheet)
                root.openSheet = null
            if (result === "resumed")
                root.returnToFirstScreen()
        })
    }

    // The selection run by the sheet's control with the character it shows.
    function select(protagonist: var) {
        if (root.openSheet)
            root.openSheet.close()
        root.openSheet = null
        const saved = CharacterListProvider.saveCharacter(protagonist) || protagonist
        CharacterListProvider.saveLastSession(saved.name, root.campaign ? root.campaign.id : "")
        if (!root.campaign) {
            root.libraryRequested(saved, false)
            return
        }
        const chapter = CharacterScreenRules.selectionChapter(root.campaign, saved)
        if (!chapter)
            return
        GameControllerProvider.startCampaignWithCharacter(root.campaign, chapter, saved)
        root.returnToFirstScreen()
    }

    function returnToFirstScreen() {
        if (root.openSheet)
            root.openSheet.close()
        root.openSheet = null
        if (root.StackView.view)
            root.StackView.view.pop(null)
    }

    function goToLibrary() {
        if (root.StackView.view && root.StackView.index > 0)
            root.StackView.view.pop()
        else
            root.libraryRequested(root.currentCharacter, true)
    }

    Component {
        id: sheetComponent
        CharacterSheetView {}
    }

    header: ToolBar {
        objectName: "selectorTopBar"
        Material.background: Theme.topBar
        implicitHeight: 60

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 12
            spacing: 4

            GrowIconButton {
                objectName: "libraryButton"
                iconName: "bookmarks"
                tooltip: "Campaign Library"
                size: 24
                onClicked: root.goToLibrary()
            }
            GrowIconButton {
                objectName: "selectCharacterMarker"
                iconName: "group"
                tooltip: "Select Character"
                size: 24
                enabled: false
            }
            Label {
                objectName: "selectorTitle"
                Layout.fillWidth: true
                Layout.leftMargin: 8
                text: "SELECT CHARACTER"
                color: Theme.gold
                font.pixelSize: 20
                font.bold: true
                font.letterSpacing: 2
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            GrowIconButton {
                objectName: "createCharacterButton"
                iconName: "person_add"
                tooltip: "Create Character"
                size: 26
                onClicked: message.show("Character creation wizard coming soon!", 4000)
            }
            GrowIconButton {
                objectName: "currentCharacterButton"
                visible: !!root.currentCharacter
                tooltip: "Character"
                size: 34
                onClicked: root.showCharacterSheet(root.currentCharacter)
                content: Component {
                    Item {
                        implicitWidth: 34
                        implicitHeight: 34
                        DynamicAssetImage {
                            id: face
                            anchors.fill: parent
                            anchors.margins: 2
                            path: root.currentCharacter ? root.currentCharacter.effectivePortraitPath : ""
                            fit: Image.PreserveAspectCrop
                            fallback: Component {
                                Rectangle {
                                    color: Theme.deepSlate
                                    Text {
                                        anchors.centerIn: parent
                                        text: "person"
                                        font.family: Theme.iconFont
                                        font.pixelSize: 22
                                        color: Theme.gold
                                        Accessible.ignored: true
                                    }
                                }
                            }
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: width / 2
                            color: "transparent"
                            border.color: Theme.gold
                            border.width: 2
                        }
                    }
                }
            }
        }
    }

    BusyIndicator {
        objectName: "rosterLoading"
        anchors.centerIn: parent
        running: visible
        visible: root.roster.loading && !root.roster.loaded
        Material.accent: Theme.gold
    }

    Label {
        objectName: "rosterError"
        anchors.centerIn: parent
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: !root.roster.loading && root.roster.error !== "" && !root.roster.loaded
        text: "Error: " + root.roster.error
        color: Theme.failure
    }

    Label {
        objectName: "rosterEmpty"
        anchors.centerIn: parent
        visible: root.roster.loaded && root.roster.count === 0
        text: "No characters found."
        color: Theme.white(0.7)
        font.pixelSize: 16
    }

    ListView {
        id: list
        objectName: "rosterList"
        anchors.fill: parent
        topMargin: 16
        visible: root.roster.loaded && root.roster.count > 0
        model: root.roster
        spacing: 14
        clip: true
        // The current card takes the page's focus; the cards move it with the
        // arrow keys themselves, so that the ring follows.
        focus: true
        keyNavigationEnabled: false
        onActiveFocusChanged: if (activeFocus) Qt.callLater(KeyboardFocus.enterList, list)
        onCountChanged: if (activeFocus) Qt.callLater(KeyboardFocus.enterList, list)
        Accessible.role: Accessible.List
        Accessible.name: "Characters"
        ScrollBar.vertical: ScrollBar {}
        bottomMargin: 16
        onVisibleChanged: {
            if (visible && KeyboardFocus.focusIsIdle(root))
                KeyboardFocus.moveTo(list)
        }

        delegate: RosterCard {
            campaign: root.campaign
            width: Math.min(list.width - 32, 900)
            x: (list.width - width) / 2
            onActiveFocusChanged: {
                if (activeFocus) {
                    list.currentIndex = index
                    list.positionViewAtIndex(index, ListView.Contain)
                }
            }
            onClicked: {
                list.currentIndex = index
                root.showCharacterSheet(character)
            }
            Keys.onUpPressed: KeyboardFocus.stepInList(list, -1)
            Keys.onDownPressed: KeyboardFocus.stepInList(list, 1)
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Home || event.key === Qt.Key_End) {
                    KeyboardFocus.stepInList(list, event.key === Qt.Key_Home ? -Infinity : Infinity)
                    event.accepted = true
                }
            }
        }
    }

    // The short message at the bottom of the screen.
    MessageBar { id: message }
}
