/*
 * Declares the options of the summary analysis to Qt's command-line parser and turns the parsed
 * values into a SummaryOptions and an OutputFormat. The option names and the table built from them
 * serve both the registration and the search for an option that another command refuses.
 * addSummaryOptions has to run before the arguments are parsed, and the reading functions after
 * it. Each reading function takes one option, or a pair that must agree, and reports a wrong or
 * contradictory value as a UsageError; errors of the design parsers are turned into that type too.
 * Nothing is kept between calls: the parser holds all the state.
 */
#include "cli/summary_options.h"

#include "cli/shown_text.h"
#include "cli/usage_error.h"
#include "statistics/bayes/one_way_bayes_factor.h"
#include "statistics/design/follow_up_options.h"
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
#include <vector>

namespace rmanova {
namespace {

// These names must stay above kOptions, which copies them. Objects of one source file that are
// initialised at run time are initialised in the order of their definitions, so a name moved below
// the table would be copied before it exists.
const QString kFormat = QStringLiteral("format");
const QString kJson = QStringLiteral("json");
const QString kMissing = QStringLiteral("missing");
const QString kExcludeIncomplete = QStringLiteral("exclude-incomplete");
const QString kCiLevel = QStringLiteral("ci-level");
// Not only summary's: the messages of every command follow it.
const QString kLanguage = QStringLiteral("language");
const QString kWithin = QStringLiteral("within");
const QString kObserved = QStringLiteral("observed");
const QString kError = QStringLiteral("error");
const QString kAdjust = QStringLiteral("adjust");
const QString kCorrection = QStringLiteral("correction");
const QString kBayesFactor = QStringLiteral("bayes-factor");
const QString kRScale = QStringLiteral("r-scale");

// Every option above, in the order a refusal looks for them, with the name of its value
// (none: a switch).
const std::array<std::pair<QString, QString>, 12> kOptions{{
    {kFormat, QStringLiteral("FORMAT")},
    {kJson, {}},
    {kMissing, QStringLiteral("HOW")},
    {kExcludeIncomplete, {}},
    {kCiLevel, QStringLiteral("L")},
    {kWithin, QStringLiteral("FACTORS")},
    {kObserved, QStringLiteral("FACTOR")},
    {kError, QStringLiteral("TERM")},
    {kAdjust, QStringLiteral("METHOD")},
    {kCorrection, QStringLiteral("CORRECTION")},
    {kBayesFactor, {}},
    {kRScale, QStringLiteral("R")},
}};

// --correction NAME and what it means.
constexpr std::array<std::pair<const char *, ShownCorrection>, 3> kCorrectionChoices{{
    {"none", ShownCorrection::None},
    {"gg", ShownCorrection::GreenhouseGeisser},
    {"hf", ShownCorrection::HuynhFeldt},
}};

// The messages of a wrong value. %1 the value as given.
constexpr Word kMissingTwice{"--missing に違う値を 2 つ以上指定することはできません",
                             "--missing cannot be given two different values"};
/// %1 the --missing value.
constexpr Word kMissingAndExclude{"--exclude-incomplete と --missing %1 は同時に指定できません",
                                  "--exclude-incomplete and --missing %1 cannot be given together"};
constexpr Word kBadMissing{"--missing には mixed か listwise を指定してください: \"%1\"",
                           "--missing takes mixed or listwise: \"%1\""};
constexpr Word kBadCiLevel{"--ci-level には 0 と 1 の間の数を指定してください (例: 0.9): \"%1\"",
                           "--ci-level takes a number between 0 and 1 (for example 0.9): \"%1\""};
/// %1 the formats' names, %2 the value.
constexpr Word kBadFormat{"--format には %1 のどれかを指定してください: \"%2\"",
                          "--format takes one of %1: \"%2\""};
/// %1 the --format value.
constexpr Word kWithinTwice{"--within に違う値を 2 つ以上指定することはできません",
                            "--within cannot be given two different values"};
constexpr Word kBadRScale{"--r-scale には正の数を指定してください (例: 0.707): \"%1\"",
                          "--r-scale takes a positive number (for example 0.707): \"%1\""};
constexpr Word kRScaleAlone{"--r-scale は --bayes-factor と一緒に指定してください",
                            "--r-scale goes with --bayes-factor"};
// %1 the --format value, by then known to name a format, since summaryFormatFor looks it up before
// it compares it with --json.
constexpr Word kJsonAndFormat{"--json と --format %1 は同時に指定できません",
                              "--json and --format %1 cannot be given together"};
/// %1 the option (--error, --adjust, --correction).
constexpr Word kOptionTwice{"%1 に違う値を 2 つ以上指定することはできません",
                            "%1 cannot be given two different values"};
constexpr Word kBadCorrection{
    "--correction は none、gg、hf のいずれかで指定してください (「%1」は使えません)",
    "--correction takes none, gg or hf (not “%1”)"};

// --missing NAME and what it means.
constexpr std::array<std::pair<const char *, BlankCells>, 2> kMissingChoices{{
    {"listwise", BlankCells::LeaveOutSubject},
    {"mixed", BlankCells::Missing},
}};

// --missing mixed|listwise, or --exclude-incomplete (the same as listwise); both only when
// they agree. Neither: a blank cell is not a number.
BlankCells blankCells(const QCommandLineParser &parser) {
    const bool excludeIncomplete = parser.isSet(kExcludeIncomplete);
    const QStringList names = parser.values(kMissing);
    if (names.isEmpty()) {
        // Without --missing the switch alone decides, so the two spellings of listwise meet in one
        // BlankCells value and later code need not know which was given.
        return excludeIncomplete ? BlankCells::LeaveOutSubject : BlankCells::Fail;
    }
    const QString &name = names.back();
    // A repeated option passes only when every value equals the last one: "mixed" twice counts 2
    // of 2, while "listwise" then "mixed" counts 1 of 2 and is refused. This runs before the name
    // is looked up, so two different unknown names are reported as a contradiction.
    if (names.count(name) != names.size()) {
        throw UsageError(kMissingTwice);
    }
    for (const auto &[choice, blanks] : kMissingChoices) {
        if (name != QLatin1String(choice)) {
            continue;
        }
        // --exclude-incomplete with --missing listwise asks for the same thing twice and passes;
        // with --missing mixed it would both drop and keep the subjects with blanks.
        if (excludeIncomplete && blanks != BlankCells::LeaveOutSubject) {
            throw UsageError(fillIn(kMissingAndExclude, {choice}));
        }
        return blanks;
    }
    // Reached when no choice matched. The comparison is exact, so "Mixed" and an empty value end
    // here too.
    throw UsageError(fillIn(kBadMissing, {shownText(name.toStdString())}));
}

// --ci-level L: a number strictly between 0 and 1, written in full ("0.9", not "90%").
long double ciLevel(const QCommandLineParser &parser) {
    if (!parser.isSet(kCiLevel)) {
        return kDefaultCiLevel;
    }
    const std::string s = parser.value(kCiLevel).toStdString();
    long double level = 0;
    // from_chars ignores the locale, so the decimal point is "." whatever the worksheet's
    // separator is, and it skips no leading space or "+". It stops at the first character it
    // cannot use without reporting an error, hence the test of `end` below: "0.9x" yields 0.9 but
    // stops one character early and is refused.
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), level);
    if (s.empty() || error != std::errc() || end != s.data() + s.size() || !validCiLevel(level)) {
        throw UsageError(fillIn(kBadCiLevel, {shownText(s)}));
    }
    return level;
}

