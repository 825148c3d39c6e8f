// Every renderer against the model it renders: the same fixtures go through text, HTML,
// Markdown, LaTeX, CSV and JSON, and each output is read back by rules of its own format
// (an XML parser for the HTML, a decoder that refuses an unescaped LaTeX character, an
// RFC 4180 reader, a JSON parser) and compared with the model's cells, never with a copy of
// an earlier output. What the readable formats show must be the model's texts; what CSV and
// JSON carry must be its exact values.
#include "statistics/design/design_reference.h"
#include "statistics/mixed/design_mixed_reference.h"
#include "statistics/mixed_reference.h"
#include "statistics/render/display_width.h"
#include "statistics/render/summary_render.h"
#include "statistics/summary/summary_design.h"
#include "statistics/tables/summary_model.h"
#include "support/matrix.h"
#include "text/shift_jis.h"

#include <expat.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace rmanova {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using test_support::matrix;

// Condition labels go into the summaries as Shift-JIS, while the literals in this source are
// UTF-8. Labels made of ASCII characters are passed without it, and so are the factor and level
// names of a design, which stay UTF-8.
std::string sjis(const std::string &utf8) { return utf8ToShiftJis(utf8).bytes; }

// An empty cell of a data matrix, given to the mixed-model fixtures; a NaN does not compare equal
// to itself, so a search for it needs std::isnan().
constexpr long double kMissing = std::numeric_limits<long double>::quiet_NaN();

// name labels the failures through SCOPED_TRACE. In a test, the output and the expectation are
// both taken from the same model object, so a difference points at the renderer or its reader and
// not at the statistics.
struct Fixture {
    const char *name;
    SummaryModel model;
};

// 101 conditions of three subjects: the tables of pairs are left out, the multivariate test
// is not defined, the contrasts are 100 rows.
DataMatrix manyConditions() {
    DataMatrix m;
    m.n = 3;
    m.k = 101;
    // v runs over n · k = 303 cells, as many as the matrix needs, and v² mod 17 gives the same
    // whole numbers between 0 and 16 on every run.
    for (int v = 0; v < 3 * 101; ++v) {
        m.values.push_back(v * v % 17);
    }
    return m;
}

// A reference design whose factors and levels are renamed with the characters some format
// treats specially, and wide characters.
SummaryModel designModel(const char *reference, std::vector<std::string> names,
                         std::vector<std::vector<std::string>> levels, long double level = 0.95L) {
    const design::DesignReference &r = design::designReference(reference);
    // d is changed below, the reference is not; the matrix and its sizes are still taken from r.
    design::Design d = design::designOf(r);
    // One counter runs on through both loops, so names and levels list the within factors first
    // and then the between factors, with an entry for each of them. For the design with groups,
    // entries 0 and 1 are phase and hour, 2 and 3 the two grouping factors.
    std::size_t f = 0;
    const auto rename = [&](std::string &name, std::vector<std::string> &theLevels) {
        name = names[f];
        // An empty list keeps the reference's own levels. A list that is given has to be as long
        // as the one it replaces, since the number of levels must still fit the data.
        if (!levels[f].empty()) {
            theLevels = levels[f];
        }
        ++f;
    };
    for (design::WithinFactor &w : d.within) {
        rename(w.name, w.levels);
    }
    for (design::BetweenFactor &b : d.between) {
        rename(b.name, b.levels);
    }
    std::vector<std::string> labels;
    for (int j = 1; j <= r.k; ++j) {
        // Condition 2 gets a pipe, the cell separator of Markdown; the others get two wide
        // characters and their number.
        labels.push_back(j == 2 ? "a|b" : sjis("条件") + std::to_string(j));
    }
    return summaryModel(summariseDesign(design::matrixOf(r), design::checkDesign(d, r.n, r.k),
                                        labels, {}, level));
}

// A reference design with cells left blank, under the mixed model: its tables inside one JSON
// member before the analysis of the complete subjects; a within factor renamed with marks.
SummaryModel designMixedModel(const char *reference) {
    const mixed::DesignMixedReference *found = nullptr;
    for (const mixed::DesignMixedReference &r : mixed::designMixedReferences()) {
        // The comparison goes through std::string, so it compares the text and not two pointers.
        // The name has to be in the list: found is dereferenced below without a test.
        found = reference == std::string(r.name) ? &r : found;
    }
    const mixed::DesignMixedReference &r = *found;
    design::Design d = mixed::designOf(r);
    d.within[0].name = "ph*a*se_{x}|";
    SummaryOptions options;
    // With Missing the subjects with blank cells stay in the mixed model, instead of being left
    // out as a whole.
    options.blanks = BlankCells::Missing;
    return summaryModel(
        summariseDesign(mixed::matrixOf(r), design::checkDesign(d, r.n, r.k), {}, options)
            .summary);
}

// A factor of 101 levels, whose post hoc tables are left out among those given, with the
// pooled error term, Tukey's adjustment and Huynh-Feldt's df in the ANOVA table.
SummaryModel beyondThePairsBound() {
    // Four subjects in 202 columns, the 101 levels of A times the 2 levels of B.
    std::vector<std::vector<long double>> rows(4);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (int j = 0; j < 202; ++j) {
            // The first term varies over 0 to 10 between subjects and columns, and j / 2 is an
            // integer division that lifts the columns by one every two. For i = 1 and j = 5 the
            // value is (7 + 15) % 11 + 2 = 0 + 2 = 2.
            rows[i].push_back(static_cast<long double>((i * 7 + j * 3) % 11 + j / 2));
        }
    }
    design::Design d;
    d.within = {{"A", {}}, {"B", {"b|1", "b_2"}}};
    // One level over the bound of 100, while B with its two levels keeps its single pair; so one
    // output has post hoc tables that are left out beside some that are given.
    for (int l = 1; l <= 101; ++l) {
        d.within[0].levels.push_back(std::to_string(l));
    }
    SummaryOptions options;
    options.followUpError = design::ErrorTerm::pooled;
    options.adjust = design::Adjustment::tukey;
    options.correction = ShownCorrection::HuynhFeldt;
    return summaryModel(
        summariseDesign(matrix(rows), design::checkDesign(d, 4, 202), {}, options).summary);
}

