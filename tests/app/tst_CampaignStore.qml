import QtQuick
import QtQuick.Controls
import QtTest
import Tavrune
import Tavrune.Testing

// The campaign store in its bottom sheet, against the project's own
// development campaign server on 127.0.0.1 (two sample campaigns): rows and
// their buttons, an installation with a moving progress bar, cancel, a
// failing download, the silent re-installation and the server chip.
TestCase {
    id: testCase
    name: "CampaignStore"
    width: 1000
    height: 900
    visible: true
    when: windowShown

    Component { id: storeView; CampaignStoreModal {} }

    SignalSpy { id: finished; signalName: "finished" }

    property var sheet: null
    readonly property var store: sheet ? sheet.contentItemInstance : null

    function initTestCase() {
        CampaignServerProvider.useProduction = false
        verify(TestFixture.serveCampaign("server/lamplighters_wager", "lamplighters_wager"))
        verify(TestFixture.serveCampaign("server/fogbound_ferry", "fogbound_ferry"))
    }

    function openStore() {
        sheet = ModalSheetHelper.openSheet(testCase, storeView, {}, { name: "Campaign store" })
        verify(sheet)
        finished.target = sheet
        finished.clear()
        tryCompare(sheet, "reveal", 1, 2000)
        tryCompare(store.session, "catalogLoading", false, 5000)
        tryCompare(store.session, "installedVersionsLoaded", true, 5000)
        waitForRendering(store)
    }

    function cleanup() {
        if (sheet) {
            tryCompare(store.session, "syncing", false, 10000)
            sheet.close()
            tryCompare(finished, "count", 1, 2000)
        }
        sheet = null
        TestFixture.setServerRate(0)
        TestFixture.setNetworkModuleMissing(false)
        CampaignServerProvider.useProduction = false
    }

    function button(key) {
        const found = findChild(store, "storeButton_" + key)
        verify(found, "a button for " + key)
        return found
    }

    function row(key) {
        return findChild(store, "storeRow_" + key)
    }

    function test_1_rowsShowTheCatalogue() {
        openStore()
        const list = findChild(store, "catalogList")
        compare(list.count, 2)
        const wager = row("lamplighters_wager")
        verify(wager)
        compare(wager.title, "The Lamplighter's Wager")
        verify(wager.byline.startsWith("By "), wager.byline)
        verify(wager.byline.indexOf(" \u2022 ") > 0, wager.byline)
        compare(wager.coverUrl, TestFixture.campaignServerUrl + "/api/campaigns/lamplighters_wager/cover")
        compare(button("lamplighters_wager").text, "Install")
        compare(button("lamplighters_wager").enabled, true)
        compare(button("lamplighters_wager").Accessible.description, "The Lamplighter's Wager")
        compare(findChild(store, "serverChip").Accessible.name,
                TestFixture.campaignServerUrl.replace("http://", ""))
    }

    function test_2_installShowsProgressAndCanBeCancelled() {
        TestFixture.setServerRate(40 * 1024)
        openStore()
        const wager = button("lamplighters_wager")
        verify(wager.enabled)
        mouseClick(wager)
        compare(wager.text, "Installing...")
        compare(button("fogbound_ferry").enabled, false, "every Install is disabled meanwhile")
        compare(wager.enabled, false)
        const bar = findChild(row("lamplighters_wager"), "installProgress")
        verify(bar.visible)
        // The bar moves while the package arrives.
        tryVerify(() => bar.value > 0 && !bar.indeterminate, 5000)
        const first = bar.value
        tryVerify(() => bar.value > first, 5000, "the bar moved on")
        verify(findChild(row("lamplighters_wager"), "installProgressText").text.indexOf(" of ") > 0)
        mouseClick(findChild(row("lamplighters_wager"), "cancelInstallButton"))
        tryCompare(store.session, "installing", false, 5000)
        compare(wager.text, "Install")
        compare(wager.enabled, true)
        compare(button("fogbound_ferry").enabled, true)
        verify(!findChild(row("lamplighters_wager"), "installProgress").visible)
        compare(finished.count, 0, "the sheet stays open")
        compare(findChild(store, "storeMessage").text, "")
    }

    function test_3_failedDownloadShowsTheErrorAndGivesTheRowBack() {
        openStore()
        verify(TestFixture.withdrawCampaign("fogbound_ferry"))
        const ferry = button("fogbound_ferry")
        mouseClick(ferry)
        const message = findChild(store, "storeMessage")
        tryCompare(message, "text",
                   "Error: Failed to download campaign package from " + TestFixture.campaignServerUrl
                   + "/api/campaigns/fogbound_ferry/download (Status 404)", 5000)
        tryCompare(message, "showing", true)
        compare(ferry.text, "Install")
        compare(ferry.enabled, true)
        compare(finished.count, 0)
        verify(TestFixture.serveCampaign("server/fogbound_ferry", "fogbound_ferry"))
    }

    function test_4_successfulInstallClosesTheSheetWithTrue() {
        verify(TestFixture.withdrawCampaign("lamplighters_wager"))
        openStore()
        compare(findChild(store, "catalogList").count, 1)
        mouseClick(button("fogbound_ferry"))
        tryCompare(finished, "count", 1, 5000)
        compare(finished.signalArguments[0][0], true)
        sheet = null
        verify(TestFixture.serveCampaign("server/lamplighters_wager", "lamplighters_wager"))
    }

    // The row button orders versions as texts, with "20260905.1200" for an
    // entry without one; the re-installation runs for any difference.
    function test_5_versionOrderAndSilentUpdate() {
        // The ferry is installed in a later version than the server's, the
        // wager in an older one.
        verify(TestFixture.writeFile("Tavrune/campaigns/fogbound_ferry/campaign.json",
                                     '{"id":"fogbound_ferry","version":"20270101.0000"}'))
        verify(TestFixture.writeFile("Tavrune/campaigns/lamplighters_wager/campaign.json",
                                     '{"id":"Lamplighters_Wager ","version":"20250101.0000"}'))
        openStore()
        // Whatever the order of the two arrivals, the re-installation ends
        // with both installed in the server's version.
        tryCompare(store.session, "syncing", false, 10000)
        tryCompare(button("lamplighters_wager"), "text", "Installed", 5000)
        compare(button("lamplighters_wager").enabled, false)
        compare(button("fogbound_ferry").text, "Installed")
        CampaignListProvider.invalidate()
        tryCompare(CampaignListProvider, "loading", false, 5000)
        compare(CampaignListProvider.campaignById("fogbound_ferry").version, "20260905.1200")
        compare(CampaignListProvider.campaignById("lamplighters_wager").version, "20260905.1200")
    }

    function test_6_serverChipSwitchesForTheWholeRun() {
        openStore()
        const chip = findChild(store, "serverChip")
        compare(Qt.colorEqual(chip.color, "#4C566A"), true, "slate for development")
        mouseClick(chip)
        compare(CampaignServerProvider.useProduction, true)
        compare(Qt.colorEqual(chip.color, "#5E81AC"), true, "blue for production")
        compare(chip.Accessible.name, "127.0.0.1:9")
        tryCompare(store.session, "catalogLoading", false, 5000)
        const empty = findChild(store, "emptyCatalog")
        verify(empty.visible)
        compare(findChild(empty, "emptyCatalogNotice").text, "No campaigns found at http://127.0.0.1:9")
        // Retry asks again, and only for the catalogue.
        mouseClick(findChild(store, "retryButton"))
        compare(store.session.catalogLoading, true)
        tryCompare(store.session, "catalogLoading", false, 5000)
        verify(empty.visible)
        // The chip answers the keyboard as well.
        chip.forceActiveFocus(Qt.TabFocusReason)
        verify(findChild(chip, "focusRing").visible)
        keyClick(Qt.Key_Space)
        compare(CampaignServerProvider.useProduction, false)
        tryCompare(store.session, "catalogLoading", false, 5000)
        compare(findChild(store, "catalogList").count, 2)
    }

    // Without its network module the store says why in place of the
    // catalogue; Retry finds the module once it is there.
    function test_7_missingNetworkModuleIsShownInTheStore() {
        TestFixture.setNetworkModuleMissing(true)
        openStore()
        const empty = findChild(store, "emptyCatalog")
        verify(empty.visible)
        const notice = findChild(empty, "emptyCatalogNotice").text
        verify(notice.startsWith("The campaign store is unavailable: its network module "), notice)
        verify(notice.endsWith(" is missing. Reinstall Tavrune to use the store."), notice)
        TestFixture.setNetworkModuleMissing(false)
        mouseClick(findChild(store, "retryButton"))
        tryCompare(store.session, "catalogLoading", false, 5000)
        compare(findChild(store, "catalogList").count, 2)
        verify(!empty.visible)
    }
}