// --bayes-factor, with the prior scale --r-scale R (a positive number; 0.5 unless given).
std::optional<long double> bayesFactorScale(const QCommandLineParser &parser) {
    if (!parser.isSet(kBayesFactor)) {
        // A scale without the Bayes factor would have no effect on the output, so it is refused
        // instead of being silently dropped.
        if (parser.isSet(kRScale)) {
            throw UsageError(kRScaleAlone);
        }
        return std::nullopt;
    }
    if (!parser.isSet(kRScale)) {
        // --bayes-factor alone still has to return a value: nullopt means that no Bayes factor was
        // asked for, not that the scale is the default.
        return bayes::kMediumScale;
    }
    const std::string s = parser.value(kRScale).toStdString();
    long double r = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), r);
    // Written as !(r > 0) and not r <= 0 so that NaN, which from_chars accepts as "nan", is
    // refused as well: every comparison with NaN is false. "inf" passes that test and is caught by
    // isfinite. A number too large for long double, such as 1e9999, sets `error`.
    if (s.empty() || error != std::errc() || end != s.data() + s.size() || !(r > 0) ||
        !std::isfinite(r)) {
        throw UsageError(fillIn(kBadRScale, {shownText(s)}));
    }
    return r;
}

// The languages by their codes, the default first.
constexpr std::array<Language, 2> kLanguages{Language::Japanese, Language::English};

