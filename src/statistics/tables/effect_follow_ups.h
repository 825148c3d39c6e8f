// Which of a design's tables are the follow-up tests of one effect, for a reader who looks at
// one effect at a time (the analysis window shows them when the effect is chosen): the effect's
// marginal means (marginal_means_E, E its number in the ANOVA table from 1), its post hoc tables
// (posthoc_E_F) and, for a two-way interaction, the simple effects (simple_effects).
#pragma once

#include <cstddef>
#include <string_view>

namespace rmanova {

/// Whether the table `id` is one effect's follow-up (above), shown with its effect.
bool isEffectFollowUp(std::string_view id);

/// Whether the table `id` is a follow-up of effect `effect` (its row in the ANOVA table, from
/// 0) of `factors` factors.
bool isFollowUpOf(std::string_view id, std::size_t effect, std::size_t factors);

} // namespace rmanova
