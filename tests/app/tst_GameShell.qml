import QtQuick
import QtQuick.Controls
import QtTest
import Tavrune
import Tavrune.Testing

// The in-game frame: layout decision from the window's proportions, title
// rule, counters, navigation and its highlight, the narrow column that starts
// at the top for every node, portraits without a player.
TestCase {
    id: testCase
    name: "GameShell"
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

    function findNamed(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        const kids = item.children
        for (let i = 0; i < kids.length; ++i) {
            const found = findNamed(kids[i], name)
            if (found)
                return found
        }
        return null
    }

    function makeShell(width, height) {
        frame.width = width
        frame.height = height
        Navigator.stack = stack
        stack.clear()
        const shell = stack.push(shellComponent, {})
        verify(shell)
        waitForRendering(shell)
        return shell
    }

    function closeSheets(shell) {
        const sheet = shell.openedSheet
        if (sheet && sheet.opened) {
            sheet.close()
            tryVerify(() => !shell.openedSheet || !shell.openedSheet.visible)
        }
    }

    function initTestCase() {
        verify(TestFixture.installCampaign("crypt"))
    }

    function cleanupTestCase() {
        stack.clear()
        Navigator.stack = null
    }

    function test_1_withoutAGameTheTitleIsTheProgramsName() {
        const shell = makeShell(1000, 660)
        compare(findNamed(shell, "gameTitle").text, "Tavrune")
        compare(findNamed(shell, "pillSCORE").value, "0")
        // No player: a person icon stands for the portrait, and the sheet still opens.
        verify(findNamed(findNamed(shell, "characterControl"), "noPlayerIcon").visible)
        shell.openSheet(2)
        tryCompare(shell.openedSheet, "opened", true)
        closeSheets(shell)
    }

    function test_2_layoutDecision_data() {
        return [
            { tag: "1000x600 body: height wins", width: 1000, height: 660, wide: true, box: 600 },
            { tag: "1000x800 body: 69% of width", width: 1000, height: 860, wide: true, box: 690 },
            { tag: "square window is wide", width: 800, height: 800, wide: true, box: 552 },
            { tag: "taller than wide is narrow", width: 800, height: 801, wide: false, box: -1 }
        ]
    }

    function test_2_layoutDecision(data) {
        const shell = makeShell(data.width, data.height)
        compare(shell.wide, data.wide)
        compare(findNamed(shell, "bottomNavigationBar").visible, !data.wide)
        compare(findNamed(shell, "storyControl").visible, data.wide)
        if (data.wide)
            compare(findNamed(shell, "pictureBox").width, data.box)
    }

    function test_3_gameTitleAndCounters() {
        verify(TestFixture.startCampaign("crypt", "Ann"))
        const shell = makeShell(1000, 660)
        compare(findNamed(shell, "gameTitle").text, "The Crypt")
        GameControllerProvider.makeChoice(TestFixture.choice("enter").index)
        compare(findNamed(shell, "pillMOVES").value, "1")
        compare(findNamed(shell, "pillSCORE").value, String(GameControllerProvider.score))
        verify(!findNamed(findNamed(shell, "characterControl"), "noPlayerIcon").visible)
    }

    function test_4_mapStaysHighlightedAfterItsSheetCloses() {
        verify(TestFixture.startCampaign("crypt", "Ann"))
        const shell = makeShell(600, 900)
        compare(shell.wide, false)
        const map = findNamed(shell, "navigationMap")
        verify(map)
        mouseClick(map)
        compare(shell.selectedTab, 1)
        compare(map.highlighted, true)
        compare(findNamed(shell, "navigationStory").highlighted, false)
        // A portrait that cannot be shown takes the item's colour: muted unless selected.
        const character = findNamed(shell, "navigationCharacter")
        const icon = findNamed(character, "portraitFallbackIcon")
        verify(icon && icon.visible)
        compare(String(icon.color), String(Theme.white(0.54)))
        tryCompare(shell.openedSheet, "opened", true)
        closeSheets(shell)
        compare(shell.selectedTab, 1)
        compare(map.highlighted, true)
    }

    function test_5_narrowColumnStartsAtTheTopForEveryNode() {
        verify(TestFixture.startCampaign("crypt", "Ann"))
        const shell = makeShell(400, 900)
        const host = findNamed(shell, "narrowColumn")
        let column = host.item
        compare(column.objectName, "narrowFlickable")
        column.contentY = 120
        compare(column.contentY, 120)
        const before = GameControllerProvider.currentNodeId
        const move = GameControllerProvider.availableChoices.find(
                       c => c.type !== "roll" && c.targetNode !== before)
        verify(move, "a choice that leads elsewhere")
        GameControllerProvider.makeChoice(move.index)
        verify(GameControllerProvider.currentNodeId !== before)
        verify(host.item !== column, "a fresh column for the new node")
        compare(host.item.contentY, 0)
    }

    function test_6_libraryControlLeavesTheGame() {
        verify(TestFixture.startCampaign("crypt", "Ann"))
        const shell = makeShell(1000, 660)
        mouseClick(findNamed(shell, "campaignLibraryControl"))
        compare(GameControllerProvider.isInGame, false)
    }

    function test_7_rosterOpensAsAPageWithTheGamesCampaignAndHero() {
        verify(TestFixture.startCampaign("crypt", "Ann"))
        const shell = makeShell(1000, 660)
        mouseClick(findNamed(shell, "selectCharacterControl"))
        tryCompare(stack, "depth", 2)
        tryCompare(stack, "busy", false)
        compare(stack.currentItem.campaign.id, "crypt")
        compare(stack.currentItem.currentCharacter.name, "Ann")
    }
}
