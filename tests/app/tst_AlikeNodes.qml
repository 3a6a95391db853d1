import QtQuick
import QtQuick.Controls
import QtTest
import Tavrune
import Tavrune.Testing

// Two nodes in a row whose choices look the same but do different things: the
// study's "Search" pays 5, the same "Search" on the searched shelf pays
// nothing; forcing the chest pays 100 (success or failure), forcing it again
// pays nothing. A card pressed on the second node must play the second node's
// choice, in the wide layout (whose choice list is kept across turns) and in
// the narrow one (which builds its column afresh for every node), and through
// the dice dialog.
TestCase {
    id: testCase
    name: "AlikeNodes"
    when: windowShown
    visible: true

    Window {
        id: frame
        width: 1000
        height: 660
        visible: true
        color: Theme.background
        StackView { id: stack; anchors.fill: parent }
    }

    Component { id: shellComponent; GameShell {} }

    function initTestCase() {
        verify(TestFixture.installCampaign("twin_nodes"))
    }

    function cleanupTestCase() {
        stack.clear()
        Navigator.stack = null
    }

    function findNamed(item, name) {
        if (!item)
            return null
        if (item.objectName === name && item.visible)
            return item
        const kids = item.children
        for (let i = 0; i < kids.length; ++i) {
            const found = findNamed(kids[i], name)
            if (found)
                return found
        }
        return null
    }

    function wealth() {
        return GameControllerProvider.playerState.wealth
    }

    // Clicks the card of the choice at `index` in the story the shell shows now.
    function press(shell, index) {
        const host = findNamed(shell, shell.wide ? "wideStory" : "narrowColumn")
        const card = findNamed(host.item, "choiceCard" + index)
        verify(card, "card " + index + " on screen")
        waitForRendering(card)
        mouseClick(card)
    }

    // Plays the dice dialog that the press opened to its end and closes it.
    function finishDiceDialog() {
        const overlay = stack.Overlay.overlay
        let button = null
        tryVerify(() => (button = findNamed(overlay, "continueStoryButton")) !== null, 3000)
        mouseClick(button)
        tryVerify(() => findNamed(overlay, "continueStoryButton") === null, 3000)
    }

    function test_theSecondOfTwoAlikeNodesPlaysItsOwnChoice_data() {
        return [
            { tag: "wide", width: 1000, height: 660 },
            { tag: "narrow", width: 500, height: 900 }
        ]
    }

    function test_theSecondOfTwoAlikeNodesPlaysItsOwnChoice(data) {
        // A fresh start in the study.
        verify(TestFixture.writeFile("Tavrune/characters/ida.json", JSON.stringify({
            name: "Ida", health: { current: 10, max: 10 }, attributes: { strength: 12 }
        })))
        verify(TestFixture.startCampaign("twin_nodes", "Ida"))
        compare(GameControllerProvider.currentNodeId, "shelf")
        frame.width = data.width
        frame.height = data.height
        Navigator.stack = stack
        stack.clear()
        const shell = stack.push(shellComponent, {})
        verify(shell)
        compare(shell.wide, data.width >= data.height)
        waitForRendering(shell)

        press(shell, 0)
        compare(GameControllerProvider.currentNodeId, "shelf_searched")
        compare(wealth(), 5)
        press(shell, 0)
        compare(GameControllerProvider.currentNodeId, "shelf_searched")
        compare(wealth(), 5, "the bare shelf pays nothing")

        press(shell, 1)
        compare(GameControllerProvider.currentNodeId, "chest")
        TestFixture.setRolls([15, 3])
        press(shell, 0)
        finishDiceDialog()
        compare(GameControllerProvider.currentNodeId, "chest_forced")
        compare(wealth(), 105)
        press(shell, 0)
        finishDiceDialog()
        compare(GameControllerProvider.currentNodeId, "chest_forced")
        compare(wealth(), 105, "the empty chest pays nothing")
        compare(GameControllerProvider.moves, 5)
        compare(GameControllerProvider.lastError, "")
    }
}
