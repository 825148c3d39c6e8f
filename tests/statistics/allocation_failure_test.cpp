// Running out of memory anywhere in the analysis or its outputs: each allocation in turn fails,
// and the summary, the model and every renderer must give up with std::bad_alloc and nothing
// else, or give the same output as without the failure. Under the sanitizers this also shows
// that nothing leaks on the way out.
#include "statistics/render/summary_render.h"
#include "statistics/summary/summary.h"
#include "statistics/summary/summary_design.h"
#include "statistics/tables/summary_model.h"
#include "support/allocation_failure.h"
#include "support/matrix.h"
#include "worksheet/sheet_builder.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace rmanova {
namespace {

using test_support::forEachAllocationFailure;
using test_support::matrix;

constexpr long double kMissing = std::numeric_limits<long double>::quiet_NaN();

// Six subjects under four conditions, with ties within and between subjects, so that the rank
// tests take their tie corrections.
DataMatrix completeData() {
    return matrix(
        {{3, 5, 5, 9}, {2, 4, 6, 6}, {4, 4, 7, 8}, {1, 3, 2, 5}, {5, 6, 8, 12}, {2, 2, 3, 4}});
}

// The same with two values missing: the mixed model's data.
DataMatrix dataWithMissingValues() {
    DataMatrix x = completeData();
    x.values[1] = kMissing;
    x.values[14] = kMissing;
    return x;
}

const std::vector<std::string> kLabels = {"pre", "1 week", "1 month", "6 months"};

// What a summary says, through the text renderer; made with allocations paused, so that only
// the operation's own can fail.
std::string fingerprint(const Summary &summary) {
    const test_support::AllocationsPaused paused;
    return renderText(summaryModel(summary));
}

// Data sets that take the analysis down its paths of numbers that are not defined: no
// residual variance, two subjects, two conditions, a condition without variance, every subject
// ranking the conditions alike, one subject, one condition, magnitudes beyond a double's range
// and squares at the top of the extended range.
std::vector<DataMatrix> unusualData() {
    return {
        matrix({{1, 2, 3}, {2, 3, 4}, {5, 6, 7}, {4, 5, 6}}),
        matrix({{1, 2, 4}, {3, 3, 9}}),
        matrix({{1, 2}, {3, 5}, {2, 2}, {4, 9}}),
        matrix({{1, 5, 2}, {3, 5, 3}, {2, 5, 7}, {4, 5, 1}}),
        matrix({{1, 2, 3, 4}, {1, 5, 6, 9}, {0, 1, 2, 8}}),
        matrix({{1, 2, 4}}),
        matrix({{1}, {2}, {4}}),
        matrix({{1e1000L, 2e1000L, 4e1000L}, {2e1000L, 2e1000L, 5e1000L}, {0, 1e1000L, 3e1000L}}),
        matrix({{5e2465L, -5e2465L}, {-5e2465L, 5e2465L}, {5e2465L, 5e2465L}})};
}

// What the analysis of `x` says, or the reason it gives none.
std::string analysisOf(const DataMatrix &x, bool mixed) {
    try {
        const std::vector<std::string> labels = x.k == 4 ? kLabels : std::vector<std::string>{};
        return fingerprint(mixed ? summariseWithMixedModel(x, labels) : summarise(x, labels));
    } catch (const AnalysisUnavailable &e) {
        return e.what();
    }
}

TEST(AllocationFailure, TheAnalysisGivesUpWithBadAllocOrGivesTheSameSummary) {
    std::vector<DataMatrix> data = unusualData();
    data.insert(data.begin(), completeData());
    for (std::size_t i = 0; i < data.size(); ++i) {
        SCOPED_TRACE("data set " + std::to_string(i));
        const auto analyse = [&] { return analysisOf(data[i], false); };
        forEachAllocationFailure(analyse, analyse());
    }
}

TEST(AllocationFailure, TheMixedModelGivesUpWithBadAllocOrGivesTheSameSummary) {
    // Two values missing; then a subject without any value and one with a single value.
    DataMatrix withEmptySubject =
        matrix({{1, 2, 4}, {kMissing, kMissing, kMissing}, {3, kMissing, 5}, {2, 4, 4}, {5, 5, 9}});
    for (const DataMatrix &x : {dataWithMissingValues(), withEmptySubject}) {
        const auto analyse = [&] { return analysisOf(x, true); };
        forEachAllocationFailure(analyse, analyse());
    }
}

TEST(AllocationFailure, ReadingTheWorksheetGivesUpWithBadAllocOrReadsTheSame) {
    const Worksheet sheet = test_support::makeSheet(
        {"a", "b", "c"}, {{"1", "2", "4"}, {"2", " ", "5"}, {"3", "3", "7"}, {"4", "6", "6"}});
    for (const bool mixed : {false, true}) {
        SCOPED_TRACE(mixed ? "mixed model" : "listwise");
        SummaryOptions options;
        options.blanks = mixed ? BlankCells::Missing : BlankCells::LeaveOutSubject;
        const auto analyse = [&] { return fingerprint(*summarise(sheet, options).summary); };
        forEachAllocationFailure(analyse, analyse());
    }
}

// A 2 x 2 design over completeData's conditions, its subjects in two groups of unequal sizes.
Summary designSummary() {
    design::Design d{{{"A", {"a1", "a2"}}, {"B", {"b1", "b2"}}},
                     {design::betweenFactorFromLabels("G", {"x", "y", "x", "x", "y", "x"}, true)}};
    return summariseDesign(completeData(), design::checkDesign(std::move(d), 6, 4), kLabels);
}

TEST(AllocationFailure, TheDesignGivesUpWithBadAllocOrGivesTheSameSummary) {
    // --within with a group column, one subject left out with its group
    const Worksheet sheet = test_support::makeSheet({"a", "b", "c", "d"}, {{"1", "2", "4", "3"},
                                                                           {"2", " ", "5", "1"},
                                                                           {"3", "3", "7", "2"},
                                                                           {"4", "6", "6", "5"},
                                                                           {"2", "2", "3", "3"},
                                                                           {"5", "4", "6", "8"}});
    SummaryOptions options;
    options.blanks = BlankCells::LeaveOutSubject;
    options.within = {{"A", {"1", "2"}}, {"B", {"1", "2"}}};
    options.observed = {"G"};
    design::Design file;
    file.between = {design::betweenFactorFromLabels("G", {"x", "y", "y", "x", "y", "x"})};
    const auto analyse = [&] {
        return fingerprint(*summarise(readSummaryInput(sheet, options, file), options).summary);
    };
    forEachAllocationFailure(analyse, analyse());
    // the design's mixed model beside the analysis of the subjects without the blank cell
    options.blanks = BlankCells::Missing;
    forEachAllocationFailure(analyse, analyse());
}

TEST(AllocationFailure, TheModelAndEveryOutputGiveUpWithBadAllocOrAreTheSame) {
    // Complete data, a mixed model, and one subject: values and tables not defined, each with
    // its reason, and a label in Shift-JIS (前) with a line break.
    for (const Summary &summary :
         {summarise(completeData(), kLabels), summariseWithMixedModel(dataWithMissingValues()),
          summarise(unusualData()[5], {"\x91\x4f\n", "b", "c"}), designSummary()}) {
        const SummaryModel m = summaryModel(summary);
        for (const OutputFormat format :
             {OutputFormat::Text, OutputFormat::Html, OutputFormat::Markdown, OutputFormat::Latex,
              OutputFormat::Csv, OutputFormat::Json}) {
            SCOPED_TRACE(outputFormatSuffix(format));
            const auto output = [&] { return render(m, format); };
            forEachAllocationFailure(output, output());
        }
        const auto sentences = [&] { return renderSentencesText(m) + renderSentencesHtml(m); };
        forEachAllocationFailure(sentences, sentences());
    }
}

TEST(AllocationFailure, TheModelGivesUpWithBadAllocOrIsTheSame) {
    // The model of complete data, of a mixed model, and of data whose tests are not defined.
    const DataMatrix withEmptySubject =
        matrix({{1, 2, 4}, {kMissing, kMissing, kMissing}, {3, kMissing, 5}, {2, 4, 4}});
    for (const Summary &summary :
         {summarise(completeData(), kLabels), summariseWithMixedModel(dataWithMissingValues()),
          summariseWithMixedModel(withEmptySubject), summarise(unusualData()[0]),
          designSummary()}) {
        const auto model = [&] {
            const SummaryModel m = summaryModel(summary);
            const test_support::AllocationsPaused paused;
            return renderText(m);
        };
        forEachAllocationFailure(model, model());
    }
}

} // namespace
} // namespace rmanova
