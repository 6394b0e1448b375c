#pragma once
#include <QDialog>
#include <QString>
#include <exception>
#include <memory>

class QMenu;

namespace Ui {
class TF_Erro;
}

// The application-wide error dialog. Its Translate is the library's exception
// hook: ordinary errors are shown with the readable text that the database
// gives for them; online accounting errors ("CTB_ONLINE") have the database
// record the inconsistencies, list them and clear them.
class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget *parent = nullptr);
    ~TF_Erro() override;

    // The exception hook (ui::Application::ExceptionHook). Never throws.
    void Translate(QObject *Sender, const std::exception &E) noexcept;

    // Raw message of the last ordinary error shown (the technical message).
    const QString &mensagemTecnica() const { return sMensagemTecnica; }
    // The text in the message area.
    QString mensagemExibida() const;

public Q_SLOTS:
    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void mostrarErroComum(const QString &message);
    void tratarErroContabil(const QString &message);
    void exibir(const QString &texto);
    void PopupMenu1Popup(const QPoint &pos);

    std::unique_ptr<Ui::TF_Erro> m_ui;
    QMenu *PopupMenu1 = nullptr;
    QString sMensagemTecnica;
};

// The one instance, created at load time and reused for every error.
extern TF_Erro *F_Erro;