// --within "角度=0,4,8;騒音=なし,あり" or "A=3;B=2" (within_option.h), once, or again only
// with the same text.
std::vector<design::WithinFactor> withinFactors(const QCommandLineParser &parser) {
    const QStringList texts = parser.values(kWithin);
    if (texts.isEmpty()) {
        // An empty list stands for "no --within given".
        return {};
    }
    // The texts are compared as typed, before parsing, so "A=3;B=2" and "A=3; B=2" count as two
    // different values whatever they would parse to.
    if (texts.count(texts.back()) != texts.size()) {
        throw UsageError(kWithinTwice);
    }
    try {
        return design::parseWithinOption(texts.back().toStdString());
    } catch (const design::DesignError &e) {
        // The design code has its own exception type. It is rethrown as UsageError, keeping its
        // message, so that a malformed factor list is reported like any other wrong option value.
        throw UsageError(e.message());
    }
}

// The one value of the option `name`, given once or again only with the same value; nullopt
// when it is not given.
std::optional<std::string> singleValue(const QCommandLineParser &parser, const QString &name) {
    const QStringList values = parser.values(name);
    if (values.isEmpty()) {
        return std::nullopt;
    }
    // Same rule as for --missing: "--error pooled --error pooled" gives "pooled", while "--error
    // separate --error pooled" throws with "--error" filled in for %1. The value itself is not
    // checked here; that is left to the caller.
    if (values.count(values.back()) != values.size()) {
        throw UsageError(fillIn(kOptionTwice, {"--" + name.toStdString()}));
    }
    return values.back().toStdString();
}

// --error separate|pooled and --adjust holm|bonferroni|tukey|none, in the words the design's
// follow-up tests read (follow_up_options.h).
std::optional<design::ErrorTerm> followUpError(const QCommandLineParser &parser) {
    const std::optional<std::string> word = singleValue(parser, kError);
    if (!word) {
        // The default is not filled in here: nullopt lets the analysis tell an omitted option from
        // one given with the default's word.
        return std::nullopt;
    }
    try {
        return design::parseErrorTerm(*word);
    } catch (const design::DesignError &e) {
        throw UsageError(e.message());
    }
}

// Omitting --adjust and giving "--adjust holm" are different requests, although holm is the
// default: as the help says, giving the option also adjusts the simple effects' p across levels.
// So the absence must reach the options as nullopt and not be replaced with Holm.
std::optional<design::Adjustment> adjustment(const QCommandLineParser &parser) {
    const std::optional<std::string> word = singleValue(parser, kAdjust);
    if (!word) {
        return std::nullopt;
    }
    try {
        return design::parseAdjustment(*word);
    } catch (const design::DesignError &e) {
        throw UsageError(e.message());
    }
}

// --correction none|gg|hf.
std::optional<ShownCorrection> correction(const QCommandLineParser &parser) {
    const std::optional<std::string> word = singleValue(parser, kCorrection);
    if (!word) {
        return std::nullopt;
    }
    for (const auto &[choice, shown] : kCorrectionChoices) {
        // An exact match: "gg" is found, "GG" falls through to the error. "none" returns
        // ShownCorrection::None, which stays distinct from the nullopt of an option not given.
        if (*word == choice) {
            return shown;
        }
    }
    throw UsageError(fillIn(kBadCorrection, {shownText(*word)}));
}

// --observed FACTOR, as often as there are such factors; the names are checked against the
// design's between factors once the file is read.
std::vector<std::string> observedFactors(const QCommandLineParser &parser) {
    std::vector<std::string> names;
    for (const QString &name : parser.values(kObserved)) {
        const std::string utf8 = name.toStdString();
        // A repeated name is harmless and kept once, at its first place: A, B, A gives A, B.
        // Unlike the single-valued options, different values here add up and are no contradiction.
        if (std::find(names.begin(), names.end(), utf8) == names.end()) {
            names.push_back(utf8);
        }
    }
    return names;
}

} // namespace

