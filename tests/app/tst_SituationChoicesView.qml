import QtQuick
import QtQuick.Controls
import QtTest
import Tavrune
import Tavrune.Testing

// The text half of the story screen on the fixture campaign "old_mill": its
// yard offers nine choices of every kind (plain, dice checks with and without
// roll details, locked by a lock reason, by flags, by items, by unrecognised
// conditions); the mill race has no room name and only a raw text.
TestCase {
    id: testCase
    name: "SituationChoicesView"
    when: windowShown
    visible: true
    width: 640
    height: 1000

    Component {
        id: viewComponent

        SituationChoicesView {
            width: testCase.width
            height: testCase.height
        }
    }

    Component {
        id: buttonComponent
        Button { text: "Elsewhere" }
    }

    function createView(embedded) {
        const view = createTemporaryObject(viewComponent, testCase, { embedded: embedded })
        verify(view)
        waitForRendering(view)
        return view
    }

    function cards(view) {
        const found = []
        for (let i = 0; ; ++i) {
            const card = findChild(view, "choiceCard" + i)
            if (!card)
                return found
            found.push(card)
        }
    }

    // A fresh start at the yard: Wren's file without saved progress.
    // Colours as #aarrggbb: QColor keeps more precision than the eight bits shown.
    function sameColor(a, b) {
        return String(a) === String(b)
    }

    function startAtTheYard() {
        verify(TestFixture.writeFile("Tavrune/characters/wren.json", JSON.stringify({
            name: "Wren",
            health: { current: 10, max: 10 },
            attributes: { dexterity: 12, strength: 10 },
            skills: { stealth: 2 }
        })))
        verify(TestFixture.startCampaign("old_mill", "Wren"))
        compare(GameControllerProvider.currentNodeId, "mill_yard")
    }

    function initTestCase() {
        verify(TestFixture.installCampaign("old_mill"))
    }

    function test_00_withoutAStoryTheHeaderAndSectionStillShow() {
        const view = createView(false)
        compare(findChild(view, "locationTitle").text, "LOCATION")
        compare(findChild(view, "situationText").current.text, "")
        compare(cards(view).length, 0)
    }

    function test_02_cardsShowCaptionsLockLinesAndColours() {
        startAtTheYard()
        const view = createView(false)
        compare(findChild(view, "locationTitle").text, "OLD MILL")
        const rows = [
            // text, available, icon, caption, lock line, border
            ["Walk to the mill race", true, "arrow_forward", "", "", Theme.border],
            ["Sneak along the wall", true, "casino", "Check: DEXTERITY (stealth) (DC 10)", "",
             Theme.darkGold],
            ["Climb the wheel", true, "casino", "Check: DEXTERITY (DC 10)", "", Theme.darkGold],
            ["Force the door", false, "casino", "Check: STRENGTH (DC 14)", "The door is barred.",
             Theme.borderLocked],
            ["Follow the guide", false, "arrow_forward", "",
             "Requires: Met Guide \u2022 Prerequisite already resolved", Theme.borderLocked],
            ["Wait for the tide", false, "arrow_forward", "", "Prerequisites not yet met",
             Theme.borderLocked],
            ["Unlock the cellar", false, "arrow_forward", "", "Requires: brass_key",
             Theme.borderLocked],
            // A dice check without roll details: the die and the dice colours, no caption.
            ["Leap the race", true, "casino", "", "", Theme.darkGold],
            ["Signal with the lantern", false, "arrow_forward", "",
             "Requires: Storm Lantern \u2022 Requires: Night Fell", Theme.borderLocked],
        ]
        const shown = cards(view)
        compare(shown.length, rows.length)
        for (let i = 0; i < rows.length; ++i) {
            const [text, available, icon, caption, lockLine, border] = rows[i]
            const card = shown[i]
            const label = "card " + i + " (" + text + ")"
            compare(findChild(card, "choiceText").text, text, label)
            compare(card.enabled, available, label)
            compare(findChild(card, "choiceIcon").text, icon, label)
            compare(findChild(card, "choiceCaption").visible, caption !== "", label)
            compare(findChild(card, "choiceCaption").text, caption, label)
            compare(findChild(card, "choiceLockLine").text, lockLine, label)
            compare(findChild(card, "choiceLockLine").visible, lockLine !== "", label)
            compare(findChild(card, "choiceChevron").visible, available, label)
            verify(sameColor(card.background.border.color, border), label)
            verify(sameColor(card.background.color, available ? Theme.card : Theme.cardLocked),
                   label)
            compare(card.Accessible.name, text, label)
            compare(card.Accessible.description, [caption, lockLine].filter(l => l).join(". "), label)
        }
        verify(sameColor(findChild(shown[3], "choiceIcon").color, Theme.white(0.24)))
        verify(sameColor(findChild(shown[1], "choiceIcon").color, Theme.yellow))
        verify(sameColor(findChild(shown[0], "choiceIcon").color, Theme.paleBlue))
        verify(sameColor(findChild(shown[3], "choiceText").color, Theme.white(0.30)))
        verify(sameColor(findChild(shown[1], "choiceCaption").color, Theme.amber))
        verify(sameColor(findChild(shown[3], "choiceCaption").color, Theme.white(0.24)))
    }

    function test_03_theDescriptionIsRichTextWithTheAuthorsEmphasis() {
        startAtTheYard()
        const view = createView(false)
        const text = findChild(view, "situationText").current
        compare(text.text, "The <i>old</i> mill stands <b>silent</b> in the rain.<br/><br/>"
                + "Its wheel has not turned in years.")
        compare(text.textFormat, Text.StyledText)
        compare(text.font.family, Theme.storyFont)
    }

    function test_04_aLockedCardIsInert() {
        startAtTheYard()
        const view = createView(false)
        const locked = cards(view)[3]
        mouseClick(locked)
        keyClick(Qt.Key_4)
        keyClick(Qt.Key_5)
        wait(50)
        compare(GameControllerProvider.currentNodeId, "mill_yard")
        compare(GameControllerProvider.moves, 0)
        compare(view.diceDialog, null)
        // The bridge refuses it too, and positions outside the node.
        compare(GameControllerProvider.makeChoice(3), undefined)
        compare(GameControllerProvider.lastError, "That choice is not available now")
        for (const outside of [-1, 9]) {
            compare(GameControllerProvider.makeChoice(outside), undefined)
            compare(GameControllerProvider.lastError, "Not a choice of the current scene")
        }
        compare(GameControllerProvider.moves, 0)
    }

    function test_05_aPlainChoiceMovesAndTheTextCrossFades() {
        startAtTheYard()
        const view = createView(false)
        const before = findChild(view, "situationText").current.text
        mouseClick(cards(view)[0])
        compare(GameControllerProvider.currentNodeId, "mill_race")
        compare(GameControllerProvider.moves, 1)
        // No room name: the header says LOCATION; the segments give no text,
        // so the node's raw text shows.
        compare(findChild(view, "locationTitle").text, "LOCATION")
        const situation = findChild(view, "situationText")
        const current = situation.current
        const outgoing = situation.outgoing
        compare(current.text, "The race runs dark and fast.")
        compare(outgoing.text, before)
        verify(outgoing.visible)
        verify(current.opacity < 1)
        wait(200)
        verify(outgoing.opacity > 0 && outgoing.opacity < 1, "half way through the fade")
        tryCompare(outgoing, "visible", false, 1000)
        compare(current.opacity, 1)
        compare(cards(view).length, 4)
    }

    function test_06_keysPressTheMatchingCard() {
        startAtTheYard()
        const view = createView(false)
        keyClick(Qt.Key_1)
        compare(GameControllerProvider.currentNodeId, "mill_race")
        keyClick(Qt.Key_1)  // "Back to the yard"
        compare(GameControllerProvider.currentNodeId, "mill_yard")
        keyClick(Qt.Key_9)  // locked
        compare(GameControllerProvider.currentNodeId, "mill_yard")
        compare(GameControllerProvider.moves, 2)
    }

    function test_07_aDiceCheckWithoutRollDetailsGoesToTheControllerDirectly() {
        startAtTheYard()
        const view = createView(false)
        compare(GameControllerProvider.lastError, "")
        mouseClick(cards(view)[7])
        compare(view.diceDialog, null, "no dice dialog")
        // The engine cannot roll without roll details: the turn fails and says so.
        verify(GameControllerProvider.lastError !== "")
        compare(GameControllerProvider.currentNodeId, "mill_yard")
    }

    function test_08_aDiceCheckOpensTheDiceDialog() {
        startAtTheYard()
        const view = createView(false)
        TestFixture.setRolls([15])
        keyClick(Qt.Key_2)
        tryVerify(() => view.diceDialog && view.diceDialog.opened, 500)
        compare(GameControllerProvider.currentNodeId, "mill_yard", "the die spins first")
        tryCompare(GameControllerProvider, "currentNodeId", "mill_race", 3000)
        compare(GameControllerProvider.lastRollOutcome.naturalRoll, 15)
        // Keys do not reach the cards behind the dialog.
        keyClick(Qt.Key_1)
        compare(GameControllerProvider.currentNodeId, "mill_race")
        const button = findChild(view.diceDialog.contentItem, "continueStoryButton")
        verify(button)
        mouseClick(button)
        tryCompare(view, "diceDialog", null, 1000)
        keyClick(Qt.Key_1)
        compare(GameControllerProvider.currentNodeId, "mill_yard")
    }

    function test_08b_theDialogOutlivesTheViewThatOpenedIt() {
        startAtTheYard()
        const view = createView(false)
        TestFixture.setRolls([15])
        keyClick(Qt.Key_2)
        tryVerify(() => view.diceDialog && view.diceDialog.opened, 500)
        const dialog = view.diceDialog
        view.destroy()
        tryCompare(GameControllerProvider, "currentNodeId", "mill_race", 3000)
        const button = findChild(dialog.contentItem, "continueStoryButton")
        tryVerify(() => button.visible, 1000)
        mouseClick(button)
        tryVerify(() => !dialog || !dialog.visible, 1000)
    }

    function test_09_keyboardFocusShowsAFocusRing() {
        startAtTheYard()
        const view = createView(false)
        const shown = cards(view)
        shown[0].forceActiveFocus(Qt.TabFocusReason)
        verify(findChild(shown[0], "focusRing").visible)
        verify(!findChild(shown[1], "focusRing").visible)
        keyClick(Qt.Key_Tab)
        verify(shown[1].activeFocus)
        verify(findChild(shown[1], "focusRing").visible)
        verify(!findChild(shown[0], "focusRing").visible)
        // The arrow keys move between the cards too.
        keyClick(Qt.Key_Up)
        verify(shown[0].activeFocus)
        keyClick(Qt.Key_Down)
        verify(shown[1].activeFocus)
        keyClick(Qt.Key_Return)  // the dice dialog of "Sneak along the wall"
        tryVerify(() => view.diceDialog && view.diceDialog.opened, 500)
        tryCompare(GameControllerProvider, "currentNodeId", "mill_race", 3000)
        keyClick(Qt.Key_Return)  // "Continue Story"
        tryCompare(view, "diceDialog", null, 1000)
        // The new node's heading has the focus, ring and all; Return on it
        // presses nothing.
        const heading = findChild(view, "locationHeading")
        tryVerify(() => heading.activeFocus, 1000)
        verify(findChild(heading, "focusRing").visible)
        compare(heading.Accessible.name, "LOCATION")
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_Space)
        compare(GameControllerProvider.currentNodeId, "mill_race")
    }

    // A number key makes the turn even while another control has the focus,
    // and the focus moves to the new node's heading.
    function test_09b_aNumberKeyMovesTheFocusToTheNewHeading() {
        startAtTheYard()
        const view = createView(false)
        const elsewhere = createTemporaryObject(buttonComponent, testCase)
        elsewhere.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_1)
        tryCompare(GameControllerProvider, "currentNodeId", "mill_race", 1000)
        tryVerify(() => findChild(view, "locationHeading").activeFocus, 1000)
        verify(!elsewhere.activeFocus)
    }

    function test_10_deathShowsTheNoticeInBoldAndOnlyRestart() {
        startAtTheYard()
        const view = createView(false)
        keyClick(Qt.Key_1)
        keyClick(Qt.Key_4)  // "Slip into the race"
        compare(GameControllerProvider.lastError, "")
        compare(GameControllerProvider.protagonist.health.current, 0)
        compare(findChild(view, "situationText").current.text,
                "The <i>old</i> mill stands <b>silent</b> in the rain.<br/><br/>"
                + "Its wheel has not turned in years.<br/><br/>"
                + "<b>YOU HAVE DIED.</b> Your health has dropped to 0.")
        const shown = cards(view)
        compare(shown.length, 1)
        compare(findChild(shown[0], "choiceText").text, "Restart Chapter")
        mouseClick(shown[0])
        compare(GameControllerProvider.currentNodeId, "mill_yard")
        compare(GameControllerProvider.moves, 0)
        compare(GameControllerProvider.protagonist.health.current, 10)
    }

    function test_11_embeddedTakesItsContentHeightAndDoesNotScroll() {
        startAtTheYard()
        const free = createView(false)
        const flick = findChild(free, "situationFlickable")
        verify(flick.interactive)
        const embedded = createView(true)
        verify(!findChild(embedded, "situationFlickable").interactive)
        verify(embedded.implicitHeight > 400)
        compare(embedded.implicitHeight, free.implicitHeight)
    }

    // A one-node story: the node has no choices, as at the end of a story.
    function test_12_aNodeWithoutChoicesEndsTheStoryWithTheWayBack() {
        verify(TestFixture.writeFile("Tavrune/campaigns/last_page/campaign.json", JSON.stringify({
            id: "last_page",
            title: "The Last Page",
            chapters: [{ id: "one", path: "chapter_01", title: "Epilogue" }]
        })))
        verify(TestFixture.writeFile("Tavrune/campaigns/last_page/chapter_01/story.json", JSON.stringify({
            chapter_title: "Epilogue",
            starting_node: "end",
            nodes: { end: { id: "end", text: "The tide comes back in.", assets: { location: "Shore" } } }
        })))
        verify(TestFixture.writeFile("Tavrune/characters/wren.json", JSON.stringify({
            name: "Wren", health: { current: 10, max: 10 }
        })))
        verify(TestFixture.startCampaign("last_page", "Wren"),
               GameControllerProvider.lastError + " " + TestFixture.debugLines().join("; ")
               + " " + JSON.stringify(TestFixture.campaign("last_page")))
        const view = createView(false)
        compare(cards(view).length, 0)
        const end = findChild(view, "storyEnd")
        verify(end.visible)
        mouseClick(findChild(view, "returnToLibrary"))
        tryCompare(GameControllerProvider, "isInGame", false)
        verify(!end.visible)

        // A node with choices shows none of it.
        startAtTheYard()
        const yard = createView(false)
        verify(!findChild(yard, "storyEnd").visible)
    }
}
