// The worksheet's factorial design as the window keeps it (計画…), beside the worksheet and its
// subjects' ids: none, or one design shared as an unchanging value, so that the analysis takes
// it to its worker thread and the undo history keeps the one before without copies. Whoever
// changes it puts a DesignChange on the undo history with the change it goes with.
#pragma once

#include "statistics/design/design.h"

#include <QObject>
#include <QUndoCommand>

#include <memory>

namespace rmanova {

using SharedDesign = std::shared_ptr<const design::Design>;

class DesignState : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// The design, or null for none.
    const SharedDesign &design() const { return design_; }
    /// Puts `design` in place (null: none) and says so by changed().
    void set(SharedDesign design);

signals:
    void changed();

private:
    SharedDesign design_;
};

/// A change of the design, pushed after it was made (so its first redo() does nothing); undo and
/// redo swap the design with the one kept. Part of a macro with the worksheet's change it goes
/// with, or alone for an edit in 計画….
class DesignChange : public QUndoCommand {
public:
    DesignChange(DesignState &state, SharedDesign before, const QString &text = {});
    void undo() override;
    void redo() override;
    /// Says its name (計画の変更, unless given one) again in the window's language.
    void retranslate();

private:
    void swap();
    bool named_ = false; // given its text
    DesignState &state_;
    SharedDesign other_;
    bool done_ = true;
};

} // namespace rmanova
