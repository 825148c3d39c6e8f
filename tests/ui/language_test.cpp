// The window in English: every text of the main window, the analysis window, the data file's
// dialog, the file dialogs, the progress dialogs and the message boxes of the failure paths,
// with no Japanese left but the data and the name of the language 日本語; back in Japanese,
// every text is what it was. The results' language follows the window's unless chosen apart,
// and both choices are remembered.
#include "fake_dialogs.h"
#include "shown_window.h"
#include "ui/analysis_window.h"
#include "ui/application.h"
#include "ui/captioned_chart.h"
#include "ui/design_dialog.h"
#include "ui/form1.h"
#include "ui/import_dialog.h"
#include "ui/interaction_plot.h"
#include "ui/language.h"
#include "ui/means_plot.h"
#include "ui/power_curve_plot.h"
#include "ui/power_dialog.h"
#include "ui/qq_plot.h"
#include "ui/string_grid.h"
#include "ui/worksheet_model.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

using namespace rmanova;
using test_support::FakeDialogs;

namespace {

// Kana, CJK ideographs and punctuation, full-width forms.
bool isJapanese(char32_t c) {
    return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

bool hasJapanese(const QString &text) {
    const auto points = text.toUcs4();
    return std::any_of(points.begin(), points.end(), isJapanese);
}

// Every text `root` and its children show, each with where it is: window titles, texts,
// tooltips, menu entries, list items, tab names, table headers and cells. The worksheet's grid
// is the user's data and is left out, and so are the widgets `data` (the worksheet a data file
// makes, captions included, as the grid will show it).
QStringList shownTexts(const QWidget &root, const QList<const QWidget *> &data = {}) {
    QStringList texts;
    auto add = [&texts](const QObject *at, const QString &what, const QString &text) {
        if (!text.isEmpty()) {
            texts.append(at->metaObject()->className() + QLatin1Char('/') + at->objectName() +
                         QLatin1Char(' ') + what + QStringLiteral(": ") + text);
        }
    };
    std::function<void(const QMenu *)> addMenu = [&](const QMenu *menu) {
        add(menu, QStringLiteral("title"), menu->title());
        for (const QAction *action : menu->actions()) {
            add(action, QStringLiteral("entry"), action->text());
            add(action, QStringLiteral("tooltip"), action->toolTip());
            if (action->menu() != nullptr) {
                addMenu(action->menu());
            }
        }
    };
    QList<const QWidget *> widgets{&root};
    for (const QWidget *child : root.findChildren<QWidget *>()) {
        widgets.append(child);
    }
    for (const QWidget *w : widgets) {
        if (qobject_cast<const StringGrid *>(w) != nullptr ||
            qobject_cast<const StringGrid *>(w->parentWidget()) != nullptr || data.contains(w)) {
            continue;
        }
        if (w->isWindow()) {
            add(w, QStringLiteral("title"), w->windowTitle());
        }
        add(w, QStringLiteral("tooltip"), w->toolTip());
        if (const auto *button = qobject_cast<const QAbstractButton *>(w)) {
            add(w, QStringLiteral("text"), button->text());
        } else if (const auto *label = qobject_cast<const QLabel *>(w)) {
            add(w, QStringLiteral("text"), label->text());
        } else if (const auto *box = qobject_cast<const QComboBox *>(w)) {
            for (int i = 0; i < box->count(); ++i) {
                add(w, QStringLiteral("item"), box->itemText(i));
            }
        } else if (const auto *tabs = qobject_cast<const QTabWidget *>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                add(w, QStringLiteral("tab"), tabs->tabText(i));
            }
        } else if (const auto *bar = qobject_cast<const QProgressBar *>(w)) {
            add(w, QStringLiteral("format"), bar->format());
        } else if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(w)) {
            add(w, QStringLiteral("text"), spin->text());
        } else if (const auto *menu = qobject_cast<const QMenu *>(w)) {
            addMenu(menu);
        } else if (const auto *view = qobject_cast<const QTableView *>(w);
                   view != nullptr && view->model() != nullptr) {
            const QAbstractItemModel &model = *view->model();
            for (int c = 0; c < model.columnCount(); ++c) {
                add(w, QStringLiteral("header"), model.headerData(c, Qt::Horizontal).toString());
            }
            for (int r = 0; r < model.rowCount(); ++r) {
                for (int c = 0; c < model.columnCount(); ++c) {
                    add(w, QStringLiteral("cell"), model.index(r, c).data().toString());
                    add(w, QStringLiteral("tip"),
                        model.index(r, c).data(Qt::ToolTipRole).toString());
                }
            }
        }
        for (const QAction *action : w->actions()) {
            add(action, QStringLiteral("action"), action->text());
        }
    }
    return texts;
}

