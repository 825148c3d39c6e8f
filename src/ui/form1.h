// The main window: the worksheet grid on the left and a column of nine buttons on the right.
// Each button runs one command on the worksheet through runCommand(), which first stores
// the text of the grid's open editor and shows any failure in the error box.
// Every text it shows is in the window's language (ui/language.h), chosen in the grid's
// context menu (表示言語); in Japanese the captions are the original's, byte for byte.
#pragma once

#include "statistics/design/design.h"
#include "ui/dialogs.h"
#include "worksheet/subject_ids.h"
#include "worksheet/worksheet.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QMenu;
class QPushButton;
class QUndoCommand;
class QUndoStack;

namespace rmanova {

class AnalysisWindow;
class DesignState;
class StringGrid;
struct DesignSave;
class WorksheetModel;
enum class ShapeCommand;

class TForm1 : public QWidget {
    Q_OBJECT

public:
    /// The client area at its default size; every control position below is for this size.
    static constexpr int kClientWidth = 484;
    static constexpr int kClientHeight = 419;

    /// Builds the window and runs FormCreate(). `dialogs` runs the file dialogs and message
    /// boxes and must outlive the window.
    explicit TForm1(Dialogs &dialogs, QWidget *parent = nullptr);
    ~TForm1() override;

private:
    Worksheet sheet_; // the document, shown and edited through model_
    Dialogs &dialogs_;

public:
    StringGrid *StringGrid1;
    QPushButton *AddButton;
    QPushButton *ExitButton;
    QPushButton *DelButton;
    QPushButton *CalcButton;
    QPushButton *SaveButton;
    QPushButton *LoadButton;
    FileDialog SaveDialog1;
    FileDialog OpenDialog1;
    QPushButton *PButton;
    QPushButton *AddColButton;
    QPushButton *DelColButton;

    Worksheet &worksheet() { return sheet_; }
    WorksheetModel &model() { return *model_; }
    /// The user's decimal symbol, handed to the calculate command.
    char decimalSymbol() const { return decimalSymbol_; }

    /// Runs one command: stores the open editor's text first, then runs `command`; a
    /// failure it throws is shown in the error box (stop icon, the application's title as
    /// caption, a full stop appended) and the window goes on as the command left it.
    void runCommand(const std::function<void()> &command);

    /// Start-up: the worksheet's start-up content, the grid font, the current cell (1,1) and
    /// the in-place editor open on it with its text selected.
    void FormCreate();

    void ExitButtonClick();
    void AddButtonClick();
    void DelButtonClick();
    void AddColButtonClick();
    void DelColButtonClick();
    void CalcButtonClick();
    void SaveButtonClick();
    void LoadButtonClick();
    void PButtonClick();

    /// Loads the worksheet file `path` as 読出 does once its dialog is confirmed, with the
    /// same error box on failure; the open dialog proposes the file next time. A data file
    /// (CSV, TSV, .xlsx, .ods, by its name) goes to importFile instead. Used for a file named on
    /// the command line.
    void openFile(const QString &path);

    // Around the buttons (form1_context_menu.cpp): the grid's context menu and its shortcuts, the
    // undo history, the clipboard, dropped files and the analysis window.

    /// The grid's context menu: 元に戻す, やり直し, コピー, 表をコピー, 貼り付け,
    /// ファイルから取り込み…, 分析の詳細…, 表示言語
    QMenu *GridMenu;
    QAction *UndoAction;
    QAction *RedoAction;
    QAction *CopyAction;
    QAction *CopyTableAction;
    QAction *PasteAction;
    QAction *ImportAction;
    QAction *AnalysisAction;
    /// 表示言語: the window's language, 日本語 or English, each checked when chosen.
    QMenu *LanguageMenu;
    QAction *JapaneseAction;
    QAction *EnglishAction;
    /// Every change to the worksheet, one step each.
    QUndoStack &undoStack() { return *undoStack_; }
    /// The analysis window, or nullptr before it was first opened.
    AnalysisWindow *analysisWindow() const { return analysisWindow_; }

    /// Writes clipboard-style `text` into the worksheet at the current cell (one undo step).
    void pasteText(const QString &text);
    /// Loads the worksheet file `fileName` as 読出 does after its dialog (one undo step).
    void loadFile(const QString &fileName);
    /// The file dialog of ファイルから取り込み…: data files first, all files offered.
    FileDialog DataFileDialog;
    /// Opens the data file's dialog (import_dialog.h) for `fileName`, proposing the choices
    /// remembered from the last import; once they are confirmed, imports the whole file in
    /// place of the worksheet, all or nothing, as one undo step, and remembers them. A failure
    /// goes to the error box and changes nothing.
    void importFile(const QString &fileName);
    /// Opens the analysis window, or raises it.
    void showAnalysis();

    // The worksheet's factorial design (form1_design.cpp): 計画… in the context menu and the
    // analysis window, kept beside the worksheet as its subjects' ids are, on the undo history.

    /// 計画…: the design dialog (design_dialog.h).
    QAction *DesignAction = nullptr;
    /// The design, or none.
    DesignState &designState() { return *design_; }
    /// Opens the design dialog on the design as it is; a confirmed change is one undo step.
    void editDesign();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPushButton *makeButton(const char *caption, int top, void (TForm1::*handler)());
    void placeControls();
    void showCurrentCell();
    void refuseText(char32_t character);
    void setUpTools();
    void changeShapeUndoably(ShapeCommand command);
    void stepThroughHistory(bool forward);
    void recordCellEdit(int col, int row, const std::string &before);
    void copyCell();
    void copyTable();
    void pasteClipboard();
    void chooseDataFile();
    void importChosenFile(const QString &fileName);
    // Replaces the worksheet by `replace` and its subjects' ids by `ids`, as one step `step`.
    // `step` names the step in the history (a text of the window); none: 読み込み.
    void replaceWorksheet(const std::function<void(Worksheet &)> &replace, const char *step,
                          SubjectIds ids = {}, std::shared_ptr<const design::Design> design = {});
    // Says every text again in the window's language.
    void retranslate();
    void retranslateTools();
    void showHistoryTexts();
    void setUpDesign();
    // Pushes `change`, made already, with the design becoming `design` as one step.
    void pushWithDesign(QUndoCommand *change, std::shared_ptr<const design::Design> design);
    // What saving the worksheet file `path` does to its design file, checked before the
    // worksheet file is written; a design that does not fit the worksheet is not saved, and
    // `notSaved` says why.
    DesignSave prepareSavingDesign(const std::string &path, QString &notSaved);
    // The design file beside the worksheet file `path` for the worksheet `loaded` from it; a
    // design file that cannot be used gives none, and `problem` names it and the reason.
    std::shared_ptr<const design::Design> designBeside(const std::string &path,
                                                       const Worksheet &loaded, QString &problem);
    // The design after a row command at worksheet row `place`.
    std::shared_ptr<const design::Design> designAfterShapeChange(ShapeCommand command,
                                                                 std::optional<std::int32_t> place);

    WorksheetModel *model_;
    char decimalSymbol_ = '.';
    QUndoStack *undoStack_ = nullptr;
    AnalysisWindow *analysisWindow_ = nullptr;
    DesignState *design_ = nullptr;
};

} // namespace rmanova
