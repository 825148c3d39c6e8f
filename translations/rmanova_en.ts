<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>rmanova::AnalysisWindow</name>
    <message>
        <source>テキスト</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>分析の詳細</source>
        <translation>Analysis Details</translation>
    </message>
    <message>
        <source>信頼水準</source>
        <translation>Confidence level</translation>
    </message>
    <message>
        <source>すべての信頼区間の信頼水準</source>
        <translation>The confidence level of every interval</translation>
    </message>
    <message>
        <source>計算中…</source>
        <translation>Computing…</translation>
    </message>
    <message>
        <source>更新</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>コピー</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>すべての表を HTML (ワープロ用) とテキストでコピー</source>
        <translation>Copy every table as HTML (for word processors) and as text</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>%1 のどれかで保存</source>
        <translation>Save as %1</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>平均値の図を保存</source>
        <translation>Save Means Plot</translation>
    </message>
    <message>
        <source>Q–Q 図を保存</source>
        <translation>Save Q–Q Plot</translation>
    </message>
    <message>
        <source>記述をコピー</source>
        <translation>Copy Sentences</translation>
    </message>
    <message>
        <source>表</source>
        <translation>Tables</translation>
    </message>
    <message>
        <source>順位検定・多変量・傾向</source>
        <translation>Rank Tests, Multivariate, Trends</translation>
    </message>
    <message>
        <source>図</source>
        <translation>Plots</translation>
    </message>
    <message>
        <source>各被験者の線</source>
        <translation>Each subject&apos;s line</translation>
    </message>
    <message>
        <source>各被験者の値 (点)</source>
        <translation>Each subject&apos;s values (points)</translation>
    </message>
    <message>
        <source>表示言語</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>結果の言語</source>
        <translation>Results language</translation>
    </message>
    <message>
        <source>表示言語に従う</source>
        <translation>As the window</translation>
    </message>
    <message>
        <source>分析の保存</source>
        <translation>Save Analysis</translation>
    </message>
    <message>
        <source>拡張子で決める</source>
        <translation>By extension</translation>
    </message>
    <message>
        <source>図の保存 (拡張子が .svg なら SVG、.png なら PNG、ほかは選んだ種類)</source>
        <translation>Save Plot (.svg as SVG, .png as PNG, any other name as the type chosen)</translation>
    </message>
    <message>
        <source>被験者内の %1% 信頼区間 (Cousineau–Morey)</source>
        <translation>Within-subject %1% CI (Cousineau–Morey)</translation>
    </message>
    <message>
        <source>ワークシートが変更されました。大きな表 (%1 セル) は自動では計算しません。「更新」を押すと計算します。</source>
        <translation>The worksheet has changed. A large table (%1 cells) is not computed automatically. Press “Update” to compute it.</translation>
    </message>
    <message>
        <source>分析できません</source>
        <translation>The analysis cannot be done</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>条件 %1</source>
        <translation>condition %1</translation>
    </message>
    <message>
        <source>条件 %1「%2」</source>
        <translation>condition %1 “%2”</translation>
    </message>
    <message>
        <source>被験者 %1</source>
        <translation>Subject %1</translation>
    </message>
    <message>
        <source>被験者 %1 (%2)</source>
        <translation>Subject %1 (%2)</translation>
    </message>
    <message>
        <source>%1 の %2 が空欄です。
空欄のある被験者を除くか、混合モデルで全被験者の値を使うと分析できます。</source>
        <translation>%1, %2 is empty.
Leave out the subjects with an empty cell, or use every subject&apos;s values in a mixed model, to analyse the data.</translation>
    </message>
    <message>
        <source>%1 の %2 の「%3」は数値ではありません (小数点は「%4」)。
数値に直すか空欄にしてください。</source>
        <translation>%1, %2: “%3” is not a number (the decimal point is “%4”).