// Labels with every character some format treats specially, control characters and wide
// characters; then data where much is not defined or absent, and another level.
std::vector<Fixture> fixtures() {
    // The order matters for the first entry, which two tests below take by its index, and one of
    // them counts its sentences and looks for its labels. Every call computes all the models anew,
    // so no test sees what another did to them.
    return {
        {"labels with marks", summaryModel(summarise(matrix({{10, 12, 15, 17, 9},
                                                             {8, 11, 11, 15, 9},
                                                             {9, 9, 13, 16, 12},
                                                             {7, 10, 14, 13, 8},
                                                             {11, 13, 14, 19, 10}}),
                                                     {sjis("安静時"), "a|b", "x_y & 100% {#$~^\\}",
                                                      "<i>\"q\",'--", sjis("前\n後\x7F*[x]*")}))},
        {"one subject", summaryModel(summarise(matrix({{1, 2, 4}}), {"A", "B", "C"}))},
        {"one condition", summaryModel(summarise(matrix({{1}, {2}, {4}}), {"A"}))},
        {"many conditions at 90 %", summaryModel(summarise(manyConditions(), {}, {}, 0.9L))},
        // The mixed model's tables inside one JSON member, a flag among them (a singular fit).
        {"mixed model",
         summaryModel(summariseWithMixedModel(
             test_support::matrixOf(test_support::mixedReference("singular_missing")),
             {"a|b", sjis("前\n後"), "x_y & 100% {#$~^\\}", "<i>\"q\",'--"}))},
        {"mixed model without a complete subject",
         summaryModel(summariseWithMixedModel(
             matrix({{kMissing, 2, 3}, {4, kMissing, 6}, {7, 8, kMissing}}), {"A", "B", "C"}))},
        {"mixed model of one condition",
         summaryModel(summariseWithMixedModel(matrix({{1}, {kMissing}, {4}}), {"A"}))},
        // Means and sums of squares beyond a double's range, still finite as long double.
        {"values beyond a double's range",
         summaryModel(summarise(matrix({{1e1000L, 2e1000L, 4e1000L},
                                        {2e1000L, 2e1000L, 5e1000L},
                                        {0, 1e1000L, 3e1000L},
                                        {3e1000L, 5e1000L, 4e1000L}}),
                                {"A", "B", "C"}))},
        // Sums of squares at the top of the extended range: a pair's variance overflows.
        {"squares at the top of the range",
         summaryModel(summarise(matrix({{5e2465L, -5e2465L}, {-5e2465L, 5e2465L}}), {"A", "B"}))},
        // Two within factors: a test of sphericity for two effects, none for the third.
        {"design within subjects",
         designModel("md_12.1", {"角度|θ", "x_y & 100% {#$~^\\}"},
                     {{"0", "<i>\"4\"</i>", "*8*"}, {"な_し", "あ&り"}})},
        // Groups of unequal sizes, a measured factor among them, another level.
        {"design with groups",
         designModel("obk.long, gender observed", {"phase", "hour", "treat|ment", "gen\"der"},
                     {{}, {}, {"con_trol", "A & B", "50%"}, {"<F>", "M\\"}}, 0.9L)},
        {"design's mixed model", designMixedModel("obk.long, 15 % missing")},
        {"design beyond the pairs' bound", beyondThePairsBound()},
    };
}

// Each control character becomes one space, so the byte count stays: the label 前\n後\x7F*[x]* turns
// into 前 後 *[x]*. The cast to unsigned char is needed because the bytes of UTF-8 characters beyond
// ASCII are negative where char is signed, and would pass as below 0x20.
std::string oneLine(std::string s) {
    for (char &c : s) {
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') {
            c = ' ';
        }
    }
    return s;
}

// A table as a readable output shows it: headers and cells as plain text, or the reason
// shown in place of an absent table.
struct Shown {
    std::vector<std::string> headers;
    std::vector<std::vector<std::string>> rows;
    std::string absence;
    // Comparing all three members at once lets a test set a table read back against the expected
    // one in a single check; a table that is absent on one side but has rows on the other differs
    // too.
    friend bool operator==(const Shown &, const Shown &) = default;
};

// GoogleTest prints a failed comparison of two Shown through this operator, which it finds in the
// type's namespace. The brackets make stray spaces at the ends of a cell visible.
std::ostream &operator<<(std::ostream &out, const Shown &s) {
    out << "{headers:";
    for (const auto &h : s.headers) {
        out << " [" << h << "]";
    }
    for (const auto &row : s.rows) {
        out << "\n row:";
        for (const auto &c : row) {
            out << " [" << c << "]";
        }
    }
    return out << "\n absence: " << s.absence << "}";
}

using ShownTables = std::map<std::string, Shown>; // by table id

// Flattens a model into what a reader of text, HTML, Markdown or LaTeX should get back: headers
// without their styles and cells on one line. The map is keyed by table id, so two tables of one
// id would run together into one entry; a model's ids have to differ.
ShownTables expected(const SummaryModel &m) {
    ShownTables tables;
    for (const Table &t : m.tables) {
        Shown &s = tables[t.id];
        if (t.absent()) {
            // headers and rows stay empty for an absent table, so an output that shows both a
            // reason and cells does not match.
            s.absence = "未定義: " + t.absentReason;
            continue;
        }
        for (const Column &c : t.columns) {
            s.headers.push_back(c.header.plain());
        }
        for (const Row &row : t.rows) {
            std::vector<std::string> cells;
            for (const Cell &cell : row.cells) {
                cells.push_back(oneLine(cell.text));
            }
            s.rows.push_back(std::move(cells));
        }
    }
    return tables;
}

// getline() drops the line breaks and gives no empty last item for a text that ends in one; blank
// lines between stay as empty strings, so the positions the tests step through are those of the
// output.
std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

// ---- text ----------------------------------------------------------------------------------

// Checks one table's lines against the model: each cell's text in column order with only
// spaces between, labels starting and numbers ending at one display column per column.
void checkAligned(const std::vector<std::string> &out, std::size_t first, const Table &t) {
    // Row 0 holds the headers, because they have to line up with the cells below them; the model's
    // rows follow.
    std::vector<std::vector<std::string>> rows(1);
    for (const Column &c : t.columns) {
        rows[0].push_back(c.header.plain());
    }
    // A model of this one table lets expected() prepare the cells. The braces fill SummaryModel's
    // members by position, so they depend on the order in which it declares them.
    const ShownTables shown = expected(SummaryModel{{}, {}, 0, 0, 0, {t}});
    for (const auto &row : shown.at(t.id).rows) {
        rows.push_back(row);
    }
    // For each column, the display positions at which its edge was found; a column is aligned when
    // its set ends with at most one position.
    std::vector<std::set<std::size_t>> edges(t.columns.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        ASSERT_LT(first + r, out.size());
        const std::string &line = out[first + r];
        SCOPED_TRACE(line);
        // A byte offset into the line, just past the last cell found. Searching from it keeps a
        // text such as 3 in the second column from being found again in the first.
        std::size_t cursor = 0;
        for (std::size_t c = 0; c < t.columns.size(); ++c) {
            const std::string &text = rows[r][c];
            // An empty text would be found at the cursor itself and put a false position into
            // edges.
            if (text.empty()) {
                continue;
            }
            const std::size_t at = line.find(text, cursor);
            ASSERT_NE(at, std::string::npos) << text;
            // The first character after the cursor that is not a space has to begin the cell, so
            // nothing else stands between two cells.
            EXPECT_EQ(line.find_first_not_of(' ', cursor), at) << text;
            const bool numeric = t.columns[c].kind != ColumnKind::Label;
            // The prefix is measured in display columns, not bytes: for labels up to where the
            // cell starts, for the other kinds up to where it ends. 安静時 before a number counts 6
            // columns although it is 9 bytes, so byte offsets would differ between rows that look
            // aligned.
            edges[c].insert(displayWidth(line.substr(0, numeric ? at + text.size() : at)));
            cursor = at + text.size();
        }
        EXPECT_EQ(cursor, line.size()) << "no trailing spaces or extra cells";
    }
    for (std::size_t c = 0; c < edges.size(); ++c) {
        EXPECT_LE(edges[c].size(), 1U) << "column " << c << " of " << t.id << " is not aligned";
    }
}

TEST(DisplayWidth, CountsEastAsianWideCharactersTwice) {
    EXPECT_EQ(displayWidth(""), 0U);
    EXPECT_EQ(displayWidth("abc"), 3U);
    EXPECT_EQ(displayWidth("安静時"), 6U);
    EXPECT_EQ(displayWidth("ｱｲ"), 2U);      // half-width katakana
    EXPECT_EQ(displayWidth("ＡＢ"), 4U);    // full-width Latin
    EXPECT_EQ(displayWidth("η²–"), 3U);     // ambiguous: one column
    EXPECT_EQ(displayWidth("e\u0301"), 1U); // a combining accent takes none
    EXPECT_EQ(displayWidth("😀"), 2U);
    // The literal is in two parts because a hex escape takes all the hex digits that follow, and
    // the a would become part of it.
    EXPECT_EQ(displayWidth("\xff"
                           "a"),
              2U);                           // a stray byte: one replacement character
    EXPECT_EQ(displayWidth("\xe3\x81"), 1U); // a cut sequence
}