// The Japanese text comes first, then the English. Both are written by hand and nothing ties them
// to kOptions or to the defaults in the code, so a new option, choice or default has to be entered
// in both.
const Word kSummaryOptionsHelp{
    "\n"
    "summary のオプション:\n"
    "  --format FORMAT         出力の形式: text (既定), json, html, markdown, latex, csv\n"
    "  --json                  --format json と同じ\n"
    "  --missing mixed         空欄を欠測値とし、線形混合モデル (REML) で全被験者の値を分析する\n"
    "                          (ほかの表は空欄のない被験者で計算する)\n"
    "  --missing listwise      空欄のある被験者を除いて分析する\n"
    "  --exclude-incomplete    --missing listwise と同じ\n"
    "  --ci-level L            すべての信頼区間の信頼水準 (0 < L < 1、既定 0.95)\n"
    "  --within FACTORS        被験者内要因: \"角度=0,4,8;騒音=なし,あり\" (要因名=水準,…) か\n"
    "                          \"A=3;B=2\" (要因名=水準の数)。条件は水準の組み合わせで、最後の\n"
    "                          要因が最も速く変わる順。要因ごとの分散分析表になる\n"
    "  --observed FACTOR       被験者間要因 FACTOR を操作でなく測定した要因とする (一般化 η²)\n"
    "  --error TERM            要因計画の多重比較の誤差項: separate (既定、比較ごと) か pooled\n"
    "                          (効果の誤差項、誤差層にまたがる比較は Satterthwaite の df)\n"
    "  --adjust METHOD         要因計画の多重比較の p の調整: holm (既定), bonferroni, tukey,\n"
    "                          none。指定すると単純効果の p も水準間で調整する (tukey は Šidák)\n"
    "  --correction CORRECTION 要因計画の分散分析表の df と p: none (既定、補正なしと GG の\n"
    "                          列), gg (Greenhouse–Geisser), hf (Huynh–Feldt)\n"
    "                          (--error、--adjust、--correction は要因計画のときだけ使える)\n"
    "  --bayes-factor          条件の効果のベイズファクター (JZS 事前分布、数値積分) の表を加える\n"
    "                          (1 要因の分析だけ)\n"
    "  --r-scale R             ベイズファクターの条件の効果の事前分布の尺度 (既定 0.5)\n"
    "  --language ja|en        表とメッセージの言語: ja 日本語 (既定)、en 英語 (report と\n"
    "                          convert ではメッセージだけ)\n",
    "\n"
    "Options of summary:\n"
    "  --format FORMAT         the output's format: text (default), json, html, markdown, latex,\n"
    "                          csv\n"
    "  --json                  the same as --format json\n"
    "  --missing mixed         empty cells are missing values: a linear mixed model (REML) of\n"
    "                          every subject's values (the other tables from the subjects without\n"
    "                          an empty cell)\n"
    "  --missing listwise      leave out the subjects with an empty cell\n"
    "  --exclude-incomplete    the same as --missing listwise\n"
    "  --ci-level L            the level of every confidence interval (0 < L < 1, default 0.95)\n"
    "  --within FACTORS        within-subject factors: \"angle=0,4,8;noise=off,on\" "
    "(name=level,...)\n"
    "                          or \"A=3;B=2\" (name=number of levels). The conditions are the\n"
    "                          combinations of levels, the last factor varying fastest; an ANOVA\n"
    "                          table of the effects\n"
    "  --observed FACTOR       the between-subject factor FACTOR was measured, not manipulated\n"
    "                          (generalized η²)\n"
    "  --error TERM            the error term of a design's post hoc comparisons: separate\n"
    "                          (default, each comparison's own) or pooled (the effect's; for a\n"
    "                          comparison across error strata, Satterthwaite's df)\n"
    "  --adjust METHOD         the p adjustment of a design's post hoc comparisons: holm\n"
    "                          (default), bonferroni, tukey, none; when given, the simple\n"
    "                          effects' p are adjusted across levels too (tukey: Šidák)\n"
    "  --correction CORRECTION the df and p of a design's ANOVA table: none (default, the\n"
    "                          uncorrected and the GG columns), gg (Greenhouse–Geisser), hf\n"
    "                          (Huynh–Feldt)\n"
    "                          (--error, --adjust and --correction only with a factorial design)\n"
    "  --bayes-factor          add the table of the condition effect's Bayes factor (JZS priors,\n"
    "                          by numerical integration; one-way analyses only)\n"
    "  --r-scale R             the prior scale of the condition effect for the Bayes factor\n"
    "                          (default 0.5)\n"
    "  --language ja|en        the language of the tables and the messages: ja Japanese\n"
    "                          (default), en English (report and convert: the messages only)\n"};

