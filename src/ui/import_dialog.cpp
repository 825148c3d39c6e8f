/*
 * Asks how a data file is laid out, shows at once what the answers make of its first rows, and
 * remembers them for the next file. The constructor reads the start of the file and may propose
 * the long layout. After that, a new sheet, delimiter or encoding goes through readRows,
 * fillColumnChoices and arrange, a new layout through the last two, and the other choices through
 * arrange alone. options() turns the widgets back into DataFileOptions, both for the preview and
 * for the caller's import. While updating_ is set, the handlers ignore changes the code itself
 * makes to the boxes.
 */
#include "ui/import_dialog.h"

#include "data_file/cell_grid.h"
#include "data_file/delimited_text.h"
#include "data_file/import.h"
#include "data_file/layout.h"
#include "data_file/layout_guess.h"
#include "platform/read_whole_file.h"
#include "ui/language.h"
#include "ui/qt_text.h"
#include "worksheet_file/worksheet_file.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <vector>

namespace rmanova {
namespace {

// Both special values lie outside the positions, which start at 1, so a single int as item data
// tells a column from 自動 and なし.
constexpr int kAutomatic = -1; // SubjectColumn's data for 自動
constexpr int kNoColumn = 0;   // and for なし; a column's data is its position from 1
constexpr int kMaxHeaderChars = 30;
const QColor kMarkedCell(255, 205, 205); // the cell a failure names

bool isSpreadsheet(DataFileFormat format) {
    return format == DataFileFormat::Xlsx || format == DataFileFormat::Ods;
}

QString utf8(const std::string &text) { return QString::fromStdString(text); }

// A tab would show as blank space, so it gets a word; another delimiter is shown as itself.
QString delimiterName(char delimiter) {
    return delimiter == '\t' ? ImportDialog::tr("タブ") : QString(QLatin1Char(delimiter));
}

// Whatever is not ShiftJis is named UTF-8, Detect included, so this is for the encoding found, not
// for the one asked for.
QString encodingName(TextEncoding encoding) {
    return encoding == TextEncoding::ShiftJis ? QStringLiteral("Shift-JIS")
                                              : QStringLiteral("UTF-8");
}

// The choice is read back from each item's data, never from its text, so the texts can be
// translated or changed later (自動 becomes 自動 with what was found) without touching the choice. The
// parent owns the box.
QComboBox *comboOf(QWidget *parent, const std::vector<std::pair<QString, QVariant>> &items) {
    auto *box = new QComboBox(parent);
    for (const auto &[text, data] : items) {
        box->addItem(text, data);
    }
    return box;
}

// A value the box does not offer selects the first entry, so the first item of each box has to be
// a sensible default: a delimiter of '|', for instance, ends up as 自動.
void selectData(QComboBox *box, const QVariant &data) {
    const int at = box->findData(data);
    box->setCurrentIndex(at < 0 ? 0 : at);
}

// A table of read-only texts, `headers` across the top and `rowHeaders` down the side.
void fillTable(QTableWidget *table, const std::vector<std::vector<QString>> &cells,
               const QStringList &headers, const QStringList &rowHeaders) {
    // clear() drops the items and header texts but keeps the size, so the size is set next, and
    // the labels after it, because Qt gives labels only to rows and columns that exist. Empty
    // cells and headers leave a table of 0 by 0.
    table->clear();
    table->setRowCount(static_cast<int>(cells.size()));
    table->setColumnCount(static_cast<int>(headers.size()));
    table->setHorizontalHeaderLabels(headers);
    table->setVerticalHeaderLabels(rowHeaders);
    for (int r = 0; r < table->rowCount(); ++r) {
        const std::vector<QString> &row = cells[static_cast<std::size_t>(r)];
        // Texts beyond the last header are left out, and a row shorter than the headers gets no
        // items at its end: item(r, c) is null there, which markCell has to allow for.
        for (int c = 0; c < static_cast<int>(row.size()) && c < table->columnCount(); ++c) {
            auto *item = new QTableWidgetItem(row[static_cast<std::size_t>(c)]);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            table->setItem(r, c, item);
        }
    }
}

QTableWidget *previewTable(QWidget *parent) {
    auto *table = new QTableWidget(parent);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->horizontalHeader()->setDefaultSectionSize(90);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    return table;
}

} // namespace

// What was read for the preview.
struct ImportDialog::Preview {
    // Stays empty for a spreadsheet. A change of delimiter or encoding decodes these bytes again
    // instead of going back to the disk.
    FileBytes bytes;                            // a text file's, read once
    // Empty when the last read failed; arrange, markCell and proposeLongLayout all test this
    // before they use the rows.
    std::optional<CellGrid> grid;               // the first rows with the choices as they are
    std::vector<std::vector<std::string>> rows; // and their texts
    // Position p in the column boxes and lists is header[p - 1], so these must be refilled
    // whenever the header changes.
    std::vector<std::string> header;            // the first row that is not empty
    std::vector<std::string> sheets;            // a spreadsheet's
};

// The order matters: the boxes are made, given the proposed choices, filled from the file, and
// connected last, so that none of the filling sets off a handler. Whatever the first access to the
// file throws is not caught here and reaches the caller in place of a dialog.
ImportDialog::ImportDialog(const QString &path, const DataFileOptions &choices, QWidget *parent)
    : QDialog(parent), path_(localPath(path)), choices_(choices),
      preview_(std::make_unique<Preview>()) {
    setWindowTitle(ImportDialog::tr("ファイルから取り込み"));
    setSizeGripEnabled(true);
    resize(680, 600);
    const bool spreadsheet = isSpreadsheet(choices.format);
    const QString order = ImportDialog::tr("現れた順");

    Layout = comboOf(this, {{ImportDialog::tr("ワイド形式 (1 行が 1 被験者、1 列が 1 条件)"),
                             static_cast<int>(DataLayout::Wide)},
                            {ImportDialog::tr("ロング形式 (1 行が 1 観測値: 被験者、条件、値)"),
                             static_cast<int>(DataLayout::Long)}});
    SubjectColumn = new QComboBox(this);
    ConditionColumn = new QComboBox(this);
    ValueColumn = new QComboBox(this);
    // The box has the same name as the enum and hides it inside the class, hence the rmanova::
    // before the enum wherever the two meet.
    ConditionOrder =
        comboOf(this, {{order, static_cast<int>(rmanova::ConditionOrder::FirstAppearance)},
                       {ImportDialog::tr("並べ替え (すべて数値なら数値の順)"),
                        static_cast<int>(rmanova::ConditionOrder::Sorted)}});
    Trials =
        comboOf(this, {{ImportDialog::tr("受け付けない"), static_cast<int>(TrialHandling::Refuse)},
                       {ImportDialog::tr("平均する"), static_cast<int>(TrialHandling::Mean)}});
    GroupColumns = new QListWidget(this);
    MoreConditionColumns = new QListWidget(this);
    for (QListWidget *list : {GroupColumns, MoreConditionColumns}) {
        list->setMaximumHeight(list->fontMetrics().height() * 5);
    }
    Sheet = new QComboBox(this);
    // The data are the characters' codes as int, with 0 for 自動, which is also what
    // DataFileOptions::delimiter holds when the delimiter is to be detected.
    Delimiter = comboOf(this, {{ImportDialog::tr("自動"), 0},
                               {QStringLiteral(","), int{','}},
                               {QStringLiteral(";"), int{';'}},
                               {ImportDialog::tr("タブ"), int{'\t'}}});
    Encoding =
        comboOf(this, {{ImportDialog::tr("自動"), static_cast<int>(TextEncoding::Detect)},
                       {QStringLiteral("UTF-8"), static_cast<int>(TextEncoding::Utf8)},
                       {QStringLiteral("Shift-JIS"), static_cast<int>(TextEncoding::ShiftJis)}});
    FileRows = previewTable(this);
    Result = previewTable(this);
    Message = new QLabel(this);
    Message->setWordWrap(true);
    Message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Proposal = new QLabel(this);
    Proposal->setWordWrap(true);
    Proposal->setVisible(false);
    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->button(QDialogButtonBox::Ok)->setText(ImportDialog::tr("取り込み"));
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(ImportDialog::tr("形式"), Layout);
    form->addRow(ImportDialog::tr("被験者の列"), SubjectColumn);
    form->addRow(ImportDialog::tr("条件の列"), ConditionColumn);
    form->addRow(ImportDialog::tr("値の列"), ValueColumn);
    form->addRow(tr("ほかの条件の列 (被験者内要因)"), MoreConditionColumns);
    form->addRow(tr("群の列 (被験者間要因)"), GroupColumns);
    form->addRow(ImportDialog::tr("条件の順序"), ConditionOrder);
    form->addRow(ImportDialog::tr("同じ被験者・条件に値が複数あるとき"), Trials);
    form->addRow(ImportDialog::tr("シート"), Sheet);
    form->addRow(ImportDialog::tr("区切り文字"), Delimiter);
    form->addRow(ImportDialog::tr("文字コード"), Encoding);
    // Hides the label along with the box. The split is the same as in options(), which reads the
    // sheet for a spreadsheet and the delimiter and encoding for a text file.
    form->setRowVisible(Sheet, spreadsheet);
    form->setRowVisible(Delimiter, !spreadsheet);
    form->setRowVisible(Encoding, !spreadsheet);

    auto *name = new QLabel(QFileInfo(path).fileName(), this);
    name->setToolTip(path);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(name);
    layout->addLayout(form);
    layout->addWidget(new QLabel(ImportDialog::tr("ファイルの先頭"), this));
    layout->addWidget(FileRows, 1);
    layout->addWidget(
        new QLabel(ImportDialog::tr("取り込まれる表 (先頭の %1 行から)").arg(kPreviewRows), this));
    layout->addWidget(Result, 1);
    layout->addWidget(Proposal);
    layout->addWidget(Message);
    layout->addWidget(Buttons);

    // The choices proposed.
    selectData(Layout, static_cast<int>(choices.layout));
    selectData(ConditionOrder, static_cast<int>(choices.conditionOrder));
    selectData(Trials, static_cast<int>(choices.trials));
    selectData(Delimiter, int{choices.delimiter});
    selectData(Encoding, static_cast<int>(choices.encoding));
    if (spreadsheet) {
        // The sheets' names; a file that is no spreadsheet at all fails here, before the
        // dialog is shown.
        preview_->sheets = previewDataFile(path_, choices, 0).sheets;
        for (const std::string &sheet : preview_->sheets) {
            Sheet->addItem(utf8(sheet));
        }
        // The sheet asked for may not exist in this file; the first one is then taken.
        const int at = Sheet->findText(utf8(choices.sheet));
        Sheet->setCurrentIndex(at < 0 ? 0 : at);
    } else {
        preview_->bytes = readWholeFile(path_, kMaxWorksheetFileBytes);
    }
    // At this first call the column boxes are still empty, so options() hands on the columns of
    // choices_, and that is how the proposed columns reach the boxes. The long layout is guessed
    // afterwards because the guess needs the grid read here.
    readRows();
    proposeLongLayout();

    // A new layout changes which entries the column boxes offer, so they are refilled before the
    // rows are arranged. options() is evaluated first, as the argument, while the boxes still hold
    // the user's columns. The file itself is not read again.
    const auto rearrange = [this] {
        if (!updating_) {
            Proposal->setVisible(false); // the layout is the user's now
            fillColumnChoices(options());
            arrange();
        }
    };
    const auto reread = [this] {
        if (!updating_) {
            readRows();
        }
    };
    connect(Layout, &QComboBox::currentIndexChanged, this, rearrange);
    // These choices alter neither the rows read nor the columns on offer, so arranging the same
    // grid again is enough.
    for (QComboBox *box : {SubjectColumn, ConditionColumn, ValueColumn, ConditionOrder, Trials}) {
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            if (!updating_) {
                arrange();
            }
        });
    }
    for (QComboBox *box : {Sheet, Delimiter, Encoding}) {
        connect(box, &QComboBox::currentIndexChanged, this, reread);
    }
    // itemChanged comes for a tick by the user, but also for each setData, setFlags and
    // setCheckState in fillColumnList; without the test of updating_ a refill would arrange the
    // table over and over with half-filled lists.
    for (QListWidget *list : {GroupColumns, MoreConditionColumns}) {
        connect(list, &QListWidget::itemChanged, this, [this] {
            if (!updating_) {
                arrange();
            }
        });
    }
}

