/*
 * Reads the controls into a power analysis and shows its answer, or the reason there is none. A
 * changed input ends in compute(), which asks powerFor, sampleSizeFor or detectableEffectFor, then
 * fills the labels and the curve and keeps the report; a new convention or question first adjusts
 * the controls that depend on it. A new report clears the message and a message clears the report.
 * The controls are built without names, laid out and then named by retranslate(), which runs again
 * on a language change and recomputes, so that the answer follows the window's language.
 */
#include "ui/power_dialog.h"

#include "statistics/power/power_words.h"
#include "statistics/tables/number_format.h"
#include "ui/application.h"
#include "ui/error_text.h"
#include "ui/language.h"
#include "ui/picture_file.h"
#include "ui/power_curve_plot.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace rmanova {
namespace {

namespace pw = power::words;

QString text(const std::string &utf8) { return QString::fromStdString(utf8); }

// Styled text as the labels' rich text shows it.
QString html(const RichText &rich) {
    QString out;
    for (const Span &span : rich.spans) {
        // Escaped before the tags go round it, so that a "<" in the text, as in "p < .05", is
        // shown and not read as a tag.
        const QString escaped = text(span.text).toHtmlEscaped();
        switch (span.style) {
        case Span::Style::Italic:
            out += QStringLiteral("<i>") + escaped + QStringLiteral("</i>");
            break;
        case Span::Style::Subscript:
            out += QStringLiteral("<sub>") + escaped + QStringLiteral("</sub>");
            break;
        case Span::Style::Plain:
            out += escaped;
            break;
        }
    }
    return out;
}

// A word of the core in the window's language, as a label shows it.
QString label(const Word &word) { return html(RichText::markup(word.in(windowLanguage()))); }

// A number box owned by `parent`. The decimals are set before the value because the box rounds a
// value to the decimals in force. With three or more decimals an arrow click moves it by 0.01,
// otherwise by 0.1.
QDoubleSpinBox *spinBox(QWidget *parent, double low, double high, double value, int decimals) {
    auto *box = new QDoubleSpinBox(parent);
    box->setRange(low, high);
    box->setDecimals(decimals);
    box->setSingleStep(decimals >= 3 ? 0.01 : 0.1);
    box->setValue(value);
    box->setKeyboardTracking(false); // a value once typed, not at every digit
    return box;
}

// One table row for each line, its label left and its value right; html() escapes both, so only
// the tags written here and its own style the text.
QString linesHtml(const std::vector<PowerLine> &lines) {
    QString out = QStringLiteral("<table cellspacing=\"2\">");
    for (const PowerLine &l : lines) {
        out += QStringLiteral("<tr><td>") + html(l.label) +
               QStringLiteral("</td><td style=\"padding-left:12px\">") + html(l.value) +
               QStringLiteral("</td></tr>");
    }
    return out + QStringLiteral("</table>");
}

} // namespace

// The order matters: layOutDialog() places the controls createControls() made, and retranslate()
// uses both the controls and form_. retranslate() also fills Measure, by way of
// conventionChanged(), before questionChanged() enables the inputs of the first question and
// computes again.
PowerDialog::PowerDialog(Dialogs &dialogs, QWidget *parent) : QDialog(parent), dialogs_(dialogs) {
    setWindowTitle(tr("検定力分析"));
    createControls();
    layOutDialog();
    retranslate();
    questionChanged();
}

