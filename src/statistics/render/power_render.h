// The outputs of a power analysis (`rmanova power`): its lines as text, and one JSON object for
// programs.
//
// Text (UTF-8, LF): the title, the answer and the inputs as two columns aligned by display
// width, what the convention means, and the sentence for a preregistration indented.
//
// JSON, one compact object (json_writer.h) whose members are only ever added to:
//   {"convention": "population" | "partial" | "spss", "n", "power", "lambda", "df1", "df2",
//    "alpha", "epsilon", "rho": number | null (null where the convention takes no ρ),
//    "effect_size": {"name": "f" | "eta2" | "eta2p", "value"},
//    "curve": [{"n", "power"}, ...]}
// n the subjects (asked or found), power the power with n, effect_size the effect as given or
// as solved for, curve the power against N from 2 to max(2n, 20) (noncentral_power.h).
#pragma once

#include "language/bilingual.h"
#include "statistics/tables/power_report.h"

#include <string>

namespace rmanova {

std::string powerText(const PowerReport &report, Language language);

std::string powerJson(const PowerReport &report);

} // namespace rmanova