TEST(SummaryRender, TextAlignsEveryTableAndShowsNotesAndSentences) {
    for (const Fixture &f : fixtures()) {
        SCOPED_TRACE(f.name);
        const std::string text = renderText(f.model);
        const std::vector<std::string> out = lines(text);
        ASSERT_GE(out.size(), 2U);
        EXPECT_EQ(out[0], f.model.title);
        EXPECT_EQ(out[1], f.model.lines[0]);
        for (const Table &t : f.model.tables) {
            SCOPED_TRACE(t.id);
            // Matched as a whole line; then everything of the table is read by position: the
            // header on the next line, its rows, the notes and the sentences, with no blank line
            // between.
            const auto title = std::find(out.begin(), out.end(), t.title);
            ASSERT_NE(title, out.end());
            const auto first = static_cast<std::size_t>(title - out.begin()) + 1;
            if (t.absent()) {
                EXPECT_EQ(out[first], "  未定義: " + t.absentReason);
                continue;
            }
            checkAligned(out, first, t);
            // Past the header and the rows: with the header at index 10 and three rows, the notes
            // begin at index 14.
            std::size_t next = first + 1 + t.rows.size();
            for (const RichText &note : t.notes) {
                EXPECT_EQ(out[next++], "  " + note.plain());
            }
            // The heading takes up one line before the first sentence, so next moves on for it
            // only when there are sentences.
            if (!t.sentences.empty()) {
                EXPECT_EQ(out[next++], "  結果の記述:");
            }
            for (const Sentence &s : t.sentences) {
                // The subject can be made of a user's labels and is shown on one line; the
                // sentence's own text is taken as it is.
                EXPECT_EQ(out[next++], "    " + oneLine(s.subject) + ": " + s.text.plain());
            }
        }
        EXPECT_TRUE(text.ends_with("\n"));
    }
}

// ---- HTML ----------------------------------------------------------------------------------

// The HTML read with an XML parser: its elements, the paragraphs' texts and each table's
// headers and cells, with the text of the headers' italics and subscripts.
struct HtmlReading {
    std::vector<std::string> elements; // every element name, in order
    std::map<std::string, std::string> rootAttributes;
    std::string charset;
    std::vector<std::string> paragraphs;
    ShownTables tables;
    std::map<std::string, std::vector<std::string>> italics;    // per table: per header
    std::map<std::string, std::vector<std::string>> subscripts; // per table: per header
    std::map<std::string, std::vector<bool>> rightAligned;      // per table: per header
    std::string error;

    // parsing state
    std::string table;
    // The characters since the last p, th or td began; the handlers clear it there and store it
    // when that element ends.
    std::string text;
    // The path from the root to the current element: the last item is the element itself, the one
    // before it its parent.
    std::vector<std::string> open;
};

// Expat calls this for each start tag, with the HtmlReading set by XML_SetUserData() as data. It
// pushes the element before looking at its name, and prepares the places that characters() and
// endElement() fill.
void XMLCALL startElement(void *data, const XML_Char *name, const XML_Char **attributes) {
    auto &r = *static_cast<HtmlReading *>(data);
    const std::string element = name;
    std::map<std::string, std::string> a;
    // Expat passes names and values in turn, ended by a null pointer.
    for (int i = 0; attributes[i] != nullptr; i += 2) {
        a[attributes[i]] = attributes[i + 1];
    }
    // No element has been recorded yet, so this one is the root.
    if (r.elements.empty()) {
        r.rootAttributes = a;
    }
    r.elements.push_back(element);
    r.open.push_back(element);
    if (element == "meta") {
        r.charset = a["charset"];
    } else if (element == "table") {
        r.table = a["id"];
        // The bare lookup creates the entry, so that a table without a cell is still known to be
        // there.
        r.tables[r.table];
    } else if (element == "tr" && r.open[r.open.size() - 2] == "tbody") {
        // The row itself is already on the stack, so its parent is the last item but one. A header
        // row, in a thead, opens no row here; its cells go to headers.
        r.tables[r.table].rows.emplace_back();
    } else if (element == "th") {
        // Every header gets an empty entry at once, even without italics or subscripts, so that
        // the index into these lists is the column's index.
        r.italics[r.table].emplace_back();
        r.subscripts[r.table].emplace_back();
        r.rightAligned[r.table].push_back(a["style"].find("text-align:right") != std::string::npos);
    }
    // An i or sub inside a header does not clear the text, so its characters stay part of the
    // header's whole text.
    if (element == "p" || element == "th" || element == "td") {
        r.text.clear();
    }
}

// Takes the element off the stack and stores the text gathered for it. A td goes into the row that
// its tr opened, so a td has to come within a row of a tbody.
void XMLCALL endElement(void *data, const XML_Char *name) {
    auto &r = *static_cast<HtmlReading *>(data);
    const std::string element = name;
    r.open.pop_back();
    if (element == "p") {
        r.paragraphs.push_back(r.text);
    } else if (element == "th") {
        r.tables[r.table].headers.push_back(r.text);
    } else if (element == "td") {
        r.tables[r.table].rows.back().push_back(r.text);
    }
}

// Expat may hand over one run of text in several calls, for instance around an escaped character,
// so the chunks are appended. The styled text of a header is kept a second time, apart from the
// whole.
void XMLCALL characters(void *data, const XML_Char *s, int length) {
    auto &r = *static_cast<HtmlReading *>(data);
    const std::string chunk(s, static_cast<std::size_t>(length));
    r.text += chunk;
    // Only an i or sub directly inside a th counts; italics in a paragraph leave these maps alone.
    if (!r.open.empty() && r.open.size() >= 2 && r.open[r.open.size() - 2] == "th") {
        if (r.open.back() == "i") {
            r.italics[r.table].back() += chunk;
        } else if (r.open.back() == "sub") {
            r.subscripts[r.table].back() += chunk;
        }
    }
}

// Runs the whole document through one parser and returns what the handlers gathered. A failure is
// put into error with its line, and the reading up to there is returned too, so callers check
// error first. Without a DTD, XML knows five named entities, so an HTML name such as nbsp would
// fail.
HtmlReading readHtml(const std::string &html) {
    HtmlReading r;
    const std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(XML_ParserCreate("UTF-8"),
                                                                         XML_ParserFree);
    XML_SetUserData(parser.get(), &r);
    XML_SetElementHandler(parser.get(), startElement, endElement);
    XML_SetCharacterDataHandler(parser.get(), characters);
    // The last argument says that this is the final piece, so elements left open are reported as
    // an error.
    if (XML_Parse(parser.get(), html.data(), static_cast<int>(html.size()), 1) != XML_STATUS_OK) {
        r.error = std::string(XML_ErrorString(XML_GetErrorCode(parser.get()))) + " at line " +
                  std::to_string(XML_GetCurrentLineNumber(parser.get()));
    }
    return r;
}

// Joins the spans of one style in their order; it is the model's side of the italics and
// subscripts gathered from the HTML.
std::string styled(const RichText &text, Span::Style style) {
    std::string out;
    for (const Span &span : text.spans) {
        if (span.style == style) {
            out += span.text;
        }
    }
    return out;
}