// Defined here because the unique_ptr member needs the complete Preview to delete it, and Preview
// is completed only in this source file.
ImportDialog::~ImportDialog() = default;

// Starts from the choices given to the constructor, so whatever has no widget, such as the format
// and the decimal separator, passes through unchanged. An empty column box also leaves the earlier
// choice in place, which matters before the first fill and when no header could be read.
DataFileOptions ImportDialog::options() const {
    DataFileOptions options = choices_;
    const bool isLong = Layout->currentData().toInt() == static_cast<int>(DataLayout::Long);
    options.layout = isLong ? DataLayout::Long : DataLayout::Wide;
    if (SubjectColumn->count() > 0) {
        options.subject = columnChoice(SubjectColumn);
    }
    // fillColumnChoices puts the same columns into the condition and value boxes, so one count
    // speaks for both.
    if (ConditionColumn->count() > 0) {
        options.condition = columnChoice(ConditionColumn);
        options.value = columnChoice(ValueColumn);
    }
    // Group columns apply to both layouts, further condition columns to the long one alone. As
    // fillColumnChoices refills the lists from this result, a switch to the wide layout also
    // clears the ticks in MoreConditionColumns.
    options.between = checkedColumns(GroupColumns);
    options.moreConditions =
        isLong ? checkedColumns(MoreConditionColumns) : std::vector<ColumnChoice>();
    options.conditionOrder =
        static_cast<rmanova::ConditionOrder>(ConditionOrder->currentData().toInt());
    options.trials = static_cast<TrialHandling>(Trials->currentData().toInt());
    if (isSpreadsheet(options.format)) {
        options.sheet = Sheet->currentText().toStdString();
    } else {
        options.delimiter = static_cast<char>(Delimiter->currentData().toInt());
        options.encoding = static_cast<TextEncoding>(Encoding->currentData().toInt());
    }
    return options;
}