Correct it to a number or leave the cell empty.</translation>
    </message>
    <message>
        <source>ほか %1 人</source>
        <translation> and %1 more</translation>
    </message>
    <message>
        <source>空欄のある被験者: %1</source>
        <translation>Subjects with an empty cell: %1</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>計算を中止します</source>
        <translation>Stop the computation</translation>
    </message>
    <message>
        <source>計算を中止しました。「更新」を押すと計算します。</source>
        <translation>The computation was cancelled. Press “Update” to compute.</translation>
    </message>
    <message>
        <source>計画…</source>
        <translation>Design…</translation>
    </message>
    <message>
        <source>被験者内要因と被験者間要因を決める</source>
        <translation>Set the within-subject and between-subject factors</translation>
    </message>
    <message>
        <source>df と p</source>
        <translation>df and p</translation>
    </message>
    <message>
        <source>分散分析表の自由度と p (--correction)。補正は別の表にも示します</source>
        <translation>The ANOVA table&apos;s degrees of freedom and p (--correction). The corrections are also shown in a table of their own</translation>
    </message>
    <message>
        <source>補正なし</source>
        <translation>Uncorrected</translation>
    </message>
    <message>
        <source>Greenhouse–Geisser</source>
        <translation>Greenhouse–Geisser</translation>
    </message>
    <message>
        <source>Huynh–Feldt</source>
        <translation>Huynh–Feldt</translation>
    </message>
    <message>
        <source>誤差項</source>
        <translation>Error term</translation>
    </message>
    <message>
        <source>多重比較の誤差項 (--error)</source>
        <translation>The error term of the pairwise comparisons (--error)</translation>
    </message>
    <message>
        <source>比較ごと (既定)</source>
        <translation>Per comparison (default)</translation>
    </message>
    <message>
        <source>効果の誤差項 (pooled)</source>
        <translation>The effect&apos;s error term (pooled)</translation>
    </message>
    <message>
        <source>調整</source>
        <translation>Adjustment</translation>
    </message>
    <message>
        <source>多重比較の p の調整 (--adjust)。選ぶと単純効果の p も調整します</source>
        <translation>The adjustment of the pairwise comparisons&apos; p (--adjust). Chosen, it adjusts the simple effects&apos; p too</translation>
    </message>
    <message>
        <source>Holm (既定)</source>
        <translation>Holm (default)</translation>
    </message>
    <message>
        <source>Holm</source>
        <translation>Holm</translation>
    </message>
    <message>
        <source>Bonferroni</source>
        <translation>Bonferroni</translation>
    </message>
    <message>
        <source>Tukey</source>
        <translation>Tukey</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>None</translation>
    </message>
    <message>
        <source>信頼区間</source>
        <translation>Confidence interval</translation>
    </message>
    <message>
        <source>被験者内の信頼区間 (Cousineau–Morey)</source>
        <translation>Within-subject CI (Cousineau–Morey)</translation>
    </message>
    <message>
        <source>交互作用の図を保存</source>
        <translation>Save Interaction Plot</translation>
    </message>
    <message>
        <source>横軸</source>
        <translation>X axis</translation>
    </message>
    <message>
        <source>線</source>
        <translation>Lines</translation>
    </message>
    <message>
        <source>パネル</source>
        <translation>Panels</translation>
    </message>
    <message>
        <source>誤差棒</source>
        <translation>Error bars</translation>
    </message>
    <message>
        <source>交互作用の図</source>
        <translation>Interaction Plot</translation>
    </message>
    <message>
        <source>計画がワークシートに合わなくなったため、分析していません: %1。
計画… で直すか、変更を元に戻してください。</source>
        <translation>Not analysed, since the design no longer fits the worksheet: %1.
