#include "cli/summary_options.h"

#include "cli/shown_text.h"
#include "cli/usage_error.h"
#include "statistics/design/follow_up_options.h"
#include "statistics/design/within_option.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>
#include <vector>

namespace rmanova {
namespace {

const QString kFormat = QStringLiteral("format");
const QString kJson = QStringLiteral("json");
const QString kMissing = QStringLiteral("missing");
const QString kExcludeIncomplete = QStringLiteral("exclude-incomplete");
const QString kCiLevel = QStringLiteral("ci-level");
const QString kWithin = QStringLiteral("within");
const QString kObserved = QStringLiteral("observed");
const QString kError = QStringLiteral("error");
const QString kAdjust = QStringLiteral("adjust");
const QString kCorrection = QStringLiteral("correction");

// Every option above, in the order a refusal looks for them, with the name of its value
// (none: a switch).
const std::array<std::pair<QString, QString>, 10> kOptions{{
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
}};

// --correction NAME and what it means.
constexpr std::array<std::pair<const char *, ShownCorrection>, 3> kCorrectionChoices{{
    {"none", ShownCorrection::None},
    {"gg", ShownCorrection::GreenhouseGeisser},
    {"hf", ShownCorrection::HuynhFeldt},
}};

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
        return excludeIncomplete ? BlankCells::LeaveOutSubject : BlankCells::Fail;
    }
    const QString &name = names.back();
    if (names.count(name) != names.size()) {
        throw UsageError("--missing に違う値を 2 つ以上指定することはできません");
    }
    for (const auto &[choice, blanks] : kMissingChoices) {
        if (name != QLatin1String(choice)) {
            continue;
        }
        if (excludeIncomplete && blanks != BlankCells::LeaveOutSubject) {
            throw UsageError("--exclude-incomplete と --missing " + std::string(choice) +
                             " は同時に指定できません");
        }
        return blanks;
    }
    throw UsageError("--missing には mixed か listwise を指定してください: \"" +
                     shownText(name.toStdString()) + "\"");
}

// --ci-level L: a number strictly between 0 and 1, written in full ("0.9", not "90%").
long double ciLevel(const QCommandLineParser &parser) {
    if (!parser.isSet(kCiLevel)) {
        return kDefaultCiLevel;
    }
    const std::string s = parser.value(kCiLevel).toStdString();
    long double level = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), level);
    if (s.empty() || error != std::errc() || end != s.data() + s.size() || !validCiLevel(level)) {
        throw UsageError("--ci-level には 0 と 1 の間の数を指定してください (例: 0.9): \"" +
                         shownText(s) + "\"");
    }
    return level;
}

// --within "角度=0,4,8;騒音=なし,あり" or "A=3;B=2" (within_option.h), once, or again only
// with the same text.
std::vector<design::WithinFactor> withinFactors(const QCommandLineParser &parser) {
    const QStringList texts = parser.values(kWithin);
    if (texts.isEmpty()) {
        return {};
    }
    if (texts.count(texts.back()) != texts.size()) {
        throw UsageError("--within に違う値を 2 つ以上指定することはできません");
    }
    try {
        return design::parseWithinOption(texts.back().toStdString());
    } catch (const design::DesignError &e) {
        throw UsageError(e.what());
    }
}

// The one value of the option `name`, given once or again only with the same value; nullopt
// when it is not given.
std::optional<std::string> singleValue(const QCommandLineParser &parser, const QString &name) {
    const QStringList values = parser.values(name);
    if (values.isEmpty()) {
        return std::nullopt;
    }
    if (values.count(values.back()) != values.size()) {
        throw UsageError("--" + name.toStdString() +
                         " に違う値を 2 つ以上指定することはできません");
    }
    return values.back().toStdString();
}

// --error separate|pooled and --adjust holm|bonferroni|tukey|none, in the words the design's
// follow-up tests read (follow_up_options.h).
std::optional<design::ErrorTerm> followUpError(const QCommandLineParser &parser) {
    const std::optional<std::string> word = singleValue(parser, kError);
    if (!word) {
        return std::nullopt;
    }
    try {
        return design::parseErrorTerm(*word);
    } catch (const design::DesignError &e) {
        throw UsageError(e.what());
    }
}

std::optional<design::Adjustment> adjustment(const QCommandLineParser &parser) {
    const std::optional<std::string> word = singleValue(parser, kAdjust);
    if (!word) {
        return std::nullopt;
    }
    try {
        return design::parseAdjustment(*word);
    } catch (const design::DesignError &e) {
        throw UsageError(e.what());
    }
}

// --correction none|gg|hf.
std::optional<ShownCorrection> correction(const QCommandLineParser &parser) {
    const std::optional<std::string> word = singleValue(parser, kCorrection);
    if (!word) {
        return std::nullopt;
    }
    for (const auto &[choice, shown] : kCorrectionChoices) {
        if (*word == choice) {
            return shown;
        }
    }
    throw UsageError("--correction は none、gg、hf のいずれかで指定してください (「" +
                     shownText(*word) + "」は使えません)");
}

// --observed FACTOR, as often as there are such factors; the names are checked against the
// design's between factors once the file is read.
std::vector<std::string> observedFactors(const QCommandLineParser &parser) {
    std::vector<std::string> names;
    for (const QString &name : parser.values(kObserved)) {
        const std::string utf8 = name.toStdString();
        if (std::find(names.begin(), names.end(), utf8) == names.end()) {
            names.push_back(utf8);
        }
    }
    return names;
}

} // namespace

const char *const kSummaryOptionsHelp =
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
    "                          (--error、--adjust、--correction は要因計画のときだけ使える)\n";

void addSummaryOptions(QCommandLineParser &parser) {
    for (const auto &[name, value] : kOptions) {
        parser.addOption(QCommandLineOption(name, name, value));
    }
}

std::optional<std::string> givenSummaryOption(const QCommandLineParser &parser) {
    for (const auto &[name, value] : kOptions) {
        if (parser.isSet(name)) {
            return "--" + name.toStdString();
        }
    }
    return std::nullopt;
}

SummaryOptions summaryOptionsFor(const QCommandLineParser &parser, char decimalSeparator) {
    SummaryOptions options;
    options.decimalSeparator = decimalSeparator;
    options.blanks = blankCells(parser);
    options.ciLevel = ciLevel(parser);
    options.within = withinFactors(parser);
    options.observed = observedFactors(parser);
    options.followUpError = followUpError(parser);
    options.adjust = adjustment(parser);
    options.correction = correction(parser);
    return options;
}

OutputFormat summaryFormatFor(const QCommandLineParser &parser) {
    // --format NAME, or --json (its synonym for json); both only when they agree.
    const bool json = parser.isSet(kJson);
    if (!parser.isSet(kFormat)) {
        return json ? OutputFormat::Json : OutputFormat::Text;
    }
    const std::string name = parser.value(kFormat).toStdString();
    const std::optional<OutputFormat> format = outputFormatNamed(name);
    if (!format) {
        throw UsageError("--format には " + outputFormatNames() +
                         " のどれかを指定してください: \"" + name + "\"");
    }
    if (json && *format != OutputFormat::Json) {
        throw UsageError("--json と --format " + name + " は同時に指定できません");
    }
    return *format;
}

} // namespace rmanova
