// The main window's tools around its buttons: the grid's context menu with its shortcuts, the
// undo history, copy and block paste, dropped files and the analysis window. Data files come in
// through form1_import.cpp. A user who
// never right-clicks sees the window exactly as without them.
#include "text/shift_jis.h"
#include "ui/analysis_window.h"
#include "ui/application.h"
#include "ui/design_state.h"
#include "ui/form1.h"
#include "ui/import_dialog.h"
#include "ui/language.h"
#include "ui/long_operation.h"
#include "ui/qt_text.h"
#include "ui/string_grid.h"
#include "ui/undo_commands.h"
#include "ui/worksheet_model.h"
#include "worksheet/clipboard_table.h"
#include "worksheet_file/worksheet_file.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QUndoStack>
#include <QUrl>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace rmanova {
namespace {

/// A load replacing a worksheet larger than this clears the history instead of keeping a
/// copy of the old worksheet in it.
constexpr std::int64_t kMaxUndoableLoadCells = 1'000'000;

QString character(char32_t c) {
    return QString::fromUcs4(&c, 1) +
           QStringLiteral(" (U+%1)").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper();
}

// Clipboard text in Shift-JIS, refused whole for a character with no Shift-JIS form. Lines of
// plain ASCII (most of a table of numbers) are the same bytes in both and skip the converter.
// Encoding before splitting is safe: tab, CR, LF and '"' never occur inside a two-byte
// Shift-JIS character.
std::string encodeClipboardText(const QString &text) {
    std::string utf8 = text.toStdString();
    const auto firstNonAscii = std::find_if(
        utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (firstNonAscii == utf8.end()) {
        return utf8; // all of it the same in Shift-JIS
    }
    std::string out;
    out.reserve(utf8.size());
    std::size_t start = 0;
    while (start < utf8.size()) {
        std::size_t end = utf8.find('\n', start);
        end = end == std::string::npos ? utf8.size() : end + 1;
        const std::string_view line(utf8.data() + start, end - start);
        if (std::all_of(line.begin(), line.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
            out.append(line);
        } else {
            ShiftJisEncoding encoded = utf8ToShiftJis(line);
            if (!encoded.ok()) {
                const QString refused = QCoreApplication::translate(
                    "rmanova::TForm1", "文字 %1 は Shift-JIS で表せないため、貼り付けませんでした");
                throw std::runtime_error(
                    refused.arg(character(*encoded.unencodable)).toStdString());
            }
            out += encoded.bytes;
        }
        start = end;
    }
    return out;
}

// Names `step` again in the window's language: a change of the worksheet by its own name, a
// step made of several by its first one's.
void retranslateStep(QUndoCommand &step) {
    for (int c = 0; c < step.childCount(); ++c) {
        retranslateStep(const_cast<QUndoCommand &>(*step.child(c)));
    }
    if (auto *change = dynamic_cast<WorksheetChange *>(&step)) {
        change->retranslate();
    } else if (auto *design = dynamic_cast<DesignChange *>(&step)) {
        design->retranslate();
    } else if (step.childCount() > 0) {
        step.setText(step.child(0)->text());
    }
}

} // namespace

void TForm1::setUpTools() {
    undoStack_ = new QUndoStack(this);
    GridMenu = new QMenu(this);

    // Each item also works as a shortcut anywhere in the window; an open cell editor takes
    // Ctrl+C, Ctrl+V and Ctrl+Z first, as a text field does.
    auto addItem = [this](QAction *action, QList<QKeySequence> keys, auto handler) {
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        action->setShortcutVisibleInContextMenu(true);
        connect(action, &QAction::triggered, this, handler);
        addAction(action);
        GridMenu->addAction(action);
        return action;
    };
    auto newItem = [this] { return new QAction(this); };
    // The two history items name the step (元に戻す 貼り付け) and are enabled while there is
    // one. Their step goes through runCommand like every other command, rather than straight
    // to the stack, so that an open editor's text is stored first and a failure reaches the
    // error box.
    QAction *undo = newItem();
    QAction *redo = newItem();
    undo->setEnabled(false);
    redo->setEnabled(false);
    connect(undoStack_, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    connect(undoStack_, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
    connect(undoStack_, &QUndoStack::undoTextChanged, this, &TForm1::showHistoryTexts);
    connect(undoStack_, &QUndoStack::redoTextChanged, this, &TForm1::showHistoryTexts);
    UndoAction = addItem(undo, {QKeySequence(Qt::CTRL | Qt::Key_Z)},
                         [this] { runCommand([this] { stepThroughHistory(false); }); });
    RedoAction = addItem(
        redo, {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
        [this] { runCommand([this] { stepThroughHistory(true); }); });
    GridMenu->addSeparator();
    CopyAction = addItem(newItem(), {QKeySequence(Qt::CTRL | Qt::Key_C)}, &TForm1::copyCell);
    CopyTableAction =
        addItem(newItem(), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)}, &TForm1::copyTable);
    PasteAction = addItem(newItem(), {QKeySequence(Qt::CTRL | Qt::Key_V)}, &TForm1::pasteClipboard);
    ImportAction =
        addItem(newItem(), {QKeySequence(Qt::CTRL | Qt::Key_I)}, &TForm1::chooseDataFile);
    GridMenu->addSeparator();
    AnalysisAction = addItem(newItem(), {QKeySequence(Qt::Key_F5)}, &TForm1::showAnalysis);

    // The window's language; each language is named in its own.
    GridMenu->addSeparator();
    LanguageMenu = GridMenu->addMenu(QString());
    LanguageMenu->menuAction()->setShortcutVisibleInContextMenu(true);
    auto *languages = new QActionGroup(LanguageMenu);
    JapaneseAction = LanguageMenu->addAction(QStringLiteral("日本語"));
    EnglishAction = LanguageMenu->addAction(QStringLiteral("English"));
    for (QAction *language : {JapaneseAction, EnglishAction}) {
        language->setCheckable(true);
        languages->addAction(language);
    }
    connect(JapaneseAction, &QAction::triggered, this,
            [] { setWindowLanguage(Language::Japanese); });
    connect(EnglishAction, &QAction::triggered, this, [] { setWindowLanguage(Language::English); });
    retranslateTools();

    // The context menu: right click, the Menu key or Shift+F10 on the grid.
    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(StringGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        GridMenu->popup(StringGrid1->viewport()->mapToGlobal(at));
    });
    auto *menuKey = new QAction(StringGrid1);
    menuKey->setShortcuts({QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)});
    menuKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(menuKey, &QAction::triggered, this, [this] {
        StringGrid1->commitOpenEditor();
        const QRect cell = StringGrid1->visualRect(StringGrid1->currentIndex());
        GridMenu->popup(StringGrid1->viewport()->mapToGlobal(cell.center()));
    });
    StringGrid1->addAction(menuKey);

    connect(model_, &WorksheetModel::cellEdited, this, &TForm1::recordCellEdit);
    // Undo and redo move the current cell back to where the change was made.
    connect(undoStack_, &QUndoStack::indexChanged, this, [this] { showCurrentCell(); });
    // A block pasted into an open cell editor goes to the worksheet.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now != nullptr && now->parentWidget() == StringGrid1->viewport()) {
            now->installEventFilter(this);
        }
    });
    setAcceptDrops(true);
}

