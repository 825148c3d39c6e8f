// 計画…: the dialog that defines the worksheet's factorial design.
//
// Within-subject factors: a table of factors and their levels (a factor a row: its name and its
// levels, separated by commas; a single number n names the levels 1, ..., n), the product of the
// levels shown against the number of conditions, and a preview that gives each condition (its
// number and label) its cell, the last factor varying fastest. Between-subject factors: a table
// of their names, each marked 測定 when it was measured rather than manipulated (--observed),
// and a grid of the subjects, a column for each factor, holding each subject's group: typed
// into a cell, filled from a pattern ("1-8: A, 9-16: B": design/group_pattern.h) into the
// factor's column, or pasted there from a spreadsheet's column (Ctrl+V, from the current cell
// down). Every change is checked at once; while the design does not fit the worksheet the reason
// is shown and OK is disabled. 計画なし takes every factor away: the worksheet is then analysed
// without a design.
#pragma once

#include "statistics/design/design.h"

#include <QDialog>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace rmanova {

class SubjectIds;
class Worksheet;

class DesignDialog : public QDialog {
    Q_OBJECT

public:
    /// The dialog for `sheet` (its labels and subjects as `ids` and the grid name them),
    /// proposing `current` (none: an empty design).
    DesignDialog(const Worksheet &sheet, const SubjectIds &ids,
                 const std::optional<design::Design> &current, QWidget *parent = nullptr);

    /// The design as the controls define it; none without any factor.
    std::optional<design::Design> design() const;
    /// Why the design does not fit the worksheet ("" when it does, or when there is none).
    QString problem() const;

    /// Adds a within factor (a row of WithinFactors) named `name` with `levels`.
    void addWithinFactor(const QString &name = {}, const QString &levels = {});
    /// Adds a between factor: a row of BetweenFactors and a column of Groups.
    void addBetweenFactor(const QString &name = {}, bool observed = false);
    /// Writes the pattern's groups into column `factor` of Groups (the subjects it names);
    /// a pattern that cannot be read is shown as the problem and changes nothing.
    void applyPattern(int factor, const QString &pattern);
    /// Writes clipboard-style `text` (a line a subject, the first field of each) into Groups
    /// from its current cell down, as far as the subjects go.
    void pasteGroups(const QString &text);

    // The controls, public as the main window's are, so that tests drive them as a user would.
    QTableWidget *WithinFactors; ///< 要因, 水準
    QPushButton *AddWithinButton;
    QPushButton *RemoveWithinButton;
    QLabel *Product;              ///< the levels' product against the conditions
    QTableWidget *Preview;        ///< each condition and its cell
    QTableWidget *BetweenFactors; ///< 要因, 測定
    QPushButton *AddBetweenButton;
    QPushButton *RemoveBetweenButton;
    QTableWidget *Groups;            ///< a row a subject, a column a between factor
    QLineEdit *Pattern;              ///< "1-8: A, 9-16: B"
    QPushButton *ApplyPatternButton; ///< into Groups' current column
    QPushButton *NoDesignButton;     ///< 計画なし
    QLabel *Problem;                 ///< why the design does not fit; else empty
    QDialogButtonBox *Buttons;

private:
    void refresh();
    void removeCurrentRow(QTableWidget *table);
    std::vector<design::WithinFactor> withinFactors() const;
    std::vector<design::BetweenFactor> betweenFactors() const;

    std::int32_t subjects_;
    std::int32_t conditions_;
    QStringList labels_;                  // the conditions' labels, as the grid shows them
    std::vector<std::string> heldLabels_; // the same as the worksheet holds them (Shift-JIS)
    // Each between factor's levels in the order they had, so that they keep it.
    std::vector<std::vector<std::string>> levelOrder_;
    QString patternProblem_;
    bool refreshing_ = false;
};

} // namespace rmanova
