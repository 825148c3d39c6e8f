#include "ui/form1.h"

#include "analysis/calculate.h"
#include "printing/printer.h"
#include "ui/analysis_window.h"
#include "ui/application.h"
#include "ui/error_text.h"
#include "ui/import_dialog.h"
#include "ui/language.h"
#include "ui/long_operation.h"
#include "ui/qt_text.h"
#include "ui/string_grid.h"
#include "ui/worksheet_model.h"
#include "worksheet/shape_undo.h"
#include "worksheet_file/design_beside.h"
#include "worksheet_file/worksheet_file.h"

#include <QEvent>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QLocale>
#include <QPushButton>
#include <QUndoStack>

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace rmanova {
namespace {

constexpr int kFormFontHeight = 12; // character height, internal leading excluded
constexpr int kGridFontHeight = 16; // the full character cell, internal leading included

constexpr const char *kFileNameTitle = QT_TRANSLATE_NOOP("rmanova::TForm1", "ファイル名");
// What the progress dialogs of the long commands say.
constexpr const char *kReadingData =
    QT_TRANSLATE_NOOP("rmanova::TForm1", "データを読み取っています…");
constexpr const char *kWritingReport =
    QT_TRANSLATE_NOOP("rmanova::TForm1", "計算結果を書き出しています…");
constexpr const char *kSaving = QT_TRANSLATE_NOOP("rmanova::TForm1", "保存しています…");
constexpr const char *kPrinting =
    QT_TRANSLATE_NOOP("rmanova::TForm1", "印刷データを作成しています…");
constexpr const char *kSendingToPrinter =
    QT_TRANSLATE_NOOP("rmanova::TForm1", "プリンタに送っています…");
constexpr const char *kReportRemoved = QT_TRANSLATE_NOOP(
    "rmanova::TForm1", "計算を中止しました。書きかけのファイル \"%1\" は削除しました");
// The title the calculate command gives its file dialog, here so that it is translated with
// the window's texts.
[[maybe_unused]] constexpr const char *kCalculateTitle =
    QT_TRANSLATE_NOOP("rmanova::TForm1", "計算結果の出力用ファイル");
constexpr const char *kUnknownError =
    QT_TRANSLATE_NOOP("rmanova::TForm1", "不明なエラーが発生しました");
constexpr const char *kNoShiftJisForm = QT_TRANSLATE_NOOP(
    "rmanova::TForm1", "文字 \"%1\" (%2) は Shift-JIS で表せないため、入力を取り消しました");

// Button captions; the two-character ones have two ASCII spaces in the middle, the
// parentheses are full-width.
constexpr const char *kExitCaption = QT_TRANSLATE_NOOP("rmanova::TForm1", "終  了");
constexpr const char *kDelCaption = QT_TRANSLATE_NOOP("rmanova::TForm1", "削除（行）");
constexpr const char *kAddCaption = QT_TRANSLATE_NOOP("rmanova::TForm1", "追加（行）");
constexpr const char *kDelColCaption = QT_TRANSLATE_NOOP("rmanova::TForm1", "削除（条件）");
constexpr const char *kAddColCaption = QT_TRANSLATE_NOOP("rmanova::TForm1", "追加（条件）");
constexpr const char *kSaveCaption = QT_TRANSLATE_NOOP("rmanova::TForm1", "保  存");
constexpr const char *kLoadCaption = QT_TRANSLATE_NOOP("rmanova::TForm1", "読  出");
constexpr const char *kCalcCaption = QT_TRANSLATE_NOOP("rmanova::TForm1", "計  算");
constexpr const char *kPrintCaption = QT_TRANSLATE_NOOP("rmanova::TForm1", "印  刷");

// Layout at the default client size: the grid, then the buttons' column.
constexpr int kGridLeft = 24;
constexpr int kGridTop = 8;
constexpr int kGridWidth = 329;
constexpr int kGridHeight = 401;
constexpr int kButtonLeft = 392;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

// A font of `family` whose full character cell is at most `height` pixels.
QFont fontWithCellHeight(const QString &family, int height) {
    QFont font(family);
    int pixels = height;
    font.setPixelSize(pixels);
    while (pixels > 1 && QFontMetrics(font).height() > height) {
        font.setPixelSize(--pixels);
    }
    return font;
}

} // namespace

TForm1::TForm1(Dialogs &dialogs, QWidget *parent)
    : QWidget(parent), dialogs_(dialogs), StringGrid1(new StringGrid(this)),
      AddButton(makeButton(kAddCaption, 104, &TForm1::AddButtonClick)),
      ExitButton(makeButton(kExitCaption, 24, &TForm1::ExitButtonClick)),
      DelButton(makeButton(kDelCaption, 64, &TForm1::DelButtonClick)),
      CalcButton(makeButton(kCalcCaption, 304, &TForm1::CalcButtonClick)),
      SaveButton(makeButton(kSaveCaption, 224, &TForm1::SaveButtonClick)),
      LoadButton(makeButton(kLoadCaption, 264, &TForm1::LoadButtonClick)),
      SaveDialog1{FileDialog::Kind::Save, {}, {}, {}, {}},
      OpenDialog1{FileDialog::Kind::Open, {}, {}, {}, {}},
      PButton(makeButton(kPrintCaption, 344, &TForm1::PButtonClick)),
      AddColButton(makeButton(kAddColCaption, 184, &TForm1::AddColButtonClick)),
      DelColButton(makeButton(kDelColCaption, 144, &TForm1::DelColButtonClick)),
      model_(new WorksheetModel(sheet_, this)), decimalSymbol_(decimalSymbolOf(QLocale::system())) {
    setWindowTitle(QStringLiteral("Form1"));
    QFont formFont(QString::fromUtf8(kFormFontFamily));
    formFont.setPixelSize(kFormFontHeight);
    setFont(formFont);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    resize(kClientWidth, kClientHeight);

    QFont gridFont(QString::fromUtf8(kGridFontFamily));
    gridFont.setPixelSize(kFormFontHeight);
    StringGrid1->setFont(gridFont);
    StringGrid1->setModel(model_);
    connect(StringGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                // The view moves its current cell by itself while rows or columns go; the
                // worksheet moves its own then and is shown afterwards.
                if (current.isValid() && !model_->changingShape()) {
                    sheet_.setSelection(current.column() + 1, current.row() + 1);
                }
            });
    // Queued: the refusal happens inside the editor's commit, which a message box must not
    // interrupt.
    connect(model_, &WorksheetModel::textRefused, this, &TForm1::refuseText, Qt::QueuedConnection);

    setTabOrder(StringGrid1, AddButton);
    setTabOrder(AddButton, ExitButton);
    setTabOrder(ExitButton, DelButton);
    setTabOrder(DelButton, CalcButton);
    setTabOrder(CalcButton, SaveButton);
    setTabOrder(SaveButton, LoadButton);
    setTabOrder(LoadButton, PButton);
    setTabOrder(PButton, AddColButton);
    setTabOrder(AddColButton, DelColButton);

    placeControls();
    FormCreate();
    setUpTools();
    setUpDesign();
}