// Reads the first rows again with the present sheet, delimiter and encoding, then refills the
// columns and arranges the result. A DataFileError ends in the message label, with grid, rows and
// header left empty; other exceptions pass through to the caller.
void ImportDialog::readRows() {
    // Taken while the column boxes still match the header they were filled from: the new rows
    // may have another header, or a shorter one.
    const DataFileOptions options = this->options();
    Preview &preview = *preview_;
    preview.grid.reset();
    preview.rows.clear();
    preview.header.clear();
    Message->clear();
    try {
        if (isSpreadsheet(options.format)) {
            preview.grid.emplace(readDataFile(path_, options, kPreviewRows));
        } else {
            const DelimitedTextFormat format =
                detectDelimitedTextFormat(preview.bytes, options, path_);
            preview.grid.emplace(readDelimitedText(preview.bytes, format, path_, kPreviewRows));
            // 自動 says what it finds, also while another choice is made.
            if (options.delimiter == 0) {
                // Only the text of entry 0 changes. Its data stays 0, so 自動 remains the choice and
                // the next read detects afresh.
                Delimiter->setItemText(
                    0, ImportDialog::tr("自動 (%1)").arg(delimiterName(format.delimiter)));
            }
            if (options.encoding == TextEncoding::Detect) {
                Encoding->setItemText(
                    0, ImportDialog::tr("自動 (%1)").arg(encodingName(format.encoding)));
            }
        }
        preview.rows = gridTexts(*preview.grid, kPreviewRows);
    } catch (const DataFileError &error) {
        // The missing grid is the sign by which arrange keeps this message and leaves the import
        // button disabled.
        preview.grid.reset();
        Message->setText(failureText(error));
    }
    // Leading empty rows are passed over: from the rows {"", ""} and {"id", "a", "b", ""} the
    // header becomes id, a, b. With no text in any row it stays empty, and the boxes then offer no
    // columns.
    for (const std::vector<std::string> &row : preview.rows) {
        if (std::any_of(row.begin(), row.end(), [](const std::string &t) { return !t.empty(); })) {
            preview.header = row;
            // Trailing empty cells are no columns to choose.
            while (!preview.header.empty() && preview.header.back().empty()) {
                preview.header.pop_back();
            }
            break;
        }
    }
    // Passes the options taken at the top, not a fresh call: by now the header has been replaced,
    // and the positions in the boxes would be looked up in the wrong one.
    fillColumnChoices(options);
    arrange();
}