void TForm1::retranslateTools() {
    if (undoStack_ == nullptr) {
        return; // not built yet: setUpTools says them
    }
    CopyAction->setText(tr("コピー"));
    CopyTableAction->setText(tr("表をコピー"));
    PasteAction->setText(tr("貼り付け"));
    ImportAction->setText(tr("ファイルから取り込み…"));
    AnalysisAction->setText(tr("分析の詳細…"));
    if (DesignAction != nullptr) {
        DesignAction->setText(tr("計画…"));
    }
    LanguageMenu->setTitle(tr("表示言語"));
    (windowLanguage() == Language::English ? EnglishAction : JapaneseAction)->setChecked(true);
    // The steps' names, and the two items that show them. The stack hands its steps out const
    // only; they are this window's own.
    for (int i = 0; i < undoStack_->count(); ++i) {
        retranslateStep(const_cast<QUndoCommand &>(*undoStack_->command(i)));
    }
    showHistoryTexts();
}

void TForm1::showHistoryTexts() {
    auto named = [](const QString &item, const QString &step) {
        return step.isEmpty() ? item : item + QLatin1Char(' ') + step;
    };
    UndoAction->setText(named(tr("元に戻す"), undoStack_->undoText()));
    RedoAction->setText(named(tr("やり直し"), undoStack_->redoText()));
}

void TForm1::changeShapeUndoably(ShapeCommand command) {
    ShapeChangeRecord record = recordShapeChange(sheet_, command);
    std::string removedId; // a deleted subject's, for the undo
    if (command == ShapeCommand::DeleteSubject && record.place) {
        removedId = model_->subjectIds()[static_cast<std::size_t>(*record.place - 2)];
    }
    try {
        model_->changeShape(command);
    } catch (...) {
        undoStack_->clear(); // the worksheet may be half changed: the steps no longer fit it
        throw;
    }
    std::shared_ptr<const design::Design> design = designAfterShapeChange(command, record.place);
    pushWithDesign(new RowColumnChange(*model_, std::move(record), std::move(removedId)),
                   std::move(design));
}

void TForm1::stepThroughHistory(bool forward) {
    try {
        forward ? undoStack_->redo() : undoStack_->undo();
    } catch (...) {
        undoStack_->clear(); // a step that failed half way leaves steps that no longer fit
        throw;
    }
}

