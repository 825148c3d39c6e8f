/*
 * Turns the parsed command line of the power command into a PowerRequest, which runPower then
 * carries out. powerRequestFor reads what all requests share, then hands over to withinEffect for
 * a factorial design or to oneWayEffect for a plain number of conditions. The fields left empty
 * matter as much as the filled ones, since runPower chooses the calculation by whether within,
 * effect and n are set. Every refusal is a UsageError thrown at the first problem. One table,
 * kOptions, serves both for registering the options and for telling power's options from those of
 * other commands.
 */
#include "cli/power_options.h"

#include "cli/shown_text.h"
#include "cli/usage_error.h"
#include "statistics/design/within_option.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <utility>

namespace rmanova {
namespace {

const QString kConditions = QStringLiteral("conditions");
const QString kConvention = QStringLiteral("convention");
const QString kF = QStringLiteral("f");
const QString kEta2 = QStringLiteral("eta2");
const QString kEta2p = QStringLiteral("eta2p");
const QString kRho = QStringLiteral("rho");
const QString kEpsilon = QStringLiteral("epsilon");
const QString kAlpha = QStringLiteral("alpha");
const QString kPower = QStringLiteral("power");
const QString kN = QStringLiteral("n");
const QString kEffect = QStringLiteral("effect");
const QString kMeans = QStringLiteral("means");
const QString kSd = QStringLiteral("sd");
// summary's, which power reads too
const QString kWithin = QStringLiteral("within");
const QString kFormat = QStringLiteral("format");
const QString kJson = QStringLiteral("json");

// Each option with the name its value has in Qt's usage. An option added here is registered and
// recognised as power's in one step, but the array's size has to grow with it. --within, --format
// and --json are absent because they are shared with summary; optionNotForPower names them itself.
const std::array<std::pair<QString, QString>, 13> kOptions{{
    {kConditions, QStringLiteral("M")},
    {kConvention, QStringLiteral("C")},
    {kF, QStringLiteral("F")},
    {kEta2, QStringLiteral("E")},
    {kEta2p, QStringLiteral("E")},
    {kRho, QStringLiteral("R")},
    {kEpsilon, QStringLiteral("E")},
    {kAlpha, QStringLiteral("A")},
    {kPower, QStringLiteral("P")},
    {kN, QStringLiteral("N")},
    {kEffect, QStringLiteral("EFFECT")},
    {kMeans, QStringLiteral("MEANS")},
    {kSd, QStringLiteral("S")},
}};

/// %1 the option, %2 the value as given.
constexpr Word kBadNumber{"%1 には数を指定してください: \"%2\"", "%1 takes a number: \"%2\""};
constexpr Word kBadInteger{"%1 には整数を指定してください: \"%2\"",
                           "%1 takes a whole number: \"%2\""};
constexpr Word kBadConvention{
    "--convention には population, partial, spss のどれかを指定してください: \"%1\"",
    "--convention takes population, partial or spss: \"%1\""};
constexpr Word kFAndEta2{"--f と --eta2 は同時に指定できません",
                         "--f and --eta2 cannot be given together"};
constexpr Word kNoEffect{
    "効果量を指定してください (population: --f か --eta2、partial と spss: --eta2p)",
    "give the effect size (population: --f or --eta2; partial and spss: --eta2p)"};
constexpr Word kEffectSolved{
    "--n と --power を両方指定すると検出できる最小の効果量を求めるので、効果量は指定できません",
    "with both --n and --power the smallest detectable effect is solved for: the effect size "
    "cannot be given"};
constexpr Word kNoQuestion{"--power か --n (または両方) を指定してください",
                           "give --power, --n or both"};
constexpr Word kNoConditions{"--conditions M (または --within) を指定してください",
                             "give --conditions M (or --within)"};
constexpr Word kConditionsAndWithin{"--conditions と --within は同時に指定できません",
                                    "--conditions and --within cannot be given together"};
/// %1 the option.
constexpr Word kWithinOnly{"%1 は --within の効果にだけ使えます", "%1 goes with --within only"};
/// %1 the option missing.
constexpr Word kWithinNeeds{"--within の効果には %1 も指定してください",
                            "a --within effect needs %1 too"};
constexpr Word kWithinPopulation{
    "--within の効果は population の定義で計算します (--means と --sd から)",
    "a --within effect takes the population convention (from --means and --sd)"};
/// %1 the option.
constexpr Word kWithinEffectSize{
    "--within の効果量は --means と --sd から求めるので %1 は指定できません",
    "a --within effect's size comes from --means and --sd: %1 cannot be given"};
constexpr Word kWithinDetectable{"--within の効果には --n か --power の一方を指定してください",
                                 "a --within effect takes --n or --power, not both"};
/// %1 the factor's name.
constexpr Word kUnknownFactor{"--effect の要因 \"%1\" は --within にありません",
                              "the factor \"%1\" of --effect is not one of --within"};
/// %1 the format's name.
constexpr Word kPowerFormat{"power の出力の形式は text か json です: \"%1\"",
                            "power writes text or json: \"%1\""};

// With the -- in front, because the messages here, apart from those that spell an option out,
// expect it as part of %1.
std::string optionName(const QString &name) { return "--" + name.toStdString(); }

// Checks only the form of the value, not whether it suits the option.
long double number(const QCommandLineParser &parser, const QString &name) {
    const std::string s = parser.value(name).trimmed().toStdString();
    long double v = 0;
    // from_chars ignores the locale, so the decimal symbol is always a point. It stops at the
    // first character it cannot use, hence the comparison of `end`: "0,5" stops at the comma and
    // is refused instead of being read as 0. It also accepts "inf" and "nan", which isfinite turns
    // away.
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || error != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) {
        throw UsageError(fillIn(kBadNumber, {optionName(name), shownText(s)}));
    }
    return v;
}

// Keeps "not given" apart from any number, so that the caller can add a default or leave the field
// empty.
std::optional<long double> numberIfGiven(const QCommandLineParser &parser, const QString &name) {
    return parser.isSet(name) ? std::optional(number(parser, name)) : std::nullopt;
}

int integer(const QCommandLineParser &parser, const QString &name) {
    const std::string s = parser.value(name).trimmed().toStdString();
    int v = 0;
    // "12.5" and "1e2" leave characters unread and are refused rather than cut to 12 and 1. A
    // value too large for int sets `error` and is refused as well.
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || error != std::errc() || end != s.data() + s.size()) {
        throw UsageError(fillIn(kBadInteger, {optionName(name), shownText(s)}));
    }
    return v;
}