// `before` must have been taken while the boxes still matched their header, since they are emptied
// here. If it names the column "score", which was third and is fourth under the new delimiter,
// position 4 is selected.
void ImportDialog::fillColumnChoices(const DataFileOptions &before) {
    // Each box keeps its choice (by name where the header has it) across a refill.
    const bool isLong = Layout->currentData().toInt() == static_cast<int>(DataLayout::Long);
    const std::vector<std::string> &header = preview_->header;
    updating_ = true;
    for (QComboBox *box : {SubjectColumn, ConditionColumn, ValueColumn}) {
        box->clear();
    }
    // Only the wide layout can do without a subject column or have it found; in the long layout
    // the user has to point at a column, so 自動 and なし are not offered.
    if (!isLong) {
        SubjectColumn->addItem(ImportDialog::tr("自動 (id、被験者などの見出しか数値でない列)"),
                               kAutomatic);
        SubjectColumn->addItem(ImportDialog::tr("なし"), kNoColumn);
    }
    for (std::size_t c = 0; c < header.size(); ++c) {
        const QString text = columnText(c);
        for (QComboBox *box : {SubjectColumn, ConditionColumn, ValueColumn}) {
            box->addItem(text, static_cast<int>(c + 1));
        }
    }
    // The last argument is the place used when the old choice gives none: subject, condition and
    // value default to columns 1, 2 and 3 of a long file. If the header has only two columns, 3 is
    // not found either and the value box falls to its first entry.
    selectColumn(SubjectColumn, before.subject, isLong ? 1 : kAutomatic);
    selectColumn(ConditionColumn, before.condition, 2);
    selectColumn(ValueColumn, before.value, 3);
    for (QComboBox *box : {ConditionColumn, ValueColumn, ConditionOrder, Trials}) {
        box->setEnabled(isLong);
    }
    // The lists have no default place: a ticked column that the new header lacks is simply no
    // longer ticked.
    fillColumnList(GroupColumns, before.between);
    fillColumnList(MoreConditionColumns, before.moreConditions);
    MoreConditionColumns->setEnabled(isLong);
    updating_ = false;
}

