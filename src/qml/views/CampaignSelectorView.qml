pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrune

// The campaign library, the home screen while no game runs: every installed
// campaign as a card. A card opens the roster for its campaign, or resumes at
// once the campaign last played in this run; downloaded campaigns can be
// uninstalled; the top bar leads to the roster, the store and the sheet of
// the chosen character. When a load of the campaign list finds nothing, the
// store opens by itself.
Page {
    id: root
    objectName: "campaignSelectorView"

    // The character currently chosen (a character map), or null.
    required property var protagonist

    // The roster without a campaign: it holds the freshest saved version of
    // the chosen character.
    readonly property CharacterList characters: CharacterListProvider.forCampaign(null)
    // The character the top bar shows (a character map), or null.
    readonly property var shownCharacter: {
        if (!root.protagonist)
            return null
        // Reading the list makes this follow every reload of the roster.
        if (root.characters.loaded && root.characters.characters.length > 0) {
            const fresh = root.characters.findByName(root.protagonist.name)
            if (fresh)
                return fresh
        }
        return root.protagonist
    }
    // Whether this screen is what the user sees (not covered by another page).
    readonly property bool onScreen: root.visible
                                     && (root.StackView.view === null
                                         || root.StackView.status === StackView.Active)
    // The store's sheet while this library has it open, else null.
    property var storeSheet: null

    // The roster page (a URL or a Component) opened with { campaign, currentCharacter }.
    property var rosterPage: Qt.resolvedUrl("CharacterSelectorView.qml")
    readonly property url libraryPage: Qt.resolvedUrl("CampaignSelectorView.qml")

    background: Rectangle { color: Theme.background }
    // The page's focus goes to its current card (or the store button of an
    // empty library) whenever the page gets the keyboard.
    focus: true

    CampaignLibraryActions {
        id: actions
        game: GameControllerProvider
    }

    // Opens the roster as a new page, for a campaign (or none) with a character (or none).
    function openRoster(campaign, character) {
        const page = Navigator.push(root.rosterPage, { campaign: campaign, currentCharacter: character })
        if (page && page.libraryRequested) {
            page.libraryRequested.connect((picked, replace) => {
                if (replace)
                    Navigator.replace(root.libraryPage, { protagonist: picked })
                else
                    Navigator.push(root.libraryPage, { protagonist: picked })
            })
        }
    }

    // Shows the store; a close with true (after an installation) reloads the lists.
    function openCampaignStore() {
        if (root.storeSheet)
            return
        const view = root.viewOnDemand("CampaignStoreModal.qml", "The campaign store")
        if (!view)
            return
        const sheet = ModalSheetHelper.openSheet(root, view, {}, { name: "Campaign store" })
        if (!sheet)
            return
        root.storeSheet = sheet
        sheet.finished.connect(result => {
            root.storeSheet = null
            if (result === true) {
                CampaignListProvider.invalidate()
                CharacterListProvider.invalidate()
            }
        })
    }

    // Shows the character's sheet; a campaign resumed from it shows the game.
    function showCharacterSheet(character) {
        const view = root.viewOnDemand("CharacterSheetView.qml", "The character sheet")
        if (!view)
            return
        const sheet = ModalSheetHelper.openSheet(root, view,
                                                 { protagonist: character, campaign: null, onSelect: null },
                                                 { name: "Character sheet" })
        const shown = sheet ? sheet.contentItemInstance : null
        if (shown && shown.campaignResumed) {
            shown.campaignResumed.connect(() => {
                sheet.close()
                Navigator.popToFirst()
            })
        }
    }

    // The uninstall question, made the first time it is asked.
    property var uninstallDialog: null

    // A view this screen opens on demand, read from its file then (naming its
    // type here would make the type loader read it before the first frame);
    // null, after a line to the log, when it cannot be read.
    function viewOnDemand(file: string, what: string): Component {
        const view = Qt.createComponent(file)
        if (view.status !== Component.Ready) {
            console.error(what + " cannot be shown:", view.errorString())
            return null
        }
        return view
    }

    // Asks before uninstalling a downloaded campaign.
    function confirmUninstall(campaign) {
        if (!root.uninstallDialog) {
            const view = root.viewOnDemand("UninstallDialog.qml", "The uninstall question")
            const dialog = view ? view.createObject(root, { page: root, fallbackFocus: list }) : null
            if (!dialog)
                return
            dialog.confirmed.connect(root.uninstall)
            root.uninstallDialog = dialog
        }
        const dialog = root.uninstallDialog
        const window = root.Window.window
        dialog.opener = window ? window.activeFocusItem : null
        dialog.openedByKeyboard = KeyboardFocus.keyboardInUse
                || (!!dialog.opener && dialog.opener.visualFocus === true)
        dialog.campaign = campaign
        dialog.open()
    }

    function uninstall(campaign) {
        if (CampaignListProvider.deleteCampaign(campaign)) {
            CampaignListProvider.invalidate()
            CharacterListProvider.invalidate()
        }
    }

    // What a card does: the campaign last played in this run resumes at once
    // in its saved chapter; any other opens the roster for it.
    function activateCard(campaign) {
        const action = actions.cardAction(campaign, root.shownCharacter)
        if (!action.resume) {
            root.openRoster(campaign, action.character)
            return
        }
        GameControllerProvider.startCampaignWithCharacter(campaign, action.chapter, action.character)
        Navigator.popToFirst()
    }

    function openStoreIfStillEmpty() {
        if (root.onScreen && !root.storeSheet && CampaignListProvider.loaded
                && CampaignListProvider.count === 0 && CampaignListProvider.error === "")
            root.openCampaignStore()
    }

    // A load that completes with an empty list opens the store, once, as soon
    // as the screen has been brought up to date; a list already loaded when
    // the screen appeared does not.
    Connections {
        target: CampaignListProvider
        function onLoadFinished() {
            if (CampaignListProvider.error === "" && CampaignListProvider.count === 0)
                Qt.callLater(root.openStoreIfStillEmpty)
        }
    }

    header: Rectangle {
        implicitHeight: 64
        color: Theme.topBar

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 12
            spacing: 4

            GrowIconButton {
                objectName: "selectCharacter"
                iconName: "group"
                tooltip: "Select Character"
                onClicked: root.openRoster(null, root.protagonist)
            }
            GrowIconButton {
                objectName: "campaignLibraryMarker"
                iconName: "bookmark"
                tooltip: "Campaign Library"
                enabled: false
            }
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: 8
                text: "CAMPAIGN LIBRARY"
                color: Theme.gold
                font.pixelSize: 18
                font.bold: true
                font.letterSpacing: 2
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            GrowIconButton {
                objectName: "campaignStore"
                iconName: "storefront"
                tooltip: "Campaign Store"
                onClicked: root.openCampaignStore()
            }
            GrowIconButton {
                objectName: "characterButton"
                visible: root.shownCharacter !== null
                tooltip: "Character"
                content: portrait
                onClicked: root.showCharacterSheet(root.shownCharacter)
            }
        }
    }

    // The shown character's portrait in a gold ring, or a person icon.
    Component {
        id: portrait
        Item {
            implicitWidth: 36
            implicitHeight: 36
            DynamicAssetImage {
                anchors.fill: parent
                path: root.shownCharacter ? root.shownCharacter.effectivePortraitPath : ""
                fallback: Component {
                    Text {
                        text: "person"
                        font.family: Theme.iconFont
                        font.pixelSize: 21
                        color: Theme.gold
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        Accessible.ignored: true
                    }
                }
                layer.enabled: true
                layer.effect: RoundedMask { radius: 18 }
            }
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "transparent"
                border.color: Theme.gold
                border.width: 1.5
            }
        }
    }

    ComponentHost {
        objectName: "campaignsLoading"
        anchors.centerIn: parent
        fill: false
        active: CampaignListProvider.loading && !CampaignListProvider.loaded
        component: active ? root.viewOnDemand("CampaignsLoading.qml", "The loading indicator") : null
    }

    Label {
        objectName: "campaignsError"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: !CampaignListProvider.loading && CampaignListProvider.error !== ""
        text: "Failed to load campaigns:\n" + CampaignListProvider.error
        color: Theme.danger
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    // An empty library's invitation to the store, made only while the
    // library is empty.
    ComponentHost {
        id: emptyLibraryHost
        objectName: "emptyLibraryHost"
        anchors.centerIn: parent
        fill: false
        active: CampaignListProvider.loaded && CampaignListProvider.error === ""
                && CampaignListProvider.count === 0
        properties: ({ page: root })
        component: active ? root.viewOnDemand("EmptyLibrary.qml", "The empty library") : null
    }
    Connections {
        target: emptyLibraryHost.item
        function onStoreRequested() { root.openCampaignStore() }
    }

    ListView {
        id: list
        objectName: "campaignList"
        anchors.fill: parent
        visible: CampaignListProvider.loaded && CampaignListProvider.count > 0
        model: CampaignListProvider
        spacing: 20
        topMargin: 24
        bottomMargin: 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // The current card takes the page's focus; the cards move it with the
        // arrow keys themselves, so that the ring follows.
        focus: true
        onVisibleChanged: {
            if (visible) {
                list.focus = true
                if (KeyboardFocus.focusIsIdle(root))
                    KeyboardFocus.moveTo(list)
            }
        }
        keyNavigationEnabled: false
        onActiveFocusChanged: if (activeFocus) Qt.callLater(KeyboardFocus.enterList, list)
        onCountChanged: if (activeFocus) Qt.callLater(KeyboardFocus.enterList, list)
        cacheBuffer: 400
        Accessible.role: Accessible.List
        Accessible.name: "Campaigns"
        ScrollBar.vertical: ScrollBar {}

        delegate: CampaignCard {
            x: 20
            width: ListView.view.width - 40
            height: 200
            chapterBadgeText: actions.chapterBadge(campaign)
            onClicked: root.activateCard(campaign)
            onUninstallRequested: root.confirmUninstall(campaign)
            onActiveFocusChanged: {
                if (activeFocus) {
                    list.currentIndex = index
                    list.positionViewAtIndex(index, ListView.Contain)
                }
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
}