void PowerDialog::retranslate() {
    const Language language = windowLanguage();
    setWindowTitle(tr("検定力分析"));
    // The names and the ids pair up by index and must stand in power::Convention's order, because
    // compute() casts the combo box's index to that enum.
    const Word *names[] = {&pw::kPopulationName, &pw::kPartialName, &pw::kSpssName};
    const char *ids[] = {pw::kPopulationId, pw::kPartialId, pw::kSpssId};
    for (int i = 0; i < 3; ++i) {
        // Changes the text in place, so the chosen convention stays chosen through a change of
        // language.
        Convention->setItemText(
            i, tr("%1: %2").arg(QString::fromLatin1(ids[i]), text(names[i]->in(language))));
    }
    // The position of each text stands for a power::Question, by the same cast from the index, so
    // a reordered text would ask a different question from the one shown.
    const QString questions[] = {tr("検定力を求める (被験者数から)"),
                                 tr("必要な被験者数を求める (目標の検定力から)"),
                                 tr("検出できる最小の効果量を求める (被験者数と目標の検定力から)")};
    for (int i = 0; i < 3; ++i) {
        Question->setItemText(i, questions[i]);
    }
    ObservedPowerNote->setText(text(pw::kObservedPowerNote.in(language)));
    SaveCurveButton->setText(tr("図を保存"));
    plotDialog_.title = tr("図の保存 (拡張子が .svg なら SVG、.png なら PNG、ほかは選んだ種類)");
    // The chosen filter is held as text, which changes with the language, so its position is
    // looked up in the old list before that is replaced. A filter not found gives -1, for which
    // value() returns the first of the new ones; front() is evaluated either way, so the new list
    // must not be empty.
    const auto chosen = plotDialog_.nameFilters.indexOf(plotDialog_.selectedNameFilter);
    plotDialog_.nameFilters = pictureNameFilters();
    plotDialog_.selectedNameFilter =
        plotDialog_.nameFilters.value(chosen, plotDialog_.nameFilters.front());
    const std::pair<QWidget *, QString> rows[] = {
        {Convention, label(pw::kConvention)},   {Question, tr("求めるもの")},
        {Conditions, label(pw::kConditions)},   {Rho, label(pw::kRho)},
        {Epsilon, label(pw::kEpsilon)},         {Alpha, label(pw::kAlpha)},
        {TargetPower, label(pw::kTargetPower)}, {Subjects, label(pw::kSubjects)}};
    for (const auto &[field, name] : rows) {
        if (auto *shown = qobject_cast<QLabel *>(form_->labelForField(field))) {
            shown->setText(name);
        }
    }
    if (auto *shown = qobject_cast<QLabel *>(form_->labelForField(effectRow_))) {
        shown->setText(label(pw::kEffectSize));
    }
    conventionChanged(); // the measures' names, and the answer in the new language
}

// Qt sends LanguageChange when a translator is installed or removed. The base class still gets the
// event afterwards.
void PowerDialog::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QDialog::changeEvent(event);
}

// Connects the signals last, once each control exists and has its starting value: compute() reads
// nearly all of them, so a signal during the setup would reach pointers not yet set.
void PowerDialog::createControls() {
    // The conventions and the questions, in their enums' order, named by retranslate().
    Convention = new QComboBox(this);
    // Blank items hold the places, since setItemText() in retranslate() changes existing items and
    // adds none. The first item added becomes the current one.
    Convention->addItems({QString(), QString(), QString()});
    Question = new QComboBox(this);
    Question->addItems({QString(), QString(), QString()});
    Question->setCurrentIndex(static_cast<int>(power::Question::SampleSize));
    Conditions = new QSpinBox(this);
    Conditions->setRange(2, 1000);
    Conditions->setValue(3);
    Measure = new QComboBox(this);
    EffectSize = spinBox(this, 0, 10, 0.05, 4);
    Rho = spinBox(this, -0.99, 0.99, 0.5, 3);
    Epsilon = spinBox(this, 0.001, 1, 1, 3);
    Alpha = spinBox(this, 0.001, 0.999, 0.05, 3);
    TargetPower = spinBox(this, 0.01, 0.999, 0.8, 3);
    Subjects = new QSpinBox(this);
    Subjects->setRange(power::kMinSubjects, power::kMaxSubjects);
    Subjects->setValue(20);
    // Typing 120 then asks for one computation when the entry is finished, not one for every
    // digit.
    Subjects->setKeyboardTracking(false);

    Answer = new QLabel(this);
    Answer->setTextFormat(Qt::RichText);
    Answer->setWordWrap(true);
    Answer->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Sentence = new QLabel(this);
    Sentence->setTextFormat(Qt::RichText);
    Sentence->setWordWrap(true);
    Sentence->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ObservedPowerNote = new QLabel(this);
    // Stays hidden until prefill() brings in the values of a finished analysis.
    ObservedPowerNote->setWordWrap(true);
    ObservedPowerNote->setVisible(false);
    Curve = new PowerCurvePlot(this);
    SaveCurveButton = new QPushButton(this);
    plotDialog_.kind = FileDialog::Kind::Save;

    // These two go through their own handlers, which set what else is enabled or offered before
    // they call compute(); the other inputs call it directly.
    connect(Convention, &QComboBox::currentIndexChanged, this, &PowerDialog::conventionChanged);
    connect(Question, &QComboBox::currentIndexChanged, this, &PowerDialog::questionChanged);
    connect(Measure, &QComboBox::currentIndexChanged, this, &PowerDialog::compute);
    connect(Conditions, &QSpinBox::valueChanged, this, &PowerDialog::compute);
    connect(Subjects, &QSpinBox::valueChanged, this, &PowerDialog::compute);
    for (QDoubleSpinBox *box : {EffectSize, Rho, Epsilon, Alpha, TargetPower}) {
        connect(box, &QDoubleSpinBox::valueChanged, this, &PowerDialog::compute);
    }
    connect(SaveCurveButton, &QPushButton::clicked, this, &PowerDialog::saveCurve);
}