// Here c counts from 0, unlike the positions. In a text file c = 2 with the title "score" gives "3
// 列目: score"; a column without a title, or beyond the header, gives its place alone. Titles over
// kMaxHeaderChars are cut so that one long header does not stretch the boxes.
QString ImportDialog::columnText(std::size_t c) const {
    QString title = c < preview_->header.size() ? utf8(preview_->header[c]) : QString();
    if (title.size() > kMaxHeaderChars) {
        title = title.left(kMaxHeaderChars) + QStringLiteral("…");
    }
    const QString place = isSpreadsheet(choices_.format)
                              ? ImportDialog::tr("%1 列").arg(utf8(columnLetters(c + 1)))
                              : ImportDialog::tr("%1 列目").arg(c + 1);
    return title.isEmpty() ? place : place + QStringLiteral(": ") + title;
}

// To be called only on a box that has entries: an empty one has no current data, which toInt()
// turns into 0, the value of なし. That is why options() looks at the count first.
ColumnChoice ImportDialog::columnChoice(const QComboBox *box) const {
    const int position = box->currentData().toInt();
    if (position == kAutomatic) {
        return {};
    }
    if (position == kNoColumn) {
        return {ColumnChoice::By::None, "", 0};
    }
    return choiceOf(position);
}

// The position must lie within the present header, from 1 to its size; it is not checked here.
// With the header id, cond, rt, rt, position 2 becomes the name "cond", while position 4 stays a
// position because "rt" occurs twice.
ColumnChoice ImportDialog::choiceOf(int position) const {
    // By name where the name picks this column alone, so that the choice carries over to the
    // next file of the same kind.
    const std::vector<std::string> &header = preview_->header;
    const std::string &name = header[static_cast<std::size_t>(position - 1)];
    if (!name.empty() && std::count(header.begin(), header.end(), name) == 1) {
        return {ColumnChoice::By::Name, name, 0};
    }
    return {ColumnChoice::By::Position, "", position};
}

// The result follows the order of the columns in the file, not the order in which they were
// ticked.
std::vector<ColumnChoice> ImportDialog::checkedColumns(const QListWidget *list) const {
    std::vector<ColumnChoice> chosen;
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem *item = list->item(row);
        if (item->checkState() == Qt::Checked) {
            chosen.push_back(choiceOf(item->data(Qt::UserRole).toInt()));
        }
    }
    return chosen;
}

