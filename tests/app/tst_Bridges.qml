import QtQuick
import QtTest
import Tavrune
import Tavrune.Testing

// What QML reads from the three bridges, on fixture content in a temporary
// documents folder.
TestCase {
    name: "Bridges"

    SignalSpy { id: nodeSpy; target: GameControllerProvider; signalName: "currentNodeIdChanged" }

    function initTestCase() {
        verify(TestFixture.installCampaign("crypt"))
    }

    function test_1_initialStateHasNoGame() {
        compare(GameControllerProvider.isInGame, false)
        compare(GameControllerProvider.allCurrentChoices.length, 0)
        compare(GameControllerProvider.protagonist, undefined)
        compare(GameControllerProvider.activeCampaign, undefined)
        compare(GameControllerProvider.lastError, "")
    }

    function test_2_campaignListLoadsOffTheUiThread() {
        tryCompare(CampaignListProvider, "loading", false)
        compare(CampaignListProvider.error, "")
        const ids = CampaignListProvider.campaigns.map(c => c.id)
        // Downloaded campaigns first, then the shipped ones in registry order.
        compare(ids, ["crypt", "ember_road", "Glass_Harbor"])
        const crypt = CampaignListProvider.campaignById("crypt")
        compare(crypt.title, "The Crypt")
        compare(crypt.installedChapters.length, 2)
        compare(crypt.isBundled, false)
    }

    function test_3_rosterOfACampaignStartsWithItsHero() {
        const crypt = CampaignListProvider.campaignById("crypt")
        const roster = CharacterListProvider.forCampaign(crypt)
        verify(roster === CharacterListProvider.forCampaign(crypt), "one member per campaign")
        tryCompare(roster, "loaded", true)
        compare(roster.characters[0].name, "Ann")
        compare(roster.characters[0].health.current, 8)
        const none = CharacterListProvider.forCampaign(null)
        tryCompare(none, "loaded", true)
        compare(none.count, 0, "no saved characters yet")
    }

    function test_4_startAndRollThroughTheProvider() {
        const crypt = CampaignListProvider.campaignById("crypt")
        const ann = CharacterListProvider.forCampaign(crypt).characters[0]
        GameControllerProvider.startCampaignWithCharacter(crypt, crypt.installedChapters[0], ann)
        compare(GameControllerProvider.lastError, "")
        compare(GameControllerProvider.isInGame, true)
        compare(GameControllerProvider.currentNodeId, "gate")
        compare(GameControllerProvider.currentRoomName, "Gate")
        compare(GameControllerProvider.activeCampaign.id, "crypt")
        compare(GameControllerProvider.protagonist.name, "Ann")
        const sneak = GameControllerProvider.allCurrentChoices.find(c => c.id === "sneak")
        compare(sneak.checkCaption, "Check: DEX (stealth) (DC 12)")
        compare(sneak.available, true)

        nodeSpy.clear()
        TestFixture.setRolls([15])
        const outcome = GameControllerProvider.makeChoice(sneak.index)
        compare(outcome.naturalRoll, 15)
        compare(outcome.modifier, 2)
        compare(outcome.skillBonus, 1)
        compare(outcome.total, 18)
        compare(outcome.success, true)
        compare(GameControllerProvider.currentNodeId, "hall")
        compare(nodeSpy.count, 1)
        compare(GameControllerProvider.lastRollOutcome.total, 18)
        compare(GameControllerProvider.playerState.flagValues.quiet, true)
    }

    function test_5_leavingForTheMenu() {
        GameControllerProvider.exitToMenu()
        compare(GameControllerProvider.isInGame, false)
        compare(GameControllerProvider.protagonist.name, "Ann", "the last player state stays")
    }

    function test_6_noChoiceOutsideAGame() {
        compare(GameControllerProvider.makeChoice(0), undefined)
        compare(GameControllerProvider.lastError, "Not a choice of the current scene")
    }
}
