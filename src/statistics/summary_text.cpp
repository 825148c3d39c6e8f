// The summary as a readable Japanese table, UTF-8 with LF line ends. Columns are aligned by
// display width: ASCII and half-width katakana take one column, every other character two.
// Numbers have 6 significant digits ("%.6Lg"), p-values the researcher's form of formatP; a
// value that is not defined shows "未定義" and its reason is listed under the table.
//
//   分散分析表
//   要因        平方和  自由度  平均平方        F       p
//   被験者間   12.5         4     3.125
//   ...
#include "statistics/statistics.h"
#include "text/shift_jis.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace rmanova {
namespace {

constexpr const char *kUndefined = "未定義";
constexpr std::size_t kColumnGap = 2;

// Sums columns over UTF-8 code points rather than bytes, so 条件 (six bytes) measures 4. The width
// is a rule of thumb: letters such as η or é also count as two. A stray continuation byte is taken
// as a one-byte character of width two.
std::size_t displayWidth(const std::string &utf8) {
    std::size_t width = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        std::size_t length = 1;
        char32_t c = lead;
        // Tested from the longest form down, since a four-byte lead also passes the 0xC0 test. The
        // masks keep the lead's payload bits: 条 is E6 9D A1, so c starts at 6, becomes 0x19D and
        // ends at 0x6761.
        if (lead >= 0xF0) {
            length = 4;
            c = lead & 0x07;
        } else if (lead >= 0xE0) {
            length = 3;
            c = lead & 0x0F;
        } else if (lead >= 0xC0) {
            length = 2;
            c = lead & 0x1F;
        }
        // The bound on i + b keeps a sequence cut off at the end of the string from reading past
        // it.
        for (std::size_t b = 1; b < length && i + b < utf8.size(); ++b) {
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + b]) & 0x3F);
        }
        i += length;
        width += (c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F)) ? 1 : 2;
    }
    return width;
}

std::string number(long double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6Lg", v);
    return text;
}

// Collects the reasons of the values a table could not show, each once.
class Notes {
public:
    // Has a side effect when the value is undefined: its reason is kept for the next flush. isP
    // selects formatP for a defined value and changes nothing otherwise.
    std::string show(const Value &v, bool isP = false) {
        if (v.defined()) {
            return isP ? formatP(*v.value) : number(*v.value);
        }
        // A linear search keeps the reasons in the order first met, so two cells with the same
        // reason give one entry in the note.
        if (std::find(reasons_.begin(), reasons_.end(), v.reason) == reasons_.end()) {
            reasons_.push_back(v.reason);
        }
        return kUndefined;
    }
    // Returns the note line for the cells shown since the last flush, or "" when all were defined.
    // Call it after the table's cells are built and before the next table's, or reasons land under
    // the wrong table.
    std::string flush() {
        std::string out;
        if (!reasons_.empty()) {
            out += "  未定義の理由: ";
            for (std::size_t r = 0; r < reasons_.size(); ++r) {
                out += (r ? "、" : "") + reasons_[r];
            }
            out += "\n";
        }
        reasons_.clear();
        return out;
    }

private:
    std::vector<std::string> reasons_;
};

// The first column left-aligned, the others right-aligned.
std::string table(const std::vector<std::vector<std::string>> &rows) {
    std::vector<std::size_t> widths;
    for (const auto &row : rows) {
        // Rows may differ in length, as the ANOVA rows without F and p do, so the width list grows
        // to the longest row met.
        widths.resize(std::max(widths.size(), row.size()), 0);
        for (std::size_t c = 0; c < row.size(); ++c) {
            widths[c] = std::max(widths[c], displayWidth(row[c]));
        }
    }
    std::string out;
    for (const auto &row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            // Cannot underflow: widths[c] is the maximum over this column, this cell included.
            const std::string pad(widths[c] - displayWidth(row[c]), ' ');
            if (c == 0) {
                line += row[c] + pad;
            } else {
                line += std::string(kColumnGap, ' ') + pad + row[c];
            }
        }
        // Removes the padding left when a row ends in a short or empty cell. For a line of spaces
        // alone find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole line is erased.
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + "\n";
    }
    return out;
}

std::string integer(std::int64_t v) { return std::to_string(v); }

std::string interval(Notes &notes, const Value &low, const Value &high) {
    return "[" + notes.show(low) + ", " + notes.show(high) + "]";
}

} // namespace

