import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrune

// Test page: opens the roster for the shipped campaign or without campaign,
// and says what the roster's selection led to (a game, or the library).
ApplicationWindow {
    id: window
    width: 1280
    height: 800
    visible: true
    title: "Tavrune screen harness"
    color: Theme.background
    Material.theme: Material.Dark
    Material.accent: Theme.gold
    Material.primary: Theme.gold
    Material.background: Theme.background
    Material.foreground: Theme.text
    font.family: Theme.uiFont

    property string outcome: ""

    function campaign(id) {
        return CampaignListProvider.campaigns.find(c => c.id === id) || null
    }

    function openRoster(campaign) {
        const page = Navigator.push(rosterComponent, { campaign: campaign, currentCharacter: null })
        page.libraryRequested.connect((character, replace) => {
            window.outcome = "Library for " + character.name
            Navigator.popToFirst()
        })
    }

    Component {
        id: rosterComponent
        CharacterSelectorView {}
    }

    StackView {
        id: stack
        anchors.fill: parent
        initialItem: Page {
            background: Rectangle { color: Theme.background }
            ColumnLayout {
                anchors.centerIn: parent
                spacing: 16
                Button {
                    text: "Roster for The Sunken Vault"
                    enabled: window.campaign("sunken_vault") !== null
                    Accessible.name: text
                    Accessible.onPressAction: clicked()
                    onClicked: window.openRoster(window.campaign("sunken_vault"))
                }
                Button {
                    text: "Roster without campaign"
                    Accessible.name: text
                    Accessible.onPressAction: clicked()
                    onClicked: window.openRoster(null)
                }
                Text {
                    readonly property string game: GameControllerProvider.isInGame
                        ? "In game: " + GameControllerProvider.activeCampaign.id + " "
                          + GameControllerProvider.activeChapter.path + " at "
                          + GameControllerProvider.currentNodeId
                        : ""
                    text: game !== "" ? game : window.outcome
                    color: Theme.text
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }

    MessageBar { id: messages }

    Component.onCompleted: {
        Navigator.stack = stack
        Navigator.messageBar = messages
    }
}
