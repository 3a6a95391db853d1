import QtQuick
import QtQuick.Controls
import QtTest
import Tavrune
import Tavrune.Testing

// The reader's settings in the game frame, on the fixture campaign
// "old_mill" (a long yard text and nine choices of every kind): the text
// size keys and their steps, the story screen reflowing at 200 % in both
// layouts, reduced motion leaving nothing animating after a turn, the
// contrast of the theme's faint texts, the "Reading" sheet, and R reading
// the scene again (to a recording narrator).
TestCase {
    id: testCase
    name: "ReadingComfort"
    when: windowShown
    visible: true

    Window {
        id: frame
        width: 1280
        height: 800
        visible: true
        color: Theme.background
        StackView { id: stack; anchors.fill: parent }
        ReadingComfort {}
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

    function storyView(shell) {
        return findNamed(shell, shell.wide ? "wideStory" : "narrowColumn")
    }

    // Every visible text item below root (Text, Label and their kin).
    function texts(root, found) {
        if (!root || !root.visible)
            return found
        if (root.wrapMode !== undefined && root.elide !== undefined && root.contentWidth !== undefined)
            found.push(root)
        const kids = root.children
        for (let i = 0; i < kids.length; ++i)
            texts(kids[i], found)
        return found
    }

    // Every running animation in the items below root.
    function runningAnimations(root, found) {
        if (!root)
            return found
        const data = root.data || []
        for (let i = 0; i < data.length; ++i) {
            const object = data[i]
            if (object && object.running === true && object.loops !== undefined)
                found.push(object)
        }
        const kids = root.children || []
        for (let i = 0; i < kids.length; ++i)
            runningAnimations(kids[i], found)
        return found
    }

    // WCAG's contrast ratio of two opaque colours.
    function luminance(c) {
        const channel = v => v <= 0.04045 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
        return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b)
    }
    function over(fg, bg) {
        return Qt.rgba(fg.a * fg.r + (1 - fg.a) * bg.r, fg.a * fg.g + (1 - fg.a) * bg.g,
                       fg.a * fg.b + (1 - fg.a) * bg.b, 1)
    }
    function contrast(fg, bg) {
        const a = luminance(over(fg, bg)), b = luminance(bg)
        return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05)
    }
    // The surfaces faint texts sit on, and the lightest of them.
    function surfaces() {
        return [Theme.background, Theme.topBar, Theme.sheet, Theme.dialog, Theme.dialogInset, Theme.card,
                Theme.cardLocked, Theme.storeRow, Theme.slate, Qt.lighter(Theme.card, 1.25)]
    }

    function init() {
        TestFixture.resetReadingSettings()
        TestFixture.setSpeechUnavailable("")
        TestFixture.clearSpokenReadings()
    }

    // The dialogs and sheets a test opened, closed after it even when it failed.
    property var popups: []

    function cleanup() {
        for (const popup of popups) {
            if (popup && popup.visible)
                popup.close()
        }
        popups = []
        TestFixture.resetReadingSettings()
        stack.clear()
    }

    function initTestCase() {
        verify(TestFixture.installCampaign("old_mill"))
    }

    function cleanupTestCase() {
        Navigator.stack = null
    }

    function test_1_textSizeKeysStepBetween80And200() {
        startAtTheYard()
        const shell = makeShell(1280, 800)
        const story = findNamed(findNamed(shell, "wideStory"), "situationText")
        compare(story.current.font.pixelSize, 19)
        const sizes = []
        for (let i = 0; i < 7; ++i) {
            keyClick(Qt.Key_Equal, Qt.ControlModifier)
            sizes.push(ReadingSettings.textSizePercent)
        }
        compare(sizes, [110, 125, 150, 175, 200, 200, 200])
        compare(story.current.font.pixelSize, 38)
        compare(findNamed(shell, "choiceText").font.pixelSize, 30)
        const smaller = []
        for (let i = 0; i < 8; ++i) {
            keyClick(Qt.Key_Minus, Qt.ControlModifier)
            smaller.push(ReadingSettings.textSizePercent)
        }
        compare(smaller, [175, 150, 125, 110, 100, 90, 80, 80])
        compare(story.current.font.pixelSize, 15)
        keyClick(Qt.Key_0, Qt.ControlModifier)
        compare(ReadingSettings.textSizePercent, 100)
        compare(story.current.font.pixelSize, 19)
    }

    function test_2_theStoryReflowsAt200Percent_data() {
        return [
            { tag: "wide 1280x800", width: 1280, height: 800, wide: true },
            { tag: "narrow 800x1280", width: 800, height: 1280, wide: false },
            { tag: "narrow 360x640", width: 360, height: 640, wide: false }
        ]
    }

    function test_2_theStoryReflowsAt200Percent(data) {
        startAtTheYard()
        const shell = makeShell(data.width, data.height)
        compare(shell.wide, data.wide)
        ReadingSettings.textSizeStep = ReadingSettings.textSizeSteps.length - 1
        compare(ReadingSettings.textSizePercent, 200)
        const view = storyView(shell)
        waitForRendering(view)
        const found = texts(view, [])
        verify(found.length > 20, "only " + found.length + " texts")
        for (const text of found) {
            const where = text.mapToItem(view, 0, 0)
            const name = "\"" + String(text.text).substring(0, 30) + "\""
            verify(where.x >= -0.5 && where.x + text.width <= view.width + 0.5,
                   name + " leaves the story: x " + where.x + " width " + text.width)
            verify(text.width <= text.parent.width + 0.5, name + " is wider than its parent")
            if (text.wrapMode === Text.NoWrap && text.elide === Text.ElideNone)
                verify(text.implicitWidth <= text.width + 1, name + " is cut: needs " + text.implicitWidth
                       + ", has " + text.width)
            else
                verify(text.contentWidth <= text.width + 1, name + " overflows its box")
        }
        // The cards stack without overlapping, each as high as its texts.
        for (let i = 0; ; ++i) {
            const card = findNamed(view, "choiceCard" + i)
            const next = findNamed(view, "choiceCard" + (i + 1))
            if (!next)
                break
            verify(card.y + card.height <= next.y, "card " + i + " overlaps the next")
            verify(card.height >= card.contentItem.implicitHeight + card.topPadding + card.bottomPadding - 0.5)
        }
    }

    function test_3_reducedMotionLeavesNothingAnimatingAfterATurn_data() {
        return [
            { tag: "motion", reduced: false },
            { tag: "reduced motion", reduced: true }
        ]
    }

    function test_3_reducedMotionLeavesNothingAnimatingAfterATurn(data) {
        startAtTheYard()
        ReadingSettings.reducedMotion = data.reduced
        const shell = makeShell(1280, 800)
        GameControllerProvider.makeChoice(0)
        compare(GameControllerProvider.currentNodeId, "mill_race")
        const running = runningAnimations(shell, [])
        // With motion, the text's cross-fade runs: the check can see one.
        compare(running.length > 0, !data.reduced)
        compare(findNamed(shell, "situationText").current.text.indexOf("race") >= 0, true)
        if (data.reduced)
            compare(findNamed(shell, "situationText").current.opacity, 1)
    }

    function test_4_reducedMotionRollsAndOpensSheetsAtOnce() {
        startAtTheYard()
        ReadingSettings.reducedMotion = true
        const shell = makeShell(1280, 800)
        const view = findNamed(shell, "wideStory").item
        view.pressChoice(1)  // sneak: a dice check
        const dialog = view.diceDialog
        verify(dialog)
        popups.push(dialog)
        compare(runningAnimations(dialog.contentItem, []).length, 0)
        compare(findNamed(dialog.contentItem, "die").rotation, 0)
        // The outcome still waits for "Continue Story".
        tryVerify(() => dialog.done)
        wait(50)
        verify(dialog.opened)
        dialog.continueStory()
        tryVerify(() => !dialog.visible)

        shell.openReadingSheet()
        const sheet = shell.openedSheet
        popups.push(sheet)
        compare(sheet.reveal, 1)
        verify(sheet.opened)
        sheet.close()
        tryVerify(() => !sheet.visible)
    }

    function test_5_highContrastRaisesFaintTextsToAA() {
        const opacities = [0.2, 0.24, 0.3, 0.38, 0.5, 0.54, 0.6, 0.65, 0.7, 0.8, 0.85]
        // The default look is the one the screens were drawn with.
        for (const opacity of opacities)
            compare(String(Theme.white(opacity)), String(Qt.rgba(1, 1, 1, opacity)))
        compare(String(Theme.border), "#4c566a")
        compare(String(Theme.borderLocked), "#2b2e38")
        compare(String(Theme.gold), "#d4af37")
        verify(contrast(Theme.white(0.38), Theme.card) < 4.5)

        ReadingSettings.highContrast = true
        for (const opacity of opacities) {
            for (const surface of surfaces())
                verify(contrast(Theme.white(opacity), surface) >= 4.5,
                       "white at " + opacity + " on " + surface + ": " + contrast(Theme.white(opacity), surface))
        }
        // Fainter stays fainter, and fills and hairlines stay as they were.
        for (let i = 1; i < opacities.length; ++i)
            verify(Theme.white(opacities[i]).a > Theme.white(opacities[i - 1]).a)
        compare(Theme.white(0.08).a, Qt.rgba(1, 1, 1, 0.08).a)
        for (const surface of [Theme.background, Theme.card, Theme.cardLocked, Theme.sheet]) {
            verify(contrast(Theme.border, surface) >= 3, "border on " + surface)
            verify(contrast(Theme.borderLocked, surface) >= 3, "locked border on " + surface)
        }
        compare(String(Theme.gold), "#d4af37")

        // Every white text of the story screen, locked choices included.
        startAtTheYard()
        const shell = makeShell(1280, 800)
        let checked = 0
        for (const text of texts(shell, [])) {
            const c = text.color
            if (c.r < 0.99 || c.g < 0.99 || c.b < 0.99 || text.text === "")
                continue
            ++checked
            verify(contrast(c, Theme.card) >= 4.5, "\"" + text.text + "\" at " + c.a)
        }
        verify(checked >= 5, "only " + checked + " white texts")
    }

    function test_6_theReadingSheetHoldsOneControlPerSetting() {
        startAtTheYard()
        const shell = makeShell(1280, 800)
        mouseClick(findNamed(shell, "readingControlButton"))
        const sheet = shell.openedSheet
        verify(sheet)
        popups.push(sheet)
        tryCompare(sheet, "opened", true)
        const view = sheet.contentItemInstance
        compare(view.objectName, "readingSettingsView")
        // The controls, in reading order, each reachable by Tab and named
        // for screen readers; the first one takes the sheet's focus.
        const names = ["textSizeControl", "readAloudControl", "speechRateControl", "reducedMotionControl",
                       "highContrastControl"]
        const controls = names.map(name => findNamed(view, name))
        for (const control of controls) {
            verify(control, "a control is missing")
            verify(control.activeFocusOnTab, control.objectName)
            verify(control.Accessible.name.length > 0, control.objectName)
        }
        verify(controls[0].focus)
        for (let i = 1; i < controls.length; ++i)
            verify(controls[i].mapToItem(view, 0, 0).y > controls[i - 1].mapToItem(view, 0, 0).y)

        const size = controls[0]
        mouseClick(size.up.indicator)
        compare(ReadingSettings.textSizePercent, 110)
        compare(size.displayText, "110 %")
        compare(size.Accessible.name, "Text size 110 %")

        const readAloud = controls[1]
        verify(readAloud.enabled)
        mouseClick(readAloud)
        compare(ReadingSettings.readAloud, true)
        compare(TestFixture.spokenReadings().length, 1)

        const rate = controls[2]
        verify(rate.enabled)
        mouseClick(rate, rate.leftPadding + rate.availableWidth * 0.75, rate.height / 2)
        compare(ReadingSettings.speechRate, 0.5)
        compare(TestFixture.narratorRate(), 0.5)

        mouseClick(controls[3])
        compare(ReadingSettings.reducedMotion, true)
        mouseClick(controls[4])
        compare(ReadingSettings.highContrast, true)

        // Without a speech engine the option says why and cannot be turned on.
        TestFixture.setSpeechUnavailable("No speech engine is installed on this computer.")
        verify(!readAloud.enabled)
        verify(!readAloud.checked)
        verify(!rate.enabled)
        compare(findNamed(view, "readAloudDetail").text, "No speech engine is installed on this computer.")
        sheet.close()
        tryVerify(() => !sheet.visible)
    }

    function test_7_rReadsTheSceneAgainWhileReadingAloud() {
        startAtTheYard()
        const shell = makeShell(1280, 800)
        keyClick(Qt.Key_R)
        compare(TestFixture.spokenReadings().length, 0)  // reading aloud is off
        ReadingSettings.readAloud = true
        compare(TestFixture.spokenReadings().length, 1)
        keyClick(Qt.Key_R)
        compare(TestFixture.spokenReadings().length, 2)
        const reading = TestFixture.spokenReadings()[1]
        compare(reading[0], GameControllerProvider.currentRoomName)
        compare(reading[2], "1: Walk to the mill race")
        // A turn reads the new scene.
        GameControllerProvider.makeChoice(0)
        compare(GameControllerProvider.currentNodeId, "mill_race")
        compare(TestFixture.spokenReadings().length, 3)
        const race = TestFixture.spokenReadings()[2]
        compare(race[race.indexOf("The race runs dark and fast.") + 1], "1: Back to the yard")
    }
}
