// What the renderers of summary_render.h share besides the span writer (span_writer.h): which
// columns hold numbers, and a sentence as the text forms write it.
#pragma once

#include "statistics/render/span_writer.h"
#include "statistics/tables/summary_model.h"

#include <string>

namespace rmanova::render_support {

/// Numbers are right-aligned, labels left-aligned.
inline bool isNumeric(ColumnKind kind) { return kind != ColumnKind::Label; }

/// "subject: sentence" as the text forms write it.
inline std::string sentenceLine(const Sentence &sentence) {
    return oneLine(sentence.subject) + ": " + sentence.text.plain();
}

} // namespace rmanova::render_support
