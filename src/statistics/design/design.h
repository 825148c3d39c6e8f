// The design of a repeated-measures experiment: within-subject factors over the worksheet's
// conditions and between-subject factors over its subjects, as a value the analysis takes.
//
// Within-subject factors. The conditions are the cells of the factors' product, the last
// factor varying fastest, as the columns of a wide file are usually laid out:
//   角度 = 0, 4, 8 and 騒音 = なし, あり give the six conditions
//   (0, なし) (0, あり) (4, なし) (4, あり) (8, なし) (8, あり)
// Between-subject factors. Each subject has one level of each; the groups are the cells of
// their product, numbered the same way (the last factor fastest), and may differ in size.
// A measured (observed) between factor, such as gender, is one the experimenter did not
// assign: generalized eta squared counts its variation as individual differences.
//
// A design is refused, with a message naming the cause (design_texts.h), when: its within
// levels' product is not the number of conditions (the message says both), a factor has fewer
// than two levels or more than kMaxLevels, a name is empty or holds a control character, two
// factors share a name, a level name repeats within a factor, a between factor does not give
// each subject a level, a combination of between levels has no subject (its Type III
// hypotheses cannot be estimated; the message names it), or it is beyond the limits below.
#pragma once

#include "language/bilingual.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace rmanova::design {

/// At most this many factors, within and between together: 2^10 - 1 = 1,023 effects.
inline constexpr int kMaxFactors = 10;
/// At most this many levels in one factor.
inline constexpr std::int32_t kMaxLevels = 100'000;
/// At most this many groups (combinations of between levels): the Type III hypotheses of the
/// between effects take matrices of groups^2 numbers (16 MB at 1,000).
inline constexpr std::int32_t kMaxGroups = 1'000;
/// ... and at most this many products groups^2 x conditions, which the hypotheses of every
/// effect take together (about a second).
inline constexpr std::int64_t kMaxGroupConditionProducts = 1'000'000'000;

struct WithinFactor {
    std::string name;                ///< UTF-8, shown as given
    std::vector<std::string> levels; ///< UTF-8, in the order of the conditions
};

struct BetweenFactor {
    std::string name;                  ///< UTF-8, shown as given
    std::vector<std::string> levels;   ///< UTF-8
    std::vector<std::int32_t> levelOf; ///< each subject's level, 0-based, in the data's order
    bool observed = false;             ///< measured rather than manipulated
};

struct Design {
    std::vector<WithinFactor> within;
    std::vector<BetweenFactor> between;
};

/// A design that does not fit the data; the message names the cause (design_texts.h).
class DesignError : public TranslatedError<std::runtime_error> {
public:
    using TranslatedError::TranslatedError;
};

/// A design checked against data of `subjects` x `conditions`, with each subject's group.
struct CheckedDesign {
    Design design;
    std::int32_t subjects = 0;
    std::int32_t conditions = 0;
    std::int32_t groups = 1;              ///< the product of the between factors' levels
    std::vector<std::int32_t> groupOf;    ///< each subject's group, 0-based
    std::vector<std::int32_t> groupSizes; ///< subjects in each group, all at least 1
};

/// `design` checked for data of `subjects` x `conditions`; throws DesignError when it does not
/// fit (above). Without between factors every subject is in the one group.
CheckedDesign checkDesign(Design design, std::int32_t subjects, std::int32_t conditions);

/// A between factor from each subject's label (a group column): its levels in the order in
/// which they first appear. Example: {"M", "F", "M"} gives levels {"M", "F"}, levelOf {0, 1, 0}.
BetweenFactor betweenFactorFromLabels(std::string name, const std::vector<std::string> &labels,
                                      bool observed = false);

/// The levels of each between factor in group `group`: {1, 0} for group 2 of a 3 x 2 design.
std::vector<std::int32_t> groupLevels(const Design &design, std::int32_t group);

/// The group as a user reads it: "treatment = A, gender = F" (design_texts.h).
std::string groupName(const Design &design, std::int32_t group);

/// The levels of each within factor in condition `condition` (0-based), as groupLevels.
std::vector<std::int32_t> conditionLevels(const Design &design, std::int32_t condition);

} // namespace rmanova::design
