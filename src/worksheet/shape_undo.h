// Taking back one of the four row and condition commands (worksheet/editing.h).
//
// Before the command runs, recordShapeChange() keeps what it will destroy: the row or column
// it removes, and the captions it renumbers when they are not already numbered 1, 2, 3, ...
// Afterwards revertShapeChange() rebuilds the worksheet as it was, current cell included, in
// time linear in the worksheet's size. Running the command again from the recorded current
// cell redoes it, since the commands depend on nothing else.
#pragma once

#include "worksheet/worksheet.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rmanova {

enum class ShapeCommand { AddSubject, DeleteSubject, AddCondition, DeleteCondition };

struct ShapeChangeRecord {
    ShapeCommand command = ShapeCommand::AddSubject;
    GridRect selection;
    std::int32_t colCount = 0;
    std::int32_t rowCount = 0;
    /// The row or column the command inserts or removes, as editing.h's functions say for the
    /// worksheet before it; none when a delete removes nothing.
    std::optional<std::int32_t> place;
    /// The cells a delete removes: a subject's cells 1..ColCount-1, or a condition's cells in
    /// rows 1..RowCount-1. Empty when the command removes nothing.
    std::vector<std::string> removed;
    /// The captions the command rewrites (Cells(0, 2..) for subjects, Cells(1.., 0) for
    /// conditions), kept only when they differ from their numbered form.
    std::vector<std::string> captions;
};

/// What `command` is about to change in `sheet`.
ShapeChangeRecord recordShapeChange(const Worksheet &sheet, ShapeCommand command);

/// Runs the command itself (rmanova::addSubject and the others).
void runShapeCommand(Worksheet &sheet, ShapeCommand command);

/// Puts `sheet`, as the recorded command left it, back as it was before.
void revertShapeChange(Worksheet &sheet, const ShapeChangeRecord &record);

} // namespace rmanova
