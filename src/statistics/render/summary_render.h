// The outputs of the summary model, each a small renderer over the same tables (one .cpp per
// format). What each writes:
//
// | format   | for                     | form                                                   |
// |----------|-------------------------|--------------------------------------------------------|
// | text     | rmanova summary, コピー | UTF-8, LF; columns aligned by display width (East Asian |
// |          |                         | wide characters count two); notes and sentences under   |
// |          |                         | each table                                              |
// | html     | word processors, web    | one HTML5 document, also well-formed XML (XHTML); APA   |
// |          |                         | tables: a title line, rules above and below the header  |
// |          |                         | and at the bottom, symbols in italics, numbers right-   |
// |          |                         | aligned, notes and sentences under the table            |
// | markdown | notes, wikis            | a pipe table per table; "|" and Markdown's own marks    |
// |          |                         | escaped; subscripts as <sub>                            |
// | latex    | papers                  | a fragment to \input: one booktabs `table` per table;   |
// |          |                         | every special character escaped; UTF-8 (Japanese needs  |
// |          |                         | an engine that reads it, e.g. lualatex with luatexja)   |
// | csv      | spreadsheets            | RFC 4180, UTF-8 without a byte-order mark, CR LF: one   |
// |          |                         | file, one block per table; see renderCsv                |
// | json     | programs                | see renderJson                                          |
//
// Rounded numbers are the model's display texts, so every format shows the same digits; CSV
// and JSON carry the exact values instead.
#pragma once

#include "statistics/summary/summary.h"
#include "statistics/tables/summary_model.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rmanova {

enum class OutputFormat { Text, Json, Html, Markdown, Latex, Csv };

/// The format named `name` ("text", "json", "html", "markdown", "latex", "csv"), or nullopt.
std::optional<OutputFormat> outputFormatNamed(std::string_view name);

/// The names outputFormatNamed accepts, for messages: "text, json, html, markdown, latex, csv".
std::string outputFormatNames();

/// The file name extensions of `format`, without the dot, the usual one first: "txt"; "json";
/// "html", "htm"; "md", "markdown"; "tex"; "csv".
std::vector<std::string_view> outputFormatSuffixes(OutputFormat format);

/// The usual one of them: "txt", "json", "html", "md", "tex", "csv".
std::string outputFormatSuffix(OutputFormat format);

/// The format a file name's extension asks for (any of outputFormatSuffixes, case-insensitive),
/// or nullopt for another or no extension.
std::optional<OutputFormat> outputFormatOfFileName(std::string_view fileName);

/// The summary as a readable table in `language` (UTF-8, aligned columns, LF line ends): the
/// text rendering of its model.
std::string summaryText(const Summary &summary, Language language = Language::Japanese);

/// The summary as one JSON object (the shape `rmanova summary --json` prints), LF-terminated:
/// the JSON rendering of its model, whose keys are the same in every language (only the texts
/// inside tables, labels and reasons, follow it).
std::string summaryJson(const Summary &summary, Language language = Language::Japanese);

/// `model` in `format`.
std::string render(const SummaryModel &model, OutputFormat format);

std::string renderText(const SummaryModel &model);
std::string renderHtml(const SummaryModel &model);
std::string renderMarkdown(const SummaryModel &model);
std::string renderLatex(const SummaryModel &model);

/// One CSV file, one block of records per table, every record with the same number of
/// fields (the widest table's columns plus one; shorter records end in empty fields):
///   - each record's first field is the table's id;
///   - a block's first record holds the column headers (plain text); an interval column is
///     two fields, "<header> 下限" and "<header> 上限";
///   - then one record per row: labels as text, numbers exact (the shortest decimal form
///     that reads back as the same double), empty where a number is not defined or blank,
///     a flag as true or false;
///   - an absent table's block is its header record and one record with the reason in its
///     second field.
/// Notes and sentences are not written.
std::string renderCsv(const SummaryModel &model);

/// One JSON object (LF-terminated line), the shape `rmanova summary --json` has always had
/// and that programs read; members are only ever added:
///   {"subjects", "conditions", "excluded_subjects", "ci_level" (the level of every interval,
///    whatever a member's name says: "ci95" is at this level too), then one member per table
///    named by its id, in the model's order, shaped by the table's JsonShape; a table with a
///    jsonParent is a member of that object instead (JsonShape::Members: its row's members
///    are)}
/// Every number comes from a model cell's exact value: a column with a JSON key gives the
/// member of that name, a count as an integer, an interval as [low, high], other numbers as
/// doubles in the shortest form that reads back to the same double (Grisu2, as the output
/// has always had it); a flag as true or false; a label as a string; a blank cell is left
/// out; a key "a/b" puts the member b into an object a, which is itself null followed by
/// "a_reason" when none of its values is defined (a test that does not exist for the row); a
/// list column is an array of its cells' items. A value that is not defined, or is beyond a
/// double's range, is null, and so is an interval with such an end: each followed by
/// "<member>_reason". A table that is absent, or none of whose values is defined, is null
/// followed by "<member>_reason"; so is a row that does not exist in an object of rows. A
/// table's JsonColumns are members beside its shown columns', each before the shown column it
/// names; a table of JsonShape::None is not written.
/// Written straight into the string (json_writer.h): running out of memory is a
/// std::bad_alloc like anywhere else.
std::string renderJson(const SummaryModel &model);

/// Every results sentence, one per line ("subject: sentence"), LF-terminated; "" when none.
std::string renderSentencesText(const SummaryModel &model);
/// The same sentences as an HTML fragment, one paragraph each, italics and subscripts kept.
std::string renderSentencesHtml(const SummaryModel &model);

} // namespace rmanova