// Must run before the parser processes the arguments, since Qt treats a name it has not been given
// as unknown. An empty value name from kOptions makes Qt register a switch that takes no value.
void addSummaryOptions(QCommandLineParser &parser) {
    for (const auto &[name, value] : kOptions) {
        parser.addOption(QCommandLineOption(name, name, value));
    }
    // Registered apart from kOptions because givenSummaryOption searches that table for options to
    // refuse, and --language must not be found there.
    parser.addOption(QCommandLineOption(kLanguage, kLanguage, QStringLiteral("LANG")));
}

// Can be called on its own, before the other options are read, so that their messages can already
// be in the right language.
Language languageFor(const QCommandLineParser &parser) {
    if (!parser.isSet(kLanguage)) {
        return Language::Japanese;
    }
    // Lower-cased for the comparison, so "EN" selects English. When the option is repeated,
    // value() gives the last one. The error below shows the value as typed, not this copy.
    const QString code = parser.value(kLanguage).toLower();
    for (const Language language : kLanguages) {
        if (code == QLatin1String(languageCode(language))) {
            return language;
        }
    }
    // in both languages, since neither is known
    static constexpr Word kBadLanguage{
        "--language には ja か en を指定してください / --language takes ja or en: \"%1\"",
        "--language takes ja or en: \"%1\""};
    throw UsageError(fillIn(kBadLanguage, {shownText(parser.value(kLanguage).toStdString())}));
}

// `allowed` holds names with their dashes, such as "--ci-level", because they are compared with
// the name built here. The result follows the table's order, not the command line's: for
// "--r-scale 1 --json" with nothing allowed it is "--json". An allowed option is skipped and the
// search goes on.
std::optional<std::string> givenSummaryOption(const QCommandLineParser &parser,
                                              std::initializer_list<std::string_view> allowed) {
    for (const auto &[name, value] : kOptions) {
        const std::string option = "--" + name.toStdString();
        if (parser.isSet(name) &&
            std::find(allowed.begin(), allowed.end(), option) == allowed.end()) {
            return option;
        }
    }
    return std::nullopt;
}

// The order of the calls decides which error is reported when several values are wrong, since the
// first throws: a bad --missing hides a bad --ci-level. Only the options themselves are checked
// here; what depends on the design or the file, such as the names in `observed`, is passed on as
// given. --format and --json are left to summaryFormatFor.
SummaryOptions summaryOptionsFor(const QCommandLineParser &parser, char decimalSeparator) {
    SummaryOptions options;
    options.decimalSeparator = decimalSeparator;
    options.blanks = blankCells(parser);
    options.ciLevel = ciLevel(parser);
    options.language = languageFor(parser);
    options.within = withinFactors(parser);
    options.observed = observedFactors(parser);
    options.followUpError = followUpError(parser);
    options.adjust = adjustment(parser);
    options.correction = correction(parser);
    options.bayesFactorScale = bayesFactorScale(parser);
    return options;
}

// Kept apart from summaryOptionsFor because the format concerns only how the result is written,
// not the analysis.
OutputFormat summaryFormatFor(const QCommandLineParser &parser) {
    // --format NAME, or --json (its synonym for json); both only when they agree.
    const bool json = parser.isSet(kJson);
    if (!parser.isSet(kFormat)) {
        return json ? OutputFormat::Json : OutputFormat::Text;
    }
    const std::string name = parser.value(kFormat).toStdString();
    const std::optional<OutputFormat> format = outputFormatNamed(name);
    if (!format) {
        // The list of accepted names comes from the same module as the lookup, so the message
        // needs no change when a format is added.
        throw UsageError(fillIn(kBadFormat, {outputFormatNames(), name}));
    }
    // "--json --format json" passes, "--json --format csv" is refused. Without this test the
    // switch would be ignored, since the value returned below comes from --format alone.
    if (json && *format != OutputFormat::Json) {
        throw UsageError(fillIn(kJsonAndFormat, {name}));
    }
    return *format;
}

} // namespace rmanova
