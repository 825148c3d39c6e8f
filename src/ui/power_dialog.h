// 検定力分析…: the power analysis of a one-way repeated-measures design in a dialog, with the
// inputs `rmanova power` takes (power_analysis.h): the convention and its effect size, the
// conditions, ρ (population only), ε, α, and the question, which decides whether the target
// power, the subjects or both are inputs. Every change recomputes at once (the answer takes
// milliseconds); the answer, the convention with its inputs restated and the sentence for a
// preregistration come from the core's lines (tables/power_report.h), and the power against N
// is drawn under them (power_curve_plot.h), saved as PNG or SVG like the analysis window's
// plots. An input out of range shows the analysis's message in place of the answer.
//
// Opened from the analysis window, it starts from that analysis's Greenhouse–Geisser ε and the
// mean correlation among its conditions (prefill), and says that the power computed from a
// finished study's observed effect is not a property of that study.
#pragma once

#include "statistics/tables/power_report.h"
#include "ui/dialogs.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpinBox;

namespace rmanova {

class PowerCurvePlot;

class PowerDialog : public QDialog {
    Q_OBJECT

public:
    /// File dialogs and error boxes go through `dialogs`.
    explicit PowerDialog(Dialogs &dialogs, QWidget *parent = nullptr);

    /// Starts from a finished analysis of `conditions` conditions: its ε and the mean
    /// correlation among its conditions where they are defined (each kept within its control's
    /// range), with the note on observed power shown.
    void prefill(int conditions, std::optional<long double> epsilon,
                 std::optional<long double> rho);

    /// The answer shown, or nullopt while a message stands in its place.
    const std::optional<PowerReport> &report() const { return report_; }
    /// The message shown in place of the answer ("" while an answer is shown).
    QString message() const;

    QComboBox *Convention; ///< in power::Convention's order
    QComboBox *Question;   ///< in power::Question's order: N, power, smallest effect
    QSpinBox *Conditions;  ///< m
    QComboBox *Measure;    ///< f or η² (population), η²p (partial, spss)
    QDoubleSpinBox *EffectSize;
    QDoubleSpinBox *Rho; ///< population only
    QDoubleSpinBox *Epsilon;
    QDoubleSpinBox *Alpha;
    QDoubleSpinBox *TargetPower;
    QSpinBox *Subjects; ///< N
    QLabel *Answer;     ///< the answer and the inputs restated, or the message
    QLabel *Sentence;   ///< for a preregistration, selectable
    QLabel *ObservedPowerNote;
    PowerCurvePlot *Curve;
    QPushButton *SaveCurveButton;

protected:
    void changeEvent(QEvent *event) override;

private:
    void createControls();
    // Says every text in the window's language, and the answer again in it.
    void retranslate();
    void layOutDialog();
    void conventionChanged();
    void questionChanged();
    void compute();
    void saveCurve();

    Dialogs &dialogs_;
    std::optional<PowerReport> report_;
    QString message_;
    FileDialog plotDialog_;
    QFormLayout *form_;      // the choices, each row labelled
    QHBoxLayout *effectRow_; // Measure and EffectSize, in one row of form_
};

} // namespace rmanova