// Puts the inputs and the answer in a left column and the curve with its save button in a right
// one, which takes the spare width. The note stands above both columns and the sentence below
// them.
void PowerDialog::layOutDialog() {
    // The rows' labels are named by retranslate().
    auto *form = form_ = new QFormLayout;
    form->addRow(QString(), Convention);
    form->addRow(QString(), Question);
    form->addRow(QString(), Conditions);
    // The row's field is this layout, not a widget, so effectRow_ is kept as the key by which
    // retranslate() finds the row's label.
    auto *effect = effectRow_ = new QHBoxLayout;
    effect->addWidget(Measure);
    effect->addWidget(EffectSize, 1);
    form->addRow(QString(), effect);
    for (QWidget *field :
         std::initializer_list<QWidget *>{Rho, Epsilon, Alpha, TargetPower, Subjects}) {
        form->addRow(QString(), field);
    }

    auto *left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(Answer);
    left->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(Curve, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SaveCurveButton);
    right->addLayout(buttons);
    auto *top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(right, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ObservedPowerNote);
    layout->addLayout(top, 1);
    layout->addWidget(Sentence);
}

// Offers the effect size measures that fit the convention. It also serves retranslate(), which
// needs the same measures under new names, so it has to cope with a convention that has not
// changed.
void PowerDialog::conventionChanged() {
    const auto convention = static_cast<power::Convention>(Convention->currentIndex());
    const bool population = convention == power::Convention::Population;
    {
        // Clearing and refilling move the current index, and each move would run compute(), once
        // with no measure at all. The block ends with this scope, so the single compute() below
        // sees the finished list.
        const QSignalBlocker quiet(Measure);
        const int chosen = Measure->currentIndex(); // kept when the measures stay the same
        const int before = Measure->count();
        const Language language = windowLanguage();
        Measure->clear();
        if (population) {
            // Each item carries its measure as data, because an index alone is ambiguous: 0 is η²
            // under the population convention and partial η² under the others.
            Measure->addItem(text(RichText::markup(pw::kEtaSquared.in(language)).plain()),
                             static_cast<int>(power::Measure::EtaSquared));
            Measure->addItem(text(RichText::markup(pw::kCohensF.in(language)).plain()),
                             static_cast<int>(power::Measure::F));
        } else {
            Measure->addItem(text(RichText::markup(pw::kPartialEtaSquared.in(language)).plain()),
                             static_cast<int>(power::Measure::PartialEtaSquared));
        }
        // The count is enough to tell the two lists apart: population has two measures, the others
        // one. Renaming 2 as 2 keeps a chosen f, and going from one partial convention to the
        // other (1 and 1) keeps the only item; from 2 to 1 the first item added is current. On the
        // first call nothing was chosen and the index is -1.
        if (Measure->count() == before && chosen >= 0) {
            Measure->setCurrentIndex(chosen);
        }
    }
    // partial η² already holds the correlation among the measures
    Rho->setEnabled(population);
    compute();
}

// Disables the one input the question solves for; its value stays in the control and counts again
// when the question changes. Measure stays enabled even for the smallest effect, because
// detectableEffectFor() needs to know in which measure to answer.
void PowerDialog::questionChanged() {
    const auto question = static_cast<power::Question>(Question->currentIndex());
    EffectSize->setEnabled(question != power::Question::DetectableEffect);
    TargetPower->setEnabled(question != power::Question::Power);
    Subjects->setEnabled(question != power::Question::SampleSize);
    compute();
}

