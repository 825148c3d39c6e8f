// The summary as one JSON object, written from the model's cells by the rule in
// summary_render.h. For the tables of today it gives the shape programs have always read, and
// the members added since:
//   {"subjects", "conditions", "excluded_subjects", "ci_level",
//    "anova": {"subjects": {ss, df, ms}, "conditions": {ss, df, ms, F, p}, "residual": {...}},
//    "sphericity": {W, chi2, df, p} | null, ("sphericity_reason" after a null),
//    "corrections": {"greenhouse_geisser": {epsilon, df1, df2, p} | null, "huynh_feldt": ...}
//                   | null,
//    "effect_sizes": {partial_eta_squared, partial_eta_squared_ci: [lo, hi],
//                     generalized_eta_squared, omega_squared} | null,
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
//
// Every null says why, in a member "<name>_reason" right after it, in each of these cases:
//   - a value that is not defined: the cell's reason ("ms":null,"ms_reason":"自由度が 0");
//   - a value the model has beyond a double's range ("ss":null,"ss_reason":"値が倍精度の範囲を
//     超える");
//   - an interval with an end that is null ("ci95":[0.5,null],"ci95_reason":...);
//   - a row of an object of rows that does not exist ("greenhouse_geisser":null,...);
//   - an object of a row's members none of whose values is defined, such as the test of
//     sphericity of an effect with one df ("mauchly":null,"mauchly_reason":...);
//   - a table that cannot be given, or none of whose values is defined, such as the
//     multivariate test of fewer subjects than conditions ("multivariate":null,
//     "multivariate_reason":...): the distinct reasons of its cells, joined by "、" ("; ").
// The reasons are in the model's language; nothing else in the object depends on it.
// (A row of an array of rows that does not exist would be a null without a reason: no table
// has one.)
//
// Tables of one member (arrays of rows of the same name and parent: a design's marginal means,
// one table per effect, and its post hoc comparisons, one per effect and factor) make one
// array of all their rows, where the first of them would be; a table among them that is left
// out, or has no value, is named after the array with its reason
// ("posthoc_reason": "<title>: <reason>"), and the member is null when none has a value.
//
// The object is written as it goes (json_writer.h), never built as a tree of values first.
#include "statistics/render/json_writer.h"
#include "statistics/render/summary_render.h"
#include "statistics/tables/vocabulary.h"
#include "statistics/values/reasons.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace rmanova {
namespace {

// `v` as JSON's number, or null when there is none or it lies beyond a double's range.
// Returns whether it was a number.
bool number(JsonWriter &w, const std::optional<long double> &v) {
    const double d = v ? static_cast<double>(*v) : 0;
    if (!v || !std::isfinite(d)) {
        w.null();
        return false;
    }
    w.number(d);
    return true;
}

void reasonMember(JsonWriter &w, std::string_view name, std::string_view reason) {
    if (reason.empty()) {
        return;
    }
    std::string key(name);
    key += "_reason";
    w.key(key);
    w.string(reason);
}

// Why `cell` is null: its own reason, or that the number it has is beyond a double's range.
std::string_view nullReason(const Cell &cell, Language language) {
    if (!cell.reason.empty()) {
        return cell.reason;
    }
    return cell.value || cell.upper ? reasons::kBeyondDoubleRange.in(language) : "";
}

// `cell` as JSON's value of its kind; returns whether it was null.
bool cellValue(JsonWriter &w, const Cell &cell, ColumnKind kind) {
    switch (kind) {
    case ColumnKind::Label:
        w.string(cell.text);
        return false;
    case ColumnKind::Count:
        if (cell.value) {
            w.integer(static_cast<std::int64_t>(*cell.value));
            return false;
        }
        w.null();
        return true;
    case ColumnKind::Interval: {
        w.beginArray();
        const bool low = number(w, cell.value);
        const bool high = number(w, cell.upper);
        w.endArray();
        return !low || !high;
    }
    case ColumnKind::Flag:
        if (cell.value) {
            w.boolean(*cell.value != 0);
            return false;
        }
        w.null();
        return true;
    default:
        return !number(w, cell.value);
    }
}

// The member `name` for `cell`, and after a null the reason.
void cellMember(JsonWriter &w, std::string_view name, const Cell &cell, ColumnKind kind,
                Language language) {
    w.key(name);
    if (cellValue(w, cell, kind)) {
        reasonMember(w, name, nullReason(cell, language));
    }
}

// A member of a row: a column (shown, or JSON's own) and the row's cell of it. A key "a/"
// (nothing after the slash) holds no member: it makes the object a, empty when no member
// "a/b" is written.
struct Member {
    const Column *column;
    const Cell *cell;

