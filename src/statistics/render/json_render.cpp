// The summary as one JSON object, written from the model's cells by the rule in
// summary_render.h. For the tables of today it gives the shape programs have always read, and
// the members added since:
//   {"subjects", "conditions", "excluded_subjects", "ci_level",
//    "anova": {"subjects": {ss, df, ms}, "conditions": {ss, df, ms, F, p}, "residual": {...}},
//    "sphericity": {W, chi2, df, p} | null, ("sphericity_reason" after a null),
//    "corrections": {"greenhouse_geisser": {epsilon, df1, df2, p} | null, "huynh_feldt": ...},
//    "effect_sizes": {partial_eta_squared, partial_eta_squared_ci: [lo, hi],
//                     generalized_eta_squared, omega_squared},
//    "descriptives": [{condition, label, n, mean, sd, se, ci95: [lo, hi]}, ...],
//    "pairwise": [{a, b, mean_difference, se, t, df, p, p_holm, p_bonferroni, ci95, cohens_dz,
//                  cohens_dz_ci: [lo, hi]}, ...],
//    "friedman": {chi2, df, p, kendalls_w, "iman_davenport": {F, df1, df2, p}},
//    "friedman_pairwise": [{a, b, t, df, p, p_holm}, ...],
//    "wilcoxon_pairwise": [{a, b, V, p, p_holm, rank_biserial}, ...],
//    "multivariate": {T2, F, df1, df2, p, pillai, wilks} | null,
//    "contrasts": [{degree, estimate, F, df1, df2, p, partial_eta_squared}, ...] | null}
// Keys keep this order. With the mixed model, "mixed_model" comes after "ci_level":
//   {"method", "observed_cells", "subjects_used", "subjects_without_data", "subject_variance",
//    "residual_variance", "icc", "log_likelihood", "singular": true | false,
//    "test": {F, df1, df2_satterthwaite, p_satterthwaite, F_kenward_roger, df2_kenward_roger,
//             p_kenward_roger},
//    "means": [{condition, label, mean, se, df, ci95}],
//    "pairwise": [{a, b, difference, se, t, df, p, p_holm}]}
// With a factorial design its members take the place of the tables above, after "ci_level":
//   "design": {"within": [{name, levels: [...]}],
//              "between": [{name, levels: [...], sizes: [...], observed}]},
//   "effects": [{effect, factors: [...], ss, df, ms, error_ss, error_df, error_ms, F, p,
//                mauchly: {W, chi2, df, p} | null, greenhouse_geisser: {epsilon, df1, df2, p}
//                | null, huynh_feldt: {...} | null, generalized_eta_squared,
//                partial_eta_squared, partial_eta_squared_ci}],
//   "cells": [{group: {factor: level, ...}, levels: {factor: level, ...}, n, mean, sd, se,
//              ci95}]
// Every interval ("ci95" and "_ci" alike, whatever the name says) is at the level "ci_level"
// gives (0.95 unless asked otherwise). Labels are the worksheet's Shift-JIS converted to UTF-8
// (bytes with no Shift-JIS meaning became U+FFFD in the model).
#include "statistics/render/summary_render.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <vector>

