// The worksheet's factorial design in the main window: 計画… (the context menu, F6, and the
// analysis window's button) opens the design dialog (design_dialog.h); the design is kept in
// a DesignState beside the worksheet. Each change of it is a step of the undo history: an edit
// in the dialog alone, and with the change it goes with a load, an import (the data file's
// design) and a row command (a subject added has no group, a deleted one's groups go with it;
// a condition added or deleted leaves the factors as they are, so that the design may no longer
// fit, which the analysis window says).
#include "statistics/summary/worksheet_design.h"
#include "ui/design_dialog.h"
#include "ui/design_state.h"
#include "ui/form1.h"
#include "ui/language.h"
#include "ui/string_grid.h"
#include "ui/worksheet_model.h"
#include "worksheet/shape_undo.h"
#include "worksheet_file/design_beside.h"
#include "worksheet_file/design_file.h"
#include "worksheet_file/design_file_texts.h"

#include <QAction>
#include <QMenu>
#include <QUndoStack>

#include <utility>

namespace rmanova {

void TForm1::setUpDesign() {
    design_ = new DesignState(this);
    DesignAction = new QAction(tr("計画…"), this); // named again by retranslateTools()
    DesignAction->setShortcut(QKeySequence(Qt::Key_F6));
    DesignAction->setShortcutContext(Qt::WindowShortcut);
    DesignAction->setShortcutVisibleInContextMenu(true);
    connect(DesignAction, &QAction::triggered, this, &TForm1::editDesign);
    addAction(DesignAction);
    GridMenu->insertAction(AnalysisAction, DesignAction);
}

void TForm1::editDesign() {
    runCommand([this] {
        std::optional<design::Design> current;
        if (design_->design()) {
            current = *design_->design();
        }
        std::optional<design::Design> chosen;
        {
            DesignDialog dialog(sheet_, model_->subjectIds(), current, this);
            if (!dialogs_.runDesignDialog(dialog)) {
                return; // dismissed: nothing changes
            }
            chosen = dialog.design();
        }
        if (chosen ? current && sameDesign(*chosen, *current) : !current) {
            return; // the same design as before, or none before and after
        }
        SharedDesign before = design_->design();
        design_->set(chosen ? std::make_shared<const design::Design>(std::move(*chosen))
                            : SharedDesign());
        undoStack_->push(new DesignChange(*design_, std::move(before)));
    });
}

void TForm1::pushWithDesign(QUndoCommand *change, SharedDesign design) {
    if (design == design_->design()) {
        undoStack_->push(change);
        return;
    }
    SharedDesign before = design_->design();
    design_->set(std::move(design));
    undoStack_->beginMacro(change->text());
    undoStack_->push(change);
    undoStack_->push(new DesignChange(*design_, std::move(before)));
    undoStack_->endMacro();
}

DesignSave TForm1::prepareSavingDesign(const std::string &path, QString &notSaved) {
    const SharedDesign &design = design_->design();
    const WorksheetOutline outline = outlineOf(sheet_);
    if (!design) {
        return prepareDesignSave(path, nullptr, outline);
    }
    if (const std::optional<Message> misfit = designMisfit(*design, sheet_)) {
        // The worksheet is saved all the same; a design file there stays as it was.
        notSaved = tr("計画はワークシートに合わないため保存しませんでした: %1")
                       .arg(QString::fromStdString(misfit->in(windowLanguage())));
        return {};
    }
    // Groups alone (a wide file's group columns): the conditions' factor written out.
    const design::Design saved = explicitDesign(*design, outline.labels);
    return prepareDesignSave(path, &saved, outline);
}

SharedDesign TForm1::designBeside(const std::string &path, const Worksheet &loaded,
                                  QString &problem) {
    try {
        std::string otherWorksheetFile;
        std::optional<design::Design> found =
            loadDesignBeside(path, outlineOf(loaded), &otherWorksheetFile);
        if (found) {
            return std::make_shared<const design::Design>(std::move(*found));
        }
        if (!otherWorksheetFile.empty()) { // data.bak beside data.txt's design file
            problem = QString::fromStdString(fillIn(design_file_texts::kOtherWorksheetsDesign,
                                                    {designFilePath(path), otherWorksheetFile})
                                                 .in(windowLanguage())) +
                      tr("。\nワークシートは計画なしで読み込みました。");
        }
    } catch (const std::exception &error) {
        problem = tr("%1\nワークシートは計画なしで読み込みました。").arg(failureText(error));
    }
    return nullptr;
}

SharedDesign TForm1::designAfterShapeChange(ShapeCommand command,
                                            std::optional<std::int32_t> place) {
    const SharedDesign &now = design_->design();
    const bool subjects =
        command == ShapeCommand::AddSubject || command == ShapeCommand::DeleteSubject;
    if (!now || now->between.empty() || !subjects || !place) {
        return now; // the within factors stay as they are
    }
    auto changed = std::make_shared<design::Design>(*now);
    const auto subject = static_cast<std::size_t>(*place - 2); // worksheet row 2 is subject 1
    if (command == ShapeCommand::AddSubject) {
        insertSubject(*changed, subject);
    } else {
        eraseSubject(*changed, subject);
    }
    return changed;
}

} // namespace rmanova
