/*
 * Base dialog of the single-window family: a fixed-size window, centred each time it is shown. Its
 * constructor registers the resources before a language table is attached, which derived
 * constructors rely on for their own tables.
 */
#include "reportframe/tf_global_form5.h"

#include "resources.h"
#include "ui/languagecomponent.h"
#include "ui/screencentre.h"

TF_Global_Form5::TF_Global_Form5(QWidget *parent) : QDialog(parent)
{
    Ui::TF_Global_Form5::setupUi(this);
    // Fixed single border.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    // Must follow setupUi, whose size is the one frozen here.
    setClientSize(size());
    reportframe::initResources();
    ui::centreOnEachShow(this);
    ui::LanguageComponent::attach(this, QStringLiteral(":/reportframe/language/tf_global_form5.json"));
}

void TF_Global_Form5::setClientSize(const QSize &size)
{
    setFixedSize(size);
}