// Each value that differs from the control's present one recomputes through valueChanged, so no
// call to compute() is needed. An undefined ε or ρ leaves its control as it was.
void PowerDialog::prefill(int conditions, std::optional<long double> epsilon,
                          std::optional<long double> rho) {
    Conditions->setValue(std::clamp(conditions, Conditions->minimum(), Conditions->maximum()));
    if (epsilon) {
        // The box keeps three decimals, so an ε of 0.75649 enters the analysis as 0.756, and one
        // of 0.0004 is raised to the minimum of 0.001.
        Epsilon->setValue(std::clamp(static_cast<double>(*epsilon), Epsilon->minimum(), 1.0));
    }
    if (rho) {
        Rho->setValue(std::clamp(static_cast<double>(*rho), Rho->minimum(), Rho->maximum()));
    }
    ObservedPowerNote->setVisible(true);
}

QString PowerDialog::message() const { return message_; }

// Works out the answer from the controls as they stand and replaces all that is shown. The
// analysis runs before any label is touched, and an InvalidPlan it throws becomes the message.
void PowerDialog::compute() {
    power::Assumptions a;
    a.convention = static_cast<power::Convention>(Convention->currentIndex());
    a.conditions = Conditions->value();
    // Under the other conventions ρ keeps the default of Assumptions, whatever the disabled
    // control still shows.
    if (a.convention == power::Convention::Population) {
        a.rho = Rho->value();
    }
    a.epsilon = Epsilon->value();
    a.alpha = Alpha->value();
    const auto measure = static_cast<power::Measure>(Measure->currentData().toInt());
    const power::EffectSize effect{measure, static_cast<long double>(EffectSize->value())};
    const long double target = TargetPower->value();
    try {
        PowerReport report;
        switch (static_cast<power::Question>(Question->currentIndex())) {
        case power::Question::Power:
            report.result = power::powerFor(a, effect, Subjects->value());
            break;
        case power::Question::SampleSize:
            report.result = power::sampleSizeFor(a, effect, target);
            break;
        case power::Question::DetectableEffect:
            report.result = power::detectableEffectFor(a, measure, Subjects->value(), target);
            break;
        }
        const Language language = windowLanguage();
        const PowerLines lines = powerLines(report, language);
        Answer->setText(QStringLiteral("<b>") + text(lines.title).toHtmlEscaped() +
                        QStringLiteral("</b>") + linesHtml(lines.answer) + linesHtml(lines.inputs) +
                        QStringLiteral("<p>") + html(lines.meaning) + QStringLiteral("</p>"));
        Sentence->setText(text(lines.sentenceHeading).toHtmlEscaped() + QStringLiteral(":<br>") +
                          html(lines.sentence));
        // Each arg() call fills the lowest-numbered places left, so the calls must keep this
        // order: title and convention, N, then the power and the target's clause, which is empty
        // when the result has no target.
        Curve->show(report.result,
                    tr("%1。曲線は %2 での被験者数 N と検定力、赤い点は N = %3 の検定力 %4%5")
                        .arg(text(RichText::markup(pw::kCurveTitle.in(language)).plain()),
                             Convention->currentText())
                        .arg(report.result.n)
                        .arg(text(formatProportion(report.result.power)),
                             report.result.targetPower
                                 ? tr("、横線は目標の検定力 %1")
                                       .arg(text(formatLevel(*report.result.targetPower)))
                                 : QString()),
                    language);
        // Moved only now, since the curve and its caption still read `report` above.
        report_ = std::move(report);
        message_.clear();
        SaveCurveButton->setEnabled(true);
    } catch (const power::InvalidPlan &e) {
        // Clears everything the last answer left, so that no old curve or sentence stands beside
        // the message and saveCurve() has no report to go by.
        report_.reset();
        message_ = text(e.message().in(windowLanguage()));
        Answer->setText(message_.toHtmlEscaped());
        Sentence->clear();
        Curve->clear();
        SaveCurveButton->setEnabled(false);
    }
}

// Returns quietly without a report or when the dialog is not accepted. The file name and filter
// are read back from plotDialog_, a member, so it outlives a single save. A std::exception from
// the dialog or from writing ends in an error box, and this dialog stays open.
void PowerDialog::saveCurve() {
    try {
        if (!report_ || !dialogs_.execute(plotDialog_, this)) {
            return;
        }
        Curve->save(plotDialog_.fileName, plotDialog_.selectedNameFilter);
    } catch (const std::exception &error) {
        dialogs_.showError(applicationTitle(), withFullStop(failureText(error)));
    }
}

} // namespace rmanova