power::Convention convention(const QCommandLineParser &parser) {
    if (!parser.isSet(kConvention)) {
        return power::Convention::Population;
    }
    const QString name = parser.value(kConvention);
    // The names are compared with their case, unlike the choices of the input options.
    for (const auto &[id, c] :
         {std::pair{power::words::kPopulationId, power::Convention::Population},
          std::pair{power::words::kPartialId, power::Convention::Partial},
          std::pair{power::words::kSpssId, power::Convention::Spss}}) {
        if (name == QLatin1String(id)) {
            return c;
        }
    }
    throw UsageError(fillIn(kBadConvention, {shownText(name.toStdString())}));
}

OutputFormat powerFormat(const QCommandLineParser &parser) {
    if (!parser.isSet(kFormat)) {
        // --json alone is a short form of --format json.
        return parser.isSet(kJson) ? OutputFormat::Json : OutputFormat::Text;
    }
    const std::string name = parser.value(kFormat).toStdString();
    const std::optional<OutputFormat> format = outputFormatNamed(name);
    // Three refusals share one message: an unknown name, a format that exists but that power does
    // not write, and --json together with --format text. --json with --format json agrees and
    // passes.
    if (!format || (*format != OutputFormat::Text && *format != OutputFormat::Json) ||
        (parser.isSet(kJson) && *format != OutputFormat::Json)) {
        throw UsageError(fillIn(kPowerFormat, {shownText(name)}));
    }
    return *format;
}

