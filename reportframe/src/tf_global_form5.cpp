#include "reportframe/tf_global_form5.h"

TF_Global_Form5::TF_Global_Form5(QWidget *parent) : QDialog(parent)
{
    Ui::TF_Global_Form5::setupUi(this);
    // Fixed single border.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setClientSize(size());
}

void TF_Global_Form5::setClientSize(const QSize &size)
{
    setFixedSize(size);
}
