/*
 * Translates between the command line's words and the enumerators; parsing takes only the exact
 * word and throws on anything else.
 */
#include "statistics/design/follow_up_options.h"

#include "statistics/design/design.h"
#include "statistics/design/design_texts.h"

#include <string>

namespace rmanova::design {

ErrorTerm parseErrorTerm(std::string_view word) {
    if (word == "separate") {
        return ErrorTerm::separate;
    }
    if (word == "pooled") {
        return ErrorTerm::pooled;
    }
    throw DesignError(fillIn(texts::kUnknownErrorTerm, {word}));
}

Adjustment parseAdjustment(std::string_view word) {
    // Sidak is left out of this list, so its word is refused here although adjustmentWord can
    // write it. Comparing through adjustmentWord keeps one spelling for both directions.
    for (const Adjustment a :
         {Adjustment::holm, Adjustment::bonferroni, Adjustment::tukey, Adjustment::none}) {
        if (word == adjustmentWord(a)) {
            return a;
        }
    }
    throw DesignError(fillIn(texts::kUnknownAdjustment, {word}));
}

const char *errorTermWord(ErrorTerm error) {
    return error == ErrorTerm::separate ? "separate" : "pooled";
}

const char *adjustmentWord(Adjustment adjust) {
    switch (adjust) {
    case Adjustment::holm:
        return "holm";
    case Adjustment::bonferroni:
        return "bonferroni";
    case Adjustment::tukey:
        return "tukey";
    case Adjustment::sidak:
        return "sidak";
    // Leaving the switch here gives a value outside the enumerators the word none as well.
    case Adjustment::none:
        break;
    }
    return "none";
}

} // namespace rmanova::design