    bool opensObject() const { return !column->key.empty() && column->key.back() == '/'; }
    bool written() const { return !column->key.empty() && (!cell->blank() || opensObject()); }
    bool hasValue() const {
        return column->kind == ColumnKind::Label || cell->value || cell->upper || opensObject();
    }
};

// The row's members in JSON's order: each shown column, and before shown column c the JSON
// columns placed there.
std::vector<Member> members(const Table &t, const Row &row) {
    std::vector<Member> out;
    out.reserve(t.columns.size() + t.jsonColumns.size());
    for (std::size_t c = 0; c <= t.columns.size(); ++c) {
        for (std::size_t j = 0; j < t.jsonColumns.size() && j < row.jsonCells.size(); ++j) {
            if (t.jsonColumns[j].before == c) {
                out.push_back({&t.jsonColumns[j].column, &row.jsonCells[j]});
            }
        }
        if (c < t.columns.size()) {
            out.push_back({&t.columns[c], &row.cells[c]});
        }
    }
    return out;
}

// The member `name` for `m`: its cell, or a list column's items as an array.
void member(JsonWriter &w, std::string_view name, const Member &m, Language language) {
    if (!m.column->list) {
        cellMember(w, name, *m.cell, m.column->kind, language);
        return;
    }
    w.key(name);
    w.beginArray();
    for (const Cell &item : m.cell->items) {
        cellValue(w, item, m.column->kind);
    }
    w.endArray();
}

// The members of `row`: its ids, then each keyed cell that is not blank. The cells of keys
// "a/b", "a/c" are the members b and c of an object a, which comes where the first of them
// would; it is null with "a_reason" when none of its values is defined (a test that does not
// exist for the row).
void rowMembers(JsonWriter &w, const Table &t, const Row &row, Language language) {
    for (const auto &[key, id] : row.ids) {
        w.key(key);
        w.integer(id);
    }
    const std::vector<Member> all = members(t, row);
    std::vector<bool> written(all.size(), false);
    for (std::size_t m = 0; m < all.size(); ++m) {
        if (written[m] || !all[m].written()) {
            continue;
        }
        const std::string_view key = all[m].column->key;
        const std::size_t slash = key.find('/');
        if (slash == std::string_view::npos) {
            member(w, key, all[m], language);
            continue;
        }
        const std::string_view object = key.substr(0, slash + 1); // "a/"
        std::vector<std::size_t> inner;
        bool defined = false;
        std::vector<std::string_view> reasons;
        for (std::size_t n = m; n < all.size(); ++n) {
            if (all[n].written() && all[n].column->key.starts_with(object)) {
                inner.push_back(n);
                written[n] = true;
                defined = defined || all[n].hasValue();
                const std::string_view reason = nullReason(*all[n].cell, language);
                if (!reason.empty() &&
                    std::find(reasons.begin(), reasons.end(), reason) == reasons.end()) {
                    reasons.push_back(reason);
                }
            }
        }
        w.key(object.substr(0, slash));
        if (!defined) {
            w.null();
            std::string joined;
            for (const std::string_view reason : reasons) {
                joined += joined.empty() ? "" : words::kListSeparator.in(language);
                joined += reason;
            }
            reasonMember(w, object.substr(0, slash), joined);
            continue;
        }
        w.beginObject();
        for (const std::size_t n : inner) {
            if (!all[n].opensObject()) {
                member(w, all[n].column->key.substr(object.size()), all[n], language);
            }
        }
        w.endObject();
    }
}

// `row` as an object, or null (with the reason under `name` when it has one) where it does
// not exist.
void rowObject(JsonWriter &w, const Table &t, const Row &row, std::string_view name,
               Language language) {
    if (!row.absentReason.empty()) {
        w.null();
        reasonMember(w, name, row.absentReason);
        return;
    }
    w.beginObject();
    rowMembers(w, t, row, language);
    w.endObject();
}

// When a table that is there has no value to give (rows whose every number is not defined,
// or that do not exist), the distinct reasons in reading order, joined; otherwise "".
std::string reasonForNoValue(const Table &t, Language language) {
    std::vector<std::string_view> reasons;
    const auto add = [&reasons](std::string_view reason) {
        if (!reason.empty() && std::find(reasons.begin(), reasons.end(), reason) == reasons.end()) {
            reasons.push_back(reason);
        }
    };
    for (const Row &row : t.rows) {
        if (!row.absentReason.empty()) {
            add(row.absentReason);
            continue;
        }
        for (std::size_t c = 0; c < t.columns.size(); ++c) {
            if (t.columns[c].key.empty() || t.columns[c].kind == ColumnKind::Label) {
                continue;
            }
            const Cell &cell = row.cells[c];
            if (cell.value || cell.upper) {
                return {};
            }
            add(cell.reason);
        }
    }
    std::string joined;
    for (const std::string_view reason : reasons) {
        joined += joined.empty() ? "" : words::kListSeparator.in(language);
        joined += reason;
    }
    return joined;
}

// The rows of several tables that share one member (its name and parent) as one array: the
// given tables' rows in order, and after the array the tables left out, each by its title with
// its reason ("<name>_reason"); null with their reasons when none of them has a value.
void tableGroup(JsonWriter &w, const std::vector<const Table *> &group, Language language) {
    const std::string &name =
        group.front()->jsonMember.empty() ? group.front()->id : group.front()->jsonMember;
    std::string leftOut;
    bool anyValue = false;
    for (const Table *t : group) {
        const std::string reason = t->absent() ? t->absentReason : reasonForNoValue(*t, language);
        if (reason.empty()) {
            anyValue = true;
        }
        if (t->absent() || !reason.empty()) {
            leftOut += leftOut.empty() ? "" : words::kListSeparator.in(language);
            leftOut += t->title + ": " + reason;
        }
    }
    w.key(name);
    if (!anyValue) {
        w.null();
        reasonMember(w, name, leftOut);
        return;
    }
    w.beginArray();
    for (const Table *t : group) {
        if (!t->absent() && reasonForNoValue(*t, language).empty()) {
            for (const Row &row : t->rows) {
                rowObject(w, *t, row, {}, language);
            }
        }
    }
    w.endArray();
    reasonMember(w, name, leftOut);
}

// Whether `a` and `b` are written as one member: arrays of rows of one name in one parent.
bool sameMember(const Table &a, const Table &b) {
    const auto name = [](const Table &t) { return t.jsonMember.empty() ? t.id : t.jsonMember; };
    return a.json == JsonShape::ArrayOfRows && b.json == JsonShape::ArrayOfRows &&
           a.jsonParent == b.jsonParent && name(a) == name(b);
}

void table(JsonWriter &w, const Table &t, Language language) {
    if (t.json == JsonShape::None) {
        return; // its numbers are another table's members
    }
    const std::string &name = t.jsonMember.empty() ? t.id : t.jsonMember;
    const std::string reason = t.absent() ? t.absentReason : reasonForNoValue(t, language);
    if (!reason.empty()) {
        w.key(name);
        w.null();
        reasonMember(w, name, reason);
        return;
    }
    switch (t.json) {
    case JsonShape::Members:
        if (!t.rows.empty() && t.rows.front().absentReason.empty()) {
            rowMembers(w, t, t.rows.front(), language);
        }
        return;
    case JsonShape::OneRow:
        w.key(name);
        if (t.rows.empty()) {
            w.null();
        } else {
            rowObject(w, t, t.rows.front(), name, language);
        }
        return;
    case JsonShape::ObjectOfRows:
        w.key(name);
        w.beginObject();
        for (const Row &row : t.rows) {
            w.key(row.key);
            rowObject(w, t, row, row.key, language);
        }
        w.endObject();
        return;
    case JsonShape::ValuePerRow:
        w.key(name);
        w.beginObject();
        for (const Row &row : t.rows) {
            bool first = true;
            for (std::size_t c = 0; c < t.columns.size(); ++c) {
                const Column &column = t.columns[c];
                if (column.key.empty()) {
                    continue;
                }
                if (first) {
                    cellMember(w, row.key, row.cells[c], column.kind, language);
                    first = false;
                } else if (!row.cells[c].blank()) {
                    cellMember(w, row.key + "_" + column.key, row.cells[c], column.kind, language);
                }
            }
        }
        w.endObject();
        return;
    case JsonShape::None:
        return;
    case JsonShape::ArrayOfRows:
        break;
    }
    w.key(name);
    w.beginArray();
    for (const Row &row : t.rows) {
        rowObject(w, t, row, {}, language);
    }
    w.endArray();
}

} // namespace

