import QtQuick
import QtQuick.Controls
import QtTest
import Tavrune
import Tavrune.Testing

// The dice dialog's states and texts, with a scripted performRoll and with
// the real controller behind it.
TestCase {
    id: testCase
    name: "DiceRollDialog"
    width: 800
    height: 600
    visible: true
    when: windowShown

    readonly property var stealthCheck: ({
        id: "sneak", text: "Sneak", type: "roll",
        rollDetails: { attribute: "dexterity", skill: "stealth", dc: 15, checkTitle: "DEXTERITY (DC 15)" }
    })

    Component {
        id: dialogComponent
        DiceRollDialog {}
    }

    SignalSpy { id: finishedSpy; signalName: "finished" }

    function openDialog(choice, performRoll, rollDelay) {
        const properties = { choice: choice }
        if (rollDelay !== undefined)
            properties.rollDelay = rollDelay
        if (performRoll !== undefined)
            properties.performRoll = performRoll
        const dialog = createTemporaryObject(dialogComponent, testCase, properties)
        verify(dialog)
        finishedSpy.target = dialog
        finishedSpy.clear()
        dialog.open()
        return dialog
    }

    function text(dialog, name) {
        const item = findChild(dialog.contentItem, name)
        return item && item.visible ? item.text : null
    }

    function test_outcomes_data() {
        return [
            { tag: "natural 20 succeeds", outcome: { naturalRoll: 20, modifier: 2, skillBonus: 0, total: 22, success: true },
              face: "20", formula: "Formula: 20 (d20) + 2 (Attr) + 0 (Skill) = 22", verdict: "SUCCESS! (Target >= 15)", green: true },
            { tag: "total equal to dc succeeds", outcome: { naturalRoll: 12, modifier: 2, skillBonus: 1, total: 15, success: true },
              face: "12", formula: "Formula: 12 (d20) + 2 (Attr) + 1 (Skill) = 15", verdict: "SUCCESS! (Target >= 15)", green: true },
            { tag: "negative modifier fails", outcome: { naturalRoll: 9, modifier: -1, skillBonus: 0, total: 8, success: false },
              face: "9", formula: "Formula: 9 (d20) + -1 (Attr) + 0 (Skill) = 8", verdict: "FAILURE (Target >= 15)", green: false },
        ]
    }

    function test_outcomes(data) {
        let calledAt = -1
        const openedAt = Date.now()
        const dialog = openDialog(stealthCheck, () => { calledAt = Date.now(); return data.outcome })
        // Rolling from the first frame: "?" and no formula or way out.
        compare(dialog.rolling, true)
        compare(text(dialog, "dieFace"), "?")
        compare(text(dialog, "diceCheckLabel"), "DEXTERITY (DC 15)")
        compare(text(dialog, "continueStoryButton"), null)
        compare(text(dialog, "formulaLabel"), null)
        tryCompare(dialog, "rolling", false, 3000)
        verify(calledAt - openedAt >= 690, "rolled after " + (calledAt - openedAt) + " ms")
        compare(findChild(dialog.contentItem, "die").rotation, 0, "back at its starting angle")
        compare(text(dialog, "dieFace"), data.face, "the natural roll, never the total")
        compare(text(dialog, "formulaLabel"), data.formula)
        compare(text(dialog, "verdictLabel"), data.verdict)
        compare(String(findChild(dialog.contentItem, "verdictLabel").color), data.green ? "#a3be8c" : "#bf616a")
        compare(text(dialog, "continueStoryButton"), "Continue Story")
        dialog.close()  // what "Continue Story" does, checked below
    }

    function test_spinsWhileRollingAndStopsAtItsStartingAngle() {
        const dialog = openDialog(stealthCheck, () => ({ naturalRoll: 5, modifier: 0, skillBonus: 0, total: 5, success: false }), 60000)
        const die = findChild(dialog.contentItem, "die")
        tryVerify(() => die.rotation > 0, 2000)
        const first = die.rotation
        tryVerify(() => die.rotation !== first, 2000, "keeps turning")
        dialog.completeRoll()
        compare(die.rotation, 0)
        wait(50)
        compare(die.rotation, 0, "stays still")
    }

    function test_onlyContinueStoryCloses() {
        // A long spin, so that the rolling state lasts while the test acts.
        const dialog = openDialog(stealthCheck, () => ({ naturalRoll: 5, modifier: 0, skillBonus: 0, total: 5, success: false }), 60000)
        tryCompare(dialog, "opened", true)
        mouseClick(testCase, 10, 10)  // outside
        keyClick(Qt.Key_Escape)       // still rolling: nothing
        compare(dialog.rolling, true)
        compare(dialog.opened, true)
        dialog.completeRoll()
        compare(dialog.rolling, false)
        mouseClick(testCase, 10, 10)
        compare(dialog.opened, true, "a tap outside does nothing")
        const button = findChild(dialog.contentItem, "continueStoryButton")

        mouseClick(button)
        tryCompare(finishedSpy, "count", 1, 2000)
        compare(finishedSpy.signalArguments[0][0].naturalRoll, 5, "the outcome goes back to the opener")
    }

    function test_noOutcomeOrFailureNeverTraps_data() {
        return [
            { tag: "no outcome", roll: () => undefined, line: "No roll was made: the story moved on without a check." },
            { tag: "error", roll: () => { throw new Error("the chapter could not be opened") },
              line: "The roll could not be made: the chapter could not be opened" },
        ]
    }

    function test_noOutcomeOrFailureNeverTraps(data) {
        const dialog = openDialog(stealthCheck, data.roll)
        tryCompare(dialog, "rolling", false, 3000)
        compare(text(dialog, "dieFace"), "?")
        compare(text(dialog, "problemLabel"), data.line)
        compare(text(dialog, "formulaLabel"), null)
        compare(findChild(dialog.contentItem, "die").rotation, 0)
        keyClick(Qt.Key_Escape)
        tryCompare(finishedSpy, "count", 1, 2000)
        compare(finishedSpy.signalArguments[0][0], null)
    }

    function test_playsTheChoiceThroughTheController() {
        verify(TestFixture.installCampaign("crypt"))
        verify(TestFixture.startCampaign("crypt", "Ann"))
        TestFixture.setRolls([4])
        const sneak = TestFixture.choice("sneak")
        const dialog = openDialog(sneak)
        compare(GameControllerProvider.currentNodeId, "gate")
        tryCompare(dialog, "rolling", false, 3000)
        compare(dialog.problem, "")
        compare(GameControllerProvider.currentNodeId, "pit", "the story behind already moved")
        compare(text(dialog, "dieFace"), "4")
        compare(text(dialog, "formulaLabel"), "Formula: 4 (d20) + 2 (Attr) + 1 (Skill) = 7")
        compare(text(dialog, "verdictLabel"), "FAILURE (Target >= 12)")
        compare(text(dialog, "diceCheckLabel"), "DEX (DC 12)")
    }
}