// A choice by name ticks each column with that title, a choice by position just the one; automatic
// and none tick nothing. The caller sets updating_, as each item sends change signals while it is
// being made.
void ImportDialog::fillColumnList(QListWidget *list, const std::vector<ColumnChoice> &chosen) {
    const std::vector<std::string> &header = preview_->header;
    list->clear();
    for (std::size_t c = 0; c < header.size(); ++c) {
        const int position = static_cast<int>(c + 1);
        bool checked = false;
        for (const ColumnChoice &choice : chosen) {
            checked = checked ||
                      (choice.by == ColumnChoice::By::Position && choice.position == position) ||
                      ((choice.by == ColumnChoice::By::Name ||
                        choice.by == ColumnChoice::By::NameOrPosition) &&
                       choice.name == header[c]);
        }
        auto *item = new QListWidgetItem(columnText(c), list);
        item->setData(Qt::UserRole, position);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        // Set for unticked items too: Qt draws a check box only for an item that has a check
        // state.
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

// Turns a choice into a position of the present header and selects it. A name is looked up first;
// with NameOrPosition, a text such as "3" that is no column's title is then read as position 3. A
// plain name that is not found leaves the fallback.
void ImportDialog::selectColumn(QComboBox *box, const ColumnChoice &choice, int fallback) {
    const std::vector<std::string> &header = preview_->header;
    int position = fallback;
    switch (choice.by) {
    case ColumnChoice::By::Default:
        break;
    case ColumnChoice::By::None:
        // なし exists in the subject box of the wide layout alone; a remembered "none" therefore
        // becomes the fallback in the long one.
        position = box->findData(kNoColumn) >= 0 ? kNoColumn : fallback;
        break;
    case ColumnChoice::By::Position:
        position = choice.position;
        break;
    case ColumnChoice::By::Name:
    case ColumnChoice::By::NameOrPosition: {
        const auto named = std::find(header.begin(), header.end(), choice.name);
        if (named != header.end()) {
            position = static_cast<int>(named - header.begin()) + 1;
        } else if (choice.by == ColumnChoice::By::NameOrPosition) {
            position = QString::fromStdString(choice.name).toInt();
        }
        break;
    }
    }
    // The position may come from another file and lie beyond this header. Then the fallback is
    // tried, and after it the first entry.
    int at = box->findData(position);
    if (at < 0) {
        at = box->findData(fallback);
    }
    box->setCurrentIndex(at < 0 ? 0 : at);
}

// Arranges the first rows as the import would arrange the whole file and lets the user import only
// if that succeeds. A value that cannot be read further down than kPreviewRows therefore shows up
// only in the import itself.
void ImportDialog::arrange() {
    const Preview &preview = *preview_;
    // Refills FileRows, which also removes the cell marked for an earlier failure, so it has to
    // come before markCell.
    showRoles();
    QPushButton *import = Buttons->button(QDialogButtonBox::Ok);
    import->setEnabled(false); // until the first rows are arranged
    import->setToolTip(tr("ファイルの先頭を読めないため、取り込めません"));
    if (!preview.grid) {
        fillTable(Result, {}, {}, {});
        return; // the message says why
    }
    // Not earlier: without a grid the label still holds the reason readRows put there.
    Message->clear();
    try {
        const Worksheet sheet = arrangeWorksheet(*preview.grid, options());
        std::vector<std::vector<QString>> cells;
        QStringList headers;
        QStringList rowHeaders;
        // Row 0 and column 0 of the worksheet hold the labels and go into the table's headers; the
        // data start at 1 both ways. The worksheet's texts are Shift-JIS, unlike the UTF-8 texts
        // of the file's rows.
        for (std::int32_t c = 1; c < sheet.ColCount(); ++c) {
            headers.append(fromShiftJis(sheet.Cells(c, 0)));
        }
        for (std::int32_t r = 1; r < sheet.RowCount(); ++r) {
            rowHeaders.append(fromShiftJis(sheet.Cells(0, r)));
            std::vector<QString> &row = cells.emplace_back();
            for (std::int32_t c = 1; c < sheet.ColCount(); ++c) {
                row.push_back(fromShiftJis(sheet.Cells(c, r)));
            }
        }
        fillTable(Result, cells, headers, rowHeaders);
        import->setEnabled(true);
        import->setToolTip({});
    } catch (const DataFileError &error) {
        fillTable(Result, {}, {}, {});
        Message->setText(failureText(error));
        // After the message is set, because the marked cell takes the label's text as its tooltip.
        markCell(error);
    }
}

// Finds the row by its number in the file, which need not be its index in the table. A failure in
// a row that is not in the preview marks nothing.
void ImportDialog::markCell(const DataFileError &error) {
    if (error.rowNumber() == 0 || !preview_->grid || FileRows->columnCount() == 0) {
        return; // a failure of no cell
    }
    for (int r = 0; r < FileRows->rowCount(); ++r) {
        if (preview_->grid->rowNumber(static_cast<std::size_t>(r)) != error.rowNumber()) {
            continue;
        }
        // A field missing at the end of a short row: the row's last one.
        const int c = static_cast<int>(
            std::min<std::size_t>(error.column(),
                                  static_cast<std::size_t>(FileRows->columnCount())) -
            1);
        // The column is held within the table: a failure in column 5 of a table of 4 marks index
        // 3. A row shorter than the table has no item there, so one is made to carry the colour.
        QTableWidgetItem *item = FileRows->item(r, c);
        if (item == nullptr) {
            item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            FileRows->setItem(r, c, item);
        }
        item->setBackground(kMarkedCell);
        item->setToolTip(Message->text());
        FileRows->setCurrentItem(item);
        FileRows->scrollToItem(item);
        return;
    }
}

// Runs once, from the constructor, and only if the choices proposed are wide, so it never
// overrides a layout the user picks in the dialog.
void ImportDialog::proposeLongLayout() {
    const bool isLong = Layout->currentData().toInt() == static_cast<int>(DataLayout::Long);
    if (isLong || !preview_->grid) {
        return;
    }
    const std::optional<LongLayoutGuess> guess =
        guessLongLayout(*preview_->grid, choices_.decimalSeparator);
    if (!guess) {
        return;
    }
    DataFileOptions guessed = options();
    guessed.layout = DataLayout::Long;
    // By position, since the guess speaks of columns counted from 1 and titles may be missing or
    // repeated. columnText counts from 0, hence the - 1 in the text below.
    const auto at = [](std::size_t column) {
        return ColumnChoice{ColumnChoice::By::Position, "", static_cast<std::int32_t>(column)};
    };
    guessed.subject = at(guess->subject);
    guessed.condition = at(guess->condition);
    guessed.value = at(guess->value);
    // The layout's handler would hide the proposal and refill the boxes from their present state
    // instead of the guess, so it is held off, and the refill is done below with the guessed
    // columns.
    updating_ = true;
    selectData(Layout, static_cast<int>(DataLayout::Long));
    updating_ = false;
    fillColumnChoices(guessed);
    arrange();
    Proposal->setText(
        tr("ロング形式を提案します: 先頭の %1 行で %2 (%3 種類) と %4 (%5 種類) の値が繰り返し、"
           "その組み合わせは重複なく現れ、%6 は数値です。ワイド形式で読むには「形式」を選び直して"
           "ください。")
            .arg(QString::number(guess->rows), columnText(guess->subject - 1),
                 QString::number(guess->subjects), columnText(guess->condition - 1),
                 QString::number(guess->conditions), columnText(guess->value - 1)));
    Proposal->setVisible(true);
}

// The table is as wide as the longest row, which can exceed the header. A column gets one role,
// the first that fits in the order subject, condition, value, group, further condition. A subject
// column left to 自動 is not marked, as its data of -1 matches no position.
void ImportDialog::showRoles() {
    // The file's rows, each column headed by its place and, where one is chosen, its role.
    const Preview &preview = *preview_;
    std::size_t width = 0;
    for (const std::vector<std::string> &row : preview.rows) {
        width = std::max(width, row.size());
    }
    const bool isLong = Layout->currentData().toInt() == static_cast<int>(DataLayout::Long);
    const auto role = [&](int position) -> QString {
        if (SubjectColumn->currentData().toInt() == position) {
            return ImportDialog::tr("被験者");
        }
        if (isLong && ConditionColumn->currentData().toInt() == position) {
            return ImportDialog::tr("条件");
        }
        if (isLong && ValueColumn->currentData().toInt() == position) {
            return ImportDialog::tr("値");
        }
        for (const auto &[list, name] :
             {std::pair{GroupColumns, tr("群")}, std::pair{MoreConditionColumns, tr("条件")}}) {
            for (int row = 0; row < list->count() && (list != MoreConditionColumns || isLong);
                 ++row) {
                const QListWidgetItem *item = list->item(row);
                if (item->checkState() == Qt::Checked &&
                    item->data(Qt::UserRole).toInt() == position) {
                    return name;
                }
            }
        }
        return {};
    };
    QStringList headers;
    for (std::size_t c = 0; c < width; ++c) {
        const int position = static_cast<int>(c + 1);
        const QString place =
            isSpreadsheet(choices_.format) ? utf8(columnLetters(c + 1)) : QString::number(position);
        const QString named = role(position);
        headers.append(named.isEmpty() ? place : place + QStringLiteral(" ") + named);
    }
    std::vector<std::vector<QString>> cells;
    QStringList rowHeaders;
    for (std::size_t r = 0; r < preview.rows.size(); ++r) {
        // The row's number in the file, the same one markCell compares with a failure's.
        rowHeaders.append(QString::number(preview.grid ? preview.grid->rowNumber(r) : r + 1));
        std::vector<QString> &row = cells.emplace_back();
        for (const std::string &text : preview.rows[r]) {
            row.push_back(utf8(text));
        }
    }
    fillTable(FileRows, cells, headers, rowHeaders);
}

namespace {

// The names are passed here, so the place of the settings does not depend on those set for the
// application. QSettings cannot be copied; returning it by value works because the object is built
// directly in the caller's variable.
QSettings userSettings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("rmanova"),
                     QStringLiteral("rmanova"));
}

// A column choice as a setting: "auto", "none", "position:3" or "name:<the header's text>".
QString columnSetting(const ColumnChoice &choice) {
    switch (choice.by) {
    case ColumnChoice::By::Default:
        return QStringLiteral("auto");
    case ColumnChoice::By::None:
        return QStringLiteral("none");
    case ColumnChoice::By::Position:
        return QStringLiteral("position:%1").arg(choice.position);
    case ColumnChoice::By::Name:
    // Both kinds are stored alike, so a NameOrPosition choice comes back as a plain name: a stored
    // "name:3" then means only a column titled 3.
    case ColumnChoice::By::NameOrPosition:
        return QStringLiteral("name:") + utf8(choice.name);
    }
    return {};
}

// The inverse of columnSetting. A missing setting, an unknown word, "position:0" and "position:x"
// all give the automatic choice. The name is all that follows the first colon, so "name:a:b" gives
// the title "a:b".
ColumnChoice columnFromSetting(const QString &setting) {
    if (setting == QStringLiteral("none")) {
        return {ColumnChoice::By::None, "", 0};
    }
    if (setting.startsWith(QStringLiteral("position:"))) {
        bool ok = false;
        const int position = setting.mid(9).toInt(&ok);
        return ok && position > 0 ? ColumnChoice{ColumnChoice::By::Position, "", position}
                                  : ColumnChoice{};
    }
    if (setting.startsWith(QStringLiteral("name:"))) {
        return {ColumnChoice::By::Name, setting.mid(5).toStdString(), 0};
    }
    return {};
}

} // namespace