Correct it with Design…, or undo the change.</translation>
    </message>
    <message>
        <source>追加の検定</source>
        <translation>Follow-up Tests</translation>
    </message>
    <message>
        <source>分散分析表で効果の行を選ぶと、その効果の周辺平均、多重比較と、交互作用なら単純効果をここに表示します (行をダブルクリックでこのページへ)。</source>
        <translation>Choose an effect&apos;s row in the ANOVA table to see its marginal means, its pairwise comparisons and, for an interaction, its simple effects here (double-click the row to come to this page).</translation>
    </message>
    <message>
        <source>追加の検定: %1</source>
        <translation>Follow-up tests: %1</translation>
    </message>
    <message>
        <source>%1 の追加の検定はありません。</source>
        <translation>%1 has no follow-up tests.</translation>
    </message>
    <message>
        <source>%1 の追加の検定</source>
        <translation>Follow-up tests of %1</translation>
    </message>
    <message>
        <source>ベイズ因子</source>
        <translation>Bayes Factor</translation>
    </message>
    <message>
        <source>条件の効果のベイズファクター (JZS 事前分布、r = 0.5) の表を加える</source>
        <translation>Add the table of the conditions&apos; Bayes factor (JZS prior, r = 0.5)</translation>
    </message>
    <message>
        <source>検定力分析…</source>
        <translation>Power Analysis…</translation>
    </message>
</context>
<context>
    <name>rmanova::DesignChange</name>
    <message>
        <source>計画の変更</source>
        <translation>Design Change</translation>
    </message>
</context>
<context>
    <name>rmanova::DesignDialog</name>
    <message>
        <source>計画</source>
        <translation>Design</translation>
    </message>
    <message>
        <source>要因</source>
        <translation>Factor</translation>
    </message>
    <message>
        <source>水準 (カンマ区切り)</source>
        <translation>Levels (comma-separated)</translation>
    </message>
    <message>
        <source>要因を追加</source>
        <translation>Add Factor</translation>
    </message>
    <message>
        <source>要因を削除</source>
        <translation>Remove Factor</translation>
    </message>
    <message>
        <source>測定</source>
        <translation>Measured</translation>
    </message>
    <message>
        <source>測定: 操作したのではなく測定した要因 (性別など)</source>
        <translation>Measured: a factor measured rather than manipulated (gender, for instance)</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>各被験者の群。表計算ソフトの列を Ctrl+V で貼り付けられます</source>
        <translation>Each subject&apos;s group. A spreadsheet&apos;s column can be pasted with Ctrl+V</translation>
    </message>
    <message>
        <source>例: 1-8: A, 9-16: B</source>
        <translation>e.g. 1-8: A, 9-16: B</translation>
    </message>
    <message>
        <source>選んだ要因の列に当てはめる</source>
        <translation>Apply to the chosen factor&apos;s column</translation>
    </message>
    <message>
        <source>計画なし</source>
        <translation>No Design</translation>
    </message>
    <message>
        <source>要因をすべて取り除き、計画なしで分析します</source>
        <translation>Remove every factor and analyse without a design</translation>
    </message>
    <message>
        <source>被験者内要因</source>
        <translation>Within-subject factors</translation>
    </message>
    <message>
        <source>型:</source>
        <translation>Pattern:</translation>
    </message>
    <message>
        <source>被験者間要因</source>
        <translation>Between-subject factors</translation>
    </message>
    <message>
        <source>型を当てはめる被験者間要因がありません</source>
        <translation>There is no between-subject factor to apply the pattern to</translation>
    </message>
    <message>
        <source>被験者内要因なし: 条件 %1 個をそのまま 1 つの要因とします</source>
        <translation>No within-subject factor: the %1 conditions are taken as one factor</translation>
    </message>
    <message>
        <source>%1 = %2</source>
        <translation>%1 = %2</translation>
    </message>
    <message>
        <source>水準の積 %1 (条件 %2 個)%3</source>
        <translation>Product of the levels %1 (%2 conditions)%3</translation>
    </message>
    <message>
        <source> ✓</source>
        <translation> ✓</translation>
    </message>
    <message>
        <source> — 合いません</source>
        <translation> — does not fit</translation>
    </message>
    <message>
        <source>条件</source>
        <translation>Condition</translation>
    </message>
