// The summary as one JSON object, keys in a fixed order:
//   {"subjects", "conditions", "excluded_subjects",
//    "anova": {"subjects": {ss, df, ms}, "conditions": {ss, df, ms, F, p}, "residual": {...}},
//    "sphericity": {W, chi2, df, p} | null,
//    "corrections": {"greenhouse_geisser": {epsilon, df1, df2, p} | null, "huynh_feldt": ...},
//    "effect_sizes": {partial_eta_squared, generalized_eta_squared},
//    "descriptives": [{condition, label, n, mean, sd, se, ci95: [lo, hi]}, ...],
//    "pairwise": [{a, b, mean_difference, se, t, df, p, p_holm, p_bonferroni, ci95, cohens_dz}]
//                | null, "pairwise_reason": "..." (only beside a null: why the table is left out)}
// A value that is not defined is null. Numbers are written as doubles, in the shortest form
// that reads back to the same double (at most 17 significant digits); a value beyond the
// double range has no JSON number and is written as null. Labels are converted from
// Shift-JIS to UTF-8, bytes with no Shift-JIS meaning becoming U+FFFD.
#include "statistics/statistics.h"
#include "text/shift_jis.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace rmanova {
namespace {

using Json = nlohmann::ordered_json;

Json number(long double v) {
    const auto d = static_cast<double>(v);
    return std::isfinite(d) ? Json(d) : Json(nullptr);
}

Json number(const Value &v) { return v.defined() ? number(*v.value) : Json(nullptr); }

Json interval(const Value &low, const Value &high) {
    return Json::array({number(low), number(high)});
}

Json row(const AnovaRow &r) {
    Json j = Json::object();
    j["ss"] = number(r.ss);
    j["df"] = r.df;
    j["ms"] = number(r.ms);
    return j;
}

Json correction(const std::optional<Correction> &c) {
    if (!c) {
        return nullptr;
    }
    Json j = Json::object();
    j["epsilon"] = number(c->epsilon);
    j["df1"] = number(c->df1);
    j["df2"] = number(c->df2);
    j["p"] = number(c->p);
    return j;
}

} // namespace

std::string summaryJson(const Summary &s) {
    Json j = Json::object();
    j["subjects"] = s.subjects;
    j["conditions"] = s.conditions;
    j["excluded_subjects"] = s.excludedSubjects;

    Json anova = Json::object();
    anova["subjects"] = row(s.anova.subjects);
    Json conditions = row(s.anova.conditions);
    conditions["F"] = number(s.anova.F);
    conditions["p"] = number(s.anova.p);
    anova["conditions"] = std::move(conditions);
    anova["residual"] = row(s.anova.residual);
    j["anova"] = std::move(anova);

    if (s.sphericity) {
        Json m = Json::object();
        m["W"] = number(s.sphericity->W);
        m["chi2"] = number(s.sphericity->chi2);
        m["df"] = s.sphericity->df;
        m["p"] = number(s.sphericity->p);
        j["sphericity"] = std::move(m);
    } else {
        j["sphericity"] = nullptr;
    }

    Json corrections = Json::object();
    corrections["greenhouse_geisser"] = correction(s.greenhouseGeisser);
    corrections["huynh_feldt"] = correction(s.huynhFeldt);
    j["corrections"] = std::move(corrections);

    Json effects = Json::object();
    effects["partial_eta_squared"] = number(s.partialEtaSquared);
    effects["generalized_eta_squared"] = number(s.generalizedEtaSquared);
    j["effect_sizes"] = std::move(effects);

    Json descriptives = Json::array();
    for (const Descriptive &d : s.descriptives) {
        Json e = Json::object();
        e["condition"] = d.condition;
        e["label"] = shiftJisToUtf8(d.label);
        e["n"] = d.n;
        e["mean"] = number(d.mean);
        e["sd"] = number(d.sd);
        e["se"] = number(d.se);
        e["ci95"] = interval(d.ciLow, d.ciHigh);
        descriptives.push_back(std::move(e));
    }
    j["descriptives"] = std::move(descriptives);

    Json pairwise = Json::array();
    for (const PairwiseComparison &c : s.pairwise) {
        Json e = Json::object();
        e["a"] = c.a;
        e["b"] = c.b;
        e["mean_difference"] = number(c.meanDifference);
        e["se"] = number(c.se);
        e["t"] = number(c.t);
        e["df"] = c.df;
        e["p"] = number(c.p);
        e["p_holm"] = number(c.pHolm);
        e["p_bonferroni"] = number(c.pBonferroni);
        e["ci95"] = interval(c.ciLow, c.ciHigh);
        e["cohens_dz"] = number(c.cohensDz);
        pairwise.push_back(std::move(e));
    }
    if (s.pairwiseReason.empty()) {
        j["pairwise"] = std::move(pairwise);
    } else {
        j["pairwise"] = nullptr;
        j["pairwise_reason"] = s.pairwiseReason;
    }

    return j.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

} // namespace rmanova
