// Showing a window for a test: shown, exposed and active before the test touches it.
#pragma once

#include <QTest>
#include <QWidget>

namespace rmanova::test_support {

/// Shows `window` and waits until it is exposed and active; false when either wait fails.
inline bool showActive(QWidget &window) {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        return false;
    }
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

} // namespace rmanova::test_support