TEST(SummaryRender, HtmlIsOneWellFormedDocumentWithApaTables) {
    for (const Fixture &f : fixtures()) {
        SCOPED_TRACE(f.name);
        const std::string html = renderHtml(f.model);
        EXPECT_TRUE(html.starts_with("<!DOCTYPE html>\n"));
        const HtmlReading r = readHtml(html);
        // After a failed parse the lists may be short or empty, so nothing below is read before
        // this holds.
        ASSERT_EQ(r.error, "");
        EXPECT_EQ(r.elements[0], "html");
        EXPECT_EQ(r.rootAttributes.at("lang"), "ja");
        EXPECT_EQ(r.charset, "utf-8");
        // The elements the output may use. A label in angle brackets that came through unescaped
        // would either show up here as an unknown element or already have broken the parse.
        const std::set<std::string> known{"html", "head",  "meta",  "title", "body", "p",  "b", "i",
                                          "sub",  "table", "thead", "tbody", "tr",   "th", "td"};
        for (const std::string &e : r.elements) {
            EXPECT_TRUE(known.contains(e)) << e;
        }

        ShownTables want = expected(f.model);
        for (const Table &t : f.model.tables) {
            SCOPED_TRACE(t.id);
            if (t.absent()) {
                // An absent table has no table element at all; its reason is a paragraph.
                EXPECT_FALSE(r.tables.contains(t.id));
                EXPECT_THAT(r.paragraphs, ::testing::Contains(want[t.id].absence));
                continue;
            }
            ASSERT_TRUE(r.tables.contains(t.id));
            EXPECT_EQ(r.tables.at(t.id), want[t.id]);
            for (std::size_t c = 0; c < t.columns.size(); ++c) {
                EXPECT_EQ(r.italics.at(t.id)[c], styled(t.columns[c].header, Span::Style::Italic));
                EXPECT_EQ(r.subscripts.at(t.id)[c],
                          styled(t.columns[c].header, Span::Style::Subscript));
                EXPECT_EQ(r.rightAligned.at(t.id)[c], t.columns[c].kind != ColumnKind::Label);
            }
            for (const RichText &note : t.notes) {
                EXPECT_THAT(r.paragraphs, ::testing::Contains("注. " + note.plain()));
            }
            for (const Sentence &s : t.sentences) {
                EXPECT_THAT(r.paragraphs,
                            ::testing::Contains(oneLine(s.subject) + ": " + s.text.plain()));
            }
        }
        // Rules only above and below the header and under the last row.
        EXPECT_THAT(html, Not(HasSubstr("border:")));
    }
}

// ---- Markdown ------------------------------------------------------------------------------

// A pipe table's row split at the pipes that are not escaped, each cell unescaped and with
// its markup (*italics*, <sub>) dropped.
std::vector<std::string> markdownCells(const std::string &line) {
    std::vector<std::string> cells;
    std::string cell;
    // Starts after the leading pipe. A cell is stored when the pipe behind it is reached, so text
    // after the last pipe is dropped.
    for (std::size_t i = 1; i < line.size(); ++i) {
        // This comes first so that an escaped pipe or asterisk is taken as content before the
        // branches below can see it: the line | a\|b | 1 | gives the cells a|b and 1.
        if (line[i] == '\\' && i + 1 < line.size()) {
            cell += line[++i];
        } else if (line[i] == '|') {
            // Takes off one space at each side, so a cell that is padded more keeps the rest and
            // would differ from the model. An empty cell has to be written with its padding, as
            // substr(1) throws on an empty string.
            cells.push_back(cell.substr(1, cell.size() - 2)); // the padding spaces
            cell.clear();
        } else if (line[i] == '*') {
            continue;
        } else if (line.compare(i, 5, "<sub>") == 0) {
            // Four here and one from the loop's own step pass the five characters of the tag; the
            // closing tag is one longer.
            i += 4;
        } else if (line.compare(i, 6, "</sub>") == 0) {
            i += 5;
        } else {
            cell += line[i];
        }
    }
    return cells;
}

TEST(SummaryRender, MarkdownHasOnePipeTablePerTableWithPipesEscaped) {
    for (const Fixture &f : fixtures()) {
        SCOPED_TRACE(f.name);
        const std::vector<std::string> out = lines(renderMarkdown(f.model));
        ShownTables want = expected(f.model);
        for (const Table &t : f.model.tables) {
            SCOPED_TRACE(t.id);
            // the title as written, a user's name in it escaped
            const auto heading =
                std::find_if(out.begin(), out.end(), [&t](const std::string &line) {
                    // A backslash gives way to the character after it; at the very end of a line
                    // it has none and is kept.
                    std::string unescaped;
                    for (std::size_t i = 0; i < line.size(); ++i) {
                        unescaped += line[i] == '\\' && i + 1 < line.size() ? line[++i] : line[i];
                    }
                    return unescaped == "## " + t.title;
                });
            ASSERT_NE(heading, out.end());
            // Two lines on: the line between the heading and the table, or the reason, is passed
            // over.
            auto line = heading + 2;
            Shown shown;
            if (t.absent()) {
                // The reason is dressed up as a row of one cell, so that the same function takes
                // off its escapes.
                shown.absence = markdownCells("| " + *line + " |")[0];
            } else {
                shown.headers = markdownCells(*line++);
                // The second row of a pipe table carries the alignments: the colon is at the left
                // for labels, at the right for the rest.
                std::vector<std::string> rule = markdownCells(*line++);
                for (std::size_t c = 0; c < t.columns.size(); ++c) {
                    EXPECT_EQ(rule[c], t.columns[c].kind == ColumnKind::Label ? ":---" : "---:");
                }
                // The table ends at the first line without a leading pipe.
                for (; line != out.end() && line->starts_with("|"); ++line) {
                    shown.rows.push_back(markdownCells(*line));
                }
            }
            EXPECT_EQ(shown, want[t.id]);
        }
    }
}

// ---- LaTeX ---------------------------------------------------------------------------------

// Reads LaTeX as the renderer writes it back into plain text; every special character must
// come escaped, so a bare one is an error. Cells are split at the bare "&".
class LatexDecoder {
public:
    // Each step decodes one unit, and one() returns where the next begins, so an escaped ampersand
    // is consumed whole there and the one tested here is bare. The row has at least one cell, even
    // when it is empty, and an empty cell between two separators is kept.
    std::vector<std::string> cells(std::string_view s) {
        std::vector<std::string> out(1);
        for (std::size_t i = 0; i < s.size();) {
            if (s[i] == '&') {
                out.emplace_back();
                ++i;
                continue;
            }
            i = one(s, i, out.back());
        }
        // The spaces around the separators are layout, not content.
        for (std::string &cell : out) {
            cell = trimmed(cell);
        }
        return out;
    }
    // For captions, notes and reasons, which have no cells: a bare ampersand is left to one(),
    // which records it as an error.
    std::string text(std::string_view s) {
        std::string out;
        for (std::size_t i = 0; i < s.size();) {
            i = one(s, i, out);
        }
        return out;
    }
    // Filled by one() across all the calls on this decoder; the test uses one decoder per fixture
    // and looks at the list after its last table.
    std::vector<std::string> errors;

private:
    static std::string trimmed(const std::string &s) {
        const std::size_t b = s.find_first_not_of(' ');
        return b == std::string::npos ? "" : s.substr(b, s.find_last_not_of(' ') - b + 1);
    }

