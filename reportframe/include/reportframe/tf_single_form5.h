#pragma once
#include "reportframe/tf_global_form5.h"
#include "ui/formshow.h"
#include "ui_tf_single_form5.h"

class QMenu;

// The base of ordinary windows: a close button B_Sair, Esc to close from any
// control (Sair1 in the context menu PopupMenu3), Enter to move to the next
// field. Resizable.
class TF_Single_Form5 : public TF_Global_Form5, public Ui::TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget *parent = nullptr);

    void setClientSize(const QSize &size) override;

    QMenu *PopupMenu3 = nullptr;

    // Window show: no effect of its own; a derived window's override calls it
    // first. It runs once per showing, before the window appears; when it
    // fails the window stays hidden and exec() throws its exception.
    virtual void FormShow(QObject *sender);
    int exec() override;
    void setVisible(bool visible) override;
    // Window-level key preview of each typed character (Enter handling).
    virtual void FormKeyPress(QObject *sender, QChar &key);
    void B_SairClick(QObject *sender);
    void Sair1Click(QObject *sender);

private:
    ui::FormShowGate m_formShow{this, [this] { FormShow(this); }};
};