TForm1::~TForm1() {
    // The grid and the model read the worksheet, which goes before the children would:
    // take them down first, and before them the analysis window and the undo history that
    // use them.
    delete analysisWindow_;
    delete undoStack_;
    delete StringGrid1;
    delete model_;
}

QPushButton *TForm1::makeButton(const char *caption, int top, void (TForm1::*handler)()) {
    auto *button = new QPushButton(tr(caption), this);
    button->setGeometry(kButtonLeft, top, kButtonWidth, kButtonHeight);
    button->setAutoDefault(true); // Enter presses the button that has the focus
    connect(button, &QPushButton::clicked, this, handler);
    return button;
}

void TForm1::FormCreate() {
    model_->rebuild([](Worksheet &sheet) { sheet.Initialise(); });
    StringGrid1->setFont(fontWithCellHeight(QString::fromUtf8(kGridFontFamily), kGridFontHeight));
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    showCurrentCell();
    StringGrid1->setFocus();
    StringGrid1->edit(StringGrid1->currentIndex()); // the editor takes the focus from the grid
}

void TForm1::runCommand(const std::function<void()> &command) {
    StringGrid1->commitOpenEditor();
    try {
        command();
    } catch (const Cancelled &) {
        // The user cancelled a long command that leaves nothing behind: nothing to say.
    } catch (const std::exception &error) {
        dialogs_.showError(applicationTitle(), withFullStop(failureText(error)));
    } catch (...) {
        dialogs_.showError(applicationTitle(), withFullStop(tr(kUnknownError)));
    }
    showCurrentCell();
}

void TForm1::ExitButtonClick() { close(); }

void TForm1::AddButtonClick() {
    runCommand([this] { changeShapeUndoably(ShapeCommand::AddSubject); });
}

void TForm1::DelButtonClick() {
    runCommand([this] { changeShapeUndoably(ShapeCommand::DeleteSubject); });
}

void TForm1::AddColButtonClick() {
    runCommand([this] { changeShapeUndoably(ShapeCommand::AddCondition); });
}

void TForm1::DelColButtonClick() {
    runCommand([this] { changeShapeUndoably(ShapeCommand::DeleteCondition); });
}