// chooseDataFile hands a path for which this is false to loadFile instead of opening the import
// dialog.
bool isDataFileName(const QString &path) {
    return dataFileFormatOf(localPath(path)) != DataFileFormat::Worksheet;
}

// Each setting is compared with the words known here, and a missing or unknown one falls to the
// default: wide, first appearance, repeated values refused, delimiter and encoding detected.
// Format and decimal separator are not stored; importChosenFile fills them in afterwards.
DataFileOptions rememberedImportChoices() {
    QSettings settings = userSettings();
    settings.beginGroup(QStringLiteral("import"));
    DataFileOptions choices;
    choices.layout = settings.value(QStringLiteral("layout")).toString() == QStringLiteral("long")
                         ? DataLayout::Long
                         : DataLayout::Wide;
    choices.subject = columnFromSetting(settings.value(QStringLiteral("subject")).toString());
    choices.condition = columnFromSetting(settings.value(QStringLiteral("condition")).toString());
    choices.value = columnFromSetting(settings.value(QStringLiteral("value")).toString());
    choices.conditionOrder =
        settings.value(QStringLiteral("conditionOrder")).toString() == QStringLiteral("sorted")
            ? rmanova::ConditionOrder::Sorted
            : rmanova::ConditionOrder::FirstAppearance;
    choices.trials = settings.value(QStringLiteral("trials")).toString() == QStringLiteral("mean")
                         ? TrialHandling::Mean
                         : TrialHandling::Refuse;
    const QString delimiter = settings.value(QStringLiteral("delimiter")).toString();
    // Only the delimiters the dialog offers are accepted; '\0' asks for detection.
    choices.delimiter = delimiter == QStringLiteral("tab") ? '\t'
                        : delimiter == QStringLiteral(",") || delimiter == QStringLiteral(";")
                            ? delimiter.at(0).toLatin1()
                            : '\0';
    const QString encoding = settings.value(QStringLiteral("encoding")).toString();
    choices.encoding = encoding == QStringLiteral("utf-8")       ? TextEncoding::Utf8
                       : encoding == QStringLiteral("shift-jis") ? TextEncoding::ShiftJis
                                                                 : TextEncoding::Detect;
    return choices;
}

