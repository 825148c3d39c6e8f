/*
 * Turns the parsed command line into an InputOptions saying how the file is read, and refuses
 * options that contradict each other or the file's format. addInputOptions has to run before the
 * parser parses, since all lookups go by the names it registers. inputOptionsFor settles the
 * format first, because which options apply depends on it, then the layout, the columns and the
 * remaining values, and last the design file. The helpers each read one kind of value and throw
 * InputOptionError at the first problem, so a caller gets either complete options or an exception.
 */
#include "cli/input_options.h"

#include "cli/design_file_texts.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFile>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace rmanova {
namespace {

// The names stand without their leading --, as QCommandLineParser takes them; the messages put the
// -- in front of the name themselves.
const QString kInputFormat = QStringLiteral("input-format");
const QString kLayout = QStringLiteral("layout");
const QString kSubject = QStringLiteral("subject");
const QString kNoSubject = QStringLiteral("no-subject");
const QString kCondition = QStringLiteral("condition");
const QString kBetween = QStringLiteral("between");
const QString kValue = QStringLiteral("value");
const QString kConditionOrder = QStringLiteral("condition-order");
const QString kTrials = QStringLiteral("trials");
const QString kSheet = QStringLiteral("sheet");
const QString kDelimiter = QStringLiteral("delimiter");
const QString kEncoding = QStringLiteral("encoding");
const QString kDesign = QStringLiteral("design");
const QString kNoDesign = QStringLiteral("no-design");

// UTF-8 whatever the locale, for messages and for column and sheet names. A path goes through
// QFile::encodeName instead, as in chooseDesignFile.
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
// These texts fill %2 of kOnlyFor. The Japanese ones begin with a space because that sentence puts
// %2 directly after は, while the English sentence has a space of its own.
constexpr Word kForDataFiles{" CSV, TSV, .xlsx, .ods のファイル", "CSV, TSV, .xlsx and .ods files"};
constexpr Word kForSpreadsheets{" .xlsx と .ods のファイル", ".xlsx and .ods files"};
constexpr Word kForTextFiles{" CSV と TSV のファイル", "CSV and TSV files"};
constexpr Word kForLong{" --layout long のとき", "--layout long"};
constexpr Word kForWide{" --layout wide のとき", "--layout wide"};
constexpr Word kSubjectAndNoSubject{"--subject と --no-subject は一緒には指定できません",
                                    "--subject and --no-subject cannot be given together"};
// Kept apart from kOnlyFor so that the refusal can give the reason as well. inputOptionsFor throws
// it before its general check, whose list leaves --between out.
constexpr Word kBetweenForWorksheet{
    "ワークシートのファイルには群の列がありません (--between は CSV, TSV, .xlsx, .ods "
    "のファイルだけのオプションです)",
    "a worksheet file has no group columns (--between is an option for CSV, TSV, .xlsx and "
    ".ods files only)"};
/// %1 the option, %2 the column as given.
constexpr Word kColumnTwice{"--%1 に同じ列 \"%2\" が 2 回指定されています",
                            "--%1 names the column \"%2\" twice"};
/// %1 and %2 the options, %3 the column as given.
constexpr Word kSameColumn{"--%1 と --%2 に同じ列 \"%3\" が指定されています",
                           "--%1 and --%2 name the same column \"%3\""};
/// %1 the limit, %2 the columns named.
constexpr Word kTooManyFactorColumns{
    "--condition と --between の列は合わせて %1 列までです (%2 列)",
    "--condition and --between name at most %1 columns together (%2 {2|column|columns} named)"};

// The value of --`option` among `choices` (compared without case), or nullopt when not given.
template <typename T, std::size_t N>
std::optional<T> choice(const QCommandLineParser &parser, const QString &option,
                        const std::array<std::pair<const char *, T>, N> &choices) {
    // nullopt leaves the default to the caller, which adds it with value_or. An option given with
    // an empty value is not the same as a missing one: it matches no choice and is refused.
    if (!parser.isSet(option)) {
        return std::nullopt;
    }
    // The choices have to be written in lower case, since only the user's value is lowered:
    // --layout LONG matches "long".
    const QString value = parser.value(option).toLower();
    std::string allowed;
    // The list for the message grows during the search, so it is complete only when nothing
    // matched: --layout tall ends the loop with "wide|long". Aliases appear in it too, since each
    // entry that did not match is appended.
    for (const auto &[name, meaning] : choices) {
        if (value == QLatin1String(name)) {
            return meaning;
        }
        allowed += (allowed.empty() ? "" : "|") + std::string(name);
    }
    // The message shows the value as typed, not the lowered copy used for comparing.
    throw InputOptionError(fillIn(kBadChoice, {text(option), allowed, text(parser.value(option))}));
}

// Whether a text such as "3" is a header or the third column cannot be known before the file is
// read, so the text is kept as it is under By::NameOrPosition. Only an empty value can be refused
// here.
ColumnChoice columnNamed(const QString &option, const QString &value) {
    if (value.isEmpty()) {
        throw InputOptionError(fillIn(kNoColumn, {text(option)}));
    }
    return {ColumnChoice::By::NameOrPosition, text(value), 0};
}

// For an option that names one column. When it is repeated, QCommandLineParser::value gives the
// last one, so --value a --value b chooses b. A default ColumnChoice stands for an option that was
// not given.
ColumnChoice column(const QCommandLineParser &parser, const QString &option) {
    return parser.isSet(option) ? columnNamed(option, parser.value(option)) : ColumnChoice{};
}

// Every column --`option` names, in order.
std::vector<ColumnChoice> columns(const QCommandLineParser &parser, const QString &option) {
    std::vector<ColumnChoice> chosen;
    // values() keeps the command line's order, which matters for --condition: the first becomes
    // the first factor and the last varies fastest. A missing option gives an empty vector.
    for (const QString &value : parser.values(option)) {
        chosen.push_back(columnNamed(option, value));
    }
    return chosen;
}

// Refuses a further condition column or a group column that names by the same text a column
// named for another role, or for its own twice. The subject's, the first condition's and the
// value's columns among themselves are left to the reader, as they were before there were more.
void refuseColumnTwice(const DataFileOptions &data) {
    // Points into `data` and at string literals, so it is valid only while `data` stays unchanged,
    // as it does throughout this function.
    struct Named {
        std::string_view option;
        const ColumnChoice *choice;
    };
    std::vector<Named> named;
    for (const auto &[option, choice] :
         {std::pair{"subject", &data.subject}, std::pair{"condition", &data.condition},
          std::pair{"value", &data.value}}) {
        // A column left to its default, or ruled out by --no-subject, has no text of the user's to
        // compare, so it takes no part.
        if (choice->by == ColumnChoice::By::NameOrPosition) {
            named.push_back({option, choice});
        }
    }
    // Entries before this index are the three older roles, whose clashes among themselves are not
    // looked for; entries from it on are the further conditions and the groups.
    const std::size_t firstNew = named.size();
    for (const ColumnChoice &choice : data.moreConditions) {
        named.push_back({"condition", &choice});
    }
    for (const ColumnChoice &choice : data.between) {
        named.push_back({"between", &choice});
    }
    // `b` runs over the new entries only and `a` over everything before it, so each pair with at
    // least one new entry is compared once. With --subject id --between id the list is {subject
    // id, between id} and firstNew is 1, so b = 1 meets a = 0 and kSameColumn is thrown. With
    // --condition g --condition g both entries carry the option "condition", which selects
    // kColumnTwice.
    for (std::size_t b = firstNew; b < named.size(); ++b) {
        for (std::size_t a = 0; a < b; ++a) {
            // An exact comparison of the texts: "id" and "1" pass here even if they turn out to be
            // one column in the file.
            if (named[a].choice->name != named[b].choice->name) {
                continue;
            }
            throw InputOptionError(
                named[a].option == named[b].option
                    ? fillIn(kColumnTwice, {named[a].option, named[b].choice->name})
                    : fillIn(kSameColumn,
                             {named[a].option, named[b].option, named[b].choice->name}));
        }
    }
    // The 1 is the first condition column, counted whether or not --condition names it.
    // --condition a --condition b --between g gives 1 + 1 + 1 = 3.
    const std::size_t factors = 1 + data.moreConditions.size() + data.between.size();
    if (factors > kMaxFactorColumns) {
        throw InputOptionError(fillIn(
            kTooManyFactorColumns, {std::to_string(kMaxFactorColumns), std::to_string(factors)}));
    }
}

// Called only when --delimiter is set. It returns a tab or a character from 0x21 to 0x7E, so its
// result is never 0, which inputOptionsFor uses for "not given".
char delimiter(const QCommandLineParser &parser) {
    const QString value = parser.value(kDelimiter);
    // Three spellings of a tab: the word, a backslash followed by t as a shell passes it on
    // unexpanded, and the tab character itself. The last has to be accepted here, because the
    // range check below refuses control characters.
    if (value == QLatin1String("tab") || value == QLatin1String("\\t") ||
        value == QLatin1String("\t")) {
        return '\t';
    }
    // The size is tested first, so value[0] is not reached for an empty value. The bounds leave
    // out the control characters, the space (0x20) and DEL (0x7F).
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
    // The first option set in the order of the caller's list is reported, not the first on the
    // command line.
    for (const QString &option : options) {
        if (parser.isSet(option)) {
            throw InputOptionError(fillIn(kOnlyFor, {text(option), forWhat}));
        }
    }
}

// --design FILE (once, or again only with the same file) or --no-design; else the design file
// beside a worksheet file, and none for a data file.
void chooseDesignFile(const QCommandLineParser &parser, InputOptions &input) {
    // input.format has to be final before this runs, because the default at the end depends on it.
    const QStringList files = parser.values(kDesign);
    if (!files.isEmpty() && parser.isSet(kNoDesign)) {
        throw InputOptionError(cli_texts::kDesignAndNoDesign);
    }
    if (parser.isSet(kNoDesign)) {
        input.designFile = DesignFileChoice::None;
    } else if (!files.isEmpty()) {
        // All the names have to equal the last one as text: a.json given twice counts 2 of 2 and
        // passes, while a.json and ./a.json count 1 of 2 and are refused.
        if (files.count(files.back()) != files.size()) {
            throw InputOptionError(cli_texts::kTwoDesignFiles);
        }
        // Checked after the comparison, so an empty name beside a real one is reported as two
        // files, and only empty names alone end here.
        if (files.back().isEmpty()) {
            throw InputOptionError(cli_texts::kNoDesignFileNamed);
        }
        input.designFile = DesignFileChoice::Named;
        // Encoded the way Qt encodes file names for the system, which need not be UTF-8 on every
        // platform.
        input.designFilePath = QFile::encodeName(files.back()).toStdString();
    } else {
        input.designFile = input.format == DataFileFormat::Worksheet ? DesignFileChoice::Beside
                                                                     : DesignFileChoice::None;
    }
}

} // namespace

