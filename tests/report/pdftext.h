#pragma once
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

// Words of a PDF as poppler reads them back, boxes in millimetres from the
// page's top left corner.
struct PdfWord {
    int page;          // 1-based
    QString text;
    QRectF box;        // mm
};

struct PdfText {
    int pageCount = 0;
    std::vector<PdfWord> words;
    std::vector<QString> pageTexts;
    std::vector<QSizeF> pageSizes;   // mm, as oriented

    // Lines: words of one page on one baseline (within 0.5 mm), left to right, joined by blanks.
    struct Line {
        int page;
        double top;
        QString text;
    };
    std::vector<Line> lines() const;
    const PdfWord *find(const QString &text, int page = 0) const;
};

PdfText readPdf(const QString &path);
