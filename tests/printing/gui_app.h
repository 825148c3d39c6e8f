// The QGuiApplication that printing needs, made once for the whole test program.
#pragma once

#include <QGuiApplication>

namespace rmanova::test_support {

inline void ensureGuiApplication() {
    if (QGuiApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "printing-tests";
        static char *argv[] = {name, nullptr};
        static QGuiApplication app(argc, argv);
    }
}

} // namespace rmanova::test_support
