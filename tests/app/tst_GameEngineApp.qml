import QtQuick
import QtQuick.Controls
import QtTest
import Tavrune
import Tavrune.Testing

// The root view: library while no game runs, game shell while one does, the
// protagonist handed to the library, the resume asked for exactly once after
// the first frame, the controller's failures shown as a message.
TestCase {
    id: testCase
    name: "GameEngineApp"
    width: 1000
    height: 700
    visible: true
    when: windowShown

    Component { id: plainPage; Item {} }

    GameEngineApp {
        id: app
        anchors.fill: parent
    }

    function initTestCase() {
        verify(TestFixture.installCampaign("crypt"))
    }

    function test_1_resumesOnceAfterTheFirstFrameAndStaysOnTheLibrary() {
        tryCompare(app, "resumeCount", 1)
        waitForRendering(app)
        waitForRendering(app)
        compare(app.resumeCount, 1)
        app.resumeLastSession()
        compare(app.resumeCount, 1, "never a second resume")
        tryCompare(GameControllerProvider, "resuming", false)
        // No remembered session: the library stays, with no protagonist.
        compare(GameControllerProvider.isInGame, false)
        compare(app.homeView.objectName, "campaignSelectorView")
        compare(app.homeView.protagonist, null)
    }

    function test_2_switchesBothWaysAndHandsTheProtagonist() {
        verify(TestFixture.startCampaign("crypt", "Ann"))
        tryCompare(app, "inGame", true)
        compare(app.homeView.objectName, "gameShell")
        GameControllerProvider.exitToMenu()
        compare(app.homeView.objectName, "campaignSelectorView")
        compare(app.homeView.protagonist.name, "Ann")
    }

    function test_3_aGameChangeClosesPagesAboveTheFirst() {
        Navigator.push(plainPage, {})
        compare(app.pages.depth, 2)
        verify(TestFixture.startCampaign("crypt", "Ann"))
        tryCompare(app.pages, "depth", 1)
        GameControllerProvider.exitToMenu()
    }

    // Leaving the game from its top bar by keyboard: the library built anew
    // gives the focus to its current campaign card, not to the page itself.
    function test_3b_leavingTheGameFocusesTheLibrarysCard() {
        verify(TestFixture.startCampaign("crypt", "Ann"))
        tryCompare(app, "inGame", true)
        findChild(app.homeView, "campaignLibraryControlButton").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        tryCompare(app, "inGame", false)
        tryVerify(() => {
            const focused = testCase.Window.window.activeFocusItem
            return focused !== null && focused.objectName.startsWith("campaignCard_")
        }, 2000, "the card has the focus")
    }

    function test_4_controllerFailuresAreShownAtTheBottom() {
        GameControllerProvider.makeChoice(99)
        verify(GameControllerProvider.lastError.length > 0)
        compare(app.messageBar.text, GameControllerProvider.lastError)
        tryCompare(app.messageBar, "showing", true)
        // The same failure again is reported again.
        compare(app.messageBar.repeats, 0)
        GameControllerProvider.makeChoice(99)
        compare(app.messageBar.repeats, 1)
        tryCompare(app.messageBar, "showing", true)
    }
}