</context>
<context>
    <name>rmanova::ImportDialog</name>
    <message>
        <source>タブ</source>
        <translation>Tab</translation>
    </message>
    <message>
        <source>ファイルから取り込み</source>
        <translation>Import from File</translation>
    </message>
    <message>
        <source>現れた順</source>
        <translation>As they appear</translation>
    </message>
    <message>
        <source>ワイド形式 (1 行が 1 被験者、1 列が 1 条件)</source>
        <translation>Wide (a row per subject, a column per condition)</translation>
    </message>
    <message>
        <source>ロング形式 (1 行が 1 観測値: 被験者、条件、値)</source>
        <translation>Long (a row per observation: subject, condition, value)</translation>
    </message>
    <message>
        <source>並べ替え (すべて数値なら数値の順)</source>
        <translation>Sorted (numerically when all are numbers)</translation>
    </message>
    <message>
        <source>受け付けない</source>
        <translation>Refuse</translation>
    </message>
    <message>
        <source>平均する</source>
        <translation>Average</translation>
    </message>
    <message>
        <source>自動</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>取り込み</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>形式</source>
        <translation>Layout</translation>
    </message>
    <message>
        <source>被験者の列</source>
        <translation>Subject column</translation>
    </message>
    <message>
        <source>条件の列</source>
        <translation>Condition column</translation>
    </message>
    <message>
        <source>値の列</source>
        <translation>Value column</translation>
    </message>
    <message>
        <source>条件の順序</source>
        <translation>Order of conditions</translation>
    </message>
    <message>
        <source>同じ被験者・条件に値が複数あるとき</source>
        <translation>Several values for one subject and condition</translation>
    </message>
    <message>
        <source>シート</source>
        <translation>Sheet</translation>
    </message>
    <message>
        <source>区切り文字</source>
        <translation>Delimiter</translation>
    </message>
    <message>
        <source>文字コード</source>
        <translation>Encoding</translation>
    </message>
    <message>
        <source>ファイルの先頭</source>
        <translation>The file&apos;s first rows</translation>
    </message>
    <message>
        <source>取り込まれる表 (先頭の %1 行から)</source>
        <translation>The table imported (from the first %1 rows)</translation>
    </message>
    <message>
        <source>自動 (%1)</source>
        <translation>Automatic (%1)</translation>
    </message>
    <message>
        <source>自動 (id、被験者などの見出しか数値でない列)</source>
        <translation>Automatic (a column headed id, subject, … or not numeric)</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>None</translation>
    </message>
    <message>
        <source>%1 列</source>
        <translation>Column %1</translation>
    </message>
    <message>
        <source>%1 列目</source>
        <translation>Column %1</translation>
    </message>
    <message>
        <source>ファイルの先頭を読めないため、取り込めません</source>
        <translation>The file&apos;s first rows cannot be read, so it cannot be imported</translation>
    </message>
    <message>
        <source>ロング形式を提案します: 先頭の %1 行で %2 (%3 種類) と %4 (%5 種類) の値が繰り返し、その組み合わせは重複なく現れ、%6 は数値です。ワイド形式で読むには「形式」を選び直してください。</source>
        <translation>Long layout proposed: in the first %1 rows the values of %2 (%3 distinct) and %4 (%5 distinct) repeat, each combination appears once, and %6 is numeric. To read the file as wide, choose “Layout” again.</translation>
    </message>
    <message>
        <source>被験者</source>
        <translation>Subject</translation>
    </message>
    <message>
        <source>条件</source>
        <translation>Condition</translation>
    </message>
    <message>
        <source>値</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>ほかの条件の列 (被験者内要因)</source>
        <translation>Other condition columns (within-subject factors)</translation>
    </message>
    <message>
        <source>群の列 (被験者間要因)</source>
        <translation>Group columns (between-subject factors)</translation>
    </message>
    <message>
        <source>群</source>
        <translation>Group</translation>
    </message>