// The header's extern declaration gives this constant external linkage; without it a const at
// namespace scope would be local to this file. The defaults named in both languages repeat the
// value_or calls in inputOptionsFor, so a change there has to be made in both texts as well.
const Word kInputOptionsHelp{
    "\n"
    "入力ファイル (WORKSHEET には CSV, TSV, .xlsx, .ods のファイルも指定できます):\n"
    "  --input-format worksheet|csv|tsv|xlsx|ods   ファイルの形式 (既定: 拡張子から)\n"
    "  --layout wide|long      wide: 1 行が 1 被験者、1 列が 1 条件、1 行目に条件のラベル (既定)\n"
    "                          long: 1 行が 1 観測値 (被験者、条件、値の列)\n"
    "  --subject COL           被験者の列 (既定: long は 1 列目。wide は 1 列目の見出しと値から\n"
    "                          判定)\n"
    "  --no-subject            wide: 被験者の列はない (1 列目も条件として読む)\n"
    "  --condition COL         long: 条件の列 (既定: 2 列目)。繰り返すと列ごとの被験者内\n"
    "                          要因になり、条件はその水準の組み合わせ (最後の列が最も速く\n"
    "                          変わり、ラベルは水準を _ でつないだもの: pre_1, pre_2, …)\n"
    "  --value COL             long: 値の列 (既定: 3 列目)\n"
    "  --between COL           群 (被験者間要因) の列 (繰り返し可): 条件ではなく、どの被験者にも\n"
    "                          値が必要。long では被験者のどの行でも同じ値\n"
    "  --condition-order appearance|sorted   long: 条件の順序、列ごと (既定: 現れた順)\n"
    "  --trials refuse|mean    long: 同じ被験者・条件に値が複数あるとき: refuse 受け付けない\n"
    "                          (既定)、mean 平均する\n"
    "  --sheet NAME            .xlsx, .ods: シートの名前 (既定: 最初のシート)\n"
    "  --delimiter C           CSV, TSV: 区切り文字 (tab も可。既定: , ; tab から判定)\n"
    "  --encoding utf-8|shift-jis   CSV, TSV: 文字コード (既定: UTF-8 でなければ Shift-JIS)\n"
    "  COL は 1 行目の列の名前か、1 から数えた列の番号\n"
    "  report は計画を使いません: 群の列は読み飛ばし、条件は水準の組み合わせです\n"
    "\n"
    "計画ファイル (summary と convert):\n"
    "  ワークシートのファイル data.txt の計画は同じフォルダの data.rmanova-design.json にあり、\n"
    "  あれば使います (データのファイルにはありません)。コマンドラインの --within, --observed,\n"
    "  --between, --condition は計画ファイルより優先します\n"
    "  --design FILE           計画ファイル FILE を使う\n"
    "  --no-design             計画ファイルを使わない\n",
    "\n"
    "The file read (WORKSHEET may also be a CSV, TSV, .xlsx or .ods file):\n"
    "  --input-format worksheet|csv|tsv|xlsx|ods   the file's format (default: by its extension)\n"
    "  --layout wide|long      wide: a row per subject, a column per condition, the conditions'\n"
    "                          labels in the first row (default)\n"
    "                          long: a row per observation (columns of subject, condition, value)\n"
    "  --subject COL           the subjects' column (default: long the 1st; wide decides from the\n"
    "                          first column's header and values)\n"
    "  --no-subject            wide: there is no subjects' column (the 1st is a condition too)\n"
    "  --condition COL         long: the conditions' column (default: the 2nd). Given again, each\n"
    "                          column is a within-subject factor and the conditions are the\n"
    "                          combinations of their levels (the last column fastest, labels the\n"
    "                          levels joined by _: pre_1, pre_2, ...)\n"
    "  --value COL             long: the values' column (default: the 3rd)\n"
    "  --between COL           a column of groups (a between-subject factor; may be repeated): no\n"
    "                          condition, every subject needs a value; long: the same on all of a\n"
    "                          subject's rows\n"
    "  --condition-order appearance|sorted   long: the conditions' order, per column (default:\n"
    "                          as they appear)\n"
    "  --trials refuse|mean    long: several values of one subject and condition: refuse them\n"
    "                          (default), or take their mean\n"
    "  --sheet NAME            .xlsx, .ods: the sheet's name (default: the first sheet)\n"
    "  --delimiter C           CSV, TSV: the delimiter (or tab; default: found among , ; tab)\n"
    "  --encoding utf-8|shift-jis   CSV, TSV: the encoding (default: Shift-JIS unless UTF-8)\n"
    "  COL is a column's name in the first row, or its number counted from 1\n"
    "  report takes no design: it skips group columns, and the conditions are the combinations\n"
    "  of levels\n"
    "\n"
    "Design files (summary and convert):\n"
    "  the design of the worksheet file data.txt is kept in data.rmanova-design.json in the same\n"
    "  folder, and used when it is there (a data file has none). --within, --observed,\n"
    "  --between and --condition on the command line take precedence over the design file\n"
    "  --design FILE           use the design file FILE\n"
    "  --no-design             use no design file\n"};

