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
    throw InputOptionError("--" + text(option) + " には " + allowed +
                           " のどれかを指定してください: \"" + text(parser.value(option)) + "\"");
}

ColumnChoice column(const QCommandLineParser &parser, const QString &option) {
    ColumnChoice chosen;
    if (parser.isSet(option)) {
        if (parser.value(option).isEmpty()) {
            throw InputOptionError("--" + text(option) + " には列の名前か番号を指定してください");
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
        throw InputOptionError(
            "--delimiter には引用符以外の ASCII 文字 1 つか tab を指定してください: \"" +
            text(value) + "\"");
    }
    return static_cast<char>(value[0].unicode());
}

// Refuses the options in `options` that are set, saying what they are for.
void refuseUnless(bool applies, const QCommandLineParser &parser,
                  std::initializer_list<QString> options, const char *forWhat) {
    if (applies) {
        return;
    }
    for (const QString &option : options) {
        if (parser.isSet(option)) {
            throw InputOptionError("--" + text(option) + " は" + forWhat + "だけのオプションです");
        }
    }
}

} // namespace

const char *const kInputOptionsHelp =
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
    "  COL は 1 行目の列の名前か、1 から数えた列の番号\n";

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
                 " CSV, TSV, .xlsx, .ods のファイル");
    refuseUnless(spreadsheet, parser, {kSheet}, " .xlsx と .ods のファイル");
    refuseUnless(isText, parser, {kDelimiter, kEncoding}, " CSV と TSV のファイル");

    DataFileOptions &data = input.data;
    data.format = input.format;
    data.decimalSeparator = decimalSeparator;
    data.layout = choice<DataLayout, 2>(parser, kLayout,
                                        {{{"wide", DataLayout::Wide}, {"long", DataLayout::Long}}})
                      .value_or(DataLayout::Wide);
    refuseUnless(data.layout == DataLayout::Long, parser,
                 {kCondition, kValue, kConditionOrder, kTrials}, " --layout long のとき");
    refuseUnless(data.layout == DataLayout::Wide, parser, {kNoSubject}, " --layout wide のとき");
    if (parser.isSet(kSubject) && parser.isSet(kNoSubject)) {
        throw InputOptionError("--subject と --no-subject は一緒には指定できません");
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
