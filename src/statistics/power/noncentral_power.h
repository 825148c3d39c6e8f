// The power of the F test from its noncentrality, and the error every input check of the power
// analysis throws.
#pragma once

#include "statistics/power/power_words.h"

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

namespace rmanova::power {

/// An input out of range, with its message in both languages; what() is the Japanese one.
class InvalidPlan : public TranslatedError<std::invalid_argument> {
public:
    explicit InvalidPlan(Message message);
    /// The entry's text with %1, %2, ... replaced by `parts` in order.
    InvalidPlan(const Word &text, std::initializer_list<FillPart> parts);

    const std::string &japanese() const { return message().ja; }
    const std::string &english() const { return message().en; }
};

/// A number as a message shows it: up to 6 significant digits ("0.05", "1e-07", "33").
std::string messageNumber(long double x);

/// The power of the level-`alpha` F test with df1 and df2 degrees of freedom when the
/// statistic follows the noncentral F with noncentrality `lambda`:
/// P(F'(df1, df2, λ) > F_{1−α}(df1, df2)), the upper tail through Boost's complement (as R's
/// pf(qf(alpha, df1, df2, lower.tail = FALSE), df1, df2, ncp = lambda, lower.tail = FALSE)).
/// df1, df2 > 0, 0 < alpha < 1 and lambda >= 0 are the caller's to check (λ = 0 gives α); a
/// result Boost cannot give (a series that does not converge) throws InvalidPlan with
/// words::kNoPower.
long double fTestPower(long double lambda, long double df1, long double df2, long double alpha);

/// The λ whose power with df1, df2 and alpha is `target` (alpha < target < 1): bracketed by
/// doubling from 1 and solved by TOMS 748 to a relative width of 2^-52; throws InvalidPlan
/// with words::kNoDetectableEffect when no λ up to 10^9 reaches the target.
long double lambdaForPower(long double df1, long double df2, long double alpha, long double target);

struct PowerPoint {
    int n = 0;
    long double power = 0;
};

/// How λ and the degrees of freedom grow with the number of subjects N:
/// λ = slope · (N − offset) · ε, df1 = effectDf · ε, df2 = (N − 1) · effectDf · ε.
struct PowerModel {
    long double slope = 0;
    int offset = 0;
    long double effectDf = 1;
    long double epsilon = 1;
    long double alpha = 0.05;

    long double lambda(int n) const;
    long double df1() const { return effectDf * epsilon; }
    long double df2(int n) const;
    long double power(int n) const { return fTestPower(lambda(n), df1(), df2(n), alpha); }
};

/// The smallest N >= kMinSubjects whose power reaches `target` (the power grows with N:
/// doubling to a bracket, then bisection); throws InvalidPlan with words::kNoSampleSize when
/// kMaxSubjects does not reach it.
int smallestSampleSize(const PowerModel &model, long double target);

/// Power against N from kMinSubjects to max(2n, 20): at most about 100 points, evenly spaced,
/// always holding n itself, in increasing N.
std::vector<PowerPoint> powerCurve(const PowerModel &model, int n);

inline constexpr int kMinSubjects = 2;
/// The sample-size search gives up beyond this many subjects.
inline constexpr int kMaxSubjects = 10'000'000;
/// Most points of a power curve (one more when n falls between two).
inline constexpr int kCurvePoints = 101;

} // namespace rmanova::power
