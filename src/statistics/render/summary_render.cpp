// Choosing an output format by name or file name, and the summary's two long-standing entry
// points, summaryText and summaryJson, as renderers over the model.
#include "statistics/render/summary_render.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace rmanova {
namespace {

// The order here is the order in which outputFormatNames lists the names.
constexpr std::array<std::pair<std::string_view, OutputFormat>, 6> kNames{{
    {"text", OutputFormat::Text},
    {"json", OutputFormat::Json},
    {"html", OutputFormat::Html},
    {"markdown", OutputFormat::Markdown},
    {"latex", OutputFormat::Latex},
    {"csv", OutputFormat::Csv},
}};

// Each format's file name extensions, the usual one first.
constexpr std::array<std::pair<std::string_view, OutputFormat>, 8> kSuffixes{{
    {"txt", OutputFormat::Text},
    {"json", OutputFormat::Json},
    {"html", OutputFormat::Html},
    {"htm", OutputFormat::Html},
    {"md", OutputFormat::Markdown},
    {"markdown", OutputFormat::Markdown},
    {"tex", OutputFormat::Latex},
    {"csv", OutputFormat::Csv},
}};

} // namespace

// The match is exact and case-sensitive: "html" is found, "HTML" gives nullopt, unlike a file
// name's extension, which is lowered first.
std::optional<OutputFormat> outputFormatNamed(std::string_view name) {
    for (const auto &[n, format] : kNames) {
        if (n == name) {
            return format;
        }
    }
    return std::nullopt;
}

std::string outputFormatNames() {
    std::string names;
    for (const auto &[n, format] : kNames) {
        names += (names.empty() ? "" : ", ") + std::string(n);
    }
    return names;
}

// Matches keep the order of kSuffixes, which is what puts the usual extension first. The views
// point at string literals, so they stay valid after the call.
std::vector<std::string_view> outputFormatSuffixes(OutputFormat format) {
    std::vector<std::string_view> suffixes;
    for (const auto &[suffix, f] : kSuffixes) {
        if (f == format) {
            suffixes.push_back(suffix);
        }
    }
    return suffixes;
}

std::string outputFormatSuffix(OutputFormat format) {
    // front() needs a non-empty list, so every OutputFormat must have an entry in kSuffixes; a new
    // format without one would make this undefined behaviour.
    return std::string(outputFormatSuffixes(format).front());
}

std::optional<OutputFormat> outputFormatOfFileName(std::string_view fileName) {
    const std::size_t slash = fileName.find_last_of('/');
    const std::string_view base =
        slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const std::size_t dot = base.find_last_of('.');
    // Only the part after the last slash counts, so "out.md/report" has no extension, and a name
    // whose only dot comes first, such as ".csv", has none either. "a.b.HTM" yields "HTM", lowered
    // to "htm", hence Html; "report." yields an empty suffix that matches nothing.
    if (dot == std::string_view::npos || dot == 0) {
        return std::nullopt;
    }
    std::string suffix(base.substr(dot + 1));
    // tolower is defined only for unsigned char values and EOF, so the lambda takes its byte as
    // unsigned char.
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto &[s, format] : kSuffixes) {
        if (s == suffix) {
            return format;
        }
    }
    return std::nullopt;
}

std::string render(const SummaryModel &model, OutputFormat format) {
    switch (format) {
    case OutputFormat::Json:
        return renderJson(model);
    case OutputFormat::Html:
        return renderHtml(model);
    case OutputFormat::Markdown:
        return renderMarkdown(model);
    case OutputFormat::Latex:
        return renderLatex(model);
    case OutputFormat::Csv:
        return renderCsv(model);
    // Text leaves the switch for the return below it, which also gives every path a return value.
    case OutputFormat::Text:
        break;
    }
    return renderText(model);
}

std::string summaryText(const Summary &summary, Language language) {
    return renderText(summaryModel(summary, language));
}

std::string summaryJson(const Summary &summary, Language language) {
    return renderJson(summaryModel(summary, language));
}

} // namespace rmanova