// The words written must be the ones rememberedImportChoices compares with, or a choice silently
// turns into its default at the next import. The sheet, the group columns and the further
// condition columns are not stored.
void rememberImportChoices(const DataFileOptions &choices) {
    QSettings settings = userSettings();
    settings.beginGroup(QStringLiteral("import"));
    settings.setValue(QStringLiteral("layout"), choices.layout == DataLayout::Long
                                                    ? QStringLiteral("long")
                                                    : QStringLiteral("wide"));
    settings.setValue(QStringLiteral("subject"), columnSetting(choices.subject));
    settings.setValue(QStringLiteral("condition"), columnSetting(choices.condition));
    settings.setValue(QStringLiteral("value"), columnSetting(choices.value));
    settings.setValue(QStringLiteral("conditionOrder"),
                      choices.conditionOrder == rmanova::ConditionOrder::Sorted
                          ? QStringLiteral("sorted")
                          : QStringLiteral("appearance"));
    settings.setValue(QStringLiteral("trials"), choices.trials == TrialHandling::Mean
                                                    ? QStringLiteral("mean")
                                                    : QStringLiteral("refuse"));
    if (!isSpreadsheet(choices.format)) { // a spreadsheet has neither: the last text file's stay
        // Tab and detection are written as words, since neither character would be readable in the
        // settings; a comma or semicolon is stored as itself.
        settings.setValue(QStringLiteral("delimiter"),
                          choices.delimiter == '\t' ? QStringLiteral("tab")
                          : choices.delimiter == 0  ? QStringLiteral("auto")
                                                    : QString(QLatin1Char(choices.delimiter)));
        settings.setValue(QStringLiteral("encoding"),
                          choices.encoding == TextEncoding::Utf8       ? QStringLiteral("utf-8")
                          : choices.encoding == TextEncoding::ShiftJis ? QStringLiteral("shift-jis")
                                                                       : QStringLiteral("auto"));
    }
}

} // namespace rmanova