    // Decodes one unit at s[i] into `out`; returns the index after it.
    std::size_t one(std::string_view s, std::size_t i, std::string &out) {
        // The first token that fits wins, so a longer one has to stand before its own beginning:
        // with -- ahead of ---, an em dash would be read as an en dash and a hyphen. The entry -{}
        // is a hyphen kept from joining with the next, so -{}-{} gives two hyphens, which a label
        // ending in -- needs.
        static const std::pair<std::string_view, std::string_view> kTokens[] = {
            {"\\textbackslash{}", "\\"},
            {"\\textasciitilde{}", "~"},
            {"\\textasciicircum{}", "^"},
            {"\\textless{}", "<"},
            {"\\textgreater{}", ">"},
            {"\\textbar{}", "|"},
            {"\\{", "{"},
            {"\\}", "}"},
            {"\\$", "$"},
            {"\\&", "&"},
            {"\\#", "#"},
            {"\\_", "_"},
            {"\\%", "%"},
            {"$-$", "-"},
            {"$<$", "<"},
            {"-{}", "-"},
            {"---", "—"},
            {"--", "–"},
            {"\\ensuremath{\\eta}", "η"},
            {"\\ensuremath{\\omega}", "ω"},
            {"\\ensuremath{\\Lambda}", "Λ"},
            {"\\ensuremath{\\varepsilon}", "ε"},
            {"\\ensuremath{\\chi}", "χ"},
            {"\\ensuremath{\\pm}", "±"},
            {"\\ensuremath{\\times}", "×"},
            {"\\ensuremath{-}", "−"},
            {"\\textsuperscript{2}", "²"},
            {"\\textsuperscript{0}", "⁰"},
            {"\\textsuperscript{1}", "¹"},
            {"\\textsuperscript{3}", "³"},
            {"\\textsuperscript{4}", "⁴"},
            {"\\textsuperscript{5}", "⁵"},
            {"\\textsuperscript{6}", "⁶"},
            {"\\textsuperscript{7}", "⁷"},
            {"\\textsuperscript{8}", "⁸"},
            {"\\textsuperscript{9}", "⁹"},
            {"\\textsuperscript{\\ensuremath{-}}", "⁻"},
        };
        for (const auto &[token, plain] : kTokens) {
            if (s.substr(i).starts_with(token)) {
                out += plain;
                return i + token.size();
            }
        }
        // The argument is decoded unit by unit, so an escaped brace inside it is taken whole and
        // does not end it; the first bare one does. The command itself leaves no trace in the
        // text.
        for (const std::string_view command : {"\\textit{", "\\textsubscript{"}) {
            if (s.substr(i).starts_with(command)) {
                std::size_t j = i + command.size();
                std::string inner;
                while (j < s.size() && s[j] != '}') {
                    j = one(s, j, inner);
                }
                out += inner;
                return j + 1;
            }
        }
        // What no token or command matched is plain text, unless it is a character LaTeX gives a
        // meaning to. Such a character is recorded and still copied, so decoding goes on and later
        // ones are found too. Characters of several bytes are copied a byte at a time.
        if (std::string_view("\\{}$&#_%~^").find(s[i]) != std::string_view::npos) {
            errors.push_back("bare '" + std::string(1, s[i]) + "' in: " + std::string(s));
        }
        out += s[i];
        return i + 1;
    }
};

TEST(SummaryRender, LatexIsBooktabsWithEverySpecialCharacterEscaped) {
    for (const Fixture &f : fixtures()) {
        SCOPED_TRACE(f.name);
        const std::vector<std::string> out = lines(renderLatex(f.model));
        // Environments balance and nest.
        std::vector<std::string> environments;
        // environments is a stack of those still open, read from lines that start with \begin or
        // \end; an \end has to name the one opened last.
        for (const std::string &line : out) {
            if (line.starts_with("\\begin{")) {
                // \begin{ has 7 characters: in \begin{table} the closing brace is at 12, and 12 -
                // 7 = 5 characters give table.
                environments.push_back(line.substr(7, line.find('}') - 7));
            } else if (line.starts_with("\\end{")) {
                ASSERT_FALSE(environments.empty()) << line;
                EXPECT_EQ(line, "\\end{" + environments.back() + "}");
                environments.pop_back();
            }
        }
        EXPECT_TRUE(environments.empty());

        ShownTables want = expected(f.model);
        LatexDecoder decode;
        for (const Table &t : f.model.tables) {
            SCOPED_TRACE(t.id);
            std::string name = t.id; // labels take no underscore
            std::replace(name.begin(), name.end(), '_', '-');
            const auto label =
                std::find(out.begin(), out.end(), "\\label{tab:rmanova-" + name + "}");
            ASSERT_NE(label, out.end());
            // The caption is the line right above the label; \caption{ takes 9 characters and the
            // closing brace one more, hence the 9 and the 10 below.
            const std::string caption = *(label - 1);
            EXPECT_EQ(decode.text(caption.substr(9, caption.size() - 10)), t.title);
            Shown shown;
            auto line = label + 1;
            if (t.absent()) {
                shown.absence = decode.text(*line);
            } else {
                std::string alignments;
                for (const Column &c : t.columns) {
                    alignments += c.kind == ColumnKind::Label ? 'l' : 'r';
                }
                EXPECT_EQ(*line++, "\\begin{tabular}{" + alignments + "}");
                EXPECT_EQ(*line++, "\\toprule");
                ASSERT_TRUE(line->ends_with(" \\\\"));
                // The row ends in a space and two backslashes, 3 characters, which are no part of
                // the last cell.
                shown.headers = decode.cells(line->substr(0, line->size() - 3));
                // line still stands on the header row here, so it is stepped on before it is read.
                EXPECT_EQ(*++line, "\\midrule");
                for (++line; *line != "\\bottomrule"; ++line) {
                    ASSERT_TRUE(line->ends_with(" \\\\"));
                    shown.rows.push_back(decode.cells(line->substr(0, line->size() - 3)));
                }
                // The notes, one a line in a minipage under the tabular.
                const auto end = std::find(line, out.end(), "\\end{table}");
                // The search stops at this table's own end, so a minipage of a later table is not
                // taken for this one's. Finding none has to go together with having no notes.
                line = std::find(line, end, "\\begin{minipage}{\\linewidth}\\footnotesize");
                ASSERT_EQ(line == end, t.notes.empty());
                std::vector<std::string> notes;
                // line is advanced before each comparison, which skips the \begin line the first
                // time; with no minipage, line equals end and the loop does not run.
                for (; line != end && *++line != "\\end{minipage}";) {
                    std::string note = *line;
                    // The italic mark for a note is the renderer's addition and no part of the
                    // model's text, so it is taken off where it stands.
                    if (note.starts_with("\\textit{注.} ")) {
                        note.erase(0, std::string("\\textit{注.} ").size());
                    }
                    ASSERT_TRUE(note.ends_with("\\par"));
                    notes.push_back(decode.text(note.substr(0, note.size() - 4)));
                }
                std::vector<std::string> wantNotes;
                for (const RichText &note : t.notes) {
                    wantNotes.push_back(note.plain());
                }
                EXPECT_EQ(notes, wantNotes);
            }
            EXPECT_EQ(shown, want[t.id]);
        }
        EXPECT_THAT(decode.errors, ::testing::IsEmpty());
    }
}

// ---- CSV -----------------------------------------------------------------------------------

// An RFC 4180 reader: records end in CR LF; a quoted field may hold commas, CR LF and doubled
// quotes. Anything else malformed fails the test.
std::vector<std::vector<std::string>> readCsv(const std::string &csv) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    // While quoted is true, commas and line breaks are data. wasQuoted stays set until the field
    // ends, so that a further quote after the closing one is reported.
    bool quoted = false;
    bool wasQuoted = false;
    for (std::size_t i = 0; i < csv.size(); ++i) {
        const char c = csv[i];
        if (quoted) {
            // The doubled quote is looked for before the closing one: "a""b" reads as a"b, and a
            // quote followed by anything else ends the quoted part.
            if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            EXPECT_TRUE(field.empty() && !wasQuoted) << "a quote inside an unquoted field";
            quoted = wasQuoted = true;
        } else if (c == ',') {
            record.push_back(std::move(field));
            // The string was moved from and its content is unspecified, so clear() gives the next
            // field a known start; the record is treated in the same way below.
            field.clear();
            wasQuoted = false;
        } else if (c == '\r') {
            // At the end of the text csv[i + 1] is the terminating zero of std::string, so a last
            // CR without LF fails the check and reads nothing outside.
            EXPECT_EQ(csv[i + 1], '\n') << "a bare CR";
            record.push_back(std::move(field));
            records.push_back(std::move(record));
            field.clear();
            record.clear();
            wasQuoted = false;
            // Passes the LF checked above, which would otherwise count as a bare one.
            ++i;
        } else {
            EXPECT_NE(c, '\n') << "a bare LF";
            field += c;
        }
    }
    EXPECT_FALSE(quoted);
    EXPECT_TRUE(record.empty() && field.empty()) << "the last record ends in CR LF";
    return records;
}