namespace rmanova {
namespace {

using Json = nlohmann::ordered_json;

Json number(const std::optional<long double> &v) {
    if (!v) {
        return nullptr;
    }
    const auto d = static_cast<double>(*v);
    return std::isfinite(d) ? Json(d) : Json(nullptr);
}

Json cellJson(const Cell &cell, ColumnKind kind) {
    switch (kind) {
    case ColumnKind::Label:
        return cell.text;
    case ColumnKind::Count:
        return cell.value ? Json(static_cast<std::int64_t>(*cell.value)) : Json(nullptr);
    case ColumnKind::Interval:
        return Json::array({number(cell.value), number(cell.upper)});
    case ColumnKind::Flag:
        return cell.value ? Json(*cell.value != 0) : Json(nullptr);
    default:
        return number(cell.value);
    }
}

// A row's members in JSON's order: each shown column with its cell, and before shown column c
// the JSON columns placed there.
struct Member {
    const Column *column;
    const Cell *cell;
};

std::vector<Member> rowMembers(const Table &t, const Row &row) {
    std::vector<Member> members;
    members.reserve(t.columns.size() + t.jsonColumns.size());
    for (std::size_t c = 0; c <= t.columns.size(); ++c) {
        for (std::size_t j = 0; j < t.jsonColumns.size() && j < row.jsonCells.size(); ++j) {
            if (t.jsonColumns[j].before == c) {
                members.push_back({&t.jsonColumns[j].column, &row.jsonCells[j]});
            }
        }
        if (c < t.columns.size()) {
            members.push_back({&t.columns[c], &row.cells[c]});
        }
    }
    return members;
}

Json memberJson(const Member &m) {
    if (!m.column->list) {
        return cellJson(*m.cell, m.column->kind);
    }
    Json items = Json::array();
    for (const Cell &item : m.cell->items) {
        items.push_back(cellJson(item, m.column->kind));
    }
    return items;
}

bool shown(const Member &m) { return !m.column->key.empty() && !m.cell->blank(); }

Json rowJson(const Table &t, const Row &row) {
    if (!row.absentReason.empty()) {
        return nullptr;
    }
    Json j = Json::object();
    for (const auto &[key, id] : row.ids) {
        j[key] = id;
    }
    const std::vector<Member> members = rowMembers(t, row);
    std::vector<bool> written(members.size(), false);
    for (std::size_t m = 0; m < members.size(); ++m) {
        if (written[m] || !shown(members[m])) {
            continue;
        }
        const std::string &key = members[m].column->key;
        const std::size_t slash = key.find('/');
        if (slash == std::string::npos) {
            j[key] = memberJson(members[m]);
            continue;
        }
        // "a/b": member b of the object a, which comes where its first member would, holding
        // all of them; null with "a_reason" when none of them has a value (a test that does
        // not exist for this row)
        const std::string object = key.substr(0, slash);
        Json inner = Json::object();
        bool anyValue = false;
        std::string reason;
        for (std::size_t n = m; n < members.size(); ++n) {
            const std::string &other = members[n].column->key;
            if (!shown(members[n]) || other.compare(0, slash + 1, key, 0, slash + 1) != 0) {
                continue;
            }
            const Cell &cell = *members[n].cell;
            anyValue = anyValue || cell.value || cell.upper || cell.reason.empty();
            if (reason.empty()) {
                reason = cell.reason;
            }
            inner[other.substr(slash + 1)] = memberJson(members[n]);
            written[n] = true;
        }
        if (anyValue || reason.empty()) {
            j[object] = std::move(inner);
        } else {
            j[object] = nullptr;
            j[object + "_reason"] = reason;
        }
    }
    return j;
}

Json tableJson(const Table &t) {
    switch (t.json) {
    case JsonShape::OneRow:
    case JsonShape::Members:
        return t.rows.empty() ? Json(nullptr) : rowJson(t, t.rows.front());
    case JsonShape::ObjectOfRows: {
        Json j = Json::object();
        for (const Row &row : t.rows) {
            j[row.key] = rowJson(t, row);
        }
        return j;
    }
    case JsonShape::ValuePerRow: {
        Json j = Json::object();
        for (const Row &row : t.rows) {
            bool first = true;
            for (std::size_t c = 0; c < t.columns.size(); ++c) {
                if (t.columns[c].key.empty()) {
                    continue;
                }
                if (first) {
                    j[row.key] = cellJson(row.cells[c], t.columns[c].kind);
                    first = false;
                } else if (!row.cells[c].blank()) {
                    j[row.key + "_" + t.columns[c].key] = cellJson(row.cells[c], t.columns[c].kind);
                }
            }
        }
        return j;
    }
    case JsonShape::ArrayOfRows:
    case JsonShape::None:
        break;
    }
    Json j = Json::array();
    for (const Row &row : t.rows) {
        j.push_back(rowJson(t, row));
    }
    return j;
}

} // namespace

std::string renderJson(const SummaryModel &model) {
    Json j = Json::object();
    j["subjects"] = model.subjects;
    j["conditions"] = model.conditions;
    j["excluded_subjects"] = model.excludedSubjects;
    j["ci_level"] = number(model.ciLevel);
    for (const Table &t : model.tables) {
        if (t.json == JsonShape::None) {
            continue;
        }
        Json &object = t.jsonParent.empty() ? j : j[t.jsonParent];
        if (!object.is_object()) {
            object = Json::object();
        }
        const std::string &name = t.jsonMember.empty() ? t.id : t.jsonMember;
        if (t.absent()) {
            object[name] = nullptr;
            object[name + "_reason"] = t.absentReason;
        } else if (t.json == JsonShape::Members) {
            const Json row = tableJson(t);
            if (row.is_object()) {
                object.update(row);
            }
        } else {
            object[name] = tableJson(t);
        }
    }
    return j.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

} // namespace rmanova
