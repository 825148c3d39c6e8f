/*
 * Holds the current design and the undo command that exchanges it with the one the command keeps;
 * both directions run through DesignState::set(), so changed() is emitted for undo and redo alike.
 */
#include "ui/design_state.h"

#include <QCoreApplication>

#include <utility>

namespace rmanova {

void DesignState::set(SharedDesign design) {
    design_ = std::move(design);
    emit changed();
}

DesignChange::DesignChange(DesignState &state, SharedDesign before, const QString &text)
    : state_(state), other_(std::move(before)), named_(!text.isEmpty()) {
    if (named_) {
        setText(text);
    }
    retranslate();
}

void DesignChange::retranslate() {
    if (!named_) {
        setText(QCoreApplication::translate("rmanova::DesignChange", "計画の変更"));
    }
}

void DesignChange::undo() { swap(); }

void DesignChange::redo() {
    if (done_) {
        done_ = false;
        return;
    }
    swap();
}

void DesignChange::swap() {
    SharedDesign now = state_.design();
    // After an undo other_ holds the design just taken out, ready for the next redo.
    state_.set(std::exchange(other_, std::move(now)));
}

} // namespace rmanova
