import QtQuick
import QtQuick.Controls
import QtTest
import Tavrune
import Tavrune.Testing

// The roster on fixture campaigns (crypt downloaded; ember_road, whose hero is
// "SER ALDRIC ", and Glass_Harbor shipped; stock characters Ser Aldric and
// Wren Hollow in the bundle) with saved characters written per test. The
// selector stands on a stack above a first page, as the library opens it.
TestCase {
    id: testCase
    name: "CharacterSelectorView"
    width: 900
    height: 800
    visible: true
    when: windowShown

    StackView {
        id: stack
        anchors.fill: parent
        initialItem: Item { objectName: "firstPage" }
    }

    Component {
        id: selectorComponent
        CharacterSelectorView {}
    }

    SignalSpy { id: librarySpy; signalName: "libraryRequested" }

    function initTestCase() {
        verify(TestFixture.installCampaign("crypt"))
        CampaignListProvider.invalidate()
        tryVerify(() => CampaignListProvider.loaded && !CampaignListProvider.loading
                        && CampaignListProvider.count === 3)
    }

    function cleanup() {
        while (stack.depth > 1)
            stack.pop(null, StackView.Immediate)
    }

    function saveCharacter(file, json) {
        verify(TestFixture.writeFile("Tavrune/characters/" + file + ".json", JSON.stringify(json)))
    }

    // Opens the selector on the stack once its roster has (re)loaded.
    function openSelector(campaign, currentCharacter) {
        CharacterListProvider.invalidate()
        const selector = stack.push(selectorComponent, {
            campaign: campaign || null,
            currentCharacter: currentCharacter || null
        }, StackView.Immediate)
        verify(selector)
        tryVerify(() => selector.roster.loaded && !selector.roster.loading)
        librarySpy.target = selector
        librarySpy.clear()
        waitForRendering(selector)
        return selector
    }

    function child(item, name) {
        const found = findChild(item, name)
        verify(found, name)
        return found
    }

    function rosterNames(selector) {
        return selector.roster.characters.map(c => c.name)
    }

    // Opens a card's sheet with the keyboard and waits for it.
    function openSheetOf(selector, index) {
        const list = child(selector, "rosterList")
        list.forceActiveFocus()
        list.currentIndex = index
        keyClick(Qt.Key_Return)
        tryVerify(() => selector.openSheet && selector.openSheet.opened)
        return selector.openSheet.contentItemInstance
    }

    function test_1_noCharactersAndNoStockOnes() {
        const selector = openSelector(null, null)
        compare(selector.roster.count, 0, "stock characters are not in the roster")
        verify(child(selector, "rosterEmpty").visible)
        compare(child(selector, "rosterEmpty").text, "No characters found.")
        compare(child(selector, "selectorTitle").text, "SELECT CHARACTER")
        verify(!child(selector, "currentCharacterButton").visible)
        verify(!child(selector, "selectCharacterMarker").enabled, "the marker has no action")
    }

    function test_2_createCharacterOnlyShowsItsMessage() {
        const selector = openSelector(null, null)
        mouseClick(child(selector, "createCharacterButtonButton"))
        const message = child(selector, "messageBar")
        tryVerify(() => message.showing)
        compare(message.text, "Character creation wizard coming soon!")
        compare(TestFixture.readFile("Tavrune/characters/character.json"), "")
        compare(selector.roster.count, 0)
    }

    function test_3_heroComesFirstUnlessSavedUnderItsName() {
        saveCharacter("ser_aldric", { name: "Ser Aldric", class: "Saved Knight", level: 4,
                                      health: { current: 7, max: 15 }, base_armor_class: 16,
                                      attributes: { strength: 17, dexterity: 9, intelligence: 12 } })
        saveCharacter("mira", { name: "Mira" })

        // ember_road's hero "SER ALDRIC " is the saved Ser Aldric.
        const ember = openSelector(TestFixture.campaign("ember_road"), null)
        compare(rosterNames(ember).sort(), ["Mira", "Ser Aldric"])
        const aldric = child(ember, "rosterCard_Ser Aldric")
        compare(child(aldric, "rosterClassLine").text, "Saved Knight \u2022 Level 4")
        compare(child(aldric, "rosterHp").children[0].text, "7/15 HP")
        compare(child(aldric, "rosterStats").text,
                "AC 16  \u2022  STR 17  \u2022  DEX 9  \u2022  INT 12")
        compare(aldric.Accessible.name, "Ser Aldric")

        // Glass_Harbor's hero has a new name and comes before every saved character.
        const harbor = openSelector(TestFixture.campaign("Glass_Harbor"), null)
        compare(rosterNames(harbor)[0], "Captain Ysolde")
        compare(harbor.roster.count, 3)
    }

    function test_4_backgroundOfTheCampaignPlayedLast() {
        saveCharacter("wanderer", { name: "Wanderer",
                                    campaign_progress: { ember_road: { current_chapter: "" } } })
        const selector = openSelector(null, null)
        const wanderer = child(selector, "rosterCard_Wanderer")
        compare(child(wanderer, "rosterBackground").path, "assets/campaigns/ember_road/chapter_01/cover.jpg")
        // The fixture campaign has no such cover: nothing is drawn, not even the shade.
        tryCompare(child(wanderer, "rosterBackground"), "showingFallback", true)
        verify(!child(wanderer, "rosterGradient").visible)
        // A character that never played, on a roster without campaign: no picture.
        compare(child(child(selector, "rosterCard_Mira"), "rosterBackground").path, "")

        const crypt = openSelector(TestFixture.campaign("crypt"), null)
        const mira = child(crypt, "rosterCard_Mira")
        compare(child(mira, "rosterBackground").path,
                TestFixture.documentsPath + "/Tavrune/campaigns/crypt/chapter_01/cover.jpg")
    }

    function test_5_selectionWithoutCampaignOpensTheLibrary() {
        const selector = openSelector(null, null)
        const index = rosterNames(selector).indexOf("Mira")
        const sheet = openSheetOf(selector, index)
        const select = child(sheet, "selectButton")
        compare(select.text, "Select")
        mouseClick(select)
        tryVerify(() => !selector.openSheet)
        compare(librarySpy.count, 1)
        compare(librarySpy.signalArguments[0][0].name, "Mira")
        compare(librarySpy.signalArguments[0][1], false)
        compare(JSON.parse(TestFixture.readFile("last_session.json")),
                { last_character: "Mira", last_campaign_id: "" })
        compare(stack.depth, 2, "the selector stays below the library")
        compare(GameControllerProvider.isInGame, false)
    }

    function test_6_libraryControlGoesBackOrAsksForTheLibrary() {
        const selector = openSelector(null, TestFixture.characterFromJson('{"name": "Mira"}'))
        verify(child(selector, "currentCharacterButton").visible)
        mouseClick(child(selector, "currentCharacterButtonButton"))
        tryVerify(() => selector.openSheet && selector.openSheet.opened)
        compare(child(selector.openSheet.contentItemInstance, "characterName").text, "Mira")
        selector.openSheet.close()
        tryVerify(() => !selector.openSheet)

        mouseClick(child(selector, "libraryButtonButton"))
        compare(stack.depth, 1, "a selector above another screen goes back")

        const alone = selectorComponent.createObject(testCase, { campaign: null, currentCharacter: null })
        librarySpy.target = alone
        librarySpy.clear()
        alone.goToLibrary()
        compare(librarySpy.count, 1)
        compare(librarySpy.signalArguments[0][1], true, "the only screen is replaced")
        alone.destroy()
    }

    function test_7_embarkResumesTheSavedChapter() {
        saveCharacter("delver", { name: "Delver", campaign_progress: {
            crypt: { current_chapter: "chapter_02", current_node_id: "", is_completed: false } } })
        const selector = openSelector(TestFixture.campaign("crypt"), null)
        const sheet = openSheetOf(selector, rosterNames(selector).indexOf("Delver"))
        const embark = child(sheet, "selectButton")
        compare(embark.text, "Embark")
        embark.forceActiveFocus()
        keyClick(Qt.Key_Space)
        compare(GameControllerProvider.lastError, "")
        compare(GameControllerProvider.isInGame, true)
        compare(GameControllerProvider.activeChapter.path, "chapter_02")
        compare(GameControllerProvider.protagonist.name, "Delver")
        compare(JSON.parse(TestFixture.readFile("last_session.json")),
                { last_character: "Delver", last_campaign_id: "crypt" })
        compare(stack.depth, 1, "back to the first screen, where the game shows")
        compare(librarySpy.count, 0)
    }
}
