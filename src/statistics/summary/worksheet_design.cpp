/*
 * Checks and maintains a factorial design against a worksheet, and translates it into the form the
 * summary takes. The worksheet overload of the fit check first names the conditions' factor from
 * the labels, then hands over to the overload that takes counts, where a refusal thrown by
 * checkDesign becomes a returned message. Row edits change the design in place, and a subject
 * inserted without a level is reported by the next fit check. No state is kept between calls: all
 * of it is in the arguments.
 */
#include "statistics/summary/worksheet_design.h"

#include "statistics/design/design_texts.h"
#include "worksheet/worksheet.h"

#include <algorithm>
#include <string>
#include <utility>

namespace rmanova {

std::optional<Message> designMisfit(const design::Design &design, std::int32_t subjects,
                                    std::int32_t conditions) {
    // A subject added since is named as such, before checkDesign's count of levels.
    for (const design::BetweenFactor &f : design.between) {
        for (std::size_t i = 0; i < f.levelOf.size(); ++i) {
            if (f.levelOf[i] == kNoLevel) {
                // Subjects are counted from 1 in the message: index 2 is reported as subject 3.
                // Only the first gap is reported, going factor by factor.
                return fillIn(worksheet_design_words::kSubjectWithoutLevel,
                              {std::to_string(i + 1), f.name});
            }
        }
    }
    try {
        design::Design copy{design.within, design.between};
        if (copy.within.empty()) { // the conditions as one factor, as the summary makes it
            design::WithinFactor conditionsFactor{design::texts::kConditionsFactor.ja, {}};
            for (std::int32_t j = 1; j <= conditions; ++j) {
                conditionsFactor.levels.push_back(std::to_string(j));
            }
            copy.within.push_back(std::move(conditionsFactor));
        }
        design::checkDesign(std::move(copy), subjects, conditions);
    } catch (const design::DesignError &e) {
        // Only a DesignError becomes a reason; any other exception passes through to the caller.
        return e.message();
    }
    return std::nullopt;
}

design::Design explicitDesign(const design::Design &design,
                              const std::vector<std::string> &labels) {
    design::Design out{design.within, design.between};
    if (out.within.empty()) {
        design::WithinFactor conditions{design::texts::kConditionsFactor.ja, {}};
        for (std::size_t j = 0; j < labels.size(); ++j) {
            conditions.levels.push_back(
                conditionNameOf(labels[j], static_cast<std::int32_t>(j + 1)));
        }
        out.within.push_back(std::move(conditions));
    }
    return out;
}

std::optional<Message> designMisfit(const design::Design &design, const Worksheet &sheet) {
    std::vector<std::string> labels;
    // Labels are read only here because explicitDesign ignores them once the design has a within
    // factor.
    if (design.within.empty()) {
        for (std::int32_t j = 1; j <= sheet.conditionCount(); ++j) {
            labels.emplace_back(sheet.Cells(j, 1));
        }
    }
    return designMisfit(explicitDesign(design, labels), sheet.subjectCount(),
                        sheet.conditionCount());
}

void insertSubject(design::Design &design, std::size_t at) {
    for (design::BetweenFactor &f : design.between) {
        // Equality is allowed, so a subject can be appended: {0, 1} with at = 2 becomes {0, 1,
        // -1}. A position further on leaves the factor unchanged.
        if (at <= f.levelOf.size()) {
            f.levelOf.insert(f.levelOf.begin() + static_cast<std::ptrdiff_t>(at), kNoLevel);
        }
    }
}

void eraseSubject(design::Design &design, std::size_t at) {
    for (design::BetweenFactor &f : design.between) {
        // Strict, unlike the insertion, since there is no element at the end to erase.
        if (at < f.levelOf.size()) {
            f.levelOf.erase(f.levelOf.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
}

bool sameDesign(const design::Design &a, const design::Design &b) {
    const auto sameWithin = [](const design::WithinFactor &x, const design::WithinFactor &y) {
        return x.name == y.name && x.levels == y.levels;
    };
    const auto sameBetween = [](const design::BetweenFactor &x, const design::BetweenFactor &y) {
        return x.name == y.name && x.levels == y.levels && x.levelOf == y.levelOf &&
               x.observed == y.observed;
    };
    // Order counts, and lists of different lengths compare unequal.
    return std::equal(a.within.begin(), a.within.end(), b.within.begin(), b.within.end(),
                      sameWithin) &&
           std::equal(a.between.begin(), a.between.end(), b.between.begin(), b.between.end(),
                      sameBetween);
}

void applyDesign(const design::Design &design, SummaryOptions &options,
                 design::Design &fileDesign) {
    options.within = design.within;
    // Cleared first, so names from an earlier design do not pile up.
    options.observed.clear();
    fileDesign.within.clear();
    fileDesign.between.clear();
    for (const design::BetweenFactor &f : design.between) {
        if (f.observed) {
            options.observed.push_back(f.name);
        }
        // The flag is false because the measured factors travel by name in options.observed.
        fileDesign.between.push_back({f.name, f.levels, f.levelOf, false});
    }
}

SummaryReading summariseWithDesign(const Worksheet &sheet, SummaryOptions options,
                                   const design::Design &design) {
    design::Design fileDesign;
    // Must precede the reading, which takes both results; options is a copy, so the caller's stays
    // unchanged.
    applyDesign(design, options, fileDesign);
    return summarise(readSummaryInput(sheet, options, std::move(fileDesign)), options);
}

} // namespace rmanova