TEST(SummaryRender, CsvReadsBackToTheExactValues) {
    for (const Fixture &f : fixtures()) {
        SCOPED_TRACE(f.name);
        const auto records = readCsv(renderCsv(f.model));
        ASSERT_FALSE(records.empty());
        for (const auto &record : records) {
            EXPECT_EQ(record.size(), records[0].size()) << "every record has as many fields";
        }
        // Runs through the records of all tables in the model's order; the check after the loop
        // that it has reached the end shows that no records are left over.
        std::size_t r = 0;
        for (const Table &t : f.model.tables) {
            SCOPED_TRACE(t.id);
            ASSERT_LT(r, records.size());
            const auto &header = records[r++];
            EXPECT_EQ(header[0], t.id);
            // Field 0 holds the table's id in header and data records alike, so columns start at
            // 1. An interval takes two fields, named by its header with the words for lower and
            // upper limit: a label, an interval and a number take field 1, fields 2 and 3, and
            // field 4.
            std::size_t field = 1;
            for (const Column &c : t.columns) {
                if (c.kind == ColumnKind::Interval) {
                    EXPECT_EQ(header[field++], c.header.plain() + " 下限");
                    EXPECT_EQ(header[field++], c.header.plain() + " 上限");
                } else {
                    EXPECT_EQ(header[field++], c.header.plain());
                }
            }
            // An absent table has its header and then one record with the reason in field 1.
            if (t.absent()) {
                EXPECT_EQ(records[r][0], t.id);
                EXPECT_EQ(records[r++][1], t.absentReason);
                continue;
            }
            for (const Row &row : t.rows) {
                const auto &record = records[r++];
                EXPECT_EQ(record[0], t.id);
                field = 1;
                for (std::size_t c = 0; c < t.columns.size(); ++c) {
                    const Cell &cell = row.cells[c];
                    // Each call takes one field, so the calls have to come in the order of the
                    // columns, lower limit before upper. An undefined value and one beyond a
                    // double's range both come out as an empty field.
                    auto number = [&](const std::optional<long double> &v) {
                        const std::string &text = record[field++];
                        if (!v || !std::isfinite(static_cast<double>(*v))) {
                            EXPECT_EQ(text, "");
                            return;
                        }
                        char *end = nullptr;
                        // Equality without a tolerance: the digits written have to lead strtod()
                        // back to the very same double. The check of *end then makes sure that the
                        // number fills the whole field.
                        EXPECT_EQ(std::strtod(text.c_str(), &end), static_cast<double>(*v));
                        EXPECT_EQ(*end, '\0') << text;
                    };
                    switch (t.columns[c].kind) {
                    case ColumnKind::Label:
                        EXPECT_EQ(record[field++], cell.text); // exact, line breaks and all
                        break;
                    case ColumnKind::Interval:
                        number(cell.value);
                        number(cell.upper);
                        break;
                    case ColumnKind::Flag:
                        // A flag has three states: undefined is empty, zero is false and another
                        // value true.
                        EXPECT_EQ(record[field++], !cell.value        ? ""
                                                   : *cell.value != 0 ? "true"
                                                                      : "false");
                        break;
                    default:
                        number(cell.value);
                    }
                }
            }
        }
        EXPECT_EQ(r, records.size());
    }
}

// ---- JSON ----------------------------------------------------------------------------------

using Json = nlohmann::ordered_json;

// A member's name as a part of a JSON pointer: "~" as "~0", "/" as "~1" (RFC 6901).
std::string pointerPart(const std::string &name) {
    // One pass over the characters, so the ~ of a ~1 just written is not escaped again; a/b~
    // becomes a~1b~0.
    std::string out;
    for (const char c : name) {
        out += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    }
    return out;
}

// Every number in `j`, and every member "<name>_reason", by its JSON pointer.
void numbersIn(const Json &j, const std::string &at, std::set<std::string> &numbers,
               std::set<std::string> &reasons) {
    // Booleans, strings and nulls are no numbers and are passed over. Arrays and objects are
    // descended into, with the index or the member's name added to the pointer, as in
    // /pairwise/1/ci95/0.
    if (j.is_number()) {
        numbers.insert(at);
    } else if (j.is_structured()) {
        for (const auto &item : j.items()) {
            // Reasons are collected apart and not descended into; in an array the keys are
            // indices, so this applies to objects.
            if (j.is_object() && item.key().ends_with("_reason")) {
                reasons.insert(at + "/" + pointerPart(item.key()));
            } else {
                numbersIn(item.value(), at + "/" + pointerPart(item.key()), numbers, reasons);
            }
        }
    }
}

// Why JSON has null for a cell: its reason, or that its value is beyond a double's range.
std::string nullReason(const Cell &cell) {
    return !cell.reason.empty() ? cell.reason : "値が倍精度の範囲を超える";
}

// The reasons of a table none of whose values (numbers, flags) is defined, each once, joined;
// "" when some value is defined.
std::string noValueReason(const Table &t) {
    std::vector<std::string> reasons;
    const auto add = [&reasons](const std::string &r) {
        if (!r.empty() && std::find(reasons.begin(), reasons.end(), r) == reasons.end()) {
            reasons.push_back(r);
        }
    };
    for (const Row &row : t.rows) {
        add(row.absentReason);
        // A row absent as a whole contributes its own reason, and the loop over its cells does not
        // start.
        for (std::size_t c = 0; row.absentReason.empty() && c < t.columns.size(); ++c) {
            // A column without a key is not in JSON, and a label is not a value that could be
            // undefined.
            if (t.columns[c].key.empty() || t.columns[c].kind == ColumnKind::Label) {
                continue;
            }
            // One end of an interval is enough to count as a value.
            if (row.cells[c].value || row.cells[c].upper) {
                return "";
            }
            add(row.cells[c].reason);
        }
    }
    std::string joined;
    for (const std::string &r : reasons) {
        joined += (joined.empty() ? "" : "、") + r;
    }
    return joined;
}

