// The within-subject factors as the command line's --within option writes them:
//
//   option  = factor *( ";" factor )
//   factor  = name "=" ( count / level 1*( "," level ) )
//   count   = 1*DIGIT                      the levels are then named 1, 2, ..., count
//
//   "角度=0,4,8;騒音=なし,あり"  ->  角度 {0, 4, 8}, 騒音 {なし, あり}
//   "A=3;B=2"                   ->  A {1, 2, 3}, B {1, 2}
//   "A=3,4"                     ->  A {3, 4} (two levels named 3 and 4)
//
// Spaces and tabs around a name or a level are not part of it. Names and levels cannot hold
// "=", "," or ";" here (a design with such names comes from a data file's columns). What the
// option's text decides is checked here; the rest (at least two levels, no level twice, the
// product of the levels equal to the number of conditions) by checkDesign (design.h).
#pragma once

#include "statistics/design/design.h"

#include <string_view>
#include <vector>

namespace rmanova::design {

/// The factors of a --within option's text; throws DesignError, naming the place, when the
/// text does not follow the grammar above or a count is beyond kMaxLevels.
std::vector<WithinFactor> parseWithinOption(std::string_view text);

} // namespace rmanova::design
