// The command line's texts of the design file (cli/design_file_use.h, the --design and
// --no-design options), in both languages. "%1", "%2", ... stand for the parts fillIn
// (language/bilingual.h) puts in; the core's own texts of the design file are in
// worksheet_file/design_file_texts.h.
#pragma once

#include "language/bilingual.h"

namespace rmanova::cli_texts {

// The options.
inline constexpr Word kDesignAndNoDesign{"--design と --no-design は一緒には指定できません",
                                         "--design and --no-design cannot be given together"};
inline constexpr Word kTwoDesignFiles{"--design に違うファイルを 2 つ以上指定することはできません",
                                      "--design cannot name two different files"};
inline constexpr Word kNoDesignFileNamed{"--design には計画ファイルを指定してください",
                                         "--design takes a design file"};
/// %1 "--design" or "--no-design".
inline constexpr Word kDesignFileOptionOnly{"%1 は summary と convert だけのオプションです",
                                            "%1 is an option of summary and convert only"};

// Said on standard error, after "rmanova: ".
inline constexpr Word kWarning{"警告: ", "warning: "};
/// %1 the design file, %2 what the command line gives instead, joined by kPartSeparator.
inline constexpr Word kCommandLineWins{
    "計画ファイル \"%1\" よりコマンドラインの指定を優先します: %2",
    "the command line takes precedence over the design file \"%1\": %2"};
inline constexpr Word kWithinByOption{"被験者内要因は --within",
                                      "the within-subject factors from --within"};
inline constexpr Word kWithinByColumns{"被験者内要因は --condition の列",
                                       "the within-subject factors from the --condition columns"};
inline constexpr Word kBetweenByColumns{"被験者間要因は --between の列",
                                        "the between-subject factors from the --between columns"};
inline constexpr Word kObservedByOption{"測定した要因は --observed",
                                        "the measured factors from --observed"};
inline constexpr Word kPartSeparator{"、", "; "};

// After a message about the design file kept beside a worksheet file.
inline constexpr Word kNoDesignHint{
    " (計画ファイルを使わないときは --no-design を指定してください)",
    " (give --no-design to do without the design file)"};
/// After a design's refusal while a design file is used; %1 the design file.
inline constexpr Word kDesignFileInUse{
    " (計画ファイル \"%1\" の計画を使っています。使わないときは --no-design を指定してください)",
    " (the design is that of the design file \"%1\"; give --no-design to do without it)"};
/// %1 the design file.
inline constexpr Word kNoMemoryForDesignFile{"ファイル \"%1\" を読み込むためのメモリが足りません",
                                             "not enough memory to read \"%1\""};

/// Every entry above, for the check that each has both languages.
inline constexpr const Word *kAllWords[] = {
    &kDesignAndNoDesign, &kTwoDesignFiles,        &kNoDesignFileNamed, &kDesignFileOptionOnly,
    &kWarning,           &kCommandLineWins,       &kWithinByOption,    &kWithinByColumns,
    &kBetweenByColumns,  &kObservedByOption,      &kPartSeparator,     &kNoDesignHint,
    &kDesignFileInUse,   &kNoMemoryForDesignFile,
};

} // namespace rmanova::cli_texts
