/*
 * Resizable window with a toolbar, a close button and a context menu, the base for the consulting
 * windows. It loosens the fixed size set by its base class and adds its controls to the inherited
 * toolbar. Enter is examined before the focused control gets it and can move the focus on. As in
 * the print window, m_formShow is run by exec and consulted by setVisible.
 */
#include "reportframe/tf_single_form5.h"

#include "reportframe/enterkey.h"
#include "ui/application.h"
#include "ui/keypreview.h"
#include "ui/languagecomponent.h"

#include <QKeyEvent>
#include <QMenu>

TF_Single_Form5::TF_Single_Form5(QWidget *parent) : TF_Global_Form5(parent)
{
    Ui::TF_Single_Form5::setupUi(ToolBar1);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The base constructor used its own fixed-size version, since derived versions are not reached
    // during base construction; this call lifts that limit.
    setClientSize(size());

    // Child controls without a colour of their own inherit the black text.
    QPalette black = palette();
    black.setColor(QPalette::WindowText, Qt::black);
    setPalette(black);

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    PopupMenu3->addAction(Sair1);
    // The shortcut of a menu item acts from any control of the window.
    addAction(Sair1);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu3->popup(mapToGlobal(at)); });
    ui::LanguageComponent::attach(this, QStringLiteral(":/reportframe/language/tf_single_form5.json"));

    connect(B_Sair, &QToolButton::clicked, this,
            [this] { ui::guarded(B_Sair, [this] { B_SairClick(B_Sair); }); });
    connect(Sair1, &QAction::triggered, this,
            [this] { ui::guarded(Sair1, [this] { Sair1Click(Sair1); }); });

    new ui::KeyPreview(this, [this](QWidget *focused, QKeyEvent *event) {
        if (!isCarriageReturn(event))
            return false;
        // Comes back null when FormKeyPress used the key, which then stops here.
        QChar key(u'\r');
        FormKeyPress(focused, key);
        return key.isNull();
    });
}

// Resets the minimum and maximum first: after setFixedSize both equal the old size, and resize
// could not leave it.
void TF_Single_Form5::setClientSize(const QSize &size)
{
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(size);
}

// Does nothing here; TF_RelatorioExportar::FormShow calls it before its own work.
void TF_Single_Form5::FormShow(QObject *)
{
}

void TF_Single_Form5::FormKeyPress(QObject *, QChar &key)
{
    if (key != QChar(u'\r'))
        return;
    // When the focused control has its own use for Enter, the key is left unchanged and goes on to
    // it.
    if (handleEnterKey(focusWidget()) == EnterAction::MoveToNextField) {
        key = QChar();
        focusNextChild();
    }
}

void TF_Single_Form5::B_SairClick(QObject *)
{
    close();
}

void TF_Single_Form5::Sair1Click(QObject *)
{
    // Esc does exactly what the close button does.
    B_Sair->click();
}

int TF_Single_Form5::exec()
{
    // Precedes the base exec, which makes the window visible and so enters setVisible.
    m_formShow.run();
    return TF_Global_Form5::exec();
}

void TF_Single_Form5::setVisible(bool visible)
{
    if (m_formShow.mayBecomeVisible(visible))
        TF_Global_Form5::setVisible(visible);
}
