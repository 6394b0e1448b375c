// A host process that used the report window and then ends, each way a host
// may end: with or without LibExit, with or without dlclose. Every one must
// exit with status 0 and write nothing to stderr. Runs under a virtual X
// display of its own when Xvfb is installed (else on the offscreen platform).
#include "data_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

// Runs plugin_exit_host as a separate process for each combination of window, LibExit and dlclose,
// since only a real process end shows what happens after main returns. VirtualDisplay is started
// once for the suite, and its display name decides which Qt platform runHost puts in the child's
// environment. runHost sends the child's two output streams to files, waits for it to end and
// returns an Outcome, which the test then checks. Both posix_spawn calls need environ or a list
// built from it.
extern char **environ;

using namespace Qt::StringLiterals;

namespace {

std::string buildDir()
{
    const char *build = std::getenv("NORDA_BUILD_DIR");
    return build ? build : ".";
}

// An X server of this test's own on a display it picks itself.
class VirtualDisplay {
public:
    // Tries display numbers upwards from 80 plus the process id modulo 100, so that test processes
    // running side by side tend to start at different numbers. If Xvfb is absent or no server
    // comes up, m_display stays empty, and runHost takes that as the sign to use the offscreen
    // platform.
    VirtualDisplay()
    {
        if (access("/usr/bin/Xvfb", X_OK) != 0)
            return;
        // A display number no other server holds (its lock file says so).
        for (int number = 80 + getpid() % 100; number < 400; ++number) {
            const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
            if (access(lock.c_str(), F_OK) == 0)
                continue;
            std::vector<std::string> args = {"Xvfb", ":" + std::to_string(number), "-nolisten", "tcp", "-screen", "0",
                                             "1280x1024x24"};
            std::vector<char *> argv;
            // The pointers refer to the strings in args, so args must stay alive and unchanged
            // until posix_spawn has returned. The list has to end with a null pointer.
            for (std::string &a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
            const int rc = posix_spawn(&m_pid, "/usr/bin/Xvfb", &actions, nullptr, argv.data(), environ);
            posix_spawn_file_actions_destroy(&actions);
            if (rc != 0) {
                // After a failed spawn the pid has no defined value, and the destructor must not
                // signal it.
                m_pid = 0;
                return;
            }
            // Ready once its socket is there; gone at once when the number was taken after all.
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
            // Up to 100 checks 50 milliseconds apart give the server about 5 seconds to start.
            for (int wait = 0; wait < 100; ++wait) {
                if (access(socket.c_str(), F_OK) == 0) {
                    m_display = ":" + std::to_string(number);
                    return;
                }
                if (waitpid(m_pid, nullptr, WNOHANG) == m_pid)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            // A server that ended by itself was already collected in the loop, so waitpid returns
            // -1 here and nothing is signalled. A result of 0 means that it still runs without a
            // socket; it is stopped and collected before the next number is tried.
            if (m_display.empty() && waitpid(m_pid, nullptr, WNOHANG) == 0) {
                kill(m_pid, SIGTERM);
                waitpid(m_pid, nullptr, 0);
            }
            m_pid = 0;
        }
    }
    ~VirtualDisplay()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    const std::string &display() const { return m_display; }

private:
    pid_t m_pid = 0;
    std::string m_display;
};

struct Outcome {
    int status = -1;   // exit status, or 128 + signal
    QString stdoutText;
    QString stderrText;
};

Outcome runHost(const QString &database, const std::string &display, const std::string &path, bool libExit,
                bool unload, const QString &outputDir)
{
    // Files rather than pipes: the child cannot block on a full pipe while this process waits for
    // it to end.
    const QString out = outputDir + u"/stdout"_s, err = outputDir + u"/stderr"_s;
    std::vector<std::string> args = {buildDir() + "/tests/plugin_exit_host", database.toStdString(),
                                     buildDir() + "/lib/libven111.so", path, libExit ? "1" : "0",
                                     unload ? "1" : "0"};
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> env;
    std::string sanitizer;   // ASAN_OPTIONS as the test run gives them
    // The three variables set below are left out of the copy, so that the child finds no second
    // entry for them. An ASAN_OPTIONS value is kept and extended: a=1 becomes a=1:detect_leaks=0
    // when LibExit is not called, and with no earlier value the option stands alone.
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("ASAN_OPTIONS=", 0) == 0)
            sanitizer = entry.substr(std::strlen("ASAN_OPTIONS="));
        else if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("QT_QPA_PLATFORM=", 0) != 0)
            env.push_back(entry);
    }
    // A host that never calls LibExit leaves the library's windows to the
    // process's end by its own choice: no leak to report then.
    if (!libExit)
        sanitizer += (sanitizer.empty() ? "" : ":") + std::string("detect_leaks=0");
    if (!sanitizer.empty())
        env.push_back("ASAN_OPTIONS=" + sanitizer);
    env.push_back(display.empty() ? "QT_QPA_PLATFORM=offscreen" : "QT_QPA_PLATFORM=xcb");
    if (!display.empty())
        env.push_back("DISPLAY=" + display);
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray outPath = QFile::encodeName(out), errPath = QFile::encodeName(err);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    Outcome outcome;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The outcome keeps its status of -1, which the test cannot mistake for a clean exit.
    if (rc != 0)
        return outcome;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by signal 11 gives 139, so a crash is never read as status 0.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    auto read = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    outcome.stdoutText = read(out);
    outcome.stderrText = read(err);
    return outcome;
}

class HostExit : public ::testing::TestWithParam<std::tuple<const char *, bool, bool>> {
protected:
    // The database and the display are shared by all cases of the suite, which saves starting a
    // server for each one.
    static void SetUpTestSuite()
    {
        s_database = new HostDatabase();
        s_display = new VirtualDisplay();
    }
    static void TearDownTestSuite()
    {
        delete s_display;
        delete s_database;
    }
    static HostDatabase *s_database;
    static VirtualDisplay *s_display;
};

HostDatabase *HostExit::s_database = nullptr;
VirtualDisplay *HostExit::s_display = nullptr;

TEST_P(HostExit, EndsWithStatusZeroAndNothingOnStderr)
{
    const auto [path, libExit, unload] = GetParam();
    QTemporaryDir output;
    ASSERT_TRUE(output.isValid());
    const Outcome outcome = runHost(s_database->path(), s_display->display(), path, libExit, unload, output.path());
    EXPECT_EQ(outcome.status, 0) << outcome.stdoutText.toStdString() << outcome.stderrText.toStdString();
    EXPECT_EQ(outcome.stderrText, QString());
    // The host prints this word just before it returns from main, so its presence shows that the
    // whole path was walked.
    EXPECT_TRUE(outcome.stdoutText.contains(u"leaving"_s)) << outcome.stdoutText.toStdString();
}

std::string caseName(const ::testing::TestParamInfo<HostExit::ParamType> &info)
{
    const auto [path, libExit, unload] = info.param;
    return std::string(path) + (libExit ? "_LibExit" : "_NoLibExit") + (unload ? "_Dlclose" : "_NoDlclose");
}

// Three paths and two switches make 12 cases, with names such as preview_LibExit_NoDlclose. gtest
// requires these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Paths, HostExit,
                         ::testing::Combine(::testing::Values("preview", "print", "lookup"), ::testing::Bool(),
                                            ::testing::Bool()),
                         caseName);

} // namespace
