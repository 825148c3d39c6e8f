/*
 * Runs the four follow-up analyses in turn on one finished analysis and gathers their results,
 * with the adjustment the simple effects really got and a note on it.
 */
#include "statistics/design/design_follow_up.h"

#include "statistics/design/design_texts.h"

namespace rmanova::design {

FollowUps followUps(const DesignAnalysis &analysis, const CheckedDesign &design,
                    const FollowUpOptions &options, const CancelCheck &cancelled) {
    FollowUps out;
    out.ciLevel = analysis.ciLevel;
    out.marginalMeans = marginalMeans(analysis, design);
    // marginalMeans and postHocComparisons take no cancel check, so a cancellation during either
    // is noticed once it returns.
    throwIfCancelled(cancelled);
    out.postHoc = postHocComparisons(analysis, design, options.error, options.adjust);
    throwIfCancelled(cancelled);
    // The post hoc tables got options.adjust unchanged; with adjustSimpleEffects false this gives
    // none even if holm was chosen.
    out.simpleAdjust =
        options.adjustSimpleEffects
            ? (options.adjust == Adjustment::tukey ? Adjustment::sidak : options.adjust)
            : Adjustment::none;
    switch (out.simpleAdjust) {
    case Adjustment::none:
        out.simpleNote = texts::kSimpleNotAdjusted;
        break;
    case Adjustment::sidak:
        // simpleAdjust is sidak whether requested or substituted, so the requested option picks
        // the wording.
        out.simpleNote = options.adjust == Adjustment::tukey
                             ? Message(texts::kSimpleSidakForTukey)
                             : fillIn(texts::kSimpleAdjusted, {texts::kSidakName});
        break;
    case Adjustment::holm:
        out.simpleNote = fillIn(texts::kSimpleAdjusted, {texts::kHolmName});
        break;
    case Adjustment::bonferroni:
        out.simpleNote = fillIn(texts::kSimpleAdjusted, {texts::kBonferroniName});
        break;
    case Adjustment::tukey:
        break; // became Sidak's above
    }
    out.simpleEffects = simpleEffects(analysis, design, out.simpleAdjust, cancelled);
    out.multivariate = multivariateTests(analysis, design);
    return out;
}

} // namespace rmanova::design