// The one-way design's effect size: one of --f, --eta2 and --eta2p, unless it is solved for.
void oneWayEffect(const QCommandLineParser &parser, PowerRequest &r) {
    if (parser.isSet(kF) && parser.isSet(kEta2)) {
        throw UsageError(kFAndEta2);
    }
    // Relies on powerRequestFor having stored the convention, n and power already.
    const bool population = r.assumptions.convention == power::Convention::Population;
    std::optional<power::EffectSize> given;
    for (const auto &[name, measure] :
         {std::pair{kF, power::Measure::F}, std::pair{kEta2, power::Measure::EtaSquared},
          std::pair{kEta2p, power::Measure::PartialEtaSquared}}) {
        if (!parser.isSet(name)) {
            continue;
        }
        // True when convention and measure do not belong together: population goes with f and η²,
        // the other two conventions with partial η². For partial with --f it compares false with
        // true and throws; for population with --f it compares true with true and passes. As --f
        // with --eta2 was refused above, at most one option gets past this point and `given` is
        // not overwritten.
        if (population != (measure != power::Measure::PartialEtaSquared)) {
            throw UsageError(population ? power::words::kWrongMeasurePopulation
                                        : power::words::kWrongMeasurePartial);
        }
        given = power::EffectSize{measure, number(parser, name)};
    }
    // With both n and power the effect is the unknown. r.effect stays empty, and that is how
    // runPower knows to call detectableEffectFor.
    if (r.n && r.power) {
        if (given) {
            throw UsageError(kEffectSolved);
        }
        // The answer comes in a measure of the chosen convention: η² for population, partial η²
        // for the others.
        r.solvedMeasure =
            population ? power::Measure::EtaSquared : power::Measure::PartialEtaSquared;
        return;
    }
    if (!given) {
        throw UsageError(kNoEffect);
    }
    r.effect = given;
}

// Cuts at every separator and strips spaces, not tabs, from both ends of each part. Empty parts
// are kept, so "1,,2" gives "1", "" and "2", and a trailing separator gives a last empty part; the
// callers can then refuse a gap instead of skipping it.
std::vector<std::string> split(const std::string &text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        // When no separator is left, end is npos and the length reaches far past the text; substr
        // cuts it to what remains.
        std::string part = text.substr(start, end - start);
        const std::size_t first = part.find_first_not_of(' ');
        const std::size_t last = part.find_last_not_of(' ');
        parts.push_back(first == std::string::npos ? "" : part.substr(first, last - first + 1));
        if (end == std::string::npos) {
            return parts;
        }
        start = end + 1;
    }
}

