// Which of a design's tables are the follow-up tests of one effect, for a reader who looks at
// one effect at a time (the analysis window shows them when the effect is chosen): the effect's
// marginal means (marginal_means_E, E its number in the ANOVA table from 1), its post hoc tables
// (posthoc_E_F) and, for a two-way interaction, its rows of the simple effects (simple_effects,
// which holds every two-way interaction's).
#pragma once

#include "statistics/summary/summary.h"
#include "statistics/tables/summary_model.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace rmanova {

/// Whether the table `id` is one effect's follow-up (above), shown with its effect.
bool isEffectFollowUp(std::string_view id);

/// Whether the table `id` is a follow-up of effect `effect` (its row in the ANOVA table, from
/// 0) of `factors` factors.
bool isFollowUpOf(std::string_view id, std::size_t effect, std::size_t factors);

/// The follow-ups of effect `effect` (its row in the ANOVA table, from 0) of `summary`'s design
/// among `model`'s tables (summaryModel(summary)), in the model's order: the tables shown whole,
/// by their place in model.tables, and for a two-way interaction the simple effects' table with
/// its rows alone (its notes and columns as they are; the table as it is when left out).
struct EffectFollowUps {
    std::vector<std::size_t> tables;
    std::optional<Table> simpleEffects;
};
EffectFollowUps followUpsOfEffect(const SummaryModel &model, const Summary &summary,
                                  std::size_t effect);

} // namespace rmanova
