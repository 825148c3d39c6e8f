// What the renderers of summary_render.h share: texts on one line, and which columns hold
// numbers.
#pragma once

#include "statistics/tables/summary_model.h"

#include <string>
#include <string_view>

namespace rmanova::render_support {

/// `text` with every control character (C0, DEL; line breaks and tabs included) replaced by
/// a space: a label typed with a line break stays on its row of a table.
inline std::string oneLine(std::string_view text) {
    std::string s(text);
    for (char &c : s) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            c = ' ';
        }
    }
    return s;
}

/// Numbers are right-aligned, labels left-aligned.
inline bool isNumeric(ColumnKind kind) { return kind != ColumnKind::Label; }

/// "subject: sentence" as the text forms write it.
inline std::string sentenceLine(const Sentence &sentence) {
    return oneLine(sentence.subject) + ": " + sentence.text.plain();
}

} // namespace rmanova::render_support