std::string renderJson(const SummaryModel &model) {
    std::string out;
    JsonWriter w(out);
    w.beginObject();
    w.key("subjects");
    w.integer(model.subjects);
    w.key("conditions");
    w.integer(model.conditions);
    w.key("excluded_subjects");
    w.integer(model.excludedSubjects);
    w.key("ci_level");
    number(w, model.ciLevel);
    // A table with a jsonParent goes into that object, which comes where its first table
    // would, holding all of them in their order; tables of one member make one array where the
    // first of them would be.
    std::vector<bool> written(model.tables.size(), false);
    const auto member = [&](std::size_t i) {
        std::vector<const Table *> group{&model.tables[i]};
        for (std::size_t j = i + 1; j < model.tables.size(); ++j) {
            if (!written[j] && sameMember(model.tables[i], model.tables[j])) {
                group.push_back(&model.tables[j]);
                written[j] = true;
            }
        }
        written[i] = true;
        if (group.size() == 1) {
            table(w, model.tables[i], model.language);
        } else {
            tableGroup(w, group, model.language);
        }
    };
    for (std::size_t i = 0; i < model.tables.size(); ++i) {
        const Table &t = model.tables[i];
        if (written[i]) {
            continue;
        }
        if (t.jsonParent.empty()) {
            member(i);
            continue;
        }
        w.key(t.jsonParent);
        w.beginObject();
        for (std::size_t j = i; j < model.tables.size(); ++j) {
            if (!written[j] && model.tables[j].jsonParent == t.jsonParent) {
                member(j);
            }
        }
        w.endObject();
    }
    w.endObject();
    out += '\n';
    return out;
}

} // namespace rmanova