// Expects format, n, power and the assumptions to be in `r` already. Contradicting options are
// refused before missing ones, and both before any value is parsed.
void withinEffect(const QCommandLineParser &parser, PowerRequest &r) {
    if (parser.isSet(kConditions)) {
        throw UsageError(kConditionsAndWithin);
    }
    if (r.assumptions.convention != power::Convention::Population) {
        throw UsageError(kWithinPopulation);
    }
    for (const QString &name : {kF, kEta2, kEta2p}) {
        if (parser.isSet(name)) {
            throw UsageError(fillIn(kWithinEffectSize, {optionName(name)}));
        }
    }
    for (const QString &name : {kEffect, kMeans, kSd, kRho}) {
        if (!parser.isSet(name)) {
            throw UsageError(fillIn(kWithinNeeds, {optionName(name)}));
        }
    }
    // powerRequestFor has refused the case with neither, so after this exactly one of n and power
    // is set, and runPower decides by n alone.
    if (r.n && r.power) {
        throw UsageError(kWithinDetectable);
    }
    std::vector<design::WithinFactor> factors;
    try {
        factors = design::parseWithinOption(parser.value(kWithin).toStdString());
    } catch (const design::DesignError &e) {
        // Passes the parser's own message on, so a badly written --within ends as a usage error
        // like all others here.
        throw UsageError(e.message());
    }
    power::WithinEffectAssumptions w;
    std::string designText;
    for (const design::WithinFactor &f : factors) {
        // One level count per factor, in the order of --within; w.factors below holds positions in
        // this same list. Two factors with 2 and 3 levels give {2, 3} and the shown text "2 × 3".
        w.levels.push_back(static_cast<int>(f.levels.size()));
        designText += (designText.empty() ? "" : " × ") + std::to_string(f.levels.size());
    }
    std::string effectText;
    // The effect is given by factor names but calculated by positions counted from 0: with the
    // factors A, B and C, A:C becomes {0, 2} and is shown as "A × C". The names have to match
    // exactly, case included.
    for (const std::string &name : split(parser.value(kEffect).toStdString(), ':')) {
        const auto found = std::find_if(factors.begin(), factors.end(),
                                        [&name](const auto &f) { return f.name == name; });
        if (found == factors.end()) {
            throw UsageError(fillIn(kUnknownFactor, {shownText(name)}));
        }
        w.factors.push_back(static_cast<int>(found - factors.begin()));
        effectText += (effectText.empty() ? "" : " × ") + name;
    }
    // The comma separates the means, so it cannot serve as a decimal symbol: "1,5" is read as the
    // two means 1 and 5. Their order is kept, with the last factor varying fastest.
    for (const std::string &mean : split(parser.value(kMeans).toStdString(), ',')) {
        long double v = 0;
        const auto [end, error] = std::from_chars(mean.data(), mean.data() + mean.size(), v);
        if (mean.empty() || error != std::errc() || end != mean.data() + mean.size()) {
            throw UsageError(fillIn(kBadNumber, {optionName(kMeans), shownText(mean)}));
        }
        w.means.push_back(v);
    }
    w.sd = number(parser, kSd);
    w.rho = number(parser, kRho);
    // On this path runPower passes only `within` to the calculation, so ε and α have to be copied
    // into it from the shared assumptions.
    w.epsilon = r.assumptions.epsilon;
    w.alpha = r.assumptions.alpha;
    // Copies sd and the means for the report, and therefore has to stay before the move below,
    // which empties `w`.
    r.withinShown = {effectText, designText, w.sd, w.means};
    r.within = std::move(w);
}

} // namespace

// The defaults in both texts repeat those set in convention and powerRequestFor and have to change
// together with them.
const Word kPowerOptionsHelp{
    "\n"
    "power のオプション (検定力と被験者数):\n"
    "  --conditions M          条件の数\n"
    "  --convention C          効果量の定義: population (既定、母集団の効果量と相関 ρ)、\n"
    "                          partial (分散分析が報告する偏 η²)、spss (偏 η²、非心度に N − 1)\n"
    "  --f F, --eta2 E         population の効果量: 条件の母平均の f か η²\n"
    "  --eta2p E               partial と spss の効果量: 偏 η²\n"
    "  --rho R                 反復測定間の相関 (population と --within)\n"
    "  --epsilon E             球面性の ε (既定 1)\n"
    "  --alpha A               有意水準 (既定 0.05)\n"
    "  --power P               目標の検定力: 必要な最小の被験者数を求める\n"
    "  --n N                   被験者数: 検定力を求める (--power と両方で検出できる最小の効果量)\n"
    "  --within FACTORS --effect A:B --means M1,M2,... --sd S\n"
    "                          要因計画の被験者内効果: セルの平均 (最後の要因が最も速く変わる順)\n"
    "                          と共通の標準偏差から\n"
    "  --format text|json      出力の形式\n",
    "\n"
    "Options of power (power and sample size):\n"
    "  --conditions M          the number of conditions\n"
    "  --convention C          the effect size's convention: population (default; the effect in\n"
    "                          the population and the correlation ρ), partial (partial η² as an\n"
    "                          ANOVA reports it), spss (partial η², N − 1 in the noncentrality)\n"
    "  --f F, --eta2 E         population's effect size: f or η² of the condition means\n"
    "  --eta2p E               partial's and spss's effect size: partial η²\n"
    "  --rho R                 the correlation among the repeated measures (population, --within)\n"
    "  --epsilon E             sphericity's ε (default 1)\n"
    "  --alpha A               the significance level (default 0.05)\n"
    "  --power P               the power wanted: the smallest number of subjects\n"
    "  --n N                   the subjects: the power (with --power: the smallest detectable\n"
    "                          effect)\n"
    "  --within FACTORS --effect A:B --means M1,M2,... --sd S\n"
    "                          a within effect of a factorial design: from the cell means (the\n"
    "                          last factor varying fastest) and a common standard deviation\n"
    "  --format text|json      the output's format\n"};