</context>
<context>
    <name>rmanova::InteractionPlot</name>
    <message>
        <source>被験者 %1: %2</source>
        <translation>Subject %1: %2</translation>
    </message>
    <message>
        <source>%1: 平均 %2</source>
        <translation>%1: mean %2</translation>
    </message>
    <message>
        <source>、誤差棒 [%1, %2]</source>
        <translation>, error bar [%1, %2]</translation>
    </message>
    <message numerus="yes">
        <source> (被験者 %n 人)</source>
        <translation>
            <numerusform> (%n subject)</numerusform>
            <numerusform> (%n subjects)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>rmanova::LongOperation</name>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>rmanova::MeansPlot</name>
    <message>
        <source>被験者 %1、%2: %3</source>
        <translation>Subject %1, %2: %3</translation>
    </message>
    <message>
        <source>%1: 平均 %2</source>
        <translation>%1: mean %2</translation>
    </message>
    <message>
        <source>、%1% 信頼区間 [%2, %3]</source>
        <translation>, %1% CI [%2, %3]</translation>
    </message>
</context>
<context>
    <name>rmanova::PictureFile</name>
    <message>
        <source>PNG 印刷用 (幅 %1 mm、%2 dpi) (*.png)</source>
        <translation>PNG for print (%1 mm wide, %2 dpi) (*.png)</translation>
    </message>
    <message>
        <source>PNG 画面の大きさ (*.png)</source>
        <translation>PNG at screen size (*.png)</translation>
    </message>
    <message>
        <source>SVG 印刷用 (幅 %1 mm) (*.svg)</source>
        <translation>SVG for print (%1 mm wide) (*.svg)</translation>
    </message>
</context>
<context>
    <name>rmanova::PowerCurvePlot</name>
    <message>
        <source>N = %1: 検定力 %2</source>
        <translation>N = %1: power %2</translation>
    </message>
</context>
<context>
    <name>rmanova::PowerDialog</name>
    <message>
        <source>検定力分析</source>
        <translation>Power Analysis</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>検定力を求める (被験者数から)</source>
        <translation>Find the power (from the number of subjects)</translation>
    </message>
    <message>
        <source>必要な被験者数を求める (目標の検定力から)</source>
        <translation>Find the number of subjects needed (from the target power)</translation>
    </message>
    <message>
        <source>検出できる最小の効果量を求める (被験者数と目標の検定力から)</source>
        <translation>Find the smallest detectable effect size (from the number of subjects and the target power)</translation>
    </message>
    <message>
        <source>図を保存</source>
        <translation>Save Plot</translation>
    </message>
    <message>
        <source>図の保存 (拡張子が .svg なら SVG、.png なら PNG、ほかは選んだ種類)</source>
        <translation>Save Plot (.svg as SVG, .png as PNG, any other name as the type chosen)</translation>
    </message>
    <message>
        <source>求めるもの</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>%1。曲線は %2 での被験者数 N と検定力、赤い点は N = %3 の検定力 %4%5</source>
        <translation>%1. The curve is the power at %2 against the number of subjects N, the red point the power %4 at N = %3%5</translation>
    </message>
    <message>
        <source>、横線は目標の検定力 %1</source>
        <translation>; the horizontal line is the target power %1</translation>
    </message>
</context>
<context>
    <name>rmanova::QqPlot</name>
    <message>
        <source>残差 %1 (標準正規分布の分位点 %2)</source>
        <translation>Residual %1 (standard normal quantile %2)</translation>
    </message>
