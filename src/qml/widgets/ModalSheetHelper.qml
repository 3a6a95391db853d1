pragma Singleton
pragma ComponentBehavior: Bound

import QtQuick

// Opens views as the application's standard bottom sheet.
QtObject {
    id: helper

    // Loaded on first use: a component declared here would make the type
    // loader see a cycle between this singleton and the sheet.
    property Component sheetComponent: null

    // A sheet has just opened.
    signal sheetOpened()

    // Opens content (a Component) in a bottom sheet over the window of
    // context (any item on screen), created with the given properties.
    // Returns a Promise of the value the sheet closed with (undefined when it
    // was dismissed). options.name names the sheet for assistive technology.
    function showTavruneModalSheet(context, content, properties, options) {
        return new Promise((resolve, reject) => {
            const sheet = helper.openSheet(context, content, properties, options)
            if (!sheet) {
                reject(new Error("The sheet could not be created"))
                return
            }
            sheet.finished.connect(resolve)
        })
    }

    // The same, returning the open sheet itself (a TavruneModalSheet, whose
    // finished(result) signal reports the closing), or null.
    function openSheet(context, content, properties, options) {
        if (helper.sheetComponent === null)
            helper.sheetComponent = Qt.createComponent("TavruneModalSheet.qml")
        const sheet = helper.sheetComponent.createObject(context, {
            content: content,
            contentProperties: properties || {},
            accessibleName: (options && options.name) || "Sheet"
        })
        if (sheet) {
            sheet.open()
            helper.sheetOpened()
        }
        return sheet
    }
}