void addInputOptions(QCommandLineParser &parser) {
    // The description given to Qt is just the name again, since the explanations are in
    // kInputOptionsHelp.
    for (const QString &name : {kInputFormat, kLayout, kSubject, kCondition, kValue, kBetween,
                                kConditionOrder, kTrials, kSheet, kDelimiter, kEncoding}) {
        parser.addOption(QCommandLineOption(name, name, QStringLiteral("value")));
    }
    // Built without a value name, which makes it a flag: the word after it on the command line is
    // not taken as its value.
    parser.addOption(QCommandLineOption(kNoSubject, kNoSubject));
    parser.addOption(QCommandLineOption(kDesign, kDesign, QStringLiteral("FILE")));
    parser.addOption(QCommandLineOption(kNoDesign, kNoDesign));
}

// For a command without a design, either option is an error rather than being silently ignored.
void refuseDesignFileOptions(const QCommandLineParser &parser) {
    for (const QString &option : {kDesign, kNoDesign}) {
        if (parser.isSet(option)) {
            throw InputOptionError(fillIn(cli_texts::kDesignFileOptionOnly, {"--" + text(option)}));
        }
    }
}

InputOptions inputOptionsFor(const QCommandLineParser &parser, const std::string &path,
                             char decimalSeparator) {
    InputOptions input;
    // An explicit --input-format wins over the path, so --input-format csv with data.txt is read
    // as CSV. The template's count has to equal the number of pairs listed.
    input.format = choice<DataFileFormat, 5>(parser, kInputFormat,
                                             {{{"worksheet", DataFileFormat::Worksheet},
                                               {"csv", DataFileFormat::Csv},
                                               {"tsv", DataFileFormat::Tsv},
                                               {"xlsx", DataFileFormat::Xlsx},
                                               {"ods", DataFileFormat::Ods}}})
                       .value_or(dataFileFormatOf(path));
    // Derived from the format just settled, not from the extension, so the checks below follow an
    // explicit --input-format too.
    const bool isText = input.format == DataFileFormat::Csv || input.format == DataFileFormat::Tsv;
    const bool spreadsheet =
        input.format == DataFileFormat::Xlsx || input.format == DataFileFormat::Ods;
    if (input.format == DataFileFormat::Worksheet && parser.isSet(kBetween)) {
        throw InputOptionError(kBetweenForWorksheet);
    }
    // This broad check comes before the narrower ones, so --sheet with a worksheet file is
    // answered with the full list of data files, and the next check is left with the CSV and TSV
    // cases. After it, a worksheet file can have none of these options, and the rest of the
    // function only fills in defaults for it.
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
    // Needs data.layout with its default applied: --condition without --layout is refused, because
    // the layout is then wide.
    refuseUnless(data.layout == DataLayout::Long, parser,
                 {kCondition, kValue, kConditionOrder, kTrials}, kForLong);
    refuseUnless(data.layout == DataLayout::Wide, parser, {kNoSubject}, kForWide);
    if (parser.isSet(kSubject) && parser.isSet(kNoSubject)) {
        throw InputOptionError(kSubjectAndNoSubject);
    }
    // --no-subject overrides the default choice only after both options together have been
    // refused, so no named column is lost here.
    data.subject = column(parser, kSubject);
    if (parser.isSet(kNoSubject)) {
        data.subject.by = ColumnChoice::By::None;
    }
    std::vector<ColumnChoice> conditions = columns(parser, kCondition);
    // Without --condition, data.condition keeps its default and moreConditions stays empty. With
    // a, b and c given, condition is a and moreConditions is {b, c}; the check for an empty list
    // also keeps front() and begin() + 1 valid.
    if (!conditions.empty()) {
        data.condition = conditions.front();
        data.moreConditions.assign(conditions.begin() + 1, conditions.end());
    }
    data.value = column(parser, kValue);
    data.between = columns(parser, kBetween);
    // Has to follow all the column assignments above, since it compares the columns as stored in
    // `data`.
    refuseColumnTwice(data);
    data.conditionOrder =
        choice<ConditionOrder, 2>(
            parser, kConditionOrder,
            {{{"appearance", ConditionOrder::FirstAppearance}, {"sorted", ConditionOrder::Sorted}}})
            .value_or(ConditionOrder::FirstAppearance);
    // Repeated values are refused unless a mean is asked for, so averaging does not happen
    // unnoticed.
    data.trials =
        choice<TrialHandling, 2>(
            parser, kTrials, {{{"refuse", TrialHandling::Refuse}, {"mean", TrialHandling::Mean}}})
            .value_or(TrialHandling::Refuse);
    data.sheet = parser.isSet(kSheet) ? text(parser.value(kSheet)) : std::string();
    data.delimiter = parser.isSet(kDelimiter) ? delimiter(parser) : 0;
    // Several spellings lead to the same encoding, and cp932 is treated as Shift-JIS. Without the
    // option the value is Detect, which is not among the choices and so cannot be asked for by
    // name.
    data.encoding = choice<TextEncoding, 6>(parser, kEncoding,
                                            {{{"utf-8", TextEncoding::Utf8},
                                              {"utf8", TextEncoding::Utf8},
                                              {"shift-jis", TextEncoding::ShiftJis},
                                              {"shift_jis", TextEncoding::ShiftJis},
                                              {"sjis", TextEncoding::ShiftJis},
                                              {"cp932", TextEncoding::ShiftJis}}})
                        .value_or(TextEncoding::Detect);
    chooseDesignFile(parser, input);
    return input;
}

} // namespace rmanova