</context>
<context>
    <name>rmanova::TForm1</name>
    <message>
        <source>ファイル名</source>
        <translation>File Name</translation>
    </message>
    <message>
        <source>データを読み取っています…</source>
        <translation>Reading the data…</translation>
    </message>
    <message>
        <source>計算結果を書き出しています…</source>
        <translation>Writing the results…</translation>
    </message>
    <message>
        <source>保存しています…</source>
        <translation>Saving…</translation>
    </message>
    <message>
        <source>印刷データを作成しています…</source>
        <translation>Preparing the print job…</translation>
    </message>
    <message>
        <source>プリンタに送っています…</source>
        <translation>Sending to the printer…</translation>
    </message>
    <message>
        <source>計算を中止しました。書きかけのファイル &quot;%1&quot; は削除しました</source>
        <translation>The calculation was cancelled. The partly written file &quot;%1&quot; was deleted</translation>
    </message>
    <message>
        <source>計算結果の出力用ファイル</source>
        <translation>File for the Results</translation>
    </message>
    <message>
        <source>不明なエラーが発生しました</source>
        <translation>An unknown error occurred</translation>
    </message>
    <message>
        <source>文字 &quot;%1&quot; (%2) は Shift-JIS で表せないため、入力を取り消しました</source>
        <translation>The character &quot;%1&quot; (%2) has no Shift-JIS form, so the input was undone</translation>
    </message>
    <message>
        <source>終  了</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>削除（行）</source>
        <translation>Del (row)</translation>
    </message>
    <message>
        <source>追加（行）</source>
        <translation>Add (row)</translation>
    </message>
    <message>
        <source>削除（条件）</source>
        <translation>Del (cond.)</translation>
    </message>
    <message>
        <source>追加（条件）</source>
        <translation>Add (cond.)</translation>
    </message>
    <message>
        <source>保  存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>読  出</source>
        <translation>Load</translation>
    </message>
    <message>
        <source>計  算</source>
        <translation>Calculate</translation>
    </message>
    <message>
        <source>印  刷</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>ファイルから取り込み</source>
        <translation>Import from File</translation>
    </message>
    <message>
        <source>データファイル (*.csv *.tsv *.tab *.xlsx *.ods)</source>
        <translation>Data files (*.csv *.tsv *.tab *.xlsx *.ods)</translation>
    </message>
    <message>
        <source>すべてのファイル (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>取り込んでいます…</source>
        <translation>Importing…</translation>
    </message>
    <message>
        <source>文字 %1 は Shift-JIS で表せないため、貼り付けませんでした</source>
        <translation>The character %1 has no Shift-JIS form, so nothing was pasted</translation>
    </message>
    <message>
        <source>コピー</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>表をコピー</source>
        <translation>Copy Table</translation>
    </message>
    <message>
        <source>貼り付け</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>ファイルから取り込み…</source>
        <translation>Import from File…</translation>
    </message>
    <message>
        <source>分析の詳細…</source>
        <translation>Analysis Details…</translation>
    </message>
    <message>
        <source>表示言語</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>元に戻す</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>やり直し</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>読み込んでいます…</source>
        <translation>Loading…</translation>
    </message>
    <message>
        <source>計画…</source>
        <translation>Design…</translation>
    </message>
    <message>
        <source>計画はワークシートに合わないため保存しませんでした: %1</source>
        <translation>The design was not saved, since it does not fit the worksheet: %1</translation>
    </message>
    <message>
        <source>。
ワークシートは計画なしで読み込みました。</source>
        <translation>.
The worksheet was loaded without the design.</translation>
    </message>
    <message>
        <source>%1
ワークシートは計画なしで読み込みました。</source>
        <translation>%1
The worksheet was loaded without the design.</translation>
    </message>
</context>
<context>
    <name>rmanova::WorksheetChange</name>
    <message>
        <source>取り込み</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>行の追加</source>
        <translation>Add Row</translation>
    </message>
    <message>
        <source>行の削除</source>
        <translation>Delete Row</translation>
    </message>
    <message>
        <source>条件の追加</source>
        <translation>Add Condition</translation>
    </message>
    <message>
        <source>条件の削除</source>
        <translation>Delete Condition</translation>
    </message>
    <message>
        <source>セルの編集</source>
        <translation>Cell Edit</translation>
    </message>
    <message>
        <source>貼り付け</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>読み込み</source>
        <translation>Load</translation>
    </message>
</context>
</TS>
