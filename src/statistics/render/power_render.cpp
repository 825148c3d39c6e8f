/*
 * Turns a finished power report into its two outputs. The text form works on the wording prepared
 * by powerLines, measures the labels of both blocks first and then writes title, answer, inputs,
 * meaning and sentence in that order. The JSON form skips that wording and reads the figures
 * straight from the report's result, so it takes no language. Both return one string that ends in
 * a line feed.
 */
#include "statistics/render/power_render.h"

#include "statistics/render/display_width.h"
#include "statistics/render/json_writer.h"

#include <algorithm>

namespace rmanova {
namespace {

void writeLines(std::string &out, const std::vector<PowerLine> &lines, std::size_t width) {
    for (const PowerLine &l : lines) {
        const std::string label = l.label.plain();
        out += label;
        // width must be at least the display width of each label: the subtraction is unsigned and
        // would otherwise wrap to a huge count. With width 10, a label 6 columns wide gets 10 - 6
        // + 2 = 6 spaces.
        out.append(width - displayWidth(label) + 2, ' ');
        out += l.value.plain();
        out += '\n';
    }
}

} // namespace

std::string powerText(const PowerReport &report, Language language) {
    const PowerLines lines = powerLines(report, language);
    std::size_t width = 0;
    // One width over both blocks puts the answer's and the inputs' values in the same column.
    for (const auto *part : {&lines.answer, &lines.inputs}) {
        for (const PowerLine &l : *part) {
            width = std::max(width, displayWidth(l.label.plain()));
        }
    }
    std::string out = lines.title + "\n";
    writeLines(out, lines.answer, width);
    out += '\n';
    writeLines(out, lines.inputs, width);
    out += "  " + lines.meaning.plain() + "\n\n";
    out += lines.sentenceHeading + ":\n  " + lines.sentence.plain() + "\n";
    return out;
}

std::string powerJson(const PowerReport &report) {
    const power::PowerResult &r = report.result;
    const power::Assumptions &a = r.assumptions;
    std::string out;
    JsonWriter json(out);
    json.beginObject();
    json.key("convention");
    json.string(conventionKey(a.convention));
    json.key("n");
    json.integer(r.n);
    json.key("power");
    json.number(static_cast<double>(r.power));
    json.key("lambda");
    json.number(static_cast<double>(r.lambda));
    json.key("df1");
    json.number(static_cast<double>(r.df1));
    json.key("df2");
    json.number(static_cast<double>(r.df2));
    json.key("alpha");
    json.number(static_cast<double>(a.alpha));
    json.key("epsilon");
    json.number(static_cast<double>(a.epsilon));
    json.key("rho");
    // The key is already written, so both branches must write a value.
    if (a.rho) {
        json.number(static_cast<double>(*a.rho));
    } else {
        json.null();
    }
    json.key("effect_size");
    json.beginObject();
    json.key("name");
    json.string(measureKey(r.effect.measure));
    json.key("value");
    json.number(static_cast<double>(r.effect.value));
    json.endObject();
    json.key("curve");
    json.beginArray();
    for (const power::PowerPoint &point : r.curve) {
        json.beginObject();
        json.key("n");
        json.integer(point.n);
        json.key("power");
        json.number(static_cast<double>(point.power));
        json.endObject();
    }
    json.endArray();
    json.endObject();
    out += '\n';
    return out;
}

} // namespace rmanova
