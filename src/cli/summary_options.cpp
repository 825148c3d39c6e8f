#include "cli/summary_options.h"

#include "cli/shown_text.h"
#include "cli/usage_error.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <array>
#include <charconv>
#include <utility>

namespace rmanova {
namespace {

const QString kFormat = QStringLiteral("format");
const QString kJson = QStringLiteral("json");
const QString kMissing = QStringLiteral("missing");
const QString kExcludeIncomplete = QStringLiteral("exclude-incomplete");
const QString kCiLevel = QStringLiteral("ci-level");
// Not only summary's: the messages of every command follow it.
const QString kLanguage = QStringLiteral("language");

// Every option above, in the order a refusal looks for them, with the name of its value
// (none: a switch).
const std::array<std::pair<QString, QString>, 5> kOptions{{
    {kFormat, QStringLiteral("FORMAT")},
    {kJson, {}},
    {kMissing, QStringLiteral("HOW")},
    {kExcludeIncomplete, {}},
    {kCiLevel, QStringLiteral("L")},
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

// The languages by their codes, the default first.
constexpr std::array<Language, 2> kLanguages{Language::Japanese, Language::English};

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
    "  --language ja|en        表とメッセージの言語: ja 日本語 (既定)、en 英語 (report と\n"
    "                          convert ではメッセージだけ)\n";

void addSummaryOptions(QCommandLineParser &parser) {
    for (const auto &[name, value] : kOptions) {
        parser.addOption(QCommandLineOption(name, name, value));
    }
    parser.addOption(QCommandLineOption(kLanguage, kLanguage, QStringLiteral("LANG")));
}

Language languageFor(const QCommandLineParser &parser) {
    if (!parser.isSet(kLanguage)) {
        return Language::Japanese;
    }
    const QString code = parser.value(kLanguage).toLower();
    for (const Language language : kLanguages) {
        if (code == QLatin1String(languageCode(language))) {
            return language;
        }
    }
    // in both languages, since neither is known
    throw UsageError("--language には ja か en を指定してください / --language takes ja or en: \"" +
                     shownText(parser.value(kLanguage).toStdString()) + "\"");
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
    options.language = languageFor(parser);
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
