// The summary as CSV (RFC 4180: CR LF after every record, a field in double quotes when it
// holds a comma, a double quote, CR or LF, with its double quotes doubled); the layout is
// renderCsv's in summary_render.h.
//   anova,変動因,平方和,df,平均平方,F,p,,,,
//   anova,被験者,12.5,4,3.125,,,,,,
//   ...
//   descriptives,条件,ラベル,n,平均,SD,SE,95% 信頼区間 下限,95% 信頼区間 上限,,
#include "statistics/render/render_support.h"
#include "statistics/render/summary_render.h"
#include "statistics/tables/vocabulary.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace rmanova {
namespace {

constexpr const char *kRecordEnd = "\r\n";

std::string field(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string out = "\"";
    for (const char c : text) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    return out + "\"";
}

// The shortest decimal form that reads back as the same double; "" for none.
std::string exact(const std::optional<long double> &v, ColumnKind kind) {
    if (!v) {
        return {};
    }
    if (kind == ColumnKind::Count) {
        // to_chars would write 100000 as 1e+05, so counts go through an integer; the cast drops
        // any fraction.
        return std::to_string(static_cast<long long>(*v));
    }
    const auto d = static_cast<double>(*v);
    // A long double beyond double's range turns infinite in the cast above and, like a NaN, leaves
    // the field empty.
    if (!std::isfinite(d)) {
        return {};
    }
    // The shortest form of a double takes at most 24 characters, as -2.2250738585072014e-308 does,
    // so the buffer cannot run out.
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, d);
    return std::string(text, result.ptr);
}

// Starts at 1 for the table's id, which opens every record. Six plain columns and one interval
// give 1 + 6 + 2 = 9.
std::size_t fieldCount(const Table &t) {
    std::size_t n = 1;
    for (const Column &c : t.columns) {
        n += c.kind == ColumnKind::Interval ? 2 : 1;
    }
    return n;
}

// Pads the record with empty fields up to width. The max keeps resize from cutting fields off when
// there are more than width, as with an absent table's two when no table has columns.
void record(std::string &out, std::vector<std::string> fields, std::size_t width) {
    fields.resize(std::max(width, fields.size()));
    for (std::size_t f = 0; f < fields.size(); ++f) {
        out += (f > 0 ? "," : "") + field(fields[f]);
    }
    out += kRecordEnd;
}

} // namespace

std::string renderCsv(const SummaryModel &model) {
    // The widest table sets the width for the whole output, so this pass has to finish before the
    // first record is written.
    std::size_t width = 1;
    for (const Table &t : model.tables) {
        width = std::max(width, fieldCount(t));
    }
    std::string out;
    for (const Table &t : model.tables) {
        std::vector<std::string> header{t.id};
        for (const Column &c : t.columns) {
            const std::string name = c.header.plain();
            if (c.kind == ColumnKind::Interval) {
                header.push_back(name + " " + words::kCiLower.in(model.language));
                header.push_back(name + " " + words::kCiUpper.in(model.language));
            } else {
                header.push_back(name);
            }
        }
        record(out, std::move(header), width);
        if (t.absent()) {
            record(out, {t.id, t.absentReason}, width);
            continue;
        }
        for (const Row &row : t.rows) {
            std::vector<std::string> fields{t.id};
            for (std::size_t c = 0; c < t.columns.size(); ++c) {
                // Cells are matched to columns by position, so a row must hold at least as many
                // cells as the table has columns.
                const Cell &cell = row.cells[c];
                switch (t.columns[c].kind) {
                case ColumnKind::Label:
                    fields.push_back(cell.text);
                    break;
                case ColumnKind::Interval:
                    // Both bounds come from the stored numbers, not from cell.text; a missing one
                    // still takes its field, which keeps later values under their headers.
                    fields.push_back(exact(cell.value, ColumnKind::Interval));
                    fields.push_back(exact(cell.upper, ColumnKind::Interval));
                    break;
                case ColumnKind::Flag:
                    // A missing value gives an empty field, distinct from false.
                    fields.push_back(!cell.value ? "" : *cell.value != 0 ? "true" : "false");
                    break;
                default:
                    fields.push_back(exact(cell.value, t.columns[c].kind));
                }
            }
            record(out, std::move(fields), width);
        }
    }
    return out;
}

} // namespace rmanova