// Builds the sections in a fixed order with one Notes object shared by all of them. A section
// whose result is absent prints its title and the reason in place of a table.
std::string summaryText(const Summary &s) {
    Notes notes;
    std::string out = "反復測定分散分析\n";
    out += "被験者 " + integer(s.subjects) + " 人、条件 " + integer(s.conditions) + " つ\n";
    if (s.excludedSubjects > 0) {
        out += "空欄のため除外した被験者 " + integer(s.excludedSubjects) + " 人\n";
    }

    out += "\n分散分析表\n";
    const AnovaTable &a = s.anova;
    // The sums of squares are plain numbers, while mean squares, F and p may be undefined and so
    // go through notes.
    out += table({
        {"要因", "平方和", "自由度", "平均平方", "F", "p"},
        {"被験者間", number(a.subjects.ss), integer(a.subjects.df), notes.show(a.subjects.ms)},
        {"条件", number(a.conditions.ss), integer(a.conditions.df), notes.show(a.conditions.ms),
         notes.show(a.F), notes.show(a.p, true)},
        {"残差", number(a.residual.ss), integer(a.residual.df), notes.show(a.residual.ms)},
    });
    out += notes.flush();

    out += "\n球面性の検定 (Mauchly)\n";
    if (s.sphericity) {
        const Sphericity &m = *s.sphericity;
        // These are plain numbers that leave no reasons behind, so no flush follows.
        out += table({{"W", "カイ二乗", "自由度", "p"},
                      {number(m.W), number(m.chi2), integer(m.df), formatP(m.p)}});
    } else {
        out += "  " + std::string(kUndefined) + ": " + s.sphericityReason + "\n";
    }

    out += "\n自由度の補正\n";
    // One correction is enough for a table; the one that is absent just gets no row.
    // correctionReason is printed when both are.
    if (s.greenhouseGeisser || s.huynhFeldt) {
        std::vector<std::vector<std::string>> rows{
            {"補正", "イプシロン", "自由度1", "自由度2", "p"}};
        // The pairs hold pointers to the optionals, which avoids copying them. Hence *c is the
        // optional and (*c)->p reads the value inside.
        for (const auto &[name, c] : {std::pair{"Greenhouse-Geisser", &s.greenhouseGeisser},
                                      std::pair{"Huynh-Feldt", &s.huynhFeldt}}) {
            if (*c) {
                rows.push_back({name, number((*c)->epsilon), number((*c)->df1), number((*c)->df2),
                                notes.show((*c)->p, true)});
            }
        }
        out += table(rows);
        out += notes.flush();
    } else {
        out += "  " + std::string(kUndefined) + ": " + s.correctionReason + "\n";
    }

    out += "\n効果量\n";
    out += table({{"偏イータ二乗", notes.show(s.partialEtaSquared)},
                  {"一般化イータ二乗", notes.show(s.generalizedEtaSquared)}});
    out += notes.flush();

    out += "\n条件ごとの記述統計\n";
    std::vector<std::vector<std::string>> rows{
        {"条件", "ラベル", "n", "平均", "標準偏差", "標準誤差", "95% 信頼区間"}};
    for (const Descriptive &d : s.descriptives) {
        // The label is converted from Shift_JIS before it reaches table(), because displayWidth
        // decodes UTF-8.
        rows.push_back({integer(d.condition), shiftJisToUtf8(d.label), integer(d.n),
                        notes.show(d.mean), notes.show(d.sd), notes.show(d.se),
                        interval(notes, d.ciLow, d.ciHigh)});
    }
    out += table(rows);
    out += notes.flush();

    // There are three outcomes: a table when there are pairs, the reason when there is one, and no
    // section at all when both are empty.
    if (!s.pairwise.empty()) {
        out += "\n対比較 (対応のある t 検定)\n";
        // Assigning reuses the vector and discards the descriptives rows, which are already in
        // out.
        rows = {{"条件の対", "平均差", "標準誤差", "t", "自由度", "p", "p (Holm)", "p (Bonferroni)",
                 "95% 信頼区間", "d_z"}};
        for (const PairwiseComparison &c : s.pairwise) {
            rows.push_back({integer(c.a) + " - " + integer(c.b), notes.show(c.meanDifference),
                            notes.show(c.se), notes.show(c.t), integer(c.df), notes.show(c.p, true),
                            notes.show(c.pHolm, true), notes.show(c.pBonferroni, true),
                            interval(notes, c.ciLow, c.ciHigh), notes.show(c.cohensDz)});
        }
        out += table(rows);
        out += notes.flush();
    } else if (!s.pairwiseReason.empty()) {
        out += "\n対比較 (対応のある t 検定)\n";
        out += "  " + std::string(kUndefined) + ": " + s.pairwiseReason + "\n";
    }
    return out;
}

} // namespace rmanova
