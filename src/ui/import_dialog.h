// The dialog that takes a data file (CSV, TSV, .xlsx, .ods) into the worksheet: it shows the
// file's first rows and the worksheet they make, and lets the user choose what the command
// line's input options choose (the layout and the columns, the sheet, the delimiter and the
// encoding, the conditions' order, what to do with trials). Each choice is shown at once: a
// change of the sheet, delimiter or encoding reads the first rows again, every other change
// arranges them again. The dialog reads only the first rows; the whole file is imported once it
// is confirmed (TForm1::importFile). While the first rows cannot be read or arranged, 取り込み is
// disabled, the reason is shown and the cell it names marked in the file's rows, so that the
// choices can be mended in place. A file proposed in wide layout whose first rows look long
// (data_file/layout_guess.h) is proposed in long layout instead, with the columns guessed and
// why.
#pragma once

#include "data_file/data_file.h"

#include <QDialog>

#include <memory>
#include <string>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QListWidget;
class QTableWidget;

namespace rmanova {

class ImportDialog : public QDialog {
    Q_OBJECT

public:
    /// The rows read and arranged for the preview.
    static constexpr int kPreviewRows = 100;

    /// The dialog for the data file `path` (its format in `choices`), proposing `choices`.
    /// Throws FileError naming the file when it cannot be read at all; a file that can be read
    /// but not arranged opens with the reason in place of the preview.
    ImportDialog(const QString &path, const DataFileOptions &choices, QWidget *parent = nullptr);
    ~ImportDialog() override;

    /// The choices as they stand: the options for importDataFile.
    DataFileOptions options() const;

    // The controls, public as the main window's are, so that tests drive them as a user would.
    QComboBox *Layout;          ///< ワイド形式 / ロング形式
    QComboBox *SubjectColumn;   ///< wide: 自動, なし or a column; long: a column
    QComboBox *ConditionColumn; ///< long only
    QComboBox *ValueColumn;     ///< long only
    QComboBox *ConditionOrder;  ///< long only: 現れた順 / 並べ替え
    /// The group columns (between-subject factors), checked; wide and long.
    QListWidget *GroupColumns;
    /// Long only: the condition columns after the first (each condition column a within
    /// factor), checked.
    QListWidget *MoreConditionColumns;
    QComboBox *Trials;      ///< long only: 受け付けない / 平均する
    QComboBox *Sheet;       ///< spreadsheets only
    QComboBox *Delimiter;   ///< text files only: 自動, ",", ";", タブ
    QComboBox *Encoding;    ///< text files only: 自動, UTF-8, Shift-JIS
    QTableWidget *FileRows; ///< the file's first rows as they are read
    QTableWidget *Result;   ///< the worksheet they make: labels, then subjects
    QLabel *Message;        ///< why the first rows cannot be read or arranged; else empty
    QLabel *Proposal;       ///< why the long layout is proposed, until the layout is chosen
    QDialogButtonBox *Buttons;

private:
    struct Preview;

    void readRows();
    void arrange();
    /// Fills the column boxes from the header read last, choosing again what `before` chose:
    /// `before` is taken while the boxes still match the header they were filled from.
    void fillColumnChoices(const DataFileOptions &before);
    void showRoles();
    // The long layout with the guessed columns, where the wide one is proposed and the first
    // rows look long.
    void proposeLongLayout();
    // Marks the cell `error` names among the file's rows.
    void markCell(const DataFileError &error);
    // Column `c` (from 0) as the column boxes name it: "2 列目: Time", "B 列: Time".
    QString columnText(std::size_t c) const;
    ColumnChoice columnChoice(const QComboBox *box) const;
    // Column `position` (from 1) as a choice: by its name where that picks it alone.
    ColumnChoice choiceOf(int position) const;
    // The columns checked in `list`, and `list` filled with the columns, `chosen` checked.
    std::vector<ColumnChoice> checkedColumns(const QListWidget *list) const;
    void fillColumnList(QListWidget *list, const std::vector<ColumnChoice> &chosen);
    void selectColumn(QComboBox *box, const ColumnChoice &choice, int fallback);

    std::string path_;
    DataFileOptions choices_;
    std::unique_ptr<Preview> preview_;
    bool updating_ = false; // the combos are being refilled: their signals change nothing
};

/// Whether `path` names a data file by its extension (.csv, .tsv, .tab, .xlsx, .ods) rather
/// than a worksheet file.
bool isDataFileName(const QString &path);

/// The choices remembered from the last import, for the next one, as the user's settings (so
/// that they survive the program): layout, columns, conditions' order, trials, delimiter and
/// encoding. The sheet is a file's own and is not kept.
DataFileOptions rememberedImportChoices();
void rememberImportChoices(const DataFileOptions &choices);

} // namespace rmanova
