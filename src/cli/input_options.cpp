#include "cli/input_options.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace rmanova {
namespace {

const QString kInputFormat = QStringLiteral("input-format");
const QString kLayout = QStringLiteral("layout");
const QString kSubject = QStringLiteral("subject");
const QString kNoSubject = QStringLiteral("no-subject");
const QString kCondition = QStringLiteral("condition");
const QString kValue = QStringLiteral("value");
const QString kConditionOrder = QStringLiteral("condition-order");
const QString kTrials = QStringLiteral("trials");
const QString kSheet = QStringLiteral("sheet");
const QString kDelimiter = QStringLiteral("delimiter");
const QString kEncoding = QStringLiteral("encoding");

std::string text(const QString &value) { return value.toUtf8().toStdString(); }

// The messages of a wrong value. %1 the option's name (without --), %2 the choices, %3 the value.
constexpr Word kBadChoice{"--%1 には %2 のどれかを指定してください: \"%3\"",
                          "--%1 takes one of %2: \"%3\""};
constexpr Word kNoColumn{"--%1 には列の名前か番号を指定してください",
                         "--%1 takes a column's name or number"};
/// %1 the value.
constexpr Word kBadDelimiter{
    "--delimiter には引用符以外の ASCII 文字 1 つか tab を指定してください: \"%1\"",
    "--delimiter takes one ASCII character other than a quote, or tab: \"%1\""};
/// %1 the option's name, %2 what it is for.
constexpr Word kOnlyFor{"--%1 は%2だけのオプションです", "--%1 is an option for %2 only"};
constexpr Word kForDataFiles{" CSV, TSV, .xlsx, .ods のファイル", "CSV, TSV, .xlsx and .ods files"};
constexpr Word kForSpreadsheets{" .xlsx と .ods のファイル", ".xlsx and .ods files"};
constexpr Word kForTextFiles{" CSV と TSV のファイル", "CSV and TSV files"};
constexpr Word kForLong{" --layout long のとき", "--layout long"};
constexpr Word kForWide{" --layout wide のとき", "--layout wide"};
constexpr Word kSubjectAndNoSubject{"--subject と --no-subject は一緒には指定できません",
                                    "--subject and --no-subject cannot be given together"};

// The value of --`option` among `choices` (compared without case), or nullopt when not given.
template <typename T, std::size_t N>
std::optional<T> choice(const QCommandLineParser &parser, const QString &option,
                        const std::array<std::pair<const char *, T>, N> &choices) {
    if (!parser.isSet(option)) {
        return std::nullopt;
    }
    const QString value = parser.value(option).toLower();
    std::string allowed;
    for (const auto &[name, meaning] : choices) {
        if (value == QLatin1String(name)) {
            return meaning;
        }
        allowed += (allowed.empty() ? "" : "|") + std::string(name);
    }
    throw InputOptionError(fillIn(kBadChoice, {text(option), allowed, text(parser.value(option))}));
}

ColumnChoice column(const QCommandLineParser &parser, const QString &option) {
    ColumnChoice chosen;
    if (parser.isSet(option)) {
        if (parser.value(option).isEmpty()) {
            throw InputOptionError(fillIn(kNoColumn, {text(option)}));
        }
        chosen.by = ColumnChoice::By::NameOrPosition;
        chosen.name = text(parser.value(option));
    }
    return chosen;
}

char delimiter(const QCommandLineParser &parser) {
    const QString value = parser.value(kDelimiter);
    if (value == QLatin1String("tab") || value == QLatin1String("\\t") ||
        value == QLatin1String("\t")) {
        return '\t';
    }
    if (value.size() != 1 || value[0].unicode() <= 0x20 || value[0].unicode() >= 0x7F ||
        value[0] == '"') {
        throw InputOptionError(fillIn(kBadDelimiter, {text(value)}));
    }
    return static_cast<char>(value[0].unicode());
}

// Refuses the options in `options` that are set, saying what they are for.
void refuseUnless(bool applies, const QCommandLineParser &parser,
                  std::initializer_list<QString> options, const Word &forWhat) {
    if (applies) {
        return;
    }
    for (const QString &option : options) {
        if (parser.isSet(option)) {
            throw InputOptionError(fillIn(kOnlyFor, {text(option), forWhat}));
        }
    }
}

} // namespace

