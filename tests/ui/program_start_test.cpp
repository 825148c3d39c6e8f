// The program as a user starts it from a terminal or a file manager, under a real X server
// (xvfb-run): its window opens on the file named, and closing the window ends the program
// with status 0. The windows are found and closed through the X server, as a desktop closes
// them.
#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace {

struct Free {
    void operator()(void *p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, Free>;

class XServer {
public:
    XServer() : connection_(xcb_connect(nullptr, nullptr)) {}
    ~XServer() { xcb_disconnect(connection_); }
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    bool connected() const { return xcb_connection_has_error(connection_) == 0; }

    /// The top-level window captioned `caption`, once it is there.
    std::optional<xcb_window_t> waitForWindow(const QString &caption) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60'000) { // a bound for a busy machine, not a measure
            if (const std::optional<xcb_window_t> found = window(caption)) {
                return found;
            }
            QTest::qWait(50);
        }
        return std::nullopt;
    }

    /// Whether `window` is gone from the screen within a while.
    bool waitUntilGone(xcb_window_t window) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60'000) { // a bound for a busy machine, not a measure
            if (!viewable(window)) {
                return true;
            }
            QTest::qWait(20);
        }
        return false;
    }

    /// Asks `window` to close, as a desktop's close button does.
    void close(xcb_window_t window) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom("WM_PROTOCOLS");
        message.data.data32[0] = atom("WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&message));
        xcb_flush(connection_);
    }

private:
    xcb_atom_t atom(const char *name) {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr));
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    QString caption(xcb_window_t window) {
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(connection_,
                                   xcb_get_property(connection_, 0, window, atom("_NET_WM_NAME"),
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                                   nullptr));
        if (!reply) {
            return {};
        }
        return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply.get())),
                                 xcb_get_property_value_length(reply.get()));
    }

    bool viewable(xcb_window_t window) {
        Reply<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, window), nullptr));
        return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    std::optional<xcb_window_t> window(const QString &wanted) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root), nullptr));
        if (!tree) {
            return std::nullopt;
        }
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            if (caption(children[i]) == wanted && viewable(children[i])) {
                return children[i];
            }
        }
        return std::nullopt;
    }

    xcb_connection_t *connection_;
};

} // namespace

class ProgramStartTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;
    // One connection for every case: the server resets whenever its last client goes.
    std::unique_ptr<XServer> server;

    QString writeFile(const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()
                   ? file.fileName()
                   : QString();
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        server = std::make_unique<XServer>();
        QVERIFY2(server->connected(), "needs an X server: run it under xvfb-run");
    }

    void cleanupTestCase() { server.reset(); }

    void closingTheWindowEndsTheProgram_data() {
        QTest::addColumn<QByteArray>("file"); // named at start; none: nothing named
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("windows"); // closed in turn
        QTest::newRow("nothing named") << QByteArray() << "" << QStringList{"Form1"};
        QTest::newRow("a worksheet file")
            << QByteArray("1\r\n1\r\nX\r\n1\r\nY\r\n2\r\n") << "sheet.txt" << QStringList{"Form1"};
        // The data file's dialog opens over the window; dismissed, the window stays.
        QTest::newRow("a data file") << QByteArray("X,Y\n1,2\n") << "data.csv"
                                     << QStringList{"ファイルから取り込み", "Form1"};
    }

    void closingTheWindowEndsTheProgram() {
        QFETCH(QByteArray, file);
        QFETCH(QString, name);
        QFETCH(QStringList, windows);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath("config"));
        program.setProcessEnvironment(environment);
        QStringList arguments;
        if (!file.isNull()) {
            arguments.append(writeFile(name, file));
        }
        program.start(QStringLiteral(RMANOVA_EXECUTABLE), arguments);
        QVERIFY(program.waitForStarted());
        for (const QString &caption : windows) {
            const std::optional<xcb_window_t> shown = server->waitForWindow(caption);
            QVERIFY2(shown, qPrintable(caption));
            server->close(*shown);
            // Gone before the next is closed: a window under a modal dialog ignores it.
            QVERIFY2(server->waitUntilGone(*shown), qPrintable(caption));
        }
        // It may have ended while the windows were watched.
        QVERIFY(program.state() == QProcess::NotRunning || program.waitForFinished(60'000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(ProgramStartTest)
#include "program_start_test.moc"
