// The print command end to end: a private CUPS scheduler (private_cups.sh) with a queue whose
// device writes a PDF file, read back with pdftotext.
#include "printing/listing.h"
#include "printing/printer.h"

#include "gui_app.h"
#include "pdf_text.h"
#include "text/shift_jis.h"
#include "worksheet/sheet_builder.h"
#include "support/expect_throw.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <exception>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace rmanova {
namespace {

using test_support::thrownBy;

using test_support::makeSheet;
using test_support::runCommand;
using Lines = std::vector<std::string>;

std::string sj(const std::string &utf8) { return utf8ToShiftJis(utf8).bytes; }

class PrintThroughCups : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (geteuid() != 0) {
            return; // the scheduler needs root; SetUp skips
        }
        char folder[] = "/tmp/rmanova-cups.XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        dir_ = folder;
        // Before Qt or libcups first look for a scheduler: only the private one is seen.
        setenv("CUPS_SERVER", (dir_ + "/cups.sock").c_str(), 1);
        setenv("CUPS_SERVERROOT", dir_.c_str(), 1);
        setenv("HOME", dir_.c_str(), 1); // no ~/.cups/lpoptions naming another default
        unsetenv("LPDEST");
        unsetenv("PRINTER");
        started_ = std::system(script("configure").c_str()) == 0 && startScheduler() &&
                   std::system(script("wait-ready").c_str()) == 0;
        test_support::ensureGuiApplication();
    }

    static void TearDownTestSuite() {
        stopScheduler();
        if (!dir_.empty()) {
            std::filesystem::remove_all(dir_);
        }
    }

    // cupsd in the foreground as a child of the test, so that the test can reap it.
    static bool startScheduler() {
        const std::string conf = dir_ + "/cupsd.conf";
        const std::string files = dir_ + "/cups-files.conf";
        const std::string log = dir_ + "/log/cupsd.out";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        const char *argv[] = {"cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
        const int error = posix_spawnp(&scheduler_, "cupsd", &actions, &attributes,
                                       const_cast<char **>(argv), environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0) {
            scheduler_ = -1;
        }
        return error == 0;
    }

    // SIGTERM, and SIGKILL when the scheduler has not ended within ten seconds.
    static void stopScheduler() {
        if (scheduler_ <= 0) {
            return;
        }
        kill(scheduler_, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            if (waitpid(scheduler_, nullptr, WNOHANG) == scheduler_) {
                scheduler_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        kill(scheduler_, SIGKILL);
        waitpid(scheduler_, nullptr, 0);
        scheduler_ = -1;
    }

    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "the private CUPS scheduler needs root";
        }
        ASSERT_TRUE(started_) << "the private CUPS scheduler did not start; see " << dir_;
    }

    void TearDown() override {
        if (!queue_.empty()) {
            cups("remove-queue", queue_);
        }
    }

    static std::string script(const std::string &command, const std::string &queue = "") {
        return std::string(RMANOVA_PRIVATE_CUPS) + " " + command + " '" + dir_ + "' " + queue;
    }
    // Runs a private_cups.sh command and gives its output; fails the test when it fails.
    static std::string cups(const std::string &command, const std::string &queue) {
        return runCommand(script(command, queue));
    }

    void addQueue(const std::string &name) {
        queue_ = name;
        cups("add-queue", name);
    }
    std::string outputOf(const std::string &queue) const { return dir_ + "/out/" + queue + ".pdf"; }

    static inline std::string dir_;
    static inline bool started_ = false;
    static inline pid_t scheduler_ = -1;
    std::string queue_;
};

TEST_F(PrintThroughCups, PrintsTheListingOnTheDefaultPrinter) {
    addQueue("listing");
    cups("set-default", "listing");
    const auto sheet = makeSheet({sj("反応時間～"), "B"}, {{"12", "15"}, {"9.5", sj("１１")}});
    printListing(sheet);
    cups("wait-jobs", "listing");

    EXPECT_NE(cups("jobs", "listing"), "");
    Lines expected;
    for (const auto &line : listingLines(sheet)) {
        if (!line.empty()) {
            expected.push_back(test_support::normalisedText(shiftJisToUtf8(line)));
        }
    }
    EXPECT_EQ(test_support::pdfLines(outputOf("listing")), expected);
    EXPECT_EQ(expected[1], "第1条件 ==> 反応時間〜");
}

// The window prints on a thread of its own and tells the progress: the same job; a stop, even
// at the last report just before the document would go to the queue, sends nothing.
TEST_F(PrintThroughCups, FromAThreadOfItsOwnItPrintsTheSameAndAStopSendsNothing) {
    addQueue("threaded");
    cups("set-default", "threaded");
    const auto sheet = makeSheet({"A", "B"}, {{"12", "15"}, {"9.5", "11"}});
    const auto printOnThread = [&sheet](const Progress &progress) {
        std::exception_ptr error;
        std::thread([&] {
            try {
                printListing(sheet, progress);
            } catch (...) {
                error = std::current_exception();
            }
        }).join();
        if (error) {
            std::rethrow_exception(error);
        }
    };

    EXPECT_THROW(printOnThread([](double done) { return done < 1; }), Cancelled);
    EXPECT_EQ(cups("jobs", "threaded"), "");

    double last = 0;
    printOnThread([&last](double done) {
        last = done;
        return true;
    });
    EXPECT_EQ(last, 1.0);
    cups("wait-jobs", "threaded");
    Lines expected;
    for (const auto &line : listingLines(sheet)) {
        if (!line.empty()) {
            expected.push_back(test_support::normalisedText(shiftJisToUtf8(line)));
        }
    }
    EXPECT_EQ(test_support::pdfLines(outputOf("threaded")), expected);
}

TEST_F(PrintThroughCups, WithoutADefaultPrinterNothingIsSent) {
    addQueue("other"); // a queue exists, but none is the default
    EXPECT_THROW_MSG(printListing(makeSheet({"A"}, {{"1"}})), std::runtime_error,
                     "既定のプリンタが設定されていません: "
                     "プリンタを既定に設定してから印刷してください");
    EXPECT_EQ(cups("jobs", "other"), "");
    EXPECT_FALSE(std::filesystem::exists(outputOf("other")));
}

TEST_F(PrintThroughCups, AJobTheQueueRefusesEndsWithTheSchedulersReason) {
    addQueue("closed");
    cups("set-default", "closed");
    cups("reject", "closed");
    const auto e =
        thrownBy<std::runtime_error>([&] { printListing(makeSheet({"A"}, {{"1"}})); });
    ASSERT_TRUE(e);
    EXPECT_EQ(std::string(e->what()).rfind("プリンタ \"closed\" に印刷データを送れません: ", 0), 0u)
        << e->what();
    EXPECT_EQ(cups("jobs", "closed"), "");
    EXPECT_FALSE(std::filesystem::exists(outputOf("closed")));
}

} // namespace
} // namespace rmanova
