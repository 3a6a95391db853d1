import QtQuick
import QtTest
import Tavrune
import Tavrune.Testing
import "atlas_campaign.js" as Atlas

// The campaign progress sheet over games of "The Drowned Archive".
TestCase {
    id: testCase
    name: "QuestMapView"
    width: 640
    height: 900
    visible: true
    when: windowShown

    Component {
        id: viewComponent
        QuestMapView { width: testCase.width; height: testCase.height }
    }

    function initTestCase() {
        verify(Atlas.install(TestFixture))
    }

    function openSheet() {
        const view = createTemporaryObject(viewComponent, testCase)
        verify(view)
        waitForRendering(view)
        return view
    }

    function play(id) {
        const choice = TestFixture.choice(id)
        verify(choice, "choice " + id)
        GameControllerProvider.makeChoice(choice.index)
        compare(GameControllerProvider.lastError, "")
    }

    // Each shown card as [title, text, badge, icon].
    function cards(view) {
        const list = findChild(view, "milestoneCards")
        const shown = []
        for (let i = 0; i < list.count; ++i) {
            const card = list.itemAt(i)
            verify(card, "card " + i + " is created")
            shown.push([findChild(card, "milestoneTitle").text, findChild(card, "milestoneText").text,
                        findChild(card, "milestoneBadge").text, findChild(card, "milestoneIcon").text])
        }
        return shown
    }

    // The colour of each chapter segment: "gold", "ring" or "faint".
    function segments(view) {
        const bar = findChild(view, "chapterBar")
        const shown = []
        for (let i = 0; i < bar.children.length; ++i) {
            const segment = bar.children[i]
            if (segment.border === undefined)
                continue            // the repeater
            if (segment.border.width > 0)
                shown.push("ring")
            else if (Qt.colorEqual(segment.color, Theme.gold))
                shown.push("gold")
            else
                shown.push("faint")
        }
        return shown
    }

    function repeat(value, count) {
        return Array(count).fill(value)
    }

    function test_1_withoutAGame() {
        const view = openSheet()
        compare(findChild(view, "campaignTitle").text, "THE SUNKEN VAULT")
        compare(findChild(view, "chapterLabel").text, "Chapter 1 of 12")
        compare(findChild(view, "chapterTitle").text, "The Warded Threshold")
        compare(findChild(view, "requiredText").text, "0 / 0 Required (0%)")
        compare(findChild(view, "requiredBarFill").width, 0)
        compare(findChild(view, "milestoneCards").count, 0)
        compare(segments(view), ["ring"].concat(repeat("faint", 11)))
    }

    function test_2_secretsShowOnlyOnTheirNodeUntilDone() {
        verify(Atlas.startAt(TestFixture, "halls", "stair"))
        const view = openSheet()
        compare(findChild(view, "campaignTitle").text, "THE DROWNED ARCHIVE")
        compare(findChild(view, "chapterTitle").text, "Salt and Ledger")
        compare(findChild(view, "requiredText").text, "0 / 2 Required (0%)")
        const hidden = ["??? (Hidden Secret)", "Explore the world to uncover this secret objective.",
                        "Secret (+50 pts)", "lock_outline"]
        compare(cards(view), [
            ["Find the Stair", "Go down the ebb stair.", "Required (+50 pts)", "radio_button_unchecked"],
            hidden,
            ["Side Door", "Pending discovery.", "Optional (+50 pts)", "radio_button_unchecked"]])

        play("down")        // the vault's discovery node
        compare(findChild(view, "requiredText").text, "1 / 2 Required (50%)")
        compare(cards(view).slice(0, 2), [
            ["Find the Stair", "Go down the ebb stair.", "Completed (+50 pts)", "check_circle"],
            ["The Sealed Vault", "Hear the water behind the tolls.", "Required (+50 pts)", "lock_outline"]])

        play("on")          // moving on hides it again; a flag without a milestone gets a card
        const shown = cards(view)
        compare(shown[1], hidden)
        compare(shown[3], ["Met The Keeper", "Milestone accomplished.", "Completed (+50 pts)", "check_circle"])
        verify(!Qt.colorEqual(findChild(view, "requiredText").color, Theme.gold))

        play("listen")      // done: shown for good, and every required milestone achieved
        compare(cards(view)[1],
                ["The Sealed Vault", "Hear the water behind the tolls.", "Completed (+50 pts)", "check_circle"])
        const required = findChild(view, "requiredText")
        compare(required.text, "2 / 2 Required (100%)")
        verify(Qt.colorEqual(required.color, Theme.gold))
        const bar = findChild(view, "requiredBar")
        compare(findChild(view, "requiredBarFill").width, bar.width)
    }

    function test_3_chapterThreeRingsTheThirdSegment() {
        verify(Atlas.startAt(TestFixture, "dice_back", "hall"))
        const view = openSheet()
        compare(findChild(view, "chapterLabel").text, "Chapter 3 of 12")
        compare(segments(view), ["gold", "gold", "ring"].concat(repeat("faint", 9)))
    }

    function test_4_chapterBeyondTwelveFillsTheBar() {
        verify(Atlas.startAt(TestFixture, "single", "a"))
        const view = openSheet()
        compare(findChild(view, "chapterLabel").text, "Chapter 14 of 12")
        compare(segments(view), repeat("gold", 12))
    }
}