// The texts of `texts` with Japanese in them, but for the language's own name and the
// worksheet's captions of its subjects (1番目, 2番目, ...), which name them as the grid does.
QStringList japaneseIn(const QStringList &texts) {
    static const QRegularExpression caption(QStringLiteral("[0-9]+番目"));
    QStringList found;
    for (const QString &text : texts) {
        if (hasJapanese(QString(text).remove(QStringLiteral("日本語")).remove(caption))) {
            found.append(text);
        }
    }
    return found;
}

} // namespace

// Fails the test with the texts found when any of `texts` has Japanese in it.
#define EXPECT_NO_JAPANESE(texts)                                                                  \
    do {                                                                                           \
        const QStringList found = japaneseIn(texts);                                               \
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));                      \
    } while (false)

class LanguageTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;
    FakeDialogs dialogs;
    std::unique_ptr<TForm1> form;

    // A worksheet of ASCII labels: conditions A, B, C over four subjects, and the subjects'
    // captions are the worksheet's own (1番目, ...), which no table shows.
    void typeSmallWorksheet() {
        form->pasteText(QStringLiteral("A\tB\tC\n1\t2\t4\n2\t3\t3\n3\t5\t6\n2\t2\t5\n"));
    }

    AnalysisWindow *openAnalysis() {
        form->showAnalysis();
        form->activateWindow();
        return waitForAnalysis() ? form->analysisWindow() : nullptr;
    }

    bool waitForAnalysis() {
        return QTest::qWaitFor(
            [this] {
                const AnalysisWindow *window = form->analysisWindow();
                return window != nullptr && !window->computing();
            },
            60'000); // a bound for a busy machine, not a measure
    }

    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        // The remembered choices go to a folder of the test's own, never the user's.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
        initialiseApplication(*qApp);
    }

    void init() {
        useWindowLanguage(Language::Japanese);
        setResultsLanguageChoice(ResultsLanguage::FollowWindow);
        dialogs = FakeDialogs();
        form = std::make_unique<TForm1>(dialogs);
        QVERIFY(test_support::showActive(*form));
    }

    void cleanup() {
        form.reset();
        useWindowLanguage(Language::Japanese);
    }

    void englishLeavesNoJapaneseAndJapaneseComesBackAsItWas() {
        typeSmallWorksheet();
        form->StringGrid1->setCurrentIndex(form->model().index(1, 0));
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        QVERIFY(window->tableView(QStringLiteral("anova")));
        const QStringList japanese = shownTexts(*form) + shownTexts(*window);
        QVERIFY(!japaneseIn(japanese).isEmpty()); // the check sees the Japanese texts

        // Chosen in the grid's menu: every open window follows at once, the results too.
        form->EnglishAction->trigger();
        QCOMPARE(windowLanguage(), Language::English);
        QVERIFY(waitForAnalysis());
        QVERIFY(window->tableView(QStringLiteral("anova")));
        const QStringList english = shownTexts(*form) + shownTexts(*window);
        EXPECT_NO_JAPANESE(english);
        QCOMPARE(form->CalcButton->text(), QStringLiteral("Calculate"));
        QCOMPARE(form->UndoAction->text(), QStringLiteral("Undo Paste"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Analysis Details"));
        QVERIFY(form->EnglishAction->isChecked());
        QCOMPARE(window->WindowLanguage->currentIndex(), 1);
        // Each plot's caption and axes are the results', in English too.
        for (int tab = 0; tab < window->Tabs->count(); ++tab) {
            window->Tabs->setCurrentIndex(tab);
        }
        EXPECT_NO_JAPANESE(shownTexts(*window));
        for (const CaptionedChart *plot : {static_cast<CaptionedChart *>(window->Plot),
                                           static_cast<CaptionedChart *>(window->ResidualsPlot)}) {
            QVERIFY(!plot->caption().isEmpty());
            EXPECT_NO_JAPANESE(
                (QStringList{plot->caption(), plot->figure().x.title, plot->figure().y.title}));
        }

        // Chosen back in the analysis window: everything exactly as it was.
        window->Tabs->setCurrentIndex(0);
        window->WindowLanguage->setCurrentIndex(0);
        QCOMPARE(windowLanguage(), Language::Japanese);
        QVERIFY(waitForAnalysis());
        // The same texts as before; the order in which the widgets are found may differ once
        // every page has been shown.
        QStringList back = shownTexts(*form) + shownTexts(*window);
        QStringList before = japanese;
        back.sort();
        before.sort();
        QCOMPARE(back, before);
        QVERIFY(form->JapaneseAction->isChecked());
    }

    void theResultsLanguageCanBeChosenApart() {
        typeSmallWorksheet();
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        auto anovaTitle = [&] { return window->tables()->tables.front().title; };
        QCOMPARE(window->tables()->language, Language::Japanese);

        window->ResultsLanguage->setCurrentIndex(static_cast<int>(ResultsLanguage::English));
        QVERIFY(waitForAnalysis());
        QCOMPARE(window->tables()->language, Language::English);
        QVERIFY(!hasJapanese(QString::fromStdString(anovaTitle())));
        QCOMPARE(window->CopyButton->text(), QStringLiteral("コピー")); // the window stays

        // The window in English, the results kept in Japanese.
        setWindowLanguage(Language::English);
        window->ResultsLanguage->setCurrentIndex(static_cast<int>(ResultsLanguage::Japanese));
        QVERIFY(waitForAnalysis());
        QCOMPARE(window->tables()->language, Language::Japanese);
        QCOMPARE(window->CopyButton->text(), QStringLiteral("Copy"));
        QCOMPARE(window->ResultsLanguage->currentIndex(),
                 static_cast<int>(ResultsLanguage::Japanese));

        // Following the window again.
        window->ResultsLanguage->setCurrentIndex(static_cast<int>(ResultsLanguage::FollowWindow));
        QVERIFY(waitForAnalysis());
        QCOMPARE(window->tables()->language, Language::English);
    }

    void bothChoicesAreRememberedForTheNextStart() {
        setWindowLanguage(Language::English);
        setResultsLanguageChoice(ResultsLanguage::Japanese);
        {
            const QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                                     QStringLiteral("rmanova"), QStringLiteral("rmanova"));
            QCOMPARE(settings.value(QStringLiteral("language/window")).toString(),
                     QStringLiteral("en"));
            QCOMPARE(settings.value(QStringLiteral("language/results")).toString(),
                     QStringLiteral("ja"));
        }
        useWindowLanguage(Language::Japanese); // as a new start is, before the settings
        QCOMPARE(form->SaveButton->text(), QStringLiteral("保  存"));
        applyRememberedLanguage();
        QCOMPARE(windowLanguage(), Language::English);
        QCOMPARE(resultsLanguageChoice(), ResultsLanguage::Japanese);
        QCOMPARE(resultsLanguage(), Language::Japanese);
        QCOMPARE(form->SaveButton->text(), QStringLiteral("Save"));

        // A settings file with something else in it starts in Japanese.
        {
            QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                               QStringLiteral("rmanova"), QStringLiteral("rmanova"));
            settings.setValue(QStringLiteral("language/window"), QStringLiteral("fr"));
            settings.setValue(QStringLiteral("language/results"), QStringLiteral("?"));
        }
        applyRememberedLanguage();
        QCOMPARE(windowLanguage(), Language::Japanese);
        QCOMPARE(resultsLanguageChoice(), ResultsLanguage::FollowWindow);
        QCOMPARE(form->SaveButton->text(), QStringLiteral("保  存"));
    }

    void aDesignIsShownInEnglish() {
        setWindowLanguage(Language::English);
        // A 2 x 2 within-subject design of five subjects.
        form->pasteText(QStringLiteral("a1b1\ta1b2\ta2b1\ta2b2\n1\t2\t4\t7\n2\t3\t3\t8\n"
                                       "3\t5\t6\t9\n2\t2\t5\t6\n4\t3\t6\t9\n"));
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        QStringList dialogTexts;
        dialogs.designAnswer = [&dialogTexts](DesignDialog &dialog) {
            dialogTexts += shownTexts(dialog);
            const std::pair<QString, QString> factors[] = {{"A", "1, 2"}, {"B", "1, 2"}};
            for (int f = 0; f < 2; ++f) {
                dialog.AddWithinButton->click();
                dialog.WithinFactors->setItem(f, 0, new QTableWidgetItem(factors[f].first));
                dialog.WithinFactors->setItem(f, 1, new QTableWidgetItem(factors[f].second));
            }
            dialogTexts += shownTexts(dialog);
            return true;
        };
        form->editDesign();
        QCOMPARE(dialogs.designDialogs, 1);
        QVERIFY(dialogTexts.join(QLatin1Char('\n')).contains(QStringLiteral("Add")));
        EXPECT_NO_JAPANESE(dialogTexts);
        QTest::qWait(AnalysisWindow::kSettleMs * 2);
        QVERIFY(waitForAnalysis());
        QVERIFY(window->tableView(QStringLiteral("effects")));
        QCOMPARE(form->UndoAction->text(), QStringLiteral("Undo Design Change"));

        // The interaction's follow-ups and the interaction plot.
        QTableView *effects = window->tableView(QStringLiteral("effects"));
        effects->setCurrentIndex(effects->model()->index(2, 0));
        QCOMPARE(window->followedEffect(), 2);
        for (int tab = 0; tab < window->Tabs->count(); ++tab) {
            window->Tabs->setCurrentIndex(tab);
        }
        EXPECT_NO_JAPANESE(shownTexts(*window));
        EXPECT_NO_JAPANESE((QStringList{window->DesignPlot->caption()}));

        // Back in Japanese, the design's controls say their Japanese again.
        setWindowLanguage(Language::Japanese);
        QVERIFY(waitForAnalysis());
        QCOMPARE(window->DesignButton->text(), QStringLiteral("計画…"));
        QCOMPARE(form->UndoAction->text(), QStringLiteral("元に戻す 計画の変更"));
        QVERIFY(window->Tabs->tabText(window->Tabs->indexOf(window->FollowUpsPage))
                    .startsWith(QStringLiteral("追加の検定")));
    }

    void thePowerDialogFollowsTheLanguageWhileOpen() {
        typeSmallWorksheet();
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        window->PowerButton->click();
        PowerDialog *power = window->powerDialog();
        QVERIFY(power);
        QStringList japanese = shownTexts(*power);
        QVERIFY(!japaneseIn(japanese).isEmpty());

        setWindowLanguage(Language::English);
        EXPECT_NO_JAPANESE(shownTexts(*power));
        EXPECT_NO_JAPANESE((QStringList{power->Curve->caption(), power->Curve->figure().x.title,
                                        power->Curve->figure().y.title}));
        // A plan that cannot be computed says why in English.
        power->EffectSize->setValue(0);
        QVERIFY(!power->message().isEmpty());
        EXPECT_NO_JAPANESE((QStringList{power->message()}));
        power->EffectSize->setValue(0.05);

        setWindowLanguage(Language::Japanese);
        QStringList back = shownTexts(*power);
        back.sort();
        japanese.sort();
        QCOMPARE(back, japanese);
    }

    void aCancelledComputationSaysSoAndWaitsInEitherLanguage() {
        setWindowLanguage(Language::English);
        typeSmallWorksheet();
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        // A computation that goes on until it is cancelled.
        window->setAnalyser([](const Worksheet &, const SummaryOptions &options) {
            while (!options.cancelled()) {
                QThread::msleep(1);
            }
            return AnalysisResult{};
        });
        window->recompute();
        QTRY_VERIFY(window->CancelButton->isVisible());
        EXPECT_NO_JAPANESE(shownTexts(*window));
        window->CancelButton->click();
        QVERIFY(!window->computing());
        const QString cancelled = window->message();
        QVERIFY(cancelled.contains(QStringLiteral("cancelled")));
        // A change of language says it again, and computes nothing until 更新.
        setWindowLanguage(Language::Japanese);
        QVERIFY(!window->computing());
        QCOMPARE(window->message(),
                 QStringLiteral("計算を中止しました。「更新」を押すと計算します。"));
        setWindowLanguage(Language::English);
        QVERIFY(!window->computing());
        QCOMPARE(window->message(), cancelled);
        QVERIFY(window->UpdateButton->isVisible());
    }

    void everyFailureSaysItInEnglish() {
        setWindowLanguage(Language::English);
        typeSmallWorksheet();
        // A character with no Shift-JIS form typed into a cell, and pasted.
        StringGrid *grid = form->StringGrid1;
        grid->setCurrentIndex(form->model().index(1, 0));
        grid->edit(grid->currentIndex());
        auto *editor = qobject_cast<QLineEdit *>(grid->openEditor());
        QVERIFY(editor);
        const QString emoji = QString::fromUcs4(U"\U0001F600", 1);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, emoji);
        QApplication::sendEvent(editor, &press);
        grid->commitOpenEditor();
        QTRY_COMPARE(dialogs.messages.size(), 1);
        form->pasteText(emoji + QStringLiteral("\t1\n"));
        QCOMPARE(dialogs.errors.size(), 1);

        // 読出, 保存 and 計算's report in a folder that is not there.
        dialogs.answer = path("missing/none.txt");
        form->LoadButtonClick();
        form->SaveButtonClick();
        form->CalcButtonClick();
        QCOMPARE(dialogs.errors.size(), 4);
        // 印刷 with no print server to reach.
        form->PButtonClick();
        QCOMPARE(dialogs.errors.size(), 5);
        // 計算 of a cell that is not a number: its own message, the same in both languages.
        form->model().setData(form->model().index(1, 0), QStringLiteral("x"));
        form->CalcButtonClick();
        QCOMPARE(dialogs.messages.size(), 2);
        QCOMPARE(dialogs.messages.back(), QStringLiteral("Error ===>  Cells[1,1] = x"));

        // The data file's dialog, on a file whose first rows cannot be arranged, and on a
        // good one.
        QFile bad(path("bad.csv"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("id,a,b\ns1,1,x\n");
        bad.close();
        QFile good(path("good.csv"));
        QVERIFY(good.open(QIODevice::WriteOnly));
        good.write("id,a,b\ns1,1,2\ns2,3,4\n");
        good.close();
        QStringList dialogTexts;
        dialogs.importAnswer = [&dialogTexts](ImportDialog &dialog) {
            dialogTexts += shownTexts(dialog, QList<const QWidget *>{dialog.Result});
            return false;
        };
        form->importFile(path("bad.csv"));
        form->importFile(path("good.csv"));
        QCOMPARE(dialogs.importDialogs, 2);
        QVERIFY(dialogTexts.join(QLatin1Char('\n')).contains(QStringLiteral("not a number")));
        QVERIFY(dialogTexts.join(QLatin1Char('\n')).contains(QStringLiteral("Import")));
        EXPECT_NO_JAPANESE(dialogTexts);
        // ファイルから取り込み…'s own file dialog, then a file that is not there.
        dialogs.answer = path("missing.csv");
        form->ImportAction->trigger();

        // The analysis window: a cell that is not a number, an empty one with its choices,
        // a save and a plot's save that fail.
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        QVERIFY(window->message().contains(QStringLiteral("not a number")));
        EXPECT_NO_JAPANESE(shownTexts(*window));
        form->model().setData(form->model().index(1, 0), QString());
        QTest::qWait(AnalysisWindow::kSettleMs * 2);
        QVERIFY(waitForAnalysis());
        QVERIFY(window->LeaveOutButton->isVisibleTo(window));
        QVERIFY(window->message().contains(QStringLiteral("empty")));
        EXPECT_NO_JAPANESE(shownTexts(*window));
        form->model().setData(form->model().index(1, 0), QStringLiteral("1"));
        QTest::qWait(AnalysisWindow::kSettleMs * 2);
        QVERIFY(waitForAnalysis());
        QVERIFY(window->tables());
        const int errors = dialogs.errors.size();
        dialogs.answer = path("missing/analysis.html");
        window->SaveButton->click();
        window->SavePlotButton->click();
        window->SaveResidualsPlotButton->click();
        QCOMPARE(dialogs.errors.size(), errors + 3);

        QStringList said = dialogs.errors + dialogs.messages + dialogs.progressTexts;
        for (const FakeDialogs::FileCall &call : dialogs.fileCalls) {
            said.append(call.title);
        }
        QVERIFY(!said.isEmpty());
        EXPECT_NO_JAPANESE(said);
        // The file dialogs' types too.
        for (const QString &filter : form->DataFileDialog.nameFilters) {
            QVERIFY2(!hasJapanese(filter), qPrintable(filter));
        }
    }
};

QTEST_MAIN(LanguageTest)
#include "language_test.moc"
