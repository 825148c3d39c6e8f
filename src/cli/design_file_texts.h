// The command line's texts of the design file (cli/design_file_use.h, the --design and
// --no-design options). "%1", "%2", ... stand for the parts fill()
// (statistics/design/design_texts.h) puts in; the core's own texts of the design file are in
// worksheet_file/design_file_texts.h.
#pragma once

namespace rmanova::cli_texts {

// The options.
inline constexpr const char *kDesignAndNoDesign =
    "--design と --no-design は一緒には指定できません";
inline constexpr const char *kTwoDesignFiles =
    "--design に違うファイルを 2 つ以上指定することはできません";
inline constexpr const char *kNoDesignFileNamed = "--design には計画ファイルを指定してください";
/// After "--design" or "--no-design".
inline constexpr const char *kDesignFileOptionOnly = " は summary と convert だけのオプションです";

// Said on standard error, after "rmanova: ".
inline constexpr const char *kWarning = "警告: ";
/// %1 the design file, %2 what the command line gives instead, joined by kPartSeparator.
inline constexpr const char *kCommandLineWins =
    "計画ファイル \"%1\" よりコマンドラインの指定を優先します: %2";
inline constexpr const char *kWithinByOption = "被験者内要因は --within";
inline constexpr const char *kWithinByColumns = "被験者内要因は --condition の列";
inline constexpr const char *kBetweenByColumns = "被験者間要因は --between の列";
inline constexpr const char *kObservedByOption = "測定した要因は --observed";
inline constexpr const char *kPartSeparator = "、";

// After a message about the design file kept beside a worksheet file.
inline constexpr const char *kNoDesignHint =
    " (計画ファイルを使わないときは --no-design を指定してください)";
/// After a design's refusal while a design file is used; %1 the design file.
inline constexpr const char *kDesignFileInUse =
    " (計画ファイル \"%1\" の計画を使っています。使わないときは --no-design を指定してください)";

} // namespace rmanova::cli_texts