// The test works in two directions. It walks the model and looks up where each cell should be,
// noting the pointers of the numbers it has compared in checked and the reasons in checkedReasons;
// then numbersIn() walks the JSON, and the two pairs of sets must be equal. A number written under
// a wrong or additional name thus fails at the end even if no cell looks there.
TEST(SummaryRender, JsonHoldsTheModelsExactValuesAndNothingElse) {
    for (const Fixture &f : fixtures()) {
        SCOPED_TRACE(f.name);
        const std::string text = renderJson(f.model);
        EXPECT_EQ(text.find('\n'), text.size() - 1);
        const Json j = Json::parse(text);
        // Seeded with the numbers of the top level that belong to no table.
        std::set<std::string> checked{"/subjects", "/conditions", "/excluded_subjects",
                                      "/ci_level"};
        std::set<std::string> checkedReasons;
        EXPECT_EQ(j["subjects"], f.model.subjects);
        EXPECT_EQ(j["excluded_subjects"], f.model.excludedSubjects);
        EXPECT_EQ(j["ci_level"].get<double>(), static_cast<double>(f.model.ciLevel));

        // A null says why in "<member>_reason" beside it.
        auto expectReason = [&](const std::string &member, const std::string &reason) {
            const Json::json_pointer pointer(member + "_reason");
            // ASSERT leaves this lambda, not the test, before at() would throw on a missing
            // member.
            ASSERT_TRUE(j.contains(pointer)) << member;
            EXPECT_EQ(j.at(pointer), reason) << member;
            checkedReasons.insert(member + "_reason");
        };
        // Whether `v` is written as a number (else null).
        auto check = [&](const Json &at, const std::string &pointer,
                         const std::optional<long double> &v) {
            SCOPED_TRACE(pointer);
            if (!v || !std::isfinite(static_cast<double>(*v))) { // no JSON number holds it
                EXPECT_TRUE(at.is_null());
                return false;
            }
            EXPECT_EQ(at.get<double>(), static_cast<double>(*v));
            // Noted only when a number is there: a null is no number, so numbersIn() does not list
            // it either.
            checked.insert(pointer);
            return true;
        };
        // Arrays of rows of one member make one array: each table's rows after those of the
        // tables before it, and the tables left out named in the member's reason.
        const auto memberOf = [](const Table &t) {
            return (t.jsonParent.empty() ? "" : "/" + t.jsonParent) + "/" +
                   (t.jsonMember.empty() ? t.id : t.jsonMember);
        };
        // How many array tables share each member; tables of other shapes add 0 and so do not make
        // a member shared.
        std::map<std::string, int> tablesOf;
        for (const Table &t : f.model.tables) {
            tablesOf[memberOf(t)] += t.json == JsonShape::ArrayOfRows ? 1 : 0;
        }
        // rowsBefore is the number of rows already placed in a member's array, leftOut the joined
        // reasons of the tables that gave it none.
        std::map<std::string, std::size_t> rowsBefore;
        std::map<std::string, std::string> leftOut;
        for (const Table &t : f.model.tables) {
            SCOPED_TRACE(t.id);
            // A member of the top level or of its parent object; JsonShape::Members: the
            // parent object itself.
            const std::string parent = t.jsonParent.empty() ? "" : "/" + t.jsonParent;
            const std::string name = t.jsonMember.empty() ? t.id : t.jsonMember;
            const std::string base = t.json == JsonShape::Members ? parent : parent + "/" + name;
            if (t.json == JsonShape::None) { // its numbers are another table's members
                EXPECT_FALSE(j.contains(Json::json_pointer(parent + "/" + name)));
                continue;
            }
            const bool grouped = tablesOf[memberOf(t)] > 1;
            const std::string noValue = noValueReason(t);
            // A table without values in a shared array does not by itself make the member null; it
            // takes up no index, and its title and reason go into the one reason checked after the
            // loop.
            if (grouped && (t.absent() || !noValue.empty())) {
                std::string &why = leftOut[memberOf(t)];
                why += (why.empty() ? "" : "、") + t.title + ": " +
                       (t.absent() ? t.absentReason : noValue);
                continue;
            }
            if (t.absent() || !noValue.empty()) {
                EXPECT_TRUE(j.at(Json::json_pointer(parent + "/" + name)).is_null());
                expectReason(parent + "/" + name, t.absent() ? t.absentReason : noValue);
                continue;
            }
            // Read before the rows are added, so it is the index of this table's first row: after
            // a table of 3 rows it is 3, and row 1 of this table is at index 4.
            const std::size_t first = rowsBefore[memberOf(t)];
            rowsBefore[memberOf(t)] += t.rows.size();
            for (std::size_t r = 0; r < t.rows.size(); ++r) {
                const Row &row = t.rows[r];
                std::string at = base;
                switch (t.json) {
                case JsonShape::ArrayOfRows:
                    at += "/" + std::to_string(first + r);
                    break;
                case JsonShape::ObjectOfRows:
                case JsonShape::ValuePerRow:
                    at += "/" + row.key;
                    break;
                // The cells of these shapes sit directly in the base object, so nothing is added.
                case JsonShape::OneRow:
                case JsonShape::Members:
                case JsonShape::None:
                    break;
                }
                const Json &object = j.at(Json::json_pointer(at));
                if (!row.absentReason.empty()) {
                    EXPECT_TRUE(object.is_null());
                    // An item of an array has no name under which a reason could stand, so only
                    // the null is checked there.
                    if (t.json != JsonShape::ArrayOfRows) {
                        expectReason(at, row.absentReason);
                    }
                    continue;
                }
                // The ids are numbers in the JSON without being cells, so they have to be noted
                // here, or the comparison at the end would find them unaccounted for.
                for (const auto &[key, id] : row.ids) {
                    EXPECT_EQ(object[key], id);
                    checked.insert(at + "/" + key);
                }
                // A value as JSON writes it at `member`: a cell, or an item of a list (whose
                // nulls have no reason of their own).
                const auto checkValue = [&](const Json &value, const std::string &member,
                                            ColumnKind kind, const Cell &cell, bool item) {
                    if (kind == ColumnKind::Label) {
                        EXPECT_EQ(value, cell.text);
                    } else if (kind == ColumnKind::Interval) {
                        // Both ends are checked before the results are combined; joined by && in
                        // one expression, the upper end would be skipped after a null lower one
                        // and its number would be missing from checked.
                        const bool low = check(value[0], member + "/0", cell.value);
                        const bool high = check(value[1], member + "/1", cell.upper);
                        if ((!low || !high) && !item) {
                            expectReason(member, nullReason(cell));
                        }
                    } else if (kind == ColumnKind::Flag) {
                        // JSON has true or false here, not a number, so nothing goes into checked.
                        EXPECT_EQ(value, cell.value ? Json(*cell.value != 0) : Json(nullptr))
                            << member;
                        if (!cell.value && !item) {
                            expectReason(member, cell.reason);
                        }
                    } else {
                        if (!check(value, member, cell.value) && !item) {
                            expectReason(member, nullReason(cell));
                        }
                        // The comparison as doubles above would also accept 3.0, so the integer
                        // form is asked for separately.
                        if (kind == ColumnKind::Count && cell.value) {
                            EXPECT_TRUE(value.is_number_integer()) << member;
                        }
                    }
                };
                // The numbers' cells of each object "a/" of the row (and whether it has a
                // label), for the object that is null as a whole when none of its values is
                // defined.
                std::map<std::string, std::vector<const Cell *>> objects;
                std::set<std::string> labelled;
                const auto collect = [&](const Column &column, const Cell &cell) {
                    const std::size_t slash = column.key.find('/');
                    // Blank cells have no member at all, so they do not count towards their
                    // object; a key without a slash belongs to the row itself.
                    if (slash != std::string::npos && !cell.blank()) {
                        objects[column.key.substr(0, slash)].push_back(&cell);
                        if (column.kind == ColumnKind::Label) {
                            labelled.insert(column.key.substr(0, slash));
                        }
                    }
                };
                for (std::size_t c = 0; c < t.columns.size(); ++c) {
                    collect(t.columns[c], row.cells[c]);
                }
                // jsonCells and jsonColumns are read by one index, so their lengths have to agree
                // first.
                ASSERT_EQ(row.jsonCells.size(), t.jsonColumns.size());
                for (std::size_t c = 0; c < t.jsonColumns.size(); ++c) {
                    collect(t.jsonColumns[c].column, row.jsonCells[c]);
                }
                std::set<std::string> nullObjects;
                for (const auto &[object, cells] : objects) {
                    // An object with a label has something to show even if its numbers are
                    // undefined, and stays an object.
                    if (!labelled.contains(object) &&
                        std::none_of(cells.begin(), cells.end(),
                                     [](const Cell *c) { return c->value || c->upper; })) {
                        std::vector<std::string> why;
                        for (const Cell *c : cells) {
                            // Equal reasons are named once, in the order in which they are first
                            // met.
                            if (std::find(why.begin(), why.end(), nullReason(*c)) == why.end()) {
                                why.push_back(nullReason(*c));
                            }
                        }
                        std::string joined;
                        for (const std::string &w : why) {
                            joined += (joined.empty() ? "" : "、") + w;
                        }
                        const std::string member = at + "/" + pointerPart(object);
                        EXPECT_TRUE(j.at(Json::json_pointer(member)).is_null()) << member;
                        expectReason(member, joined);
                        // checkColumn() below passes over the members of these objects, which do
                        // not exist under a null.
                        nullObjects.insert(object);
                    }
                }
                // This is a new variable that hides the row offset of the same name declared
                // before the row loop.
                bool first = true; // ValuePerRow: the row's first keyed cell is its value
                const auto checkColumn = [&](const Column &column, const Cell &cell) {
                    if (column.key.empty()) {
                        return;
                    }
                    // ValuePerRow: the first keyed cell under the row's key, later ones under
                    // "<row key>_<column key>"; a key "a/b" is member b of the object a.
                    const std::size_t slash = column.key.find('/');
                    if (slash != std::string::npos &&
                        nullObjects.contains(column.key.substr(0, slash))) {
                        return;
                    }
                    // The slash of the key becomes a step of the pointer, so its two parts are
                    // escaped one by one; pointerPart() over the whole key would turn it into ~1.
                    std::string member =
                        at + "/" +
                        (slash == std::string::npos
                             ? pointerPart(column.key)
                             : pointerPart(column.key.substr(0, slash)) + "/" +
                                   pointerPart(column.key.substr(slash + 1)));
                    if (t.json == JsonShape::ValuePerRow) {
                        // For a row with key r, the first keyed cell is at base/r itself and a
                        // later one with key c at base/r_c.
                        member = first ? at : base + "/" + row.key + "_" + column.key;
                        first = false;
                    }
                    const Json::json_pointer pointer(member);
                    // Blank is not the same as undefined: the member is missing altogether, where
                    // an undefined value is null.
                    if (cell.blank()) {
                        EXPECT_FALSE(j.contains(pointer)) << member;
                    } else if (column.list) {
                        const Json &items = j.at(pointer);
                        // Leaves the lambda on a mismatch, before items would be read past their
                        // end.
                        ASSERT_EQ(items.size(), cell.items.size()) << member;
                        for (std::size_t i = 0; i < cell.items.size(); ++i) {
                            checkValue(items[i], member + "/" + std::to_string(i), column.kind,
                                       cell.items[i], true);
                        }
                    } else {
                        checkValue(j.at(pointer), member, column.kind, cell, false);
                    }
                };
                // The visible columns go first and those only JSON has after them; which cell
                // counts as the row's first keyed one depends on this order.
                for (std::size_t c = 0; c < t.columns.size(); ++c) {
                    checkColumn(t.columns[c], row.cells[c]);
                }
                // the members only JSON has
                for (std::size_t c = 0; c < t.jsonColumns.size(); ++c) {
                    checkColumn(t.jsonColumns[c].column, row.jsonCells[c]);
                }
            }
        }
        for (const auto &[member, why] : leftOut) {
            // No rows means that all the tables sharing the member were left out, and it is null.
            // Otherwise it is an array of the rows of the others, with the reason for those
            // missing still beside it.
            if (rowsBefore[member] == 0) {
                EXPECT_TRUE(j.at(Json::json_pointer(member)).is_null()) << member;
            }
            expectReason(member, why);
        }
        std::set<std::string> numbers;
        std::set<std::string> reasons;
        // The empty pointer names the whole document, so the collected pointers begin with a
        // slash, as those in checked do.
        numbersIn(j, "", numbers, reasons);
        EXPECT_EQ(numbers, checked) << "a number in the JSON that is not a model cell";
        EXPECT_EQ(reasons, checkedReasons) << "a reason in the JSON beside no null";
    }
}

