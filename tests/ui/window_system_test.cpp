// What the X server is told about the program's windows: their captions exactly as each
// window sets them (the application's title is not appended), the window class the desktop
// entry names, and the icon. Runs under a real X server (xvfb-run), not offscreen, since
// only the X11 platform hands titles to a window system that can be asked.
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/form1.h"
#include "ui/qt_text.h"
#include "worksheet/worksheet.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace rmanova;

namespace {

QString sj(const char *shiftJis) { return fromShiftJis(shiftJis); }

xcb_connection_t *connection() {
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t atom(const char *name) {
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection(), xcb_intern_atom(connection(), 0, std::strlen(name), name), nullptr);
    const xcb_atom_t result = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return result;
}

// The raw value of `property` on the X window of `widget`, as the server holds it.
QByteArray xProperty(const QWidget *widget, const char *name) {
    const auto window = static_cast<xcb_window_t>(widget->winId());
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(connection(),
                               xcb_get_property(connection(), 0, window, atom(name),
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
                               nullptr);
    QByteArray value;
    if (reply != nullptr) {
        const int bytes = xcb_get_property_value_length(reply);
        value = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)), bytes);
        std::free(reply);
    }
    return value;
}

QString caption(const QWidget *widget) {
    return QString::fromUtf8(xProperty(widget, "_NET_WM_NAME"));
}

// Records the caption of the modal window that the next command opens, then dismisses it. A
// command that runs on a thread of its own (the calculate command) opens its file dialog a few
// turns of the event loop after the click, so the recorder looks again until one shows.
class CaptionRecorder : public QObject {
public:
    QStringList captions;
    void expectModalWindow(int looksLeft = 1000) {
        QTimer::singleShot(looksLeft == 1000 ? 0 : 5, this, [this, looksLeft] {
            QWidget *shown = QApplication::activeModalWidget();
            if (!shown && looksLeft > 0) {
                expectModalWindow(looksLeft - 1);
                return;
            }
            QVERIFY(shown);
            captions.append(caption(shown));
            shown->close();
        });
    }
};

} // namespace

class WindowSystemTest : public QObject {
    Q_OBJECT

private:
    ModalDialogs dialogs;
    std::unique_ptr<TForm1> form;

private slots:
    void initTestCase() {
        QVERIFY2(connection(), "needs the X11 platform: run it under xvfb-run");
        initialiseApplication(*qApp);
        form = std::make_unique<TForm1>(dialogs);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    void cleanupTestCase() { form.reset(); }

    void theMainWindowIsCaptionedForm1WithTheProgramsClassAndIcon() {
        QCOMPARE(caption(form.get()), QStringLiteral("Form1"));
        // WM_CLASS: the instance name, then the class the desktop entry matches.
        const QList<QByteArray> wmClass = xProperty(form.get(), "WM_CLASS").split('\0');
        QVERIFY(wmClass.size() >= 2);
        QCOMPARE(QString::fromUtf8(wmClass[1]), applicationTitle());

        // _NET_WM_ICON: width, height and the pixels of each size in turn.
        const QByteArray icon = xProperty(form.get(), "_NET_WM_ICON");
        QList<int> sizes;
        const auto *words = reinterpret_cast<const quint32 *>(icon.constData());
        const qsizetype count = icon.size() / qsizetype(sizeof(quint32));
        for (qsizetype i = 0; i + 1 < count; i += 2 + qsizetype(words[i]) * words[i + 1]) {
            sizes.append(int(words[i]));
        }
        QVERIFY2(sizes.contains(48), qPrintable(QString::number(icon.size())));
    }

    void dialogsAreCaptionedWithTheirTitlesOnly() {
        CaptionRecorder recorder;
        recorder.expectModalWindow();
        form->SaveButton->click();
        recorder.expectModalWindow();
        form->LoadButton->click();

        form->worksheet().setCell(1, 2, "1"); // one number: the calculate command asks for a file
        recorder.expectModalWindow();
        form->CalcButton->click();

        recorder.expectModalWindow();
        dialogs.showError(applicationTitle(), QStringLiteral("text"));

        const QString fileName = sj("\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC"); // ファイル名
        const QString reportFile =
            sj("\x8C\x76\x8E\x5A\x8C\x8B\x89\xCA\x82\xCC\x8F\x6F\x97\xCD"
               "\x97\x70\x83\x74\x83\x40\x83\x43\x83\x8B"); // 計算結果の出力用ファイル
        QCOMPARE(recorder.captions,
                 (QStringList{fileName, fileName, reportFile, applicationTitle()}));
    }
};

QTEST_MAIN(WindowSystemTest)
#include "window_system_test.moc"