const Word kInputOptionsHelp{
    "\n"
    "入力ファイル (WORKSHEET には CSV, TSV, .xlsx, .ods のファイルも指定できます):\n"
    "  --input-format worksheet|csv|tsv|xlsx|ods   ファイルの形式 (既定: 拡張子から)\n"
    "  --layout wide|long      wide: 1 行が 1 被験者、1 列が 1 条件、1 行目に条件のラベル (既定)\n"
    "                          long: 1 行が 1 観測値 (被験者、条件、値の列)\n"
    "  --subject COL           被験者の列 (既定: long は 1 列目。wide は 1 列目の見出しと値から\n"
    "                          判定)\n"
    "  --no-subject            wide: 被験者の列はない (1 列目も条件として読む)\n"
    "  --condition COL         long: 条件の列 (既定: 2 列目)\n"
    "  --value COL             long: 値の列 (既定: 3 列目)\n"
    "  --condition-order appearance|sorted   long: 条件の順序 (既定: 現れた順)\n"
    "  --trials refuse|mean    long: 同じ被験者・条件に値が複数あるとき: refuse 受け付けない\n"
    "                          (既定)、mean 平均する\n"
    "  --sheet NAME            .xlsx, .ods: シートの名前 (既定: 最初のシート)\n"
    "  --delimiter C           CSV, TSV: 区切り文字 (tab も可。既定: , ; tab から判定)\n"
    "  --encoding utf-8|shift-jis   CSV, TSV: 文字コード (既定: UTF-8 でなければ Shift-JIS)\n"
    "  COL は 1 行目の列の名前か、1 から数えた列の番号\n",
    "\n"
    "The file read (WORKSHEET may also be a CSV, TSV, .xlsx or .ods file):\n"
    "  --input-format worksheet|csv|tsv|xlsx|ods   the file's format (default: by its extension)\n"
    "  --layout wide|long      wide: a row per subject, a column per condition, the conditions'\n"
    "                          labels in the first row (default)\n"
    "                          long: a row per observation (columns of subject, condition, value)\n"
    "  --subject COL           the subjects' column (default: long the 1st; wide decides from the\n"
    "                          first column's header and values)\n"
    "  --no-subject            wide: there is no subjects' column (the 1st is a condition too)\n"
    "  --condition COL         long: the conditions' column (default: the 2nd)\n"
    "  --value COL             long: the values' column (default: the 3rd)\n"
    "  --condition-order appearance|sorted   long: the conditions' order (default: as they\n"
    "                          appear)\n"
    "  --trials refuse|mean    long: several values of one subject and condition: refuse them\n"
    "                          (default), or take their mean\n"
    "  --sheet NAME            .xlsx, .ods: the sheet's name (default: the first sheet)\n"
    "  --delimiter C           CSV, TSV: the delimiter (or tab; default: found among , ; tab)\n"
    "  --encoding utf-8|shift-jis   CSV, TSV: the encoding (default: Shift-JIS unless UTF-8)\n"
    "  COL is a column's name in the first row, or its number counted from 1\n"};

void addInputOptions(QCommandLineParser &parser) {
    for (const QString &name : {kInputFormat, kLayout, kSubject, kCondition, kValue,
                                kConditionOrder, kTrials, kSheet, kDelimiter, kEncoding}) {
        parser.addOption(QCommandLineOption(name, name, QStringLiteral("value")));
    }
    parser.addOption(QCommandLineOption(kNoSubject, kNoSubject));
}

InputOptions inputOptionsFor(const QCommandLineParser &parser, const std::string &path,
                             char decimalSeparator) {
    InputOptions input;
    input.format = choice<DataFileFormat, 5>(parser, kInputFormat,
                                             {{{"worksheet", DataFileFormat::Worksheet},
                                               {"csv", DataFileFormat::Csv},
                                               {"tsv", DataFileFormat::Tsv},
                                               {"xlsx", DataFileFormat::Xlsx},
                                               {"ods", DataFileFormat::Ods}}})
                       .value_or(dataFileFormatOf(path));
    const bool isText = input.format == DataFileFormat::Csv || input.format == DataFileFormat::Tsv;
    const bool spreadsheet =
        input.format == DataFileFormat::Xlsx || input.format == DataFileFormat::Ods;
    refuseUnless(input.format != DataFileFormat::Worksheet, parser,
                 {kLayout, kSubject, kNoSubject, kCondition, kValue, kConditionOrder, kTrials,
                  kSheet, kDelimiter, kEncoding},
                 kForDataFiles);
    refuseUnless(spreadsheet, parser, {kSheet}, kForSpreadsheets);
    refuseUnless(isText, parser, {kDelimiter, kEncoding}, kForTextFiles);

    DataFileOptions &data = input.data;
    data.format = input.format;
    data.decimalSeparator = decimalSeparator;
    data.layout = choice<DataLayout, 2>(parser, kLayout,
                                        {{{"wide", DataLayout::Wide}, {"long", DataLayout::Long}}})
                      .value_or(DataLayout::Wide);
    refuseUnless(data.layout == DataLayout::Long, parser,
                 {kCondition, kValue, kConditionOrder, kTrials}, kForLong);
    refuseUnless(data.layout == DataLayout::Wide, parser, {kNoSubject}, kForWide);
    if (parser.isSet(kSubject) && parser.isSet(kNoSubject)) {
        throw InputOptionError(kSubjectAndNoSubject);
    }
    data.subject = column(parser, kSubject);
    if (parser.isSet(kNoSubject)) {
        data.subject.by = ColumnChoice::By::None;
    }
    data.condition = column(parser, kCondition);
    data.value = column(parser, kValue);
    data.conditionOrder =
        choice<ConditionOrder, 2>(
            parser, kConditionOrder,
            {{{"appearance", ConditionOrder::FirstAppearance}, {"sorted", ConditionOrder::Sorted}}})
            .value_or(ConditionOrder::FirstAppearance);
    data.trials =
        choice<TrialHandling, 2>(
            parser, kTrials, {{{"refuse", TrialHandling::Refuse}, {"mean", TrialHandling::Mean}}})
            .value_or(TrialHandling::Refuse);
    data.sheet = parser.isSet(kSheet) ? text(parser.value(kSheet)) : std::string();
    data.delimiter = parser.isSet(kDelimiter) ? delimiter(parser) : 0;
    data.encoding = choice<TextEncoding, 6>(parser, kEncoding,
                                            {{{"utf-8", TextEncoding::Utf8},
                                              {"utf8", TextEncoding::Utf8},
                                              {"shift-jis", TextEncoding::ShiftJis},
                                              {"shift_jis", TextEncoding::ShiftJis},
                                              {"sjis", TextEncoding::ShiftJis},
                                              {"cp932", TextEncoding::ShiftJis}}})
                        .value_or(TextEncoding::Detect);
    return input;
}

} // namespace rmanova
