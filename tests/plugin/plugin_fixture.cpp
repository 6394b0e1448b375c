/*
 * Gives each test a fresh host database with the library started on top, and takes both down in
 * reverse order.
 */
#include "plugin_fixture.h"

#include "library.h"

#include <ui/application.h>

using namespace Qt::StringLiterals;

void PluginFixture::SetUp()
{
    ensureTestApplication();
    m_database = std::make_unique<HostDatabase>();
    plugin::Library::instance().ensureStarted();
}

void PluginFixture::TearDown()
{
    // The library goes first, while the connection it may have adopted still exists.
    plugin::Library::instance().release();
    ui::Application::instance().clearExceptionHook();
    m_database.reset();
}

void PluginFixture::writeSessionRow(const QString &name, const QString &value, int order)
{
    QString literal = value;
    literal.replace(u"'"_s, u"''"_s);
    // The multi-argument arg() fills all places in one pass, so a value that contains %3 is
    // inserted unchanged.
    exec(u"insert into norda.norda_session (name, c_value, n_value) values ('%1', '%2', %3)"_s.arg(
        name, literal, QString::number(order)));
}

MessageBoxCatcher::MessageBoxCatcher()
{
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            m_texts << box->text();
            box->close();
        }
    });
    m_timer.start();
}
