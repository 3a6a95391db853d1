import QtQuick
import QtQuick.Controls
import QtTest
import Tavrune
import Tavrune.Testing

// The campaign library on fixture campaigns: chapter badges, the "Uninstall"
// badge and its dialog, the character button, and what pressing a card does
// before and after a game of this run.
TestCase {
    id: testCase
    name: "CampaignSelector"
    width: 1000
    height: 800
    visible: true
    when: windowShown

    StackView { id: stack; anchors.fill: parent }
    Component { id: libraryPage; CampaignSelectorView { rosterPage: rosterStandIn } }
    // What the library hands the roster page it opens.
    Component {
        id: rosterStandIn
        Item {
            objectName: "rosterPage"
            property var campaign
            property var currentCharacter
            signal libraryRequested(var character, bool replace)
        }
    }

    SignalSpy { id: loads; target: CampaignListProvider; signalName: "loadFinished" }

    property var library: null

    function initTestCase() {
        Navigator.stack = stack
        verify(TestFixture.installCampaign("crypt"))
        // Five chapters, two of them with their story on disk.
        let chapters = []
        for (let n = 1; n <= 5; ++n)
            chapters.push({ id: "c" + n, number: n, title: "Chapter " + n, path: "chapter_0" + n })
        verify(TestFixture.writeFile("Tavrune/campaigns/five/campaign.json",
                                     JSON.stringify({ id: "five", title: "Five", chapters: chapters })))
        verify(TestFixture.writeFile("Tavrune/campaigns/five/chapter_02/story.json", "{}"))
        verify(TestFixture.writeFile("Tavrune/campaigns/five/chapter_04/story.json", "{}"))
        verify(TestFixture.writeFile("Tavrune/campaigns/bare/campaign.json",
                                     '{"id":"bare","title":"Bare","author":"Nobody"}'))
    }

    function cleanupTestCase() {
        Navigator.stack = null
    }

    function showLibrary(protagonist) {
        stack.clear()
        library = stack.push(libraryPage, { protagonist: protagonist })
        tryCompare(CampaignListProvider, "loaded", true, 5000)
        tryCompare(CampaignListProvider, "loading", false, 5000)
        waitForRendering(library)
    }

    function card(id) {
        const list = findChild(library, "campaignList")
        const index = CampaignListProvider.campaigns.findIndex(c => c.id === id)
        verify(index >= 0, "a campaign " + id)
        list.positionViewAtIndex(index, ListView.Contain)
        waitForRendering(list)
        const found = findChild(list, "campaignCard_" + id)
        verify(found, "a card for " + id)
        return found
    }

    function test_1_chapterBadgesAndUninstallOnlyForDownloaded_data() {
        return [
            { tag: "two of two", id: "crypt", badge: "2 of 2 Chapters", downloaded: true },
            { tag: "two on disk of five", id: "five", badge: "2 of 5 Chapters", downloaded: true },
            { tag: "no chapters", id: "bare", badge: "0 Chapter", downloaded: true },
            { tag: "shipped, one chapter", id: "ember_road", badge: "1 Chapter", downloaded: false },
        ]
    }

    function test_1_chapterBadgesAndUninstallOnlyForDownloaded(data) {
        showLibrary(null)
        const found = card(data.id)
        compare(findChild(found, "chapterBadgeText").text, data.badge)
        compare(findChild(found, "uninstallBadge").visible, data.downloaded)
        compare(found.Accessible.name, CampaignListProvider.campaignById(data.id).title)
    }

    function test_2_cancelOrOutsideTapLeavesTheCampaign() {
        showLibrary(null)
        verify(!findChild(library, "uninstallDialog"), "the dialog is made when first needed")
        for (const way of ["cancel", "outside", "escape"]) {
            loads.clear()
            mouseClick(findChild(card("five"), "uninstallBadge"))
            const dialog = findChild(library, "uninstallDialog")
            verify(dialog, way)
            tryCompare(dialog, "opened", true)
            compare(findChild(dialog, "uninstallQuestion").text,
                    "Are you sure you want to uninstall \"Five\"? Downloaded assets will be deleted from device storage.")
            if (way === "cancel")
                mouseClick(findChild(dialog, "cancelUninstallButton"))
            else if (way === "outside")
                mouseClick(testCase, 5, 5)
            else
                keyClick(Qt.Key_Escape)
            tryCompare(dialog, "visible", false)
            wait(50)
            compare(loads.count, 0, way + ": the list was not reloaded")
            verify(CampaignListProvider.campaignById("five"), way)
        }
    }

    function test_3_confirmedUninstallRemovesTheCampaign() {
        showLibrary(null)
        loads.clear()
        mouseClick(findChild(card("five"), "uninstallBadge"))
        const dialog = findChild(library, "uninstallDialog")
        tryCompare(dialog, "opened", true)
        mouseClick(findChild(dialog, "confirmUninstallButton"))
        tryCompare(loads, "count", 1, 5000)
        verify(!CampaignListProvider.campaignById("five"))
        verify(CampaignListProvider.campaignById("crypt"))
    }

    function test_4_characterButtonOnlyWithACharacter() {
        showLibrary(null)
        compare(findChild(library, "characterButton").visible, false)
        showLibrary(TestFixture.character("Ann"))
        compare(findChild(library, "characterButton").visible, true)
    }

    // Right after start-up every card leads to the roster; after leaving a
    // game, that campaign's card resumes it in the saved chapter.
    function test_5_cardOpensTheRosterOrResumes() {
        showLibrary(null)
        mouseClick(card("crypt"))
        tryCompare(stack, "depth", 2)
        compare(stack.currentItem.objectName, "rosterPage")
        compare(stack.currentItem.campaign.id, "crypt")
        verify(!stack.currentItem.currentCharacter, "no character is chosen yet")

        verify(TestFixture.startCampaign("crypt", "Ann", "two"))
        GameControllerProvider.exitToMenu()
        compare(GameControllerProvider.isInGame, false)
        showLibrary(GameControllerProvider.protagonist)
        CharacterListProvider.invalidate()
        tryCompare(library.characters, "loading", false, 5000)

        mouseClick(card("ember_road"))
        tryCompare(stack, "depth", 2)
        compare(stack.currentItem.campaign.id, "ember_road")
        compare(stack.currentItem.currentCharacter.name, "Ann")
        stack.pop(null)
        tryCompare(stack, "busy", false)

        mouseClick(card("crypt"))
        tryCompare(GameControllerProvider, "isInGame", true)
        compare(GameControllerProvider.lastError, "")
        compare(GameControllerProvider.activeChapter.id, "two")
        compare(stack.depth, 1)
        GameControllerProvider.exitToMenu()
    }

    function test_6_unknownSavedChapterResumesInTheFirst() {
        verify(TestFixture.writeFile("Tavrune/characters/ann.json", JSON.stringify({
            name: "Ann",
            campaign_progress: { crypt: { current_chapter: "nowhere", current_node_id: "gate" } }
        })))
        CharacterListProvider.invalidate()
        showLibrary(GameControllerProvider.protagonist)
        tryCompare(library.characters, "loaded", true, 5000)
        tryCompare(library.characters, "loading", false, 5000)
        mouseClick(card("crypt"))
        compare(GameControllerProvider.lastError, "")
        compare(stack.depth, 1, "no roster opened")
        tryCompare(GameControllerProvider, "isInGame", true)
        compare(GameControllerProvider.activeChapter.id, "one")
        GameControllerProvider.exitToMenu()
    }

    // By keyboard alone: the list's first card takes the focus, the arrow
    // keys move it, Tab goes on to a card's "Uninstall" badge, whose dialog
    // opens on "Cancel" and gives the focus back on closing; Return on a card
    // opens the roster. The ring shows on whatever has the focus.
    function test_7_keyboardReachesCardsAndBadges() {
        showLibrary(null)
        const list = findChild(library, "campaignList")
        list.forceActiveFocus(Qt.TabFocusReason)
        tryVerify(() => list.currentItem && list.currentItem.activeFocus, 1000)
        compare(list.currentIndex, 0)
        keyClick(Qt.Key_Down)
        compare(list.currentIndex, 1)
        verify(list.currentItem.activeFocus)
        verify(findChild(list.currentItem, "cardFocusRing").visible)
        keyClick(Qt.Key_Up)
        compare(list.currentIndex, 0)

        const bare = card("bare")
        bare.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Tab)
        const badge = findChild(bare, "uninstallBadge")
        verify(badge.activeFocus)
        verify(findChild(badge, "focusRing").visible)
        verify(!findChild(bare, "cardFocusRing").visible, "one ring at a time")
        keyClick(Qt.Key_Return)
        const dialog = findChild(library, "uninstallDialog")
        tryCompare(dialog, "opened", true)
        tryVerify(() => findChild(dialog, "cancelUninstallButton").activeFocus, 1000)
        keyClick(Qt.Key_Escape)
        tryCompare(dialog, "visible", false)
        tryVerify(() => badge.activeFocus, 1000)
        verify(CampaignListProvider.campaignById("bare"))

        keyClick(Qt.Key_Backtab)
        verify(bare.activeFocus)
        keyClick(Qt.Key_Return)
        tryCompare(stack, "depth", 2)
        compare(stack.currentItem.campaign.id, "bare")
    }
}
