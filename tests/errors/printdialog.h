#pragma once
#include <QDialog>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

// Accepts the platform's print dialog with output to the file `path` (the
// dialog's own file field, as the user types it).
inline bool imprimeEmArquivo(QWidget *dialog, const QString &path)
{
    auto *arquivo = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
    if (!arquivo)
        return false;
    arquivo->setText(path);
    static_cast<QDialog *>(dialog)->accept();
    return true;
}

// The PDF's text, whitespace collapsed to single blanks.
inline QString textoDoPdf(const QString &path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    pdftotext.waitForFinished();
    return QString::fromUtf8(pdftotext.readAllStandardOutput())
        .replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
}
