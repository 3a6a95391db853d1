import QtQuick
import QtQuick.Controls
import QtTest
import Tavrune
import Tavrune.Testing

// A library with nothing installed (no shipped campaigns either): the store
// opens by itself once per load that finds nothing, never for a list that
// was already loaded, and closing it leaves the empty library.
TestCase {
    id: testCase
    name: "EmptyLibrary"
    width: 1000
    height: 800
    visible: true
    when: windowShown

    StackView { id: stack; anchors.fill: parent }
    Component { id: libraryPage; CampaignSelectorView {} }

    property var library: null

    function initTestCase() {
        Navigator.stack = stack
        verify(TestFixture.writeBundleFile("assets/registry.json", '{"installed_campaign_paths":[]}'))
    }

    function cleanupTestCase() {
        Navigator.stack = null
    }

    function closeStore() {
        const sheet = library.storeSheet
        verify(sheet)
        tryCompare(sheet, "reveal", 1, 2000)
        sheet.close()
        tryCompare(library, "storeSheet", null, 2000)
    }

    function test_storeOpensOnceForEachEmptyLoad() {
        library = stack.push(libraryPage, { protagonist: null })
        tryCompare(CampaignListProvider, "loaded", true, 5000)
        tryVerify(() => library.storeSheet !== null, 2000, "the store opened by itself")
        compare(library.storeSheet.contentItemInstance.objectName, "campaignStoreModal")
        closeStore()

        const empty = findChild(library, "emptyLibrary")
        verify(empty.visible)
        wait(300)
        compare(library.storeSheet, null, "not again for the same load")

        // A library shown over a list already loaded does not open it.
        stack.clear()
        library = stack.push(libraryPage, { protagonist: null })
        waitForRendering(library)
        wait(300)
        compare(library.storeSheet, null)

        // The button opens it by hand.
        mouseClick(findChild(library, "openStoreButton"))
        verify(library.storeSheet)
        closeStore()

        // A reload after an invalidation that finds nothing opens it again.
        CampaignListProvider.invalidate()
        tryVerify(() => library.storeSheet !== null, 5000)
        closeStore()
    }
}
