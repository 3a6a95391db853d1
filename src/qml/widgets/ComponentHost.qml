pragma ComponentBehavior: Bound

import QtQuick

// Shows one instance of `component` inside this item (filling it when `fill`
// is set, else centred). Use it instead of Loader for components declared in
// files marked "pragma ComponentBehavior: Bound": Qt 6.4's Loader refuses to
// instantiate those ("Cannot instantiate bound component outside its creation
// context"), while createObject, used here, accepts them.
Item {
    id: host

    property Component component: null
    property bool active: true
    property bool fill: true
    property var properties: ({})
    readonly property Item item: state.instance

    implicitWidth: item ? item.implicitWidth : 0
    implicitHeight: item ? item.implicitHeight : 0

    QtObject {
        id: state
        property Item instance: null
        // Set once the host is complete: until then its properties may still
        // be on their way (a component assigned before the binding of
        // `active` that turns it off), and nothing is made.
        property bool complete: false
    }

    function rebuild() {
        if (!state.complete)
            return
        if (state.instance) {
            state.instance.destroy()
            state.instance = null
        }
        if (!active || component === null)
            return
        const instance = component.createObject(host, properties)
        if (!instance) {
            console.error("ComponentHost could not create its component:", component.errorString())
            return
        }
        if (fill)
            instance.anchors.fill = host
        else
            instance.anchors.centerIn = host
        state.instance = instance
    }

    onComponentChanged: rebuild()
    onActiveChanged: rebuild()
    Component.onCompleted: {
        state.complete = true
        rebuild()
    }
}
