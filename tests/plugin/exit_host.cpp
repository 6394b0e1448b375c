// A host that leaves the way real hosts do: it loads the plug-in like the demo
// host, walks its report window through one path (QTest input from a timer,
// as a user would), and then returns from main with or without LibExit and
// with or without dlclose. The process must end with status 0 and nothing on
// stderr; what it did goes to stdout.
//
//   plugin_exit_host DATABASE PLUGIN PATH LIBEXIT DLCLOSE
//   PATH: none | preview | print | lookup; LIBEXIT, DLCLOSE: 0 | 1
#include "session_rows.h"

#include "nordadb.h"
#include "ven111_plugin.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPrintDialog>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kWalkLimitMs = 60000;
constexpr int kTickMs = 50;
constexpr int kTicksBeforeClosing = 6;   // the other window is shown and painted a while

void say(const std::string &text)
{
    std::printf("exit_host: %s\n", text.c_str());
    std::fflush(stdout);
}

// Clicks from a queued call, never inside the timer's own slot: the click
// may open a modal window, and a timer does not fire again while its slot runs.
void clickLater(QWidget *window, const char *button)
{
    auto *target = window->findChild<QToolButton *>(QString::fromLatin1(button));
    if (!target) {
        say(std::string("no button ") + button);
        ::_exit(5);
    }
    QMetaObject::invokeMethod(target, [target] { QTest::mouseClick(target, Qt::LeftButton); }, Qt::QueuedConnection);
}

// The user's walk: in the filter window, a period that has rows, then the
// path's button; the window that opens (preview, print dialog, lookup) is
// closed with Esc after a while; then "Sair".
class Walk : public QObject {
public:
    explicit Walk(std::string path) : m_path(std::move(path))
    {
        m_clock.start();
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start(kTickMs);
    }

private:
    enum class Step { Filters, Other, Leave, Done };

    void tick()
    {
        if (m_clock.elapsed() > kWalkLimitMs) {
            QWidget *modal = QApplication::activeModalWidget();
            say("walk stalled; modal window: " + std::string(modal ? modal->metaObject()->className() : "none"));
            ::_exit(4);
        }
        QWidget *modal = QApplication::activeModalWidget();
        // The wait window of a long report goes by itself.
        if (!modal || !modal->isVisible() || modal->objectName() == QLatin1String("F_Aguarde"))
            return;
        const bool onFilters = modal->objectName() == QLatin1String("F_RComissoesFaturamentoLiquidacao");
        switch (m_step) {
        case Step::Filters:
            if (!onFilters)
                return;
            if (auto *from = modal->findChild<QLineEdit *>(QStringLiteral("edtDataFatIni")))
                from->setText(QStringLiteral("01/01/2000"));
            if (m_path == "none") {
                m_step = Step::Leave;
                return;
            }
            clickLater(modal, m_path == "preview" ? "B_Visualiza" : m_path == "print" ? "B_Imprime" : "B_Agente");
            m_step = Step::Other;
            m_ticks = 0;
            return;
        case Step::Other:
            if (onFilters) {
                // Back without the window: it never opened, or it closed by itself.
                if (++m_ticks > 40) {
                    say("no window opened for " + m_path);
                    ::_exit(6);
                }
                return;
            }
            if (++m_ticks < kTicksBeforeClosing)
                return;
            say(std::string("closing ") + modal->metaObject()->className());
            if (auto *dialog = qobject_cast<QPrintDialog *>(modal))
                dialog->reject();   // its Esc goes to whichever field has the focus
            else
                QTest::keyClick(modal, Qt::Key_Escape);
            m_step = Step::Leave;
            return;
        case Step::Leave:
            if (!onFilters)
                return;
            clickLater(modal, "B_Sair");
            m_step = Step::Done;
            return;
        case Step::Done:
            return;
        }
    }

    std::string m_path;
    QTimer m_timer;
    QElapsedTimer m_clock;
    Step m_step = Step::Filters;
    int m_ticks = 0;
};

template <typename Fn>
Fn symbol(void *library, const char *name)
{
    return reinterpret_cast<Fn>(dlsym(library, name));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: plugin_exit_host DATABASE PLUGIN none|preview|print|lookup LIBEXIT DLCLOSE\n");
        return 2;
    }
    const std::string path = argv[3];
    const bool callLibExit = std::strcmp(argv[4], "1") == 0;
    const bool unload = std::strcmp(argv[5], "1") == 0;

    nordadb_handle *handle = nordadb_open(nullptr, argv[1], "DEMO");
    DemoOptions options;
    options.database = argv[1];
    options.user = "DEMO";
    if (!handle || !writeSessionRows(handle, options)) {
        say("cannot open the database");
        return 3;
    }
    void *library = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
    const auto dbSync = library ? symbol<DBSync_fn>(library, "DBSync") : nullptr;
    const auto report = library ? symbol<Ex_F_RComissoesFaturamentoLiquidacao_fn>(library, "Ex_F_RComissoesFaturamentoLiquidacao") : nullptr;
    const auto libExit = library ? symbol<LibExit_fn>(library, "LibExit") : nullptr;
    if (!dbSync || !report || !libExit) {
        say("cannot load the plug-in");
        return 3;
    }

    dbSync(nullptr, handle, nullptr);   // the library makes the QApplication
    if (!QCoreApplication::instance()) {
        say("no QApplication after DBSync");
        return 3;
    }
    {
        Walk walk(path);
        report(nullptr, 1);
    }
    say("window closed");
    if (callLibExit)
        libExit();
    if (unload) {
        dlclose(library);
        // Unloaded for real: nothing of the library may be left in Qt.
        if (!dlopen(argv[2], RTLD_NOW | RTLD_NOLOAD) && QCoreApplication::instance()) {
            say("the library's QApplication outlived it");
            return 7;
        }
    }
    nordadb_close(handle);
    say("leaving");
    return 0;
}
