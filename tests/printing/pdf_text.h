// Reads PDF files back with the poppler tools, for the printing tests.
#pragma once

#include <string>
#include <vector>

namespace rmanova::test_support {

/// The standard output of `command` (run by /bin/sh); fails the current test when the
/// command does not exit with 0.
std::string runCommand(const std::string &command);

/// A line's text as pdftotext can give it back, for texts on both sides of a comparison.
/// pdftotext reads U+FF5E as U+301C and the full-width ￠￡￢ as ¢£¬ (one glyph serves both
/// forms), and it cannot see blanks, only the gaps between words. So the full-width forms
/// become the others, and the words are joined by single blanks.
std::string normalisedText(std::string utf8);

/// The text lines of the PDF at `path` in reading order, pages one after the other, blank
/// lines dropped, each normalised as above.
std::vector<std::string> pdfLines(const std::string &path);

/// A word on the page, with its left and right edges in points.
struct PdfWord {
    std::string text;
    double xMin = 0;
    double xMax = 0;
};

/// The words of each printed line of the PDF at `path`, pages one after the other.
std::vector<std::vector<PdfWord>> pdfWordLines(const std::string &path);

} // namespace rmanova::test_support
