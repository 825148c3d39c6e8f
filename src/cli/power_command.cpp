// `rmanova power`: the power, the sample size or the smallest detectable effect of a
// repeated-measures design, as text or JSON.
#include "cli/commands.h"
#include "cli/usage_error.h"
#include "statistics/render/power_render.h"

namespace rmanova {

void runPower(const PowerRequest &request) {
    PowerReport report;
    try {
        if (request.within) {
            power::WithinEffectResult w =
                request.n ? power::withinEffectPowerFor(*request.within, *request.n)
                          : power::withinEffectSampleSizeFor(*request.within, *request.power);
            report.result = std::move(w.power);
            report.withinEffect = request.withinShown;
        } else if (!request.effect) {
            report.result = power::detectableEffectFor(request.assumptions, request.solvedMeasure,
                                                       *request.n, *request.power);
        } else if (request.n) {
            report.result = power::powerFor(request.assumptions, *request.effect, *request.n);
        } else {
            report.result =
                power::sampleSizeFor(request.assumptions, *request.effect, *request.power);
        }
    } catch (const power::InvalidPlan &e) {
        // what was asked cannot be: the inputs' fault
        throw UsageError(e.message());
    }
    writeStandardOutput(request.format == OutputFormat::Json ? powerJson(report)
                                                             : powerText(report, request.language));
}

} // namespace rmanova