void TForm1::recordCellEdit(int col, int row, const std::string &before) {
    undoStack_->push(
        new CellEditChange(*model_, col, row, before, std::string(sheet_.Cells(col, row))));
}

void TForm1::copyCell() {
    runCommand([this] {
        const GridRect &at = sheet_.Selection();
        QApplication::clipboard()->setText(fromShiftJis(sheet_.Cells(at.Left, at.Top)));
    });
}

void TForm1::copyTable() {
    runCommand(
        [this] { QApplication::clipboard()->setText(fromShiftJis(worksheetTableText(sheet_))); });
}

void TForm1::pasteClipboard() { pasteText(QApplication::clipboard()->text()); }

void TForm1::pasteText(const QString &text) {
    runCommand([this, &text] {
        std::string block = encodeClipboardText(text);
        if (block.find_first_not_of("\r\n") == std::string::npos) {
            return; // no cell to paste
        }
        const GridRect at = sheet_.Selection();
        PasteUndo replaced;
        try {
            model_->rebuild([&](Worksheet &sheet) {
                replaced = pasteBlock(sheet, at.Left, at.Top, block, kMaxWorksheetCells);
            });
        } catch (const PasteTooLarge &) {
            throw; // refused before any change
        } catch (...) {
            undoStack_->clear(); // out of memory half way: the steps no longer fit
            throw;
        }
        undoStack_->push(
            new PasteChange(*model_, at.Left, at.Top, std::move(block), std::move(replaced)));
    });
}

void TForm1::loadFile(const QString &fileName) {
    const std::string path = localPath(fileName);
    // Read aside on the operation's thread; a cancel or a failure leaves the worksheet as it is.
    Worksheet loaded;
    LongOperation operation(*this, dialogs_, tr("読み込んでいます…"),
                            LongOperation::Cancelling::Offered);
    operation.run(
        [&](const Progress &progress) { loaded = readWorksheetForLoading(path, progress); });
    QString designProblem;
    std::shared_ptr<const design::Design> design = designBeside(path, loaded, designProblem);
    replaceWorksheet([&loaded](Worksheet &sheet) { takeLoadedWorksheet(sheet, std::move(loaded)); },
                     nullptr, {}, std::move(design));
    if (!designProblem.isEmpty()) { // the worksheet is loaded all the same, without the design
        dialogs_.showMessage(applicationTitle(), designProblem);
    }
}

void TForm1::replaceWorksheet(const std::function<void(Worksheet &)> &replace, const char *step,
                              SubjectIds ids, std::shared_ptr<const design::Design> design) {
    std::optional<Worksheet> before;
    if (std::int64_t{sheet_.ColCount()} * sheet_.RowCount() <= kMaxUndoableLoadCells) {
        before = sheet_;
    }
    model_->rebuild([&](Worksheet &sheet) {
        replace(sheet);
        std::swap(model_->subjectIds(), ids); // the ids before are now `ids`
    });
    if (before) {
        auto *change = new LoadChange(*model_, std::move(*before), std::move(ids));
        if (step != nullptr) {
            change->setName(step);
        }
        pushWithDesign(change, std::move(design));
    } else {
        undoStack_->clear();
        design_->set(std::move(design));
    }
}

void TForm1::dragEnterEvent(QDragEnterEvent *event) {
    if (LongOperation::running()) {
        return; // one command at a time
    }
    const QMimeData *data = event->mimeData();
    if (data->hasUrls() && !data->urls().isEmpty() && data->urls().first().isLocalFile()) {
        event->acceptProposedAction();
    }
}

void TForm1::dropEvent(QDropEvent *event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (LongOperation::running() || urls.isEmpty() || !urls.first().isLocalFile()) {
        return;
    }
    event->acceptProposedAction();
    const QString fileName = urls.first().toLocalFile();
    if (isDataFileName(fileName)) {
        importFile(fileName);
        return;
    }
    runCommand([this, &fileName] {
        OpenDialog1.fileName = fileName; // as if chosen in 読出's dialog
        loadFile(fileName);
    });
}

bool TForm1::eventFilter(QObject *watched, QEvent *event) {
    // In an open cell editor, Ctrl+V of a block (a tab or a line break in the clipboard's
    // text) stores the editor's text and pastes the block into the worksheet.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste) &&
        watched == StringGrid1->openEditor()) {
        const QString text = QApplication::clipboard()->text();
        if (isBlockText(text.toStdString())) {
            pasteText(text);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::showAnalysis() {
    if (analysisWindow_ == nullptr) {
        analysisWindow_ = new AnalysisWindow(
            *model_, dialogs_, [this] { return decimalSymbol_; }, this);
        analysisWindow_->followDesign(*design_, [this] { editDesign(); });
    }
    analysisWindow_->setAttribute(Qt::WA_ShowWithoutActivating);
    analysisWindow_->show();
    analysisWindow_->raise();
}

} // namespace rmanova
