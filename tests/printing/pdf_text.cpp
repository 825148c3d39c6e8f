/*
 * Runs the poppler tools through the shell and turns their output into lines of text or into words
 * with positions. Both readers get their data from runCommand, which records a failing command as
 * a test failure instead of throwing, so they carry on with whatever output there was. They put
 * the path in single quotes, so it must not contain one itself.
 */
#include "pdf_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <sstream>
#include <sys/wait.h>

namespace rmanova::test_support {

std::string runCommand(const std::string &command) {
    std::string out;
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run: " << command;
        return out;
    }
    char buffer[4096];
    std::size_t n;
    // Reads up to the end of the output before pclose, so the command never waits on a full pipe
    // or loses its reader.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, n);
    }
    // This is a wait status, not the exit code: an exit with 1 usually appears as 256, hence the
    // macros.
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << command << " ended with status " << status;
    return out;
}

std::string normalisedText(std::string utf8) {
    const std::pair<std::string, std::string> forms[] = {
        {"～", "〜"}, {"￠", "¢"}, {"￡", "£"}, {"￢", "¬"}};
    for (const auto &[from, to] : forms) {
        for (auto at = utf8.find(from); at != std::string::npos; at = utf8.find(from, at)) {
            utf8.replace(at, from.size(), to);
            // Continues behind the replacement, so text already converted is not searched again.
            at += to.size();
        }
    }
    // Extraction splits at any run of white space, form feeds included: "2   12\f" becomes "2 12".
    std::istringstream words(utf8);
    std::string joined;
    for (std::string word; words >> word;) {
        joined += (joined.empty() ? "" : " ") + word;
    }
    return joined;
}

std::vector<std::string> pdfLines(const std::string &path) {
    std::istringstream text(runCommand("pdftotext -layout -enc UTF-8 '" + path + "' -"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) {
        line = normalisedText(line); // also drops the form feed between pages
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

std::vector<std::vector<PdfWord>> pdfWordLines(const std::string &path) {
    // pdftotext may give a page's words column by column: sort them by top edge, then left.
    struct Placed {
        double yMin;
        PdfWord word;
    };
    std::vector<std::vector<Placed>> pages;
    const std::string xhtml = runCommand("pdftotext -bbox -enc UTF-8 '" + path + "' -");
    // Matches either the start of a page or a whole word. Group 1 is set only for a word, which is
    // how the loop tells them apart. The word's text is taken as it stands in the XHTML, so a
    // character such as & stays in its escaped form.
    static const std::regex tag(
        R"re(<page |<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)"[^>]*>([^<]*)</word>)re");
    for (std::sregex_iterator it(xhtml.begin(), xhtml.end(), tag), end; it != end; ++it) {
        const auto &m = *it;
        if (!m[1].matched) {
            pages.emplace_back();
        } else if (!pages.empty()) {
            pages.back().push_back({std::stod(m[2].str()),
                                    {m[4].str(), std::stod(m[1].str()), std::stod(m[3].str())}});
        }
    }
    std::vector<std::vector<PdfWord>> lines;
    for (auto &page : pages) {
        std::stable_sort(page.begin(), page.end(), [](const Placed &a, const Placed &b) {
            return a.yMin != b.yMin ? a.yMin < b.yMin : a.word.xMin < b.word.xMin;
        });
        for (std::size_t i = 0; i < page.size(); ++i) {
            // A top edge more than half a point from the previous word's begins a new line: tops
            // of 100.0, 100.3 and 112.0 give two lines. The first word of a page always does, so
            // lines of different pages never join.
            if (i == 0 || std::abs(page[i].yMin - page[i - 1].yMin) > 0.5) {
                lines.emplace_back();
            }
            lines.back().push_back(page[i].word);
        }
    }
    return lines;
}

} // namespace rmanova::test_support