void addPowerOptions(QCommandLineParser &parser) {
    for (const auto &[name, value] : kOptions) {
        parser.addOption(QCommandLineOption(name, name, value));
    }
}

std::optional<std::string> givenPowerOption(const QCommandLineParser &parser) {
    // Goes through the table in its own order, so with several options given the result need not
    // be the first on the command line.
    for (const auto &[name, value] : kOptions) {
        if (parser.isSet(name)) {
            return optionName(name);
        }
    }
    return std::nullopt;
}

std::optional<std::string> optionNotForPower(const QCommandLineParser &parser) {
    // optionNames lists only the options that were given, so the first foreign one is returned and
    // nullopt means that all of them suit power. An option that power shares with other commands
    // has to be added to the condition below, or power would count it as foreign.
    for (const QString &name : parser.optionNames()) {
        const bool powers =
            std::any_of(kOptions.begin(), kOptions.end(),
                        [&name](const auto &option) { return option.first == name; });
        if (!powers && name != kWithin && name != kFormat && name != kJson &&
            name != QLatin1String("language")) {
            return optionName(name);
        }
    }
    return std::nullopt;
}

PowerRequest powerRequestFor(const QCommandLineParser &parser, Language language) {
    PowerRequest r;
    r.language = language;
    r.format = powerFormat(parser);
    // n and power come first because the check below and both effect functions depend on which of
    // them is set.
    if (parser.isSet(kN)) {
        r.n = integer(parser, kN);
    }
    r.power = numberIfGiven(parser, kPower);
    if (!r.n && !r.power) {
        throw UsageError(kNoQuestion);
    }
    r.assumptions.convention = convention(parser);
    r.assumptions.epsilon = numberIfGiven(parser, kEpsilon).value_or(1);
    // The L suffix keeps the default at long double precision; a plain 0.05 would carry the
    // rounding of a double.
    r.assumptions.alpha = numberIfGiven(parser, kAlpha).value_or(0.05L);
    // Returns early, so r.assumptions.conditions is not set from the command line for a factorial
    // design: its size comes from the levels of --within.
    if (parser.isSet(kWithin)) {
        withinEffect(parser, r);
        return r;
    }
    // Refused rather than ignored, since someone who gives cell means without --within would
    // otherwise get an answer that does not use them.
    for (const QString &name : {kEffect, kMeans, kSd}) {
        if (parser.isSet(name)) {
            throw UsageError(fillIn(kWithinOnly, {optionName(name)}));
        }
    }
    if (!parser.isSet(kConditions)) {
        throw UsageError(kNoConditions);
    }
    r.assumptions.conditions = integer(parser, kConditions);
    // Stays empty when not given, so that the calculation can tell a missing correlation from one
    // of 0.
    r.assumptions.rho = numberIfGiven(parser, kRho);
    oneWayEffect(parser, r);
    return r;
}

} // namespace rmanova
