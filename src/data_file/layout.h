// Arranging a file's grid into a worksheet, wide or long (data_file.h tells how), and the
// grid's first rows as texts for a preview.
#pragma once

#include "data_file/cell_grid.h"
#include "data_file/data_file.h"
#include "worksheet/subject_ids.h"
#include "worksheet/worksheet.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace rmanova {

/// A worksheet arranged from a data file, what the arranging warns of, and the design the file
/// holds (data_file.h; empty when it holds none).
struct ImportedWorksheet {
    Worksheet worksheet;
    std::vector<DataFileWarning> warnings;
    FileDesign design;
    /// The subjects' ids as the file writes them (its subject column's texts, in UTF-8), one per
    /// subject in the worksheet's order; none in wide layout without a subject column.
    SubjectIds subjectIds;
};

/// The worksheet `grid` holds in the layout `options` chooses, with its captions, "ラベル" in
/// cell (0,1) and the current cell at (1,1), the warnings of the choices made where the file
/// leaves a doubt, and the file's design. Throws DataFileError naming the file, the cell and the
/// reason.
ImportedWorksheet arrangeWithWarnings(const CellGrid &grid, const DataFileOptions &options);

/// arrangeWithWarnings' worksheet alone.
Worksheet arrangeWorksheet(const CellGrid &grid, const DataFileOptions &options);

/// One layout each.
ImportedWorksheet arrangeWide(const CellGrid &grid, const DataFileOptions &options);
ImportedWorksheet arrangeLong(const CellGrid &grid, const DataFileOptions &options);

/// The first `rows` rows of the grid as UTF-8 texts, every row as long as the longest.
std::vector<std::vector<std::string>> gridTexts(const CellGrid &grid, std::size_t rows);

namespace layout_detail {

bool isEmptyRow(std::span<const GridCell> row);

/// The index of the first row that is not empty, from `from`; grid.rowCount() when none.
std::size_t nextRowWithCells(const CellGrid &grid, std::size_t from);

/// The cell at `column` (from 0) of `row`, an empty one beyond its end.
inline GridCell cellAt(std::span<const GridCell> row, std::size_t column) {
    return column < row.size() ? row[column] : GridCell{};
}

/// The column (from 0) that `choice` names among the cells of the header row `header`, of
/// `width` columns; `role` names the choice in messages ("被験者"). Throws DataFileError naming
/// the file when there is no such column.
std::size_t chosenColumn(const CellGrid &grid, std::size_t header, std::size_t width,
                         const ColumnChoice &choice, const Word &role);

/// A column chosen for a role (data_file_words.h: kSubjectRole, kConditionRole, kValueRole,
/// kGroupRole), from 0.
struct RoleColumn {
    const Word *role;
    std::size_t column;
};

/// Throws DataFileError naming the file when two of `columns` are one column of the file:
///   "被験者の列と群の列に同じ 1 列目 "id" が選ばれています (別々の列を選んでください)"
///   "条件の列に 5 列目 "phase" が 2 回選ばれています (別々の列を選んでください)"
void refuseColumnTwice(const CellGrid &grid, std::size_t header,
                       const std::vector<RoleColumn> &columns);

/// The reason a cell of a group column cannot be a subject's group, or empty when it can: a
/// blank cell, a formula's error or one without its result.
Message notAGroupReason(const CellGrid &grid, GridCell cell, std::string_view name);

/// Whether a column's header reads like the subject's: "id", "No", "subject", "Participant ID",
/// "番号", "被験者", "参加者番号", ... (ASCII case, spaces, '_' and '-' ignored).
bool looksLikeSubjectHeader(std::string_view utf8);

} // namespace layout_detail
} // namespace rmanova