void TForm1::CalcButtonClick() {
    runCommand([this] {
        // The command runs on the operation's thread; its file dialog comes to this one.
        LongOperation operation(*this, dialogs_, tr(kReadingData),
                                LongOperation::Cancelling::Offered);
        CalculateServices services;
        services.askOutputFile = [&](std::string_view title) -> std::optional<std::string> {
            std::optional<std::string> chosen;
            operation.onWindowThread(
                [&] {
                    OpenDialog1.title = tr(std::string(title).c_str());
                    OpenDialog1.fileName.clear();
                    if (dialogs_.execute(OpenDialog1, this)) {
                        chosen = localPath(OpenDialog1.fileName);
                    }
                },
                tr(kWritingReport));
            return chosen;
        };
        bool written = false;
        services.focusExitButton = [&written] { written = true; }; // done below, on this thread
        CalculateOutcome outcome;
        operation.run([&](const Progress &progress) {
            services.progress = progress;
            outcome = calculate(sheet_, decimalSymbol_, services);
        });
        if (written) {
            ExitButton->setFocus();
        }
        if (outcome.status == CalculateOutcome::Status::NotANumber) {
            dialogs_.showMessage(applicationTitle(),
                                 QString::fromStdString(conversionMessage(*outcome.failure)));
        } else if (outcome.status == CalculateOutcome::Status::Stopped &&
                   !outcome.removedFile.empty()) {
            dialogs_.showMessage(
                applicationTitle(),
                tr(kReportRemoved).arg(QString::fromStdString(outcome.removedFile)));
        }
    });
}

void TForm1::SaveButtonClick() {
    runCommand([this] {
        SaveDialog1.title = tr(kFileNameTitle);
        if (!dialogs_.execute(SaveDialog1, this)) {
            return; // dismissed: nothing is written
        }
        // A cancelled save leaves the previous file as it was, like a failed one.
        const std::string path = localPath(SaveDialog1.fileName);
        QString designNotSaved;
        const DesignSave design = prepareSavingDesign(path, designNotSaved);
        LongOperation operation(*this, dialogs_, tr(kSaving), LongOperation::Cancelling::Offered);
        operation.run([&](const Progress &progress) { saveWorksheet(sheet_, path, progress); });
        finishDesignSave(design, path); // the design file beside it, or its removal
        if (!designNotSaved.isEmpty()) {
            dialogs_.showMessage(applicationTitle(), designNotSaved);
        }
    });
}

void TForm1::LoadButtonClick() {
    runCommand([this] {
        OpenDialog1.title = tr(kFileNameTitle);
        if (!dialogs_.execute(OpenDialog1, this)) {
            return; // dismissed: nothing is read
        }
        loadFile(OpenDialog1.fileName);
    });
}

void TForm1::openFile(const QString &path) {
    if (isDataFileName(path)) {
        importFile(QFileInfo(path).absoluteFilePath());
        return;
    }
    runCommand([this, &path] {
        OpenDialog1.fileName = QFileInfo(path).absoluteFilePath(); // as if chosen in the dialog
        loadFile(OpenDialog1.fileName);
    });
}

void TForm1::PButtonClick() {
    runCommand([this] {
        // Cancelling is offered while the pages are drawn into the spool file; not once the
        // job is being handed to the print system, which could print part of it anyway.
        LongOperation operation(*this, dialogs_, tr(kPrinting), LongOperation::Cancelling::Offered);
        operation.setLastStep(tr(kSendingToPrinter));
        operation.run([&](const Progress &progress) { printListing(sheet_, progress); });
    });
}

void TForm1::retranslate() {
    const std::pair<QPushButton *, const char *> captions[] = {
        {ExitButton, kExitCaption},     {DelButton, kDelCaption},       {AddButton, kAddCaption},
        {DelColButton, kDelColCaption}, {AddColButton, kAddColCaption}, {SaveButton, kSaveCaption},
        {LoadButton, kLoadCaption},     {CalcButton, kCalcCaption},     {PButton, kPrintCaption}};
    for (const auto &[button, caption] : captions) {
        button->setText(tr(caption));
    }
    retranslateTools();
}

void TForm1::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LocaleChange) {
        decimalSymbol_ = decimalSymbolOf(QLocale::system());
    } else if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

void TForm1::resizeEvent(QResizeEvent *event) {
    placeControls();
    QWidget::resizeEvent(event);
}

void TForm1::placeControls() {
    // A larger window gives its room to the grid; the buttons keep their distance from the
    // right edge. Below the default size everything stays where it is.
    const int extraWidth = std::max(0, width() - kClientWidth);
    const int extraHeight = std::max(0, height() - kClientHeight);
    StringGrid1->setGeometry(kGridLeft, kGridTop, kGridWidth + extraWidth,
                             kGridHeight + extraHeight);
    for (QPushButton *button : {ExitButton, DelButton, AddButton, DelColButton, AddColButton,
                                SaveButton, LoadButton, CalcButton, PButton}) {
        button->move(kButtonLeft + extraWidth, button->y());
    }
}

void TForm1::showCurrentCell() {
    const QModelIndex current = model_->currentIndex();
    if (current != StringGrid1->currentIndex()) {
        StringGrid1->setCurrentIndex(current);
    } else {
        StringGrid1->scrollTo(current);
    }
}

void TForm1::refuseText(char32_t character) {
    const QString shown = QString::fromUcs4(&character, 1);
    const QString code =
        QStringLiteral("U+%1").arg(static_cast<uint>(character), 4, 16, QLatin1Char('0')).toUpper();
    dialogs_.showMessage(applicationTitle(), tr(kNoShiftJisForm).arg(shown, code));
}

} // namespace rmanova