TEST(SummaryRender, RendersByFormatNameAndFileName) {
    // Copied, because fixtures() returns a temporary vector that is gone after this statement.
    const SummaryModel m = fixtures()[0].model;
    struct Case {
        const char *name;
        const char *file;
        OutputFormat format;
        // What the format's own renderer gives; render() with the enum value has to give the same
        // text.
        std::string output;
    };
    const Case cases[] = {
        {"text", "a.txt", OutputFormat::Text, renderText(m)},
        {"json", "a.JSON", OutputFormat::Json, renderJson(m)},
        {"html", "dir.x/a.htm", OutputFormat::Html, renderHtml(m)},
        {"markdown", "a.markdown", OutputFormat::Markdown, renderMarkdown(m)},
        {"latex", "a.tex", OutputFormat::Latex, renderLatex(m)},
        {"csv", "a.Csv", OutputFormat::Csv, renderCsv(m)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Names are matched exactly, as TEXT below is refused, while extensions are matched
        // whatever their case, as in a.JSON and a.Csv.
        EXPECT_EQ(outputFormatNamed(c.name), c.format);
        EXPECT_EQ(outputFormatOfFileName(c.file), c.format);
        EXPECT_EQ(render(m, c.format), c.output);
    }
    // tex is an extension of LaTeX files and not the format's name, so it is refused here although
    // a.tex is accepted above.
    for (const char *name : {"", "TEXT", "tex", "pdf"}) {
        EXPECT_FALSE(outputFormatNamed(name)) << name;
    }
    for (const char *file : {"a", "a.pdf", ".csv", "a.csv/b", "dir.csv/b"}) {
        EXPECT_FALSE(outputFormatOfFileName(file)) << file;
    }
    EXPECT_EQ(outputFormatNames(), "text, json, html, markdown, latex, csv");
    EXPECT_EQ(outputFormatSuffix(OutputFormat::Markdown), "md");
    // Every extension a format is offered with (the window's save dialog) names that format.
    for (const Case &c : cases) {
        // The suffixes come without their dot, which is added here.
        for (const std::string_view suffix : outputFormatSuffixes(c.format)) {
            EXPECT_EQ(outputFormatOfFileName("a." + std::string(suffix)), c.format) << suffix;
        }
    }
    EXPECT_THAT(outputFormatSuffixes(OutputFormat::Html), ::testing::ElementsAre("html", "htm"));
}

TEST(SummaryRender, SentencesAreListedOnePerLine) {
    const SummaryModel m = fixtures()[0].model;
    const std::vector<std::string> text = lines(renderSentencesText(m));
    // the ANOVA, two corrections, ten pairs; Friedman's and Iman-Davenport's tests, ten pairs
    // each by Conover and Wilcoxon, the multivariate test, four contrasts
    ASSERT_EQ(text.size(), 1 + 2 + 10 + 2 + 10 + 10 + 1 + 4U);
    // The fixture has five conditions, which make 5 · 4 / 2 = 10 pairs for each method and 5 − 1 =
    // 4 contrasts, 40 lines in all; a sentence's line is its subject, a colon and its text.
    EXPECT_EQ(text[0], "条件: " + m.find("anova")->sentences[0].text.plain());
    EXPECT_EQ(text[12],
              "<i>\"q\",'-- vs 前 後 *[x]*: " + m.find("pairwise")->sentences[9].text.plain());
    // XML allows one root element, and the fragment is a run of paragraphs, hence the div around
    // it.
    const HtmlReading html = readHtml("<div>" + renderSentencesHtml(m) + "</div>");
    ASSERT_EQ(html.error, "");
    ASSERT_EQ(html.paragraphs.size(), text.size());
    EXPECT_EQ(html.paragraphs[12], text[12]);
}

} // namespace
} // namespace rmanova
