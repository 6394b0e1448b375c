#pragma once
#include "ui_tf_global_form5.h"

#include <QDialog>

// The plain base window: the white tool bar strip (Panel_ToolBar with
// ToolBar1) and a client area below it; no behaviour. Its controls are public
// members, named as in its layout (forms/tf_global_form5.ui).
//
// A derived window puts its own layout (a .ui whose root is a QWidget) on
// clientArea(), its tool bar buttons on ToolBar1, and sets its size with
// setClientSize().
class TF_Global_Form5 : public QDialog, public Ui::TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget *parent = nullptr);

    QWidget *clientArea() const { return ClientArea; }
    // The whole client size, tool bar strip included.
    virtual void setClientSize(const QSize &size);
};
