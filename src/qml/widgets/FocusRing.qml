pragma ComponentBehavior: Bound

import QtQuick
import Tavrune

// The keyboard focus ring every control of the window shares: a pale gold
// line around its parent (or `target`, a sibling), shown only while `shown`.
// Bind `shown` to the control's visualFocus, which holds for focus that came
// from the keyboard, so a click never draws it. The ring is drawn over the
// control and takes no room, so focusing moves nothing; `offset` puts it that
// far outside the edge (0: on the edge, for a control that clips).
Rectangle {
    id: ring
    objectName: "focusRing"

    property Item target: parent
    property bool shown: false
    property real offset: 3
    // The corner radius of the control's own shape.
    property real controlRadius: 0

    anchors.fill: target
    anchors.margins: -offset
    radius: controlRadius > 0 ? controlRadius + offset : 0
    z: 100
    visible: shown
    color: "transparent"
    border.width: 2
    border.color: Theme.focusRing
    antialiasing: true
    Accessible.ignored: true
}
