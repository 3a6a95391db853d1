import QtQuick
import QtTest
import Tavrune
import Tavrune.Testing

// The character sheet on fixture characters and campaigns (crypt downloaded,
// ember_road shipped) in a temporary documents folder. Functions run in name
// order; the last ones start games.
TestCase {
    id: testCase
    name: "CharacterSheetView"
    width: 640
    height: 900
    visible: true
    when: windowShown

    Component {
        id: sheetComponent
        CharacterSheetView {
            width: 640
            height: 900
        }
    }

    SignalSpy { id: closeSpy; signalName: "closeSheet" }
    SignalSpy { id: resumedSpy; signalName: "campaignResumed" }

    function initTestCase() {
        verify(TestFixture.installCampaign("crypt"))
        CampaignListProvider.invalidate()
        tryVerify(() => CampaignListProvider.loaded && !CampaignListProvider.loading
                        && CampaignListProvider.count === 3)
    }

    function character(json) {
        const map = TestFixture.characterFromJson(JSON.stringify(json))
        verify(map, "fixture character reads")
        return map
    }

    function openSheet(protagonist, campaign, onSelect) {
        const sheet = createTemporaryObject(sheetComponent, testCase, {
            protagonist: protagonist || null,
            campaign: campaign || null,
            onSelect: onSelect || null
        })
        verify(sheet)
        waitForRendering(sheet)
        return sheet
    }

    function child(item, name) {
        const found = findChild(item, name)
        verify(found, name)
        return found
    }

    function test_1_withoutAnyCharacterOnlyTheNotice() {
        compare(GameControllerProvider.isInGame, false)
        const sheet = openSheet()
        verify(child(sheet, "noCharacterText").visible)
        compare(child(sheet, "noCharacterText").text, "No character active.")
        verify(!child(sheet, "characterSheetScroller").visible)
    }

    function test_2_hitPoints_data() {
        return [
            { tag: "2 of 10", current: 2, max: 10, text: "HP 2 / 10", colour: "#e06c75", ratio: 0.2 },
            { tag: "3 of 10", current: 3, max: 10, text: "HP 3 / 10", colour: "#98c379", ratio: 0.3 },
            { tag: "maximum 0", current: 4, max: 0, text: "HP 4 / 0", colour: "#98c379", ratio: 1.0 },
        ]
    }

    function test_2_hitPoints(row) {
        const sheet = openSheet(character({ name: "Pell", health: { current: row.current, max: row.max } }))
        const hp = child(sheet, "hpText")
        compare(hp.text, row.text)
        compare(hp.color.toString(), row.colour)
        const bar = child(sheet, "hpBar")
        const fill = child(sheet, "hpBarFill")
        fuzzyCompare(fill.width / bar.width, row.ratio, 0.001)
        compare(fill.color.toString(), row.colour)
    }

    function test_3_modifiersAndSkillBadges_data() {
        return [
            { tag: "strength 8", strength: 8, modifier: "-1" },
            { tag: "strength 10", strength: 10, modifier: "+0" },
            { tag: "strength 15", strength: 15, modifier: "+2" },
        ]
    }

    function test_3_modifiersAndSkillBadges(row) {
        const sheet = openSheet(character({
            name: "Pell", attributes: { strength: row.strength },
            skills: { stealth: -1, athletics: 2, lore: -3 }
        }))
        compare(child(child(sheet, "attribute_STR"), "modifier").text, row.modifier)
        compare(child(child(sheet, "attribute_CHA"), "modifier").text, "+0")
        compare(child(sheet, "skill_Stealth").text, "Stealth +0")
        compare(child(sheet, "skill_Athletics").text, "Athletics +2")
        compare(child(sheet, "skill_Lore").text, "Lore +0")
    }

    function test_4_selectControlOnlyWithAnAction() {
        const pell = character({ name: "Pell" })
        const ember = TestFixture.campaign("ember_road")

        verify(!child(openSheet(pell, ember, null), "selectButton").visible)

        let chosen = null
        const select = c => { chosen = c }
        const withCampaign = openSheet(pell, ember, select)
        const embark = child(withCampaign, "selectButton")
        verify(embark.visible)
        compare(embark.text, "Embark")
        mouseClick(embark)
        compare(chosen.name, "Pell")

        compare(child(openSheet(pell, null, select), "selectButton").text, "Select")
        // Without a campaign, the money is 0 and the currency the default coin.
        compare(child(openSheet(pell, null, null), "wealthText").text, "\u{1FA99} 0")
        // A character that never played has the given campaign's starting wealth.
        compare(child(openSheet(pell, ember, null), "wealthText").text, "c 5")
    }

    function test_5_inventoryRows() {
        const ember = TestFixture.campaign("ember_road")
        const sheet = openSheet(character({
            name: "Pell",
            campaign_progress: { ember_road: { wealth: 7, current_hp: 6, inventory: [
                { id: "old_key", name: "", qty: 1 },
                { id: "brass_key", name: "Brass Key", qty: 3, weight: 0, description: "", asset: "" },
            ] } }
        }), ember, null)
        compare(child(sheet, "wealthText").text, "c 7")
        compare(child(sheet, "hpText").text, "HP 6 / 10")

        const oldKey = child(sheet, "inventoryRow_Old Key")
        compare(child(oldKey, "itemName").text, "Old Key")
        verify(!child(oldKey, "qtyBadge").visible)
        compare(child(oldKey, "itemWeight").text, "1.0 lbs")
        // No picture anywhere: the item's box icon.
        tryVerify(() => findChild(oldKey, "dynamicAssetPicture").parent.showingFallback)

        const brass = child(sheet, "inventoryRow_Brass Key")
        verify(child(brass, "qtyBadge").visible)
        compare(child(brass, "qtyBadge").children[0].text, "x3")
        compare(child(brass, "itemWeight").text, "0.5 lbs")
        compare(child(brass, "itemDescription").text, "A key still warm from the kiln.")
        // The catalogue's picture, inside the shipped campaign.
        const picture = findChild(brass, "dynamicAssetPicture").parent
        compare(picture.path, "assets/campaigns/ember_road/img/brass_key.jpg")
        tryCompare(picture, "showingFallback", false)
    }

    function test_6_campaignCards() {
        const sheet = openSheet(character({
            name: "Pell",
            campaign_progress: {
                crypt: { current_chapter: "chapter_02", moves: 4, score: 50, wealth: 3,
                         currency_symbol: "", last_location_name: "Hall",
                         last_played: "2025-03-04T05:06:07.123456" },
                ember_road: { current_chapter: "", last_played: "not a time.123" },
                old_mill_run: { current_chapter: "ch10_part3" },
                done_run: { is_completed: true },
            },
            completion_logs: [{ campaign_id: "ember_road", completed_at: "2025-01-02T03:04:05" }]
        }), null, null)

        const crypt = child(sheet, "progressCard_crypt")
        compare(child(crypt, "cardTitle").text, "The Crypt")
        compare(child(crypt, "cardLocation").text, "Hall")
        compare(child(crypt, "cardBadge").children[0].text, "CHAPTER 2")
        compare(child(crypt, "cardDate").text, "2025-03-04 05:06")
        compare(child(crypt, "cardStats").text, "Moves: 4  \u2022  Score: 50  \u2022  g 3")
        verify(crypt.activeFocusOnTab, "an installed card is reached with the keyboard")

        const ember = child(sheet, "progressCard_ember_road")
        compare(child(ember, "cardBadge").children[0].text, "CHAPTER 1")
        compare(child(ember, "cardDate").text, "not a time")

        const gone = child(sheet, "progressCard_old_mill_run")
        compare(child(gone, "cardTitle").text, "OLD MILL RUN")
        compare(child(gone, "cardBadge").children[0].text, "UNINSTALLED")
        compare(child(gone, "cardDate").text, "")
        verify(!gone.activeFocusOnTab)
        mouseClick(gone)
        compare(GameControllerProvider.isInGame, false, "an uninstalled card does nothing")

        verify(!findChild(sheet, "progressCard_done_run"), "finished runs are not in progress")
        verify(!child(sheet, "noProgressText").visible)
        const logged = child(sheet, "completionCard_0")
        compare(child(logged, "cardTitle").text, "The Ember Road")
        compare(child(logged, "cardBadge").children[0].text, "COMPLETED")
        compare(child(logged, "cardDate").text, "2025-01-02 03:04")
        verify(!child(sheet, "noCompletionText").visible)
    }

    function test_7_onlyFinishedRuns() {
        const sheet = openSheet(character({
            name: "Pell",
            campaign_progress: { crypt: { is_completed: true } },
            completion_logs: [{ campaign_id: "crypt", campaign_title: "Crypt Run" }]
        }), null, null)
        verify(child(sheet, "noProgressText").visible)
        compare(child(sheet, "noProgressText").text, "No active campaigns in progress.")
        compare(child(child(sheet, "completionCard_0"), "cardTitle").text, "Crypt Run")

        const fresh = openSheet(character({ name: "Pell" }), null, null)
        compare(child(fresh, "noCompletionText").text, "No completed campaign runs yet.")
        verify(!child(fresh, "inventoryHeader").visible, "no inventory, no section")
    }

    function test_8_cardOfAMissingChapterResumesInTheFirstChapter() {
        const sheet = openSheet(character({
            name: "Pell",
            campaign_progress: { crypt: { current_chapter: "chapter_09" } }
        }), null, null)
        closeSpy.target = sheet
        closeSpy.clear()
        resumedSpy.target = sheet
        resumedSpy.clear()
        const card = child(sheet, "progressCard_crypt")
        card.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(GameControllerProvider.lastError, "")
        compare(GameControllerProvider.isInGame, true)
        compare(GameControllerProvider.activeCampaign.id, "crypt")
        compare(GameControllerProvider.activeChapter.id, "one")
        compare(GameControllerProvider.protagonist.name, "Pell")
        compare(resumedSpy.count, 1)
        compare(closeSpy.count, 1)
        compare(closeSpy.signalArguments[0][0], "resumed")
    }

    function test_9_playedCharacterInAnotherCaseShowsLiveValues() {
        verify(TestFixture.startCampaign("crypt", "Ann"))
        // The library hands over the stored character, named in another case.
        const sheet = openSheet(character({ name: "ANN", health: { current: 1, max: 12 } }), null, null)
        compare(child(sheet, "characterName").text, "Ann")
        compare(child(sheet, "hpText").text, "HP 12 / 12")
        compare(child(sheet, "wealthText").text, "g 10")
        compare(child(child(sheet, "inventoryRow_Rope"), "qtyBadge").children[0].text, "x2")
        verify(findChild(sheet, "inventoryRow_OLD LAMP"))
        // Opened by the game shell, without arguments: the same character.
        compare(child(openSheet(), "characterName").text, "Ann")
    }
}
