/*
 * Recognises a table by its id as a follow-up test and collects the ones that belong to one
 * effect. Both id checks share a helper that splits an id into the number after its prefix and the
 * text left over. followUpsOfEffect runs the stricter check over the model's tables, keeping
 * indices for those shown whole and a filtered copy of the simple effects. Ids count effects from
 * 1, callers from 0.
 */
#include "statistics/tables/effect_follow_ups.h"

#include "statistics/summary/summary_design.h"

#include <charconv>
#include <string>

namespace rmanova {
namespace {

constexpr std::string_view kMarginalMeans = "marginal_means_";
constexpr std::string_view kPostHoc = "posthoc_";
constexpr std::string_view kSimpleEffects = "simple_effects";

// The effect's number that `id` starts with after `prefix`, and what follows it.
bool effectNumber(std::string_view id, std::string_view prefix, std::size_t &number,
                  std::string_view &rest) {
    if (!id.starts_with(prefix)) {
        return false;
    }
    id.remove_prefix(prefix.size());
    // From posthoc_12_3 this reads 12 and leaves _3 as the rest. The bare ids marginal_means and
    // posthoc have no trailing underscore and already fail at the prefix.
    const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), number);
    if (error != std::errc() || end == id.data()) {
        return false;
    }
    rest = id.substr(static_cast<std::size_t>(end - id.data()));
    return true;
}

} // namespace

bool isEffectFollowUp(std::string_view id) {
    std::size_t number = 0;
    std::string_view rest;
    return id == kSimpleEffects ||
           (effectNumber(id, kMarginalMeans, number, rest) && rest.empty()) ||
           (effectNumber(id, kPostHoc, number, rest) && rest.starts_with('_'));
}

bool isFollowUpOf(std::string_view id, std::size_t effect, std::size_t factors) {
    if (id == kSimpleEffects) {
        // The one table serves each two-factor effect; followUpsOfEffect narrows its rows
        // afterwards.
        return factors == 2;
    }
    std::size_t number = 0;
    std::string_view rest;
    if (effectNumber(id, kMarginalMeans, number, rest)) {
        return rest.empty() && number == effect + 1;
    }
    return effectNumber(id, kPostHoc, number, rest) && rest.starts_with('_') &&
           number == effect + 1;
}

EffectFollowUps followUpsOfEffect(const SummaryModel &model, const Summary &summary,
                                  std::size_t effect) {
    EffectFollowUps out;
    if (!summary.design || effect >= summary.design->analysis.effects.size()) {
        return out;
    }
    const design::DesignEffect &chosen = summary.design->analysis.effects[effect];
    for (std::size_t t = 0; t < model.tables.size(); ++t) {
        const Table &table = model.tables[t];
        if (!isFollowUpOf(table.id, effect, chosen.factors.size())) {
            continue;
        }
        if (table.id != kSimpleEffects) {
            out.tables.push_back(t);
            continue;
        }
        // Its rows are the simple effects' in order, each of one interaction.
        const std::vector<design::SimpleEffect> &simple = summary.design->followUps.simpleEffects;
        Table rows = table;
        // Rows pair with simpleEffects by index alone, so they are filtered only when the counts
        // agree; otherwise the copy keeps the table's rows as they are.
        if (!table.absent() && table.rows.size() == simple.size()) {
            rows.rows.clear();
            for (std::size_t r = 0; r < simple.size(); ++r) {
                if (simple[r].interaction == chosen.name) {
                    rows.rows.push_back(table.rows[r]);
                }
            }
        }
        out.simpleEffects = std::move(rows);
    }
    return out;
}

} // namespace rmanova
